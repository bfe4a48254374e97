#pragma once
// A layer filled with one colour; its opacity is the colour's alpha.

#include "engine/base/BlendFunc.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // Full design size.
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    static RefPtr<LayerColor> create() { return create(Color4B{0, 0, 0, 0}); }

    bool initWithColor(const Color4B& color, float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Transform& transform) override;

private:
    BlendFunc blend_ = BlendFunc::kAlpha;
};

} // namespace engine
