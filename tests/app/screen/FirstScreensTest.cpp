/*
 * Follows the game's opening from splash to loading to title, and checks the parts it rests on:
 * the picture choice, the image queue and the progress bar. The fixture installs a
 * Japanese-speaking fake host and registers an empty scene as the title, so arrival is recognised
 * by comparing scene pointers. The stage is stepped frame by frame, since each screen hands over
 * by itself.
 */
#include "app/LoadingScene.h"
#include "app/ProgressBar.h"
#include "app/SplashScene.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/runtime/Audio.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"
#include "host/testing/FakeHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class FirstScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_shared<host::testing::FakeHost>();
        host_->setAnswer("getLanguageCode", "ja");
        host::setHost(host_);
        LocalizedString::resetForTesting();
        AudioEngineWrapper::resetForTesting();
        Routes::resetForTesting();
        title_ = engine::Scene::create();
        Routes::setTitleSceneFactory([this] { return title_; });
    }
    void TearDown() override {
        Routes::resetForTesting();
        AudioEngineWrapper::resetForTesting();
        host::setHost(nullptr);
    }

    // Tries a dynamic cast on each direct child of the running scene and returns the first that
    // fits, or null when no scene runs or none fits. The pointer is borrowed from the scene.
    template <typename Screen> Screen* screenOnStage() {
        engine::Scene* scene = stage_.runningScene();
        if (!scene) {
            return nullptr;
        }
        for (const auto& child : scene->getChildren()) {
            if (auto* screen = dynamic_cast<Screen*>(child.get())) {
                return screen;
            }
        }
        return nullptr;
    }

    engine::testing::Stage stage_;
    std::shared_ptr<host::testing::FakeHost> host_;
    engine::RefPtr<engine::Scene> title_;
};

TEST_F(FirstScreensTest, SplashPictureFollowsTheWindowShape) {
    const struct {
        int width, height;
        const char* picture;
    } kCases[] = {{640, 1136, "Default-568h@2x.png"},
                  {640, 960, "Default@2x.png"},
                  {1136, 640, "Phone-Landscape-568h@2x.png"},
                  {960, 640, "Phone-Landscape@2x.png"}};
    for (const auto& c : kCases) {
        EXPECT_STREQ(SplashScene::pictureFor(c.width, c.height), c.picture);
    }
}

TEST_F(FirstScreensTest, SplashHandsOverToLoadingWhichHandsOverToTheTitle) {
    stage_.run(SplashScene::scene());
    EXPECT_NE(screenOnStage<SplashScene>(), nullptr);

    stage_.advance(1.9);
    EXPECT_NE(screenOnStage<SplashScene>(), nullptr) << "the splash shows for two seconds";
    LoadingScene* loading = nullptr;
    // The exact frame of the handover is left open: the search stops at the first frame that shows
    // the loading screen and gives up after 12.
    for (int frame = 0; frame < 12 && !loading; ++frame) {
        stage_.step();
        loading = screenOnStage<LoadingScene>();
    }
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getTotalCount(), 12);
    // Kept past its stay on stage, to look at its bar afterwards.
    engine::RefPtr<LoadingScene> keptLoading(loading);

    // The images come in over the next frames; the last one opens the title screen.
    for (int frame = 0; frame < 600 && stage_.runningScene() != title_.get(); ++frame) {
        stage_.step();
    }
    ASSERT_EQ(stage_.runningScene(), title_.get());
    EXPECT_FLOAT_EQ(loading->getProgressBar()->getFillScale(), 1.0f) << "the bar ends full";

    std::vector<std::string> preloaded;
    for (const auto& call : stage_.audio().callsOf("preloadEffect")) {
        preloaded.push_back(call.file);
    }
    // Compares the whole list, so a missing, repeated or reordered effect fails.
    EXPECT_EQ(preloaded, LoadingScene::preloadedEffects());
}

TEST_F(FirstScreensTest, LoadingQueueUsesTheLanguagesPictures) {
    auto queue = LoadingScene::imageQueue();
    // Must be an assertion that stops the test, as the fixed index and the end elements are read
    // below.
    ASSERT_EQ(queue.size(), 12u);
    EXPECT_EQ(queue.front(), "TextureTitleScene.png");
    EXPECT_EQ(queue[8], LocalizedString::getLocaleImagePath("GamePouseTexture.png"));
    EXPECT_EQ(queue.back(), LocalizedString::getLocaleImagePath("TextureVsStatusScene.png"));
    EXPECT_EQ(LoadingScene::spriteSheets().size(), 8u);
}

TEST_F(FirstScreensTest, ProgressBarIsFullWhenTheLastImageButOneIsIn) {
    auto bar = ProgressBar::create();
    const int total = 12;
    const struct {
        // The top of the range is 11, so 11 of 12 already gives 11/11 = 1. A count of 12 is held
        // at 1 and a count of -1 at 0.
        int loaded;
        float fill;
    } kCases[] = {{0, 0.0f}, {11, 1.0f}, {12, 1.0f}, {-1, 0.0f}};
    for (const auto& c : kCases) {
        // The loading screen maps the loaded count onto [0, total - 1].
        bar->setData(static_cast<float>(c.loaded), static_cast<float>(total - 1));
        EXPECT_FLOAT_EQ(bar->getFillScale(), c.fill) << c.loaded;
    }
    bar->setData(5.5f, 11.0f);
    EXPECT_FLOAT_EQ(bar->getFillScale(), 0.5f);
}

} // namespace
