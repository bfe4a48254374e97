// The desktop window under a real X server (an Xvfb of the test's own): what the window shows is
// read back from the server and compared with the offscreen drawing of the same frame, and the
// gallery is driven with the X test extension's mouse and keys, as a player at the desktop would.
#include "XServer.h"

#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/SelectToggle.h"
#include "desktop/DesktopRunner.h"
#include "engine/backend/FrameCapture.h"
#include "engine/backend/SdlWindow.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Stage.h"
#include "engine/ui/MenuItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace tk::desktop::window {
namespace {

namespace fs = std::filesystem;

// How two drawings of one frame differ: the mean channel difference in levels, and the share of
// pixels with a channel off by more than `clearly` levels.
struct Difference {
    double meanLevels = 0;
    double clearShare = 0;
    int worstLevels = 0;
    bool sameSize = false;
};

Difference compare(const engine::ImagePixels& window, const engine::ImagePixels& offscreen, int clearly) {
    Difference difference;
    difference.sameSize = window.width == offscreen.width && window.height == offscreen.height;
    if (!difference.sameSize) {
        return difference;
    }
    long long total = 0, clear = 0;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const std::uint8_t* a = window.pixel(x, y);
            const std::uint8_t* b = offscreen.pixel(x, y);
            int worst = 0;
            for (int channel = 0; channel < 3; ++channel) {
                const int levels = std::abs(int(a[channel]) - int(b[channel]));
                total += levels;
                worst = std::max(worst, levels);
            }
            clear += worst > clearly;
            difference.worstLevels = std::max(difference.worstLevels, worst);
        }
    }
    const double pixels = double(window.width) * window.height;
    difference.meanLevels = double(total) / (pixels * 3);
    difference.clearShare = double(clear) / pixels;
    return difference;
}

std::string describe(const Difference& d) {
    std::ostringstream text;
    text << "mean " << d.meanLevels << " levels, " << d.clearShare * 100 << "% clearly different, worst "
         << d.worstLevels;
    return text.str();
}

class DesktopWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new XServer();
        if (!server_->start(1600, 1200, startError_)) {
            return;
        }
        setenv("DISPLAY", server_->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    static void TearDownTestSuite() {
        SDL_Quit();
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(startError_.empty()) << startError_;
        std::string error;
        ASSERT_TRUE(client_.connect(error)) << error;
    }

    // The window's pixels and the offscreen drawing of the running scene, compared.
    Difference compareWithOffscreen(SDL_Window* sdlWindow, engine::Scene& scene, int clearly) {
        const unsigned long window = XClient::windowOf(sdlWindow);
        EXPECT_NE(window, 0u) << "not an X window";
        std::shared_ptr<engine::ImagePixels> shown = client_.grab(window);
        auto capture = engine::FrameCapture::create();
        EXPECT_TRUE(shown && capture);
        if (!shown || !capture) {
            return {};
        }
        std::shared_ptr<engine::ImagePixels> drawn = capture->draw(scene);
        return compare(*shown, *drawn, clearly);
    }

    static XServer* server_;
    static std::string startError_;
    XClient client_;
};

XServer* DesktopWindow::server_ = nullptr;
std::string DesktopWindow::startError_;

// A picture whose texels run through every alpha and many colours.
engine::RefPtr<engine::Texture2D> rampTexture() {
    auto pixels = std::make_shared<engine::ImagePixels>(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = pixels->pixel(x, y);
            p[0] = std::uint8_t(x * 4), p[1] = std::uint8_t(y * 4), p[2] = std::uint8_t(255 - x * 2 - y * 2);
            p[3] = std::uint8_t((x * 4 + y) & 255);
        }
    }
    return engine::textureFromPixels("ramp", pixels);
}

// Each blend mode, plain, faded and tinted, over stripes of colour, at the window's own scale:
// every pixel shows the same texel blended the same way, so the two drawings may differ only by
// the rounding of the blend: a GPU blends in floating point, SDL's software blitters divide by
// 256, the offscreen blitter by 255 (once more for a tint or a fade): three levels a channel at
// most. A multiply that weights the picture's opacity but not each texel's alpha is off by
// tens of levels wherever the texels are partly transparent.
TEST_F(DesktopWindow, BlendedPicturesShowInTheWindowAsOffscreen) {
    engine::testing::Stage stage;
    std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::open("blends", 640, 960, 1);
    ASSERT_TRUE(window);
    stage.director().setRenderer(window->renderer());
    auto scene = engine::Scene::create();
    const engine::Color4B stripes[] = {
        {200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}, {230, 230, 230, 255}};
    for (int i = 0; i < 4; ++i) {
        auto stripe = engine::LayerColor::create(stripes[i], 160, 960);
        stripe->setPosition(float(i * 160), 0);
        scene->addChild(stripe);
    }
    const engine::BlendFunc blends[] = {engine::BlendFunc::kAlpha, engine::BlendFunc::kAdditive,
                                        engine::BlendFunc::kDestinationColor};
    auto texture = rampTexture();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto sprite = engine::Sprite::createWithTexture(texture);
            sprite->setBlendFunc(blends[row]);
            if (column == 1) {
                sprite->setOpacity(128);
            } else if (column == 2) {
                sprite->setColor({255, 128, 64});
            }
            // Straddling two stripes, at whole pixels.
            sprite->setPosition(float(160 + column * 160), float(200 + row * 250));
            scene->addChild(sprite);
        }
    }
    stage.run(scene);
    stage.step();
    const Difference difference = compareWithOffscreen(window->window(), *scene, 3);
    stage.director().setRenderer(nullptr);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_EQ(difference.clearShare, 0) << describe(difference);
}

// One thing the test does once the window shows what it waits for.
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

engine::Scene* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}

// Nothing on the scene moves (dialogs have finished coming in).
bool settled(const engine::Node* node) {
    if (node->getNumberOfRunningActions() > 0) {
        return false;
    }
    for (const auto& child : node->getChildren()) {
        if (!settled(child.get())) {
            return false;
        }
    }
    return true;
}

template <class Item> Item* findItem(engine::Node* node) {
    if (!node || !node->isVisible()) {
        return nullptr;
    }
    if (auto* item = dynamic_cast<Item*>(node); item && item->isEnabled()) {
        return item;
    }
    for (const auto& child : node->getChildren()) {
        if (Item* found = findItem<Item>(child.get())) {
            return found;
        }
    }
    return nullptr;
}

// The item's middle in window pixels (the window shows the frame at scale 1).
engine::Vec2 middleOf(const engine::Node& item) {
    const engine::Size size = item.getContentSize();
    const engine::Vec2 design = item.convertToWorldSpace({size.width / 2, size.height / 2});
    return engine::Director::getInstance()->getOpenGLView()->convertDesignPointToFrame(design);
}

// The gallery in a window at scale 1, driven with the mouse and keys through the X server: a
// dialog closed by a click, every page by the menu key (F1), a button held down, the toggle
// clicked, the phone turned (R); at each step the window must show what the offscreen drawing of
// that frame shows. Text and pictures at half pixels or scaled (the rows' buttons at 0.8) are
// filtered between texels by a GPU, placed at whole pixels by SDL's software renderer and take the
// nearest texel at the exact place offscreen, so their edges differ: up to 1.2% of the pixels by
// more than 48 levels on the gallery's pages (llvmpipe and SDL's software renderer). 2% is
// allowed; a stale frame, a dialog left over or missing (a third of the frame), or a frame shown
// shifted or at another scale differs far more.
TEST_F(DesktopWindow, GalleryTappedWithTheMouseShowsWhatTheOffscreenDrawingShows) {
    const fs::path folder = fs::temp_directory_path() / ("tk-window-gallery-" + std::to_string(getpid()));
    DesktopOptions options;
    options.mode = DesktopOptions::Mode::Window;
    options.gallery = true;
    options.scale = 1;
    options.dataFolder = (folder / "data").string();
    DesktopRunner runner(options);

    engine::RefPtr<engine::MenuItem> held;
    engine::RefPtr<engine::Node> dialogButton;
    engine::Scene* page = nullptr;
    unsigned toggleIndex = 0;
    SelectToggle* toggle = nullptr;
    unsigned long window = 0;
    auto clickAt = [&](engine::Vec2 point, bool release) {
        client_.moveTo(window, int(point.x), int(point.y));
        client_.press();
        if (release) {
            client_.release();
        }
    };
    auto nextPage = [&] {
        page = runningScene();
        client_.type("F1");
    };
    auto onNewPage = [&] { return runningScene() != page && settled(runningScene()); };

    std::vector<Step> steps;
    steps.push_back({"the one-button dialog", [&] { return runner.frame() >= 3 && settled(runningScene()); },
                     [&] {
                         auto* button = findItem<engine::MenuItem>(runningScene());
                         ASSERT_TRUE(button);
                         dialogButton = engine::RefPtr<engine::Node>(button);
                         clickAt(middleOf(*button), true);
                     }});
    steps.push_back({"the dialog closed by its button",
                     [&] { return !dialogButton->isRunning() && settled(runningScene()); }, nextPage});
    for (int number = 1; number <= 5; ++number) {
        const bool busy = number == 5; // the busy indicator turns for as long as it shows
        steps.push_back({"gallery page " + std::to_string(number),
                         [&, busy] { return runningScene() != page && (busy || settled(runningScene())); },
                         nextPage});
    }
    steps.push_back({"the widgets page", onNewPage, [&] {
                         held = engine::RefPtr<engine::MenuItem>(
                             findItem<MenuItemImageWithTapSE>(runningScene()));
                         ASSERT_TRUE(held);
                         clickAt(middleOf(*held), false);
                     }});
    steps.push_back({"a button held down", [&] { return held->isSelected(); },
                     [&] {
                         client_.release();
                         toggle = findItem<SelectToggle>(runningScene());
                         ASSERT_TRUE(toggle);
                         toggleIndex = toggle->getSelectedIndex();
                     }});
    steps.push_back({"the button let go", [&] { return !held->isSelected(); },
                     [&] { clickAt(middleOf(*toggle), true); }});
    steps.push_back({"the toggle clicked", [&] { return toggle->getSelectedIndex() != toggleIndex; },
                     [&] {
                         page = runningScene();
                         client_.type("r");
                     }});
    steps.push_back({"the phone turned",
                     [&] {
                         int wide = 0, high = 0;
                         return runningScene() != page && settled(runningScene()) &&
                                client_.size(window, wide, high) && wide == 960 && high == 640;
                     },
                     {}});

    // Frames a step may wait for what it expects (the window runs at 60 frames a second).
    constexpr std::uint64_t kPatienceFrames = 300;
    std::size_t next = 0;
    std::uint64_t waitingSince = 0;
    std::vector<std::string> problems;
    runner.setFrameObserver([&](std::uint64_t frame) {
        if (!window) {
            window = XClient::windowOf(runner.window()->window());
        }
        if (frame - waitingSince > kPatienceFrames) {
            problems.push_back(steps[next].what + ": not seen in " + std::to_string(kPatienceFrames) +
                               " frames");
            return true;
        }
        if (!steps[next].ready()) {
            return false;
        }
        const Difference difference = compareWithOffscreen(runner.window()->window(), *runningScene(), 48);
        std::printf("%s: %s\n", steps[next].what.c_str(), describe(difference).c_str());
        if (!difference.sameSize || difference.clearShare > 0.02) {
            problems.push_back(steps[next].what + ": the window differs: " +
                               (difference.sameSize ? describe(difference) : "another size"));
        }
        if (steps[next].act) {
            steps[next].act();
        }
        waitingSince = frame;
        return ++next == steps.size() || ::testing::Test::HasFatalFailure();
    });
    EXPECT_EQ(runner.run(), 0);
    ASSERT_TRUE(runner.window());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    EXPECT_EQ(next, steps.size()) << "stopped before: " << (next < steps.size() ? steps[next].what : "");
    for (const std::string& problem : problems) {
        ADD_FAILURE() << problem;
    }
}

} // namespace
} // namespace tk::desktop::window
