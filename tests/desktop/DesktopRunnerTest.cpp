// The desktop run in-process: a replayed recording drives the game's lifecycle entry points.
#include "desktop/DesktopRunner.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tk::desktop {
namespace {

namespace fs = std::filesystem;

TEST(DesktopRunner, RecordedLifecycleInputsReachTheGameAsItsBroadcasts) {
    fs::path folder = fs::temp_directory_path() / ("tk-runner-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A minute in background (frames 10 to 70), then the focus comes back; the power key; a turn.
    std::ofstream(folder / "run.txt")
        << "tumblekit-input 1\nseed 4\nclock 1767225600.000000\nsurface 640 960\n"
           "input 10 enter-background\ninput 70 enter-foreground\ninput 71 became-active\n"
           "input 80 power-key-long-press\ninput 90 turn\nend 100\n";
    std::vector<std::string> heard;
    auto listener = engine::Node::create();
    for (const char* name :
         {"applicationDidEnterBackground", "applicationWillEnterForeground", "applicationDidBecomeActive",
          "PowerKeyLongPress", "NOTICE_ORIENTATION_CHANGED"}) {
        engine::NotificationCenter::getInstance()->addObserver(
            listener.get(),
            [&heard, name](engine::Ref* object) {
                auto* text = dynamic_cast<engine::String*>(object);
                heard.push_back(std::string(name) + (text ? " " + text->text() : ""));
            },
            name);
    }
    DesktopOptions options;
    options.mode = DesktopOptions::Mode::Offscreen;
    options.replayFile = (folder / "run.txt").string();
    options.dataFolder = (folder / "data").string();
    DesktopRunner runner(options);
    EXPECT_EQ(runner.run(), 0);
    engine::NotificationCenter::getInstance()->removeAllObservers(listener.get());
    fs::remove_all(folder);

    // The became-active notice goes through the game loop: it is sent in the frame after the
    // input, 62 frames after going to background (whole milliseconds: 1200 - 166).
    std::vector<std::string> expected{
        "applicationDidEnterBackground", "applicationWillEnterForeground 1.000000",
        "applicationDidBecomeActive 1.034000", "PowerKeyLongPress", "NOTICE_ORIENTATION_CHANGED"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(runner.frame(), 100u);
    // In background the frame loop stood still.
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), 40u);
    EXPECT_EQ(runner.renderer()->pixelsWide(), 960);
}

// Offscreen, frames follow each other far faster than the image loader's thread works: images
// asked for in one frame are in by the next, so that a run shows the same screen at the same frame
// on any machine. The splash lasts 2 s (120 frames); the loading screen then asks for its images.
TEST(DesktopRunner, OffscreenImageLoadsAreInByTheNextFrame) {
    fs::path folder = fs::temp_directory_path() / ("tk-runner-loads-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "run.txt")
        << "tumblekit-input 1\nseed 4\nclock 1767225600.000000\nsurface 640 960\nend 124\n";
    DesktopOptions options;
    options.mode = DesktopOptions::Mode::Offscreen;
    options.replayFile = (folder / "run.txt").string();
    options.dataFolder = (folder / "data").string();
    DesktopRunner runner(options);
    EXPECT_EQ(runner.run(), 0);
    fs::remove_all(folder);
    EXPECT_EQ(engine::TextureCache::getInstance()->getPendingAsyncCount(), 0u);
    for (const char* image :
         {"Blocks.png", "GameBackTextures.png", "popEffects.png", "Background_Base.png"}) {
        EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey(image), nullptr) << image;
    }
}

} // namespace
} // namespace tk::desktop
