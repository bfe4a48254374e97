#pragma once
// The drawing surface: its size in pixels (the frame), the design resolution the game lays out
// against, and the policy that fits one into the other.
// - ExactFit: the design fills the frame, stretched on one axis when the aspect ratios differ.
// - ShowAll: uniform scale so the whole design shows, letterboxed; visible size = design size.
// - NoBorder: uniform scale so the frame is covered; the design is cropped on one axis and the
//   visible size and origin say what part shows.
// - FixedWidth / FixedHeight: uniform scale by the width (height); the other design dimension
//   grows or shrinks to the frame's aspect ratio.
// Pixel coordinates have the origin at the frame's top left corner, y down; design coordinates
// have it at the bottom left, y up.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Transform.h"

#include <string_view>

namespace engine {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth, Unknown };

class GLView : public Ref {
public:
    static RefPtr<GLView> create();
    // A view with the given frame size.
    static RefPtr<GLView> createWithFrameSize(float width, float height);

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size (for FixedWidth/FixedHeight, as adjusted to the frame).
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // The rectangle the design occupies, in frame pixels (origin top left); for NoBorder it is
    // larger than the frame.
    const Rect& getViewport() const { return viewport_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    Vec2 convertFramePointToDesign(Vec2 framePoint) const;
    Vec2 convertDesignPointToFrame(Vec2 designPoint) const;
    // The transform from design coordinates to frame pixels.
    Transform getDesignToFrameTransform() const;

    // The window title and backend hooks (the desktop's window sets these).
    void setViewName(std::string_view) {}
    // Whether the backend's surface still exists (false once the window closed).
    bool isOpenGLReady() const { return true; }
    // Opens or closes the on-screen keyboard (edit boxes); recorded for tests.
    void setIMEKeyboardState(bool open) { keyboardOpen_ = open; }
    bool isIMEKeyboardOpen() const { return keyboardOpen_; }

private:
    GLView() = default;
    void updateScale();

    Size frameSize_{640, 960};
    Size requestedDesignSize_{640, 960};
    Size designSize_{640, 960};
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scaleX_ = 1;
    float scaleY_ = 1;
    Rect viewport_{0, 0, 640, 960};
    bool keyboardOpen_ = false;
};

} // namespace engine
