/*
 * Builds and tears down a self-contained engine for one test, then drives it frame by frame.
 * Construction wipes the process-wide engine state, then installs a manual clock, a seeded random
 * source, recording audio and a view on the Director. From there time moves only through step(),
 * which advance(), stepFrames(), tap() and a scene replacement all go through. Touches and keys go
 * straight to the Director's dispatchers without moving the clock.
 */
#include "engine/testing/Stage.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/NullRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Audio.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine::testing {

namespace {

std::string makeTemporaryFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    // mkdtemp replaces the six X's in place, so it needs this writable buffer, which afterwards
    // holds the real folder name.
    std::string pattern = (base / "tk-stage-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        logLine("engine", "Stage: cannot make a temporary writable folder");
        return {};
    }
    return pattern + "/";
}

} // namespace

void Stage::resetSingletons() {
    // The texture cache's worker must stop before the Director (and its queue) goes.
    TextureCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    Director::destroyInstance();
    NotificationCenter::destroyInstance();
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    Application::setDefaultTargetPlatform(Platform::Android);
    Application::setRunLoop(nullptr);
}

Stage::Stage(Size designSize, long seed) {
    // This must come first: the writable path, view and renderer set below belong to singletons
    // that a later reset would destroy.
    resetSingletons();
    Clock::setManual(TimeValue{kStartSeconds, 0});
    Random::seed(seed);
    audio_ = std::make_shared<RecordingAudio>();
    setAudio(audio_);
    writablePath_ = makeTemporaryFolder();
    if (!writablePath_.empty()) {
        FileUtils::getInstance()->setWritablePath(writablePath_);
    }
    Director& stage = director();
    RefPtr<GLView> view = GLView::createWithFrameSize(designSize.width, designSize.height);
    view->setDesignResolutionSize(designSize.width, designSize.height, ResolutionPolicy::ShowAll);
    stage.setOpenGLView(view);
    stage.setRenderer(std::make_shared<NullRenderer>());
    stage.setAnimationInterval(kFrameSeconds);
    stage.startAnimation();
}

Stage::~Stage() {
    // The singletons go while the recording audio and manual clock are still installed, so
    // whatever their teardown runs still meets the test's versions.
    resetSingletons();
    setAudio(nullptr);
    Clock::useSystem();
    if (!writablePath_.empty()) {
        std::error_code error;
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the program.
        std::filesystem::remove_all(writablePath_, error);
    }
}

void Stage::run(RefPtr<Scene> scene) {
    // The first scene starts without a frame; a replacement costs one, so the clock moves 1/60 s.
    if (!director().getRunningScene()) {
        director().runWithScene(std::move(scene));
        return;
    }
    director().replaceScene(std::move(scene));
    step();
}

void Stage::step() {
    // Whole microseconds per frame, alternating 16666 and 16667 so that 60 frames are 1 s exactly.
    auto micros = [](std::uint64_t frames) { return std::llround(static_cast<double>(frames) * 1e6 / 60.0); };
    // Differences of rounded totals keep the rounding error from adding up: frames 1 to 3 end at
    // 16667, 33333 and 50000 microseconds.
    Clock::advance(static_cast<double>(micros(framesStepped_ + 1) - micros(framesStepped_)) / 1e6);
    ++framesStepped_;
    // A stopped frame loop (the app in the background) lets time pass without frames.
    if (director().isAnimating()) {
        director().mainLoop(kFrameSeconds);
    }
}

void Stage::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        step();
    }
}

void Stage::advance(double seconds) {
    if (seconds <= 0) {
        return;
    }
    // 0.5 s gives 30 frames and 0.02 s gives 1; 0.001 s rounds to 0 and is raised to 1.
    auto frames = static_cast<int>(std::lround(seconds / kFrameSeconds));
    stepFrames(frames < 1 ? 1 : frames);
}

void Stage::touchBegin(Vec2 point, int id) {
    director().getTouchDispatcher()->touchBegan(id, point);
}
void Stage::touchMove(Vec2 point, int id) {
    director().getTouchDispatcher()->touchMoved(id, point);
}
void Stage::touchEnd(Vec2 point, int id) {
    director().getTouchDispatcher()->touchEnded(id, point);
}
void Stage::touchCancel(Vec2 point, int id) {
    director().getTouchDispatcher()->touchCancelled(id, point);
}

void Stage::tap(Vec2 point, int id) {
    touchBegin(point, id);
    step();
    touchEnd(point, id);
}

void Stage::pressBack() {
    director().getKeypadDispatcher()->dispatchBackClicked();
}
void Stage::pressMenu() {
    director().getKeypadDispatcher()->dispatchMenuClicked();
}

RecordingAudio& Stage::audio() {
    return *audio_;
}

} // namespace engine::testing
