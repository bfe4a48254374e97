#pragma once
// The renderer of headless runs: draws nothing. Nodes see drawsNothing() and skip building quads,
// so a null frame costs only the scene's logic and transforms.

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    void drawQuad(const Texture2D*, const Quad&, BlendFunc) override {}
    bool beginRenderTarget(Texture2D&, std::optional<Color4B>) override { return true; }
    bool drawsNothing() const override { return true; }
};

} // namespace engine
