/*
 * Renders a scene into an offscreen SDL renderer and hands back the pixels or saves them. Both
 * factories return null if that renderer cannot be made. A capture without a fixed size follows
 * the view's current frame size, while a fixed one scales the view's frame to its own pixels. The
 * Director needs a view before a default capture is created and before either kind draws.
 */
#include "engine/backend/FrameCapture.h"

#include "engine/runtime/Director.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::unique_ptr<FrameCapture> FrameCapture::create() {
    Size frame = Director::getInstance()->getOpenGLView()->getFrameSize();
    auto renderer =
        SdlRenderer::createOffscreen(int(std::lround(frame.width)), int(std::lround(frame.height)));
    if (!renderer) {
        return nullptr;
    }
    return std::unique_ptr<FrameCapture>(new FrameCapture(std::move(renderer)));
}

std::unique_ptr<FrameCapture> FrameCapture::create(int pixelsWide, int pixelsHigh) {
    auto renderer = SdlRenderer::createOffscreen(pixelsWide, pixelsHigh);
    if (!renderer) {
        return nullptr;
    }
    std::unique_ptr<FrameCapture> capture(new FrameCapture(std::move(renderer)));
    capture->fixedSize_ = true;
    return capture;
}

std::shared_ptr<ImagePixels> FrameCapture::draw(Scene& scene, Color4B clearColor) {
    GLView* view = Director::getInstance()->getOpenGLView();
    Transform toFrame = view->getDesignToFrameTransform();
    if (fixedSize_) {
        // Fit the view's frame into the capture, keeping its shape.
        Size frame = view->getFrameSize();
        // The smaller ratio lets both sides fit: a 960x640 frame in a 480x480 capture gives
        // min(0.5, 0.75) = 0.5, so 480x320 is used. The floor of 1 avoids dividing by zero for an
        // empty frame.
        float scale = std::min(renderer_->pixelsWide() / std::max(1.0f, frame.width),
                               renderer_->pixelsHigh() / std::max(1.0f, frame.height));
        toFrame = Transform::scaling(scale, scale) * toFrame;
    } else {
        Size frame = view->getFrameSize();
        // Repeated for each drawing, as the view may have been resized since the last one.
        renderer_->setFrameSize(int(std::lround(frame.width)), int(std::lround(frame.height)));
    }
    renderer_->beginFrame(clearColor);
    scene.visit(*renderer_, toFrame);
    renderer_->endFrame();
    return renderer_->readFrame();
}

bool FrameCapture::write(Scene& scene, const std::string& path, Color4B clearColor) {
    // The returned pixels are not needed here, because saveFrame() works from the renderer that
    // has just drawn.
    draw(scene, clearColor);
    return renderer_->saveFrame(path);
}

} // namespace engine
