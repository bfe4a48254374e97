/*
 * Keeps the one application object and turns the platform's calls into engine state and
 * broadcasts. nativeInit prepares the view and the host hooks before it creates and runs the
 * application; the first scene is started from applicationDidFinishLaunching. Later size changes
 * choose a new design resolution and are then announced through the notification center. Going to
 * the background stamps a time, and the two return broadcasts carry the seconds passed since that
 * stamp. Static entry points look the application up on each call, so one that arrives before
 * creation or after shutdown does nothing to it.
 */
#include "app/GameApplication.h"

#include "app/FirstScene.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BrowserLauncher.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Scheduler.h"
#include "host/Callbacks.h"
#include "model/UserModel.h"

#include <memory>

namespace {

constexpr double kFrameInterval = 1.0 / 60.0;

// Returns a reference to the owning pointer, so nativeInit can fill it and shutdown can empty it.
// The pointer is null until nativeInit stores an object, and that null is what the entry points
// test.
std::unique_ptr<GameApplication>& application() {
    static std::unique_ptr<GameApplication> instance;
    return instance;
}

void post(const char* name, engine::Ref* object = nullptr) {
    engine::NotificationCenter::getInstance()->postNotification(name, object);
}

} // namespace

// The background time starts as the construction time, so an activation before the first trip to
// the background reports the seconds since construction.
GameApplication::GameApplication() : backgroundTime_(engine::Clock::now()) {}

GameApplication::~GameApplication() = default;

GameApplication* GameApplication::getInstance() {
    return application().get();
}

void GameApplication::nativeInit(int width, int height) {
    // A recreated drawing context calls this again; the view and the application live on.
    if (application()) {
        return;
    }
    auto view = engine::GLView::create();
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    // The director must hold the sized view before run(), because applicationDidFinishLaunching
    // fetches it from there and reads its frame size.
    engine::Director::getInstance()->setOpenGLView(view);
    installHostHooks();
    // Stored before run() so that getInstance() already answers while the application is starting.
    application() = std::make_unique<GameApplication>();
    application()->run();
}

void GameApplication::nativeSurfaceChange(int width, int height) {
    // The engine always has a view object; the drawing view exists once the surface was created.
    if (!application()) {
        return;
    }
    auto* view = engine::Director::getInstance()->getOpenGLView();
    engine::Size frame = view->getFrameSize();
    // An unchanged size ends here, so listeners get no orientation broadcast for it.
    if (static_cast<int>(frame.width) == width && static_cast<int>(frame.height) == height) {
        return;
    }
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    bool isLong = isLongScreenSize(width, height);
    applyDesignResolution(*view, width < height, isLong);
    engine::logLine("main", isLong ? "Long Screen" : "Not Long Screen");
    // Sent last, so that listeners laying themselves out again find the new frame and design size
    // in place.
    post("NOTICE_ORIENTATION_CHANGED");
}

void GameApplication::notifyPowerKeyLongPress() {
    post("PowerKeyLongPress");
}

void GameApplication::notifyApplicationDidBecomeActive() {
    // The application is looked up when the queued function runs, not when it is queued, so a
    // shutdown in between leaves nothing to call.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([] {
        if (auto* app = getInstance()) {
            app->applicationDidBecomeActive();
        }
    });
}

void GameApplication::resumeBackgroundMusicEntry() {
    if (auto* app = getInstance()) {
        app->resumeBackgroundMusic();
    }
}

void GameApplication::shutdown() {
    // Leaves the pointer null, which lets a later nativeInit build a new application.
    application().reset();
}

void GameApplication::installHostHooks() {
    host::AppHooks hooks;
    // The host's callbacks have already hopped to the main thread.
    hooks.applicationDidBecomeActive = [] {
        if (auto* app = getInstance()) {
            app->applicationDidBecomeActive();
        }
    };
    hooks.powerKeyLongPress = [] { notifyPowerKeyLongPress(); };
    hooks.resumeBackgroundMusic = [] { resumeBackgroundMusicEntry(); };
    hooks.browserAction = [] { EngineExt::BrowserLauncher::doAction(); };
    hooks.deviceTokenReceived = [](const std::string& id) { UserModel::getInstance()->setDtid(id); };
    // Asked on the host's own thread; the model guards the id.
    hooks.getMyUserId = [] { return UserModel::getInstance()->getGameUserId(); };
    host::setAppHooks(std::move(hooks));
}

bool GameApplication::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();

    engine::Size frame = view->getFrameSize();
    // A square frame counts as landscape, as it does in nativeSurfaceChange.
    bool portrait = frame.width < frame.height;
    switch (getTargetPlatform()) {
    case engine::Platform::Android:
        applyDesignResolution(*view, portrait, isLongScreen(frame.width, frame.height));
        break;
    case engine::Platform::IPad:
        // The tablet skips the long-screen test and uses the 960 by 640 design in either
        // orientation.
        if (portrait) {
            view->setDesignResolutionSize(640, 960, engine::ResolutionPolicy::ShowAll);
        } else {
            view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ShowAll);
        }
        break;
    default:
        break;
    }

    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    // The design resolution has to be settled by now, since the first scene is created here.
    director->runWithScene(createFirstScene(getTargetPlatform()));
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    auto* director = engine::Director::getInstance();
    if (!shownInterstitial_) {
        director->stopAnimation();
        director->pause();
    }
    // Music pauses even while the interstitial flag is set; the flag spares only the director.
    AudioEngineWrapper::sharedEngine()->pauseBackgroundMusic();
    backgroundTime_ = engine::Clock::now();
    post("applicationDidEnterBackground");
}

void GameApplication::applicationWillEnterForeground() {
    auto* director = engine::Director::getInstance();
    if (!shownInterstitial_) {
        director->stopAnimation();
        director->resume();
        director->startAnimation();
    }
    // Only the director is resumed above; music waits for resumeBackgroundMusic. An absence of
    // 2500 ms is sent as the text "2.500000".
    auto elapsed = engine::String::create(engine::formatText("%f", secondsSinceBackground()));
    post("applicationWillEnterForeground", elapsed);
}

void GameApplication::applicationDidBecomeActive() {
    auto elapsed = engine::String::create(engine::formatText("%f", secondsSinceBackground()));
    post("applicationDidBecomeActive", elapsed);
}

void GameApplication::resumeBackgroundMusic() {
    AudioEngineWrapper::sharedEngine()->resumeBackgroundMusic();
}

bool GameApplication::isLongScreen(float width, float height) {
    float longSide = width > height ? width : height;
    float shortSide = width > height ? height : width;
    return longSide * 3.0f / 5.0f >= shortSide - 1.0f;
}

bool GameApplication::isLongScreenSize(int width, int height) {
    int longSide = width > height ? width : height;
    int shortSide = width > height ? height : width;
    // True when three fifths of the long side reach the short side, less one pixel of tolerance.
    // 960x640 gives 576 against 639, not long; 1136x640 gives 681, long. At the edge, 799x480
    // truncates to 479 and passes, while 798x480 gives 478 and fails.
    return longSide * 3 / 5 >= shortSide - 1;
}

void GameApplication::applyDesignResolution(engine::GLView& view, bool portrait, bool isLong) {
    if (portrait) {
        // The short side is 640 units in every case; the test decides whether the long side gets
        // 1136 or 960, and which fit policy goes with it.
        if (isLong) {
            view.setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::ExactFit);
        } else {
            view.setDesignResolutionSize(640, 960, engine::ResolutionPolicy::ShowAll);
        }
    } else if (isLong) {
        view.setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::ExactFit);
    } else {
        view.setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ShowAll);
    }
}

double GameApplication::secondsSinceBackground() const {
    std::int64_t millis = engine::Clock::nowMilliseconds() - backgroundTime_.totalMilliseconds();
    // Dividing by a double keeps the fraction: 1500 ms becomes 1.5.
    return static_cast<double>(millis) / 1000.0;
}
