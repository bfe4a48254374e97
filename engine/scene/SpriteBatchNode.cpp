/*
 * Builds a plain node that holds the texture its sprites share, loaded through the TextureCache
 * when a file is given. The capacity is accepted but has no effect.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/scene/TextureCache.h"

namespace engine {

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file, int capacity) {
    return createWithTexture(TextureCache::getInstance()->addImage(file), capacity);
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(RefPtr<Texture2D> texture, int capacity) {
    (void)capacity;
    RefPtr<SpriteBatchNode> batch(new SpriteBatchNode());
    batch->init();
    batch->texture_ = std::move(texture);
    return batch;
}

} // namespace engine
