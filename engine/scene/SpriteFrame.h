#pragma once
// A rectangle of a texture, as sprite sheets describe it: the rectangle in texture pixels, whether
// it is stored rotated (90 degrees clockwise in the sheet), and the trimmed image's offset and
// original (untrimmed) size.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(RefPtr<Texture2D> texture, const Rect& rect, bool rotated, Vec2 offset,
                                      Size originalSize);
    // The whole rectangle, untrimmed.
    static RefPtr<SpriteFrame> create(RefPtr<Texture2D> texture, const Rect& rect) {
        return create(std::move(texture), rect, false, {}, rect.size);
    }

    // In texture pixels; for a rotated frame the size is the unrotated image's.
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    const Size& getOriginalSize() const { return originalSize_; }
    // Offset of the trimmed rectangle's centre from the original image's centre (y up).
    Vec2 getOffset() const { return offset_; }
    bool isRotated() const { return rotated_; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(RefPtr<Texture2D> texture) { texture_ = std::move(texture); }

private:
    SpriteFrame(RefPtr<Texture2D> texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize)
        : texture_(std::move(texture)), rect_(rect), rotated_(rotated), offset_(offset),
          originalSize_(originalSize) {}

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

} // namespace engine
