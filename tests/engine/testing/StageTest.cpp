/*
 * Drives a Stage directly to check what other tests lean on: stepped time, seeded randomness,
 * recorded audio and singletons that start over. Clock, Random, audio() and the singletons are
 * reached globally, so each case uses them only while a Stage is alive. Where two stages are
 * compared, the first is closed in its own block before the second is built.
 */
#include "engine/testing/Stage.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/runtime/Audio.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

TEST(Stage, AdvanceStepsFramesOfASixtiethAndMovesTheManualClockWithThem) {
    engine::testing::Stage stage;
    stage.run(Scene::create());
    EXPECT_TRUE(Clock::isManual());
    EXPECT_EQ(Clock::nowSeconds(), engine::testing::Stage::kStartSeconds);
    double start = Clock::monotonicSeconds();
    stage.advance(1.5);
    // At a sixtieth of a second per frame, 1.5 seconds make 1.5 x 60 = 90 frames.
    EXPECT_EQ(stage.director().getTotalFrames(), 90u);
    EXPECT_NEAR(Clock::monotonicSeconds() - start, 1.5, 1e-6);
    EXPECT_EQ(Clock::nowMilliseconds(), engine::testing::Stage::kStartSeconds * 1000 + 1500);

    // With the frame loop stopped (the app in the background) only time passes.
    stage.director().stopAnimation();
    stage.advance(12.5);
    EXPECT_EQ(stage.director().getTotalFrames(), 90u);
    EXPECT_EQ(Clock::nowMilliseconds(), engine::testing::Stage::kStartSeconds * 1000 + 14000);
}

TEST(Stage, TheSeedMakesRandomRepeatable) {
    std::vector<long> first, second;
    {
        engine::testing::Stage stage(Size{640, 960}, 42);
        for (int i = 0; i < 5; ++i) {
            first.push_back(Random::next());
        }
    }
    {
        engine::testing::Stage stage(Size{640, 960}, 42);
        for (int i = 0; i < 5; ++i) {
            second.push_back(Random::next());
        }
    }
    // Equal only if the second constructor seeds again; a generator that ran on would give draws
    // six to ten here.
    EXPECT_EQ(first, second);
}

TEST(Stage, AudioIsRecordedAndEverySingletonStartsFresh) {
    // Made outside the block so that the same observer can be looked up after the first stage is
    // gone.
    RefPtr<Ref> observer = makeRef<Ref>();
    {
        engine::testing::Stage stage(Size{640, 1136});
        EXPECT_EQ(stage.director().getWinSize(), (Size{640, 1136}));
        audio().playEffect("SE_1.mp3");
        ASSERT_EQ(stage.audio().calls().size(), 1u);
        EXPECT_EQ(stage.audio().calls()[0].file, "SE_1.mp3");
        NotificationCenter::getInstance()->addObserver(
            observer, [](Ref*) {}, "N");
        UserDefault::getInstance()->setIntegerForKey("score", 7);
        EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), stage.writablePath());
        stage.run(Scene::create());
    }
    engine::testing::Stage stage;
    EXPECT_TRUE(stage.audio().calls().empty());
    EXPECT_FALSE(NotificationCenter::getInstance()->hasObserver(observer, "N"));
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("score"), 0);
    EXPECT_EQ(stage.director().getRunningScene(), nullptr);
    // The default size, unlike the 640 x 1136 given to the first stage.
    EXPECT_EQ(stage.director().getWinSize(), (Size{640, 960}));
}
