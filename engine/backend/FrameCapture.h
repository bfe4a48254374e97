#pragma once
// Draws a scene offscreen and writes the picture as PNG: the simulator's scenario frames, golden
// pictures in tests. The scene is drawn as the Director would draw it (design coordinates through
// the view's transform into a frame of the view's pixel size), whatever renderer the Director uses.

#include "engine/backend/SdlRenderer.h"
#include "engine/scene/Scene.h"

#include <memory>
#include <string>

namespace engine {

class FrameCapture {
public:
    // A capture at the Director's frame size; null (logged) when SDL cannot draw offscreen.
    static std::unique_ptr<FrameCapture> create();
    // A capture of a fixed size in pixels, drawing design coordinates scaled to fit.
    static std::unique_ptr<FrameCapture> create(int pixelsWide, int pixelsHigh);

    // Draws the scene (and what it holds) into the frame and returns the pixels.
    std::shared_ptr<ImagePixels> draw(Scene& scene, Color4B clearColor = {0, 0, 0, 255});
    // Draws the scene and writes it to a PNG file (atomically). False, logged, on failure.
    bool write(Scene& scene, const std::string& path, Color4B clearColor = {0, 0, 0, 255});

    SdlRenderer& renderer() { return *renderer_; }

private:
    explicit FrameCapture(std::shared_ptr<SdlRenderer> renderer) : renderer_(std::move(renderer)) {}
    std::shared_ptr<SdlRenderer> renderer_;
    bool fixedSize_ = false;
};

} // namespace engine
