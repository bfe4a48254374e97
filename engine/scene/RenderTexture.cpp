/*
 * Draws nodes into a texture that a child sprite displays. The pixel buffer hangs on the texture,
 * so clear() writes it directly, while begin(), drawNode() and end() go through the Director's
 * renderer. drawing_ records that a begin() is open and targetActive_ whether the renderer took
 * the texture as its target; drawNode() needs both.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/ImagePixels.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"

#include <algorithm>
#include <cmath>

namespace engine {

RefPtr<RenderTexture> RenderTexture::create(int width, int height) {
    // Both edges must lie in 1..kMaxImageEdge; otherwise the caller gets a null pointer and no
    // buffer is allocated.
    if (width <= 0 || height <= 0 || width > kMaxImageEdge || height > kMaxImageEdge) {
        logf("engine", "render texture of %d x %d refused", width, height);
        return {};
    }
    RefPtr<RenderTexture> target(new RenderTexture());
    target->init();
    target->texture_ = textureFromPixels("", std::make_shared<ImagePixels>(width, height));
    target->sprite_ = Sprite::createWithTexture(target->texture_);
    Size size(static_cast<float>(width), static_cast<float>(height));
    target->setContentSize(size);
    target->setAnchorPoint({0.5f, 0.5f});
    // A target of 200 x 100 puts the sprite's centre at (100, 50).
    target->sprite_->setPosition(size.width / 2, size.height / 2);
    target->addChild(target->sprite_);
    return target;
}

ImagePixels* RenderTexture::getPixels() const {
    return texture_->getDataAs<ImagePixels>();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    ImagePixels* pixels = getPixels();
    // A non-finite value counts as 0, because a NaN would pass through the clamp unchanged. A
    // value of 0.5 gives 127.5, which lround takes to 128.
    auto channel = [](float value) {
        return static_cast<std::uint8_t>(
            std::lround(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * 255));
    };
    const std::uint8_t colour[4] = {channel(r), channel(g), channel(b), channel(a)};
    for (std::size_t at = 0; at + 4 <= pixels->rgba.size(); at += 4) {
        std::copy(colour, colour + 4, pixels->rgba.begin() + static_cast<long>(at));
    }
    pixels->revision++;
}

void RenderTexture::begin() {
    // A second begin() before end() is ignored, so the target is not opened twice.
    if (drawing_) {
        return;
    }
    drawing_ = true;
    Director* director = Director::getInstance();
    targetActive_ = director->getRenderer().beginRenderTarget(*texture_, std::nullopt);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    begin();
}

void RenderTexture::end() {
    if (!drawing_) {
        return;
    }
    drawing_ = false;
    // endRenderTarget() is called only to close a target that begin() really opened.
    if (targetActive_) {
        Director::getInstance()->getRenderer().endRenderTarget();
        targetActive_ = false;
    }
    getPixels()->revision++;
}

// Flips y within the texture's height: in a texture 100 pixels high, y = 30 lands at 70.
Transform RenderTexture::targetTransform() const {
    // Texture pixels have y down from the top.
    return Transform{1, 0, 0, -1, 0, static_cast<float>(texture_->getPixelsHigh())};
}

void RenderTexture::drawNode(Node* node) {
    if (!drawing_ || !node) {
        logLine("engine", "RenderTexture::drawNode outside begin()/end() ignored");
        return;
    }
    if (targetActive_) {
        node->visit(Director::getInstance()->getRenderer(), targetTransform());
    }
}

bool RenderTexture::saveToFile(const std::string& name) const {
    return savePng(*getPixels(), FileUtils::getInstance()->writablePathFor(name));
}

} // namespace engine
