#pragma once
// The first screen on the phone: the splash picture for the screen's shape, shown for a second,
// faded out over the next, then the loading screen.

#include "app/AndroidLayer.h"
#include "engine/runtime/Application.h"

namespace engine {
class Sprite;
}

class SplashScene : public AndroidLayer {
public:
    static constexpr float kShowSeconds = 1.0f;
    static constexpr float kFadeSeconds = 1.0f;

    // The scene holding a new splash screen; reports the screen view.
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SplashScene> create();
    bool init() override;

    // The picture for a window of the given whole size, by orientation and the long-screen test.
    static const char* pictureFor(int width, int height);

    void keyBackClicked() override {}
    void setPortraitLayout() override { placePicture(); }
    void setLandscapeLayout() override { placePicture(); }

private:
    void placePicture();

    engine::Platform platform_ = engine::Platform::Android;
    engine::RefPtr<engine::Sprite> picture_;
};
