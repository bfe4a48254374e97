/*
 * Fills a layer with a single quad the size of its content. The colour given at creation is split,
 * red, green and blue going to the node colour and alpha to the node opacity, so what cascades
 * from the parents reaches the fill through the displayed values that draw reads.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

namespace engine {

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    RefPtr<LayerColor> layer = makeRef<LayerColor>();
    return layer->initWithColor(color, width, height) ? layer : nullptr;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Has to come first: it sets the size to the whole window, which the next call replaces.
    Layer::init();
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize({width, getContentSize().height});
}

void LayerColor::changeHeight(float height) {
    setContentSize({getContentSize().width, height});
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize({width, height});
}

void LayerColor::draw(Renderer& renderer, const Transform& transform) {
    if (renderer.drawsNothing() || getDisplayedOpacity() == 0) {
        return;
    }
    const Size& size = getContentSize();
    Quad quad;
    // Each corner is transformed on its own, so a rotated layer keeps its shape. LayerGradient
    // fills its quad in the same corner order.
    quad.corners[0] = transform.apply({0, 0});
    quad.corners[1] = transform.apply({size.width, 0});
    quad.corners[2] = transform.apply({0, size.height});
    quad.corners[3] = transform.apply({size.width, size.height});
    const Color3B& color = getDisplayedColor();
    quad.setColor({color.r, color.g, color.b, getDisplayedOpacity()});
    renderer.drawQuad(nullptr, quad, blend_);
}

} // namespace engine
