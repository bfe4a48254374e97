#pragma once
// A renderer for tests that keeps every quad of the frame being drawn (cleared at each frame's
// start) and the clip in force for each, so a test can assert what reached the screen: which
// texture, where in frame pixels, in what colour and blend. Install it with
// Director::setRenderer; nodes then build their quads as for a real screen.

#include "engine/render/Renderer.h"
#include "engine/scene/Texture2D.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine::testing {

class RecordingRenderer : public Renderer {
public:
    struct Drawn {
        const Texture2D* texture = nullptr;
        Quad quad;
        BlendFunc blend;
        std::optional<Rect> clip;
        // Drawn into a render target rather than the frame.
        bool intoTarget = false;

        std::string textureName() const { return texture ? texture->getName() : std::string(); }
    };

    void beginFrame(Color4B clearColor) override {
        drawn_.clear();
        clearColor_ = clearColor;
        ++frames_;
    }
    void drawQuad(const Texture2D* texture, const Quad& quad, BlendFunc blend) override {
        const Rect* clip = currentClip();
        drawn_.push_back(
            {texture, quad, blend, clip ? std::optional<Rect>(*clip) : std::nullopt, targetDepth_ > 0});
    }
    bool beginRenderTarget(Texture2D&, std::optional<Color4B>) override {
        ++targetDepth_;
        return true;
    }
    void endRenderTarget() override {
        if (targetDepth_ > 0) {
            --targetDepth_;
        }
    }

    const std::vector<Drawn>& drawn() const { return drawn_; }
    // The quads drawn with the texture of that file name.
    std::vector<Drawn> drawnWith(const std::string& textureName) const {
        std::vector<Drawn> matching;
        for (const Drawn& quad : drawn_) {
            if (quad.textureName() == textureName) {
                matching.push_back(quad);
            }
        }
        return matching;
    }
    Color4B clearColor() const { return clearColor_; }
    std::size_t frames() const { return frames_; }

private:
    std::vector<Drawn> drawn_;
    Color4B clearColor_;
    std::size_t frames_ = 0;
    int targetDepth_ = 0;
};

} // namespace engine::testing
