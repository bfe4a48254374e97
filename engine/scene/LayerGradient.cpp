/*
 * Shades a layer by giving each corner of its quad a colour mixed from start and end, according to
 * where the corner lies along the direction. Colours and direction are read at each draw, so a
 * setter needs no further update call.
 */
#include "engine/scene/LayerGradient.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

#include <cmath>

namespace engine {

RefPtr<LayerGradient> LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, {0, -1});
}

RefPtr<LayerGradient> LayerGradient::create(const Color4B& start, const Color4B& end, Vec2 direction) {
    RefPtr<LayerGradient> layer = makeRef<LayerGradient>();
    return layer->initWithColor(start, end, direction) ? layer : nullptr;
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, Vec2 direction) {
    Size size = Director::getInstance()->getWinSize();
    // White at full opacity is the neutral tint, so the gradient first shows exactly the colours
    // given.
    LayerColor::initWithColor({255, 255, 255, 255}, size.width, size.height);
    start_ = start;
    end_ = end;
    direction_ = direction;
    return true;
}

void LayerGradient::draw(Renderer& renderer, const Transform& transform) {
    if (renderer.drawsNothing() || getDisplayedOpacity() == 0) {
        return;
    }
    const Size& size = getContentSize();
    const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    // Each corner's place along the direction, 0 at the start end and 1 at the other.
    float spread = std::fabs(direction_.x) + std::fabs(direction_.y);
    float layerOpacity = getDisplayedOpacity() / 255.0f;
    const Color3B& tint = getDisplayedColor();
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        quad.corners[i] = transform.apply(local[i]);
        // A zero direction or an empty size keeps this halfway mix at every corner and avoids a
        // division by zero.
        float t = 0.5f;
        if (spread > 0 && size.width > 0 && size.height > 0) {
            Vec2 centred{local[i].x / size.width * 2 - 1, local[i].y / size.height * 2 - 1};
            // The dot product lies between -spread and spread, so t stays within 0 to 1 whatever
            // the vector's length. For {0, -1} the top corners give 0 and the bottom ones 1; for
            // {1, 1} the corners give 0, 0.5, 0.5 and 1.
            t = (centred.dot(direction_) / spread + 1) / 2;
        }
        auto mix = [t](std::uint8_t a, std::uint8_t b) { return a + (b - a) * t; };
        // The layer's own colour tints the gradient (white leaves it as given).
        quad.colors[i] = {static_cast<std::uint8_t>(mix(start_.r, end_.r) * tint.r / 255),
                          static_cast<std::uint8_t>(mix(start_.g, end_.g) * tint.g / 255),
                          static_cast<std::uint8_t>(mix(start_.b, end_.b) * tint.b / 255),
                          static_cast<std::uint8_t>(mix(start_.a, end_.a) * layerOpacity)};
    }
    renderer.drawQuad(nullptr, quad, getBlendFunc());
}

} // namespace engine
