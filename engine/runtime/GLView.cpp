/*
 * Fits the game's layout into a pixel frame and maps points between the two. Both size setters end
 * in updateScale(), which derives the scales, viewport and design size together; the getters and
 * conversions rely on those results matching.
 */
#include "engine/runtime/GLView.h"

#include <algorithm>

namespace engine {

RefPtr<GLView> GLView::create() {
    return RefPtr<GLView>(new GLView());
}

RefPtr<GLView> GLView::createWithFrameSize(float width, float height) {
    RefPtr<GLView> view = create();
    view->setFrameSize(width, height);
    return view;
}

void GLView::setFrameSize(float width, float height) {
    // At least one pixel each way keeps the scales above zero, since the conversions divide by
    // them.
    frameSize_ = {std::max(1.0f, width), std::max(1.0f, height)};
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        return;
    }
    requestedDesignSize_ = {width, height};
    policy_ = policy;
    updateScale();
}

void GLView::updateScale() {
    // Starts from the requested size because the fixed policies overwrite designSize_; otherwise
    // one resize would build on the last.
    designSize_ = requestedDesignSize_;
    float scaleX = frameSize_.width / designSize_.width;
    float scaleY = frameSize_.height / designSize_.height;
    switch (policy_) {
    case ResolutionPolicy::ExactFit:
        break;
    case ResolutionPolicy::NoBorder:
        // A 640x960 design in a 1280x1440 frame has scales 2 and 1.5. Taking 2 gives a 1280x1920
        // viewport starting at y = -240.
        scaleX = scaleY = std::max(scaleX, scaleY);
        break;
    case ResolutionPolicy::ShowAll:
    case ResolutionPolicy::Unknown:
        scaleX = scaleY = std::min(scaleX, scaleY);
        break;
    case ResolutionPolicy::FixedWidth:
        scaleY = scaleX;
        // With the same numbers the scale is 2 and the design height becomes 1440 / 2 = 720.
        designSize_.height = frameSize_.height / scaleX;
        break;
    case ResolutionPolicy::FixedHeight:
        scaleX = scaleY;
        designSize_.width = frameSize_.width / scaleY;
        break;
    }
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    float viewportWidth = designSize_.width * scaleX_;
    float viewportHeight = designSize_.height * scaleY_;
    viewport_ = {(frameSize_.width - viewportWidth) / 2, (frameSize_.height - viewportHeight) / 2,
                 viewportWidth, viewportHeight};
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NoBorder) {
        return {frameSize_.width / scaleX_, frameSize_.height / scaleY_};
    }
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NoBorder) {
        Size visible = getVisibleSize();
        // Cropping is equal on both sides: 960 high with 720 visible starts at 120.
        return {(designSize_.width - visible.width) / 2, (designSize_.height - visible.height) / 2};
    }
    return {};
}

Vec2 GLView::convertFramePointToDesign(Vec2 framePoint) const {
    // The subtraction from the design height flips y, undoing getDesignToFrameTransform().
    return {(framePoint.x - viewport_.origin.x) / scaleX_,
            designSize_.height - (framePoint.y - viewport_.origin.y) / scaleY_};
}

Vec2 GLView::convertDesignPointToFrame(Vec2 designPoint) const {
    return getDesignToFrameTransform().apply(designPoint);
}

Transform GLView::getDesignToFrameTransform() const {
    // x' = viewport.x + x * sx; y' = viewport.y + (designHeight - y) * sy.
    return {scaleX_, 0, 0, -scaleY_, viewport_.origin.x, viewport_.origin.y + designSize_.height * scaleY_};
}

} // namespace engine
