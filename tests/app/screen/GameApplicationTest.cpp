/*
 * Checks how GameApplication starts, chooses a resolution and answers the platform's lifecycle
 * calls. Tests call its native entry points as the host would, at times from another thread, and
 * read the results from the director's view, a recording audio backend and a watcher that notes
 * each broadcast it hears. The director, notification centre, clock and audio are process-wide, so
 * SetUp replaces them before creating the watcher and TearDown takes them down in turn. No frame
 * loop runs here; work queued for the game thread waits until a test calls mainLoop.
 */
#include "app/GameApplication.h"

#include "app/kit/AudioEngineWrapper.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/runtime/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/UserDefault.h"
#include "host/Callbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using engine::ResolutionPolicy;

// Records the lifecycle broadcasts with the text they carry.
class BroadcastWatcher : public engine::Ref {
public:
    BroadcastWatcher() {
        // The lambdas keep the bare name pointer, which is valid throughout because these are
        // string literals.
        for (const char* name :
             {"applicationDidEnterBackground", "applicationWillEnterForeground", "applicationDidBecomeActive",
              "NOTICE_ORIENTATION_CHANGED", "PowerKeyLongPress"}) {
            engine::NotificationCenter::getInstance()->addObserver(
                this,
                [this, name](engine::Ref* object) {
                    auto* text = engine::refCast<engine::String>(object);
                    heard.emplace_back(name, text ? text->text() : "<none>");
                },
                name);
        }
    }
    // The observers point back at this object, so they must be gone before it is.
    ~BroadcastWatcher() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

    std::vector<std::pair<std::string, std::string>> heard;
};

class GameApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder bears the test's name, so saved data from one test is not read by another.
        folder_ = std::filesystem::temp_directory_path() /
                  ("tk-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
        engine::FileUtils::getInstance()->setWritablePath(folder_.string() + "/");
        engine::UserDefault::destroyInstance();
        engine::Director::destroyInstance();
        engine::NotificationCenter::destroyInstance();
        // With a manual clock, time moves by what a test advances, so the seconds in the
        // broadcasts can be compared as exact text.
        engine::Clock::setManual({1'700'000'000, 0});
        audio_ = std::make_shared<engine::RecordingAudio>();
        engine::setAudio(audio_);
        AudioEngineWrapper::resetForTesting();
        // The frame loop belongs to the platform; here the test steps frames itself.
        engine::Application::setRunLoop([](engine::Application&) { return 0; });
        // Set anew for each test, so a test that switches platform need not switch back.
        engine::Application::setDefaultTargetPlatform(engine::Platform::Android);
        // Created after the old notification centre was destroyed; registered any earlier, it
        // would be listening to a centre that no longer exists.
        watcher_ = engine::makeRef<BroadcastWatcher>();
    }
    void TearDown() override {
        // Goes first, because its destructor unregisters from the notification centre that is
        // destroyed below.
        watcher_.reset();
        GameApplication::shutdown();
        engine::Director::destroyInstance();
        engine::NotificationCenter::destroyInstance();
        AudioEngineWrapper::resetForTesting();
        engine::UserDefault::destroyInstance();
        engine::setAudio(nullptr);
        engine::Clock::useSystem();
        std::filesystem::remove_all(folder_);
    }

    static engine::GLView& view() { return *engine::Director::getInstance()->getOpenGLView(); }
    // Counts the recorded calls with this operation name, whatever else they carry.
    int audioCalls(const std::string& operation) const {
        auto calls = audio_->calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const auto& call) { return call.operation == operation; }));
    }

    std::filesystem::path folder_;
    std::shared_ptr<engine::RecordingAudio> audio_;
    engine::RefPtr<BroadcastWatcher> watcher_;
};

struct Resolution {
    int frameWidth, frameHeight;
    float designWidth, designHeight;
    ResolutionPolicy policy;
};

TEST_F(GameApplicationTest, StartPicksTheDesignResolutionFromTheFrame) {
    // The longer side over the shorter one decides, in either orientation: 800/480 is about 1.67
    // and gets the 1136 design with ExactFit, while 1280/800 is 1.6 and gets the 960 design with
    // ShowAll.
    const Resolution kCases[] = {
        {640, 1136, 640, 1136, ResolutionPolicy::ExactFit}, {640, 960, 640, 960, ResolutionPolicy::ShowAll},
        {1136, 640, 1136, 640, ResolutionPolicy::ExactFit}, {960, 640, 960, 640, ResolutionPolicy::ShowAll},
        {480, 800, 640, 1136, ResolutionPolicy::ExactFit},  {800, 1280, 640, 960, ResolutionPolicy::ShowAll},
        {720, 1280, 640, 1136, ResolutionPolicy::ExactFit}, {1280, 800, 960, 640, ResolutionPolicy::ShowAll},
    };
    for (const Resolution& c : kCases) {
        SCOPED_TRACE(std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight));
        // Each row needs a fresh application and director, since a second nativeInit on a living
        // view keeps the first frame size.
        GameApplication::shutdown();
        engine::Director::destroyInstance();
        GameApplication::nativeInit(c.frameWidth, c.frameHeight);
        EXPECT_EQ(view().getDesignResolutionSize(), engine::Size(c.designWidth, c.designHeight));
        EXPECT_EQ(view().getResolutionPolicy(), c.policy);
        // The first scene is in place once nativeInit returns, before any frame has run.
        EXPECT_FALSE(engine::Director::getInstance()->getRunningScene() == nullptr);
        EXPECT_DOUBLE_EQ(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    }
}

TEST_F(GameApplicationTest, TabletsShowAllWithoutTheLongTestAndOtherPlatformsKeepTheirOwn) {
    engine::Application::setDefaultTargetPlatform(engine::Platform::IPad);
    // At 1136/640 = 1.775 this frame would count as long on Android, yet the tablet gets the 960
    // design.
    GameApplication::nativeInit(640, 1136);
    EXPECT_EQ(view().getDesignResolutionSize(), engine::Size(640, 960));
    EXPECT_EQ(view().getResolutionPolicy(), ResolutionPolicy::ShowAll);

    GameApplication::shutdown();
    engine::Director::destroyInstance();
    engine::Application::setDefaultTargetPlatform(engine::Platform::Linux);
    auto preset = engine::GLView::create();
    preset->setFrameSize(640, 1136);
    preset->setDesignResolutionSize(320, 480, ResolutionPolicy::NoBorder);
    // The view is set before launch with a 320 by 480 design; on this platform the launch must
    // leave that alone instead of choosing one from the frame.
    engine::Director::getInstance()->setOpenGLView(preset);
    GameApplication application;
    application.applicationDidFinishLaunching();
    EXPECT_EQ(view().getDesignResolutionSize(), engine::Size(320, 480));
}

TEST_F(GameApplicationTest, LongScreenTestInBothForms) {
    const struct {
        int width, height;
        bool isLong;
    } kCases[] = {{640, 1136, true},  {640, 960, false}, {480, 800, true}, {720, 1280, true},
                  {800, 1280, false}, {1136, 640, true}, {960, 640, false}};
    GameApplication application;
    for (const auto& c : kCases) {
        // The static form takes whole numbers and the member form takes floats; both must agree on
        // every row, including 480x800 (long) and 800x1280 (not long).
        EXPECT_EQ(GameApplication::isLongScreenSize(c.width, c.height), c.isLong)
            << c.width << "x" << c.height;
        EXPECT_EQ(application.isLongScreen(static_cast<float>(c.width), static_cast<float>(c.height)),
                  c.isLong);
    }
}

TEST_F(GameApplicationTest, SurfaceChangeSetsTheResolutionAgainAndTellsTheScreens) {
    // Before the view exists nothing happens.
    GameApplication::nativeSurfaceChange(960, 640);
    EXPECT_TRUE(watcher_->heard.empty());
    EXPECT_EQ(GameApplication::getInstance(), nullptr);

    GameApplication::nativeInit(640, 960);
    GameApplication::nativeSurfaceChange(640, 960);
    EXPECT_TRUE(watcher_->heard.empty()) << "the size already in force changes nothing";

    std::vector<std::string> lines;
    // Keeps only lines tagged "main". The sink refers to the local list, so the previous sink is
    // put back before the checks.
    auto previous = engine::setLogSink([&](std::string_view tag, std::string_view line) {
        if (tag == "main") {
            lines.emplace_back(line);
        }
    });
    // 1136/640 is 1.775 and logs a long screen; 960/640 is 1.5 and does not. Each change
    // broadcasts once, and the second one decides the sizes checked below.
    GameApplication::nativeSurfaceChange(1136, 640);
    GameApplication::nativeSurfaceChange(960, 640);
    engine::setLogSink(previous);

    EXPECT_EQ(view().getDesignResolutionSize(), engine::Size(960, 640));
    EXPECT_EQ(view().getResolutionPolicy(), ResolutionPolicy::ShowAll);
    EXPECT_EQ(view().getFrameSize(), engine::Size(960, 640));
    EXPECT_EQ(lines, (std::vector<std::string>{"Long Screen", "Not Long Screen"}));
    ASSERT_EQ(watcher_->heard.size(), 2u);
    EXPECT_EQ(watcher_->heard[0].first, "NOTICE_ORIENTATION_CHANGED");
}

TEST_F(GameApplicationTest, BackgroundFreezesTheGameAndForegroundReportsTheSecondsAway) {
    GameApplication::nativeInit(640, 960);
    auto* director = engine::Director::getInstance();
    auto* application = GameApplication::getInstance();

    application->applicationDidEnterBackground();
    // Going to the background both pauses the director and stops its animation; coming back has to
    // undo the two.
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(audioCalls("pauseBackgroundMusic"), 1);

    engine::Clock::advance(12.5);
    application->applicationWillEnterForeground();
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(audioCalls("resumeBackgroundMusic"), 0) << "the host asks for the music separately";

    using Heard = std::pair<std::string, std::string>;
    // Going away carries no text; coming back carries the 12.5 seconds between the two calls,
    // written with six decimals.
    EXPECT_EQ(watcher_->heard, (std::vector<Heard>{{"applicationDidEnterBackground", "<none>"},
                                                   {"applicationWillEnterForeground", "12.500000"}}));
    GameApplication::resumeBackgroundMusicEntry();
    EXPECT_EQ(audioCalls("resumeBackgroundMusic"), 1);
}

TEST_F(GameApplicationTest, WhileAnInterstitialShowsTheLoopRunsButMusicPausesAndScreensHear) {
    GameApplication::nativeInit(640, 960);
    auto* director = engine::Director::getInstance();
    // With the flag set, the game behind the interstitial keeps running: the director is neither
    // paused nor stopped, while the music pause and the broadcast happen as usual.
    GameApplication::getInstance()->setShownInterstitialFlag(true);
    GameApplication::getInstance()->applicationDidEnterBackground();
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(audioCalls("pauseBackgroundMusic"), 1);
    ASSERT_EQ(watcher_->heard.size(), 1u);
    EXPECT_EQ(watcher_->heard[0].first, "applicationDidEnterBackground");
}

TEST_F(GameApplicationTest, BecameActiveIsBroadcastOnTheGameThreadAtTheNextFrame) {
    GameApplication::nativeInit(640, 960);
    engine::Clock::advance(3.25);
    std::thread hostThread([] { GameApplication::notifyApplicationDidBecomeActive(); });
    // Joined before the check, so an empty list means that the notice is waiting for the game
    // thread and not that the host thread has yet to run.
    hostThread.join();
    EXPECT_TRUE(watcher_->heard.empty());

    // Running one frame on this thread delivers the waiting notice.
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    ASSERT_EQ(watcher_->heard.size(), 1u);
    // Before the first background the reference is the application's construction.
    EXPECT_EQ(watcher_->heard[0],
              (std::pair<std::string, std::string>{"applicationDidBecomeActive", "3.250000"}));
}

TEST_F(GameApplicationTest, ARecreatedSurfaceKeepsTheApplicationAndPowerKeyIsBroadcast) {
    GameApplication::nativeInit(640, 960);
    GameApplication* first = GameApplication::getInstance();
    // The second call finds the application alive: the same object stays, and the frame remains
    // 640 by 960 although 1136 was passed in. A new size goes through nativeSurfaceChange instead.
    GameApplication::nativeInit(640, 1136);
    EXPECT_EQ(GameApplication::getInstance(), first);
    EXPECT_EQ(view().getFrameSize(), engine::Size(640, 960));

    // Called on this thread, it is heard at once with no frame stepped.
    GameApplication::notifyPowerKeyLongPress();
    ASSERT_EQ(watcher_->heard.size(), 1u);
    EXPECT_EQ(watcher_->heard[0].first, "PowerKeyLongPress");
}

TEST_F(GameApplicationTest, TheHostsCallsReachTheApplicationOnceTheSurfaceExists) {
    GameApplication::nativeInit(640, 960);
    engine::Clock::advance(2);
    // Goes through the host's own functions this time, so it also shows that starting the
    // application connected them.
    std::thread hostThread([] {
        host::notifyPowerKeyLongPress();
        host::notifyApplicationDidBecomeActive();
    });
    hostThread.join();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    using Heard = std::pair<std::string, std::string>;
    // Both notices arrive in the order they were sent, and the second carries the two seconds
    // since the application was built.
    EXPECT_EQ(watcher_->heard, (std::vector<Heard>{{"PowerKeyLongPress", "<none>"},
                                                   {"applicationDidBecomeActive", "2.000000"}}));
}

} // namespace
