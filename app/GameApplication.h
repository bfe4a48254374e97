#pragma once
// The application object and the native entry points the platform's renderer and the host activity
// call. It picks the design resolution from the surface (including the long-screen test), sends the
// lifecycle broadcasts every subsystem listens to, and runs the first screen.

#include "engine/base/Clock.h"
#include "engine/runtime/Application.h"

namespace engine {
class GLView;
}

class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    // The running application, or nullptr before the surface was first created.
    static GameApplication* getInstance();

    // Entry points (the JNI exports and the desktop program forward to these).
    // The drawing surface was first created: makes the view and runs the application, once.
    static void nativeInit(int width, int height);
    // The surface size changed (the device turned).
    static void nativeSurfaceChange(int width, int height);
    static void notifyPowerKeyLongPress();
    // May be called from any thread: the broadcast is sent on the game thread at the next frame.
    static void notifyApplicationDidBecomeActive();
    // The host says music may play again.
    static void resumeBackgroundMusicEntry();
    // Ends the process's application (tests and the desktop program on exit).
    static void shutdown();
    // Connects the host's calls that reach the application (became active, power key, music, the
    // browser's action, the device token, the user id); done by nativeInit for every host.
    static void installHostHooks();

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    virtual void applicationDidBecomeActive();

    void resumeBackgroundMusic();
    // Floating-point form of the long-screen test, used on the view's frame size at start.
    bool isLongScreen(float width, float height);
    // Integer form (truncating division, signed comparison), used on surface sizes.
    static bool isLongScreenSize(int width, int height);
    // While set, going to background or foreground leaves the frame loop and the director alone
    // (an interstitial advertisement covers the game).
    void setShownInterstitialFlag(bool shown) { shownInterstitial_ = shown; }

private:
    static void applyDesignResolution(engine::GLView& view, bool portrait, bool isLong);
    // Seconds since the background time, from the millisecond difference.
    double secondsSinceBackground() const;

    bool shownInterstitial_ = false;
    engine::TimeValue backgroundTime_;
};
