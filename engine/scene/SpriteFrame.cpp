/*
 * Allocates frames for RefPtr to own; the constructor is private, so the header's shorter create()
 * also ends here.
 */
#include "engine/scene/SpriteFrame.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(RefPtr<Texture2D> texture, const Rect& rect, bool rotated,
                                        Vec2 offset, Size originalSize) {
    return RefPtr<SpriteFrame>(new SpriteFrame(std::move(texture), rect, rotated, offset, originalSize));
}

} // namespace engine
