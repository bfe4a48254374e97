/*
 * Steps the director frame by frame and compares the order of scene callbacks with an expected
 * log. Asking to replace, push, pop or end only records the wish; the change happens at one point
 * in the next frame, after the timers have run. The tests therefore ask, step the stage and then
 * read the log, clearing it first where earlier entries would get in the way. Fades stretch a
 * change over many frames, with both scenes on stage. Two further tests cover how an Application
 * starts its loop and reports its platform and language.
 */
#include "engine/runtime/Director.h"
#include "engine/runtime/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

using Log = std::vector<std::string>;

namespace {

// A scene that logs its lifecycle as "<name>.<callback>".
class LoggingScene : public Scene {
public:
    // Calls init() itself, so that a scene built directly with makeRef is ready to use. The log is
    // kept by reference and has to outlive the scene.
    LoggingScene(std::string name, Log& log) : name_(std::move(name)), log_(log) { init(); }
    // The overrides log first and call the base class afterwards. The base passes the event on to
    // children, so a parent's entry always comes before those of its children.
    void onEnter() override {
        log_.push_back(name_ + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_.push_back(name_ + ".entered");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_.push_back(name_ + ".exiting");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        log_.push_back(name_ + ".exit");
        Scene::onExit();
    }
    void cleanup() override {
        log_.push_back(name_ + ".cleanup");
        Scene::cleanup();
    }

private:
    std::string name_;
    Log& log_;
};

struct DirectorFixture : ::testing::Test {
    RefPtr<Scene> scene(const std::string& name) { return makeRef<LoggingScene>(name, log); }

    Log log; // declared first: outlives the stage, whose end reports exits
    engine::testing::Stage stage;
    // Has to stay below the stage: members are initialised in declaration order, and this
    // reference is taken from the stage.
    Director& director = stage.director();
};

} // namespace

TEST_F(DirectorFixture, ReplacingHappensBetweenFramesAndTheOldSceneLeavesBeforeTheNewEnters) {
    director.runWithScene(scene("a"));
    // With nothing on stage yet, runWithScene takes effect at once; no frame has been stepped at
    // this point.
    EXPECT_EQ(log, (Log{"a.enter", "a.entered"}));
    log.clear();

    RefPtr<Scene> b = scene("b");
    director.getRunningScene()->scheduleOnce(
        [&](float) {
            director.replaceScene(b);
            log.push_back("asked");
        },
        0, "change");
    stage.step();
    // "asked" comes first although it is logged after the call to replaceScene, so the call
    // returned without touching the stage. The old scene is then taken down completely, cleanup
    // included, before the new one enters, all within the same step.
    EXPECT_EQ(log, (Log{"asked", "a.exiting", "a.exit", "a.cleanup", "b.enter", "b.entered"}));
    EXPECT_EQ(director.getRunningScene(), b.get());

    // Asked between frames (a touch handler), it waits for the next frame.
    log.clear();
    director.replaceScene(scene("c"));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(director.getRunningScene(), b.get());
    stage.step();
    EXPECT_EQ(log, (Log{"b.exiting", "b.exit", "b.cleanup", "c.enter", "c.entered"}));
}

TEST_F(DirectorFixture, AFadeKeepsBothScenesOnStageAndReportsAtItsStartAndEnd) {
    director.runWithScene(scene("a"));
    log.clear();
    RefPtr<Scene> b = scene("b");
    director.replaceScene(TransitionFade::create(0.5f, b));
    stage.step();
    // Halfway state: "a" has been told that it is leaving but has not exited, and "b" has entered
    // but has not heard that the transition is over.
    EXPECT_EQ(log, (Log{"a.exiting", "b.enter"}));
    EXPECT_TRUE(director.getRunningScene()->isTransition());
    EXPECT_TRUE(b->isRunning());

    // Touches wait while the scenes change.
    EXPECT_FALSE(director.getTouchDispatcher()->isDispatchEvents());
    // At 60 frames a second a 0.5 second fade takes 30 frames. The step above started it, so 29
    // more leave it one frame short and the log unchanged, and the next one ends it.
    stage.stepFrames(29);
    EXPECT_EQ(log.size(), 2u);
    stage.step();
    EXPECT_EQ(log, (Log{"a.exiting", "b.enter", "a.exit", "a.cleanup", "b.entered"}));
    EXPECT_EQ(director.getRunningScene(), b.get());
    // The transition is itself the running scene during the fade. It must give its place in the
    // stack to "b" and not stay there as a second entry.
    EXPECT_EQ(director.getSceneCount(), 1u);
    EXPECT_TRUE(director.getTouchDispatcher()->isDispatchEvents());
}

TEST_F(DirectorFixture, TheFirstSceneMayFadeInFromNothing) {
    RefPtr<Scene> first = scene("first");
    director.runWithScene(TransitionFade::create(0.2f, first));
    // The fade starts at once here, since the stage was empty, and there is no outgoing scene to
    // report anything.
    EXPECT_EQ(log, (Log{"first.enter"}));
    stage.advance(0.2);
    EXPECT_EQ(log, (Log{"first.enter", "first.entered"}));
    EXPECT_EQ(director.getRunningScene(), first.get());
}

TEST_F(DirectorFixture, AChildAddedDuringTheFadeHearsItsEndOnceWithTheScene) {
    director.runWithScene(scene("a"));
    RefPtr<Scene> b = scene("b");
    director.replaceScene(TransitionFade::create(0.2f, b));
    stage.step();
    log.clear();
    b->addChild(makeRef<LoggingScene>("child", log));
    // The child joins a scene that is on stage but still fading in, so it hears only that it
    // entered.
    EXPECT_EQ(log, (Log{"child.enter"}));
    stage.advance(0.2);
    // The second half of the child's news arrives through its parent when the fade ends, hence
    // after "b.entered" and only once.
    EXPECT_EQ(log, (Log{"child.enter", "a.exit", "a.cleanup", "b.entered", "child.entered"}));
    // Once the scene is fully on stage, a new child hears both at once.
    log.clear();
    b->addChild(makeRef<LoggingScene>("late", log));
    EXPECT_EQ(log, (Log{"late.enter", "late.entered"}));
}

TEST_F(DirectorFixture, AChangeAskedForDuringAFadeCompletesTheFadeFirst) {
    director.runWithScene(scene("a"));
    director.replaceScene(TransitionFade::create(0.5f, scene("b")));
    stage.advance(0.1);
    log.clear();
    director.replaceScene(scene("c"));
    stage.step();
    // The fade is about 0.1 of its 0.5 seconds in when the request comes. It is finished at once,
    // so "a" still gets its exit and cleanup and "b" its "entered" before "b" is told to leave.
    // Cutting the fade off would leave both scenes with unpaired callbacks.
    EXPECT_EQ(log, (Log{"a.exit", "a.cleanup", "b.entered", "b.exiting", "b.exit", "b.cleanup", "c.enter",
                        "c.entered"}));
    EXPECT_EQ(director.getSceneCount(), 1u);
    EXPECT_TRUE(director.getTouchDispatcher()->isDispatchEvents());
}

TEST_F(DirectorFixture, PushedScenesWaitOffStageAndComeBackOnPop) {
    director.runWithScene(scene("root"));
    director.pushScene(scene("one"));
    stage.step();
    director.pushScene(TransitionFade::create(0.2f, scene("two")));
    // Long enough for the frame that starts the fade and for its 0.2 seconds, so "two" is fully on
    // stage and the count below holds root, one and two without the transition.
    stage.advance(0.3);
    EXPECT_EQ(director.getSceneCount(), 3u);
    log.clear();

    director.popScene();
    stage.step();
    // The popped scene is cleaned up because it leaves for good. The one below it was only taken
    // off stage by the push, so it simply enters again.
    EXPECT_EQ(log, (Log{"two.exiting", "two.exit", "two.cleanup", "one.enter", "one.entered"}));

    director.pushScene(scene("three"));
    stage.step();
    log.clear();
    director.popToRootScene();
    stage.step();
    // "one" reports a cleanup without an exit, because it already left the stage when "three" was
    // pushed. It is dropped before the running scene is taken down.
    EXPECT_EQ(log, (Log{"one.cleanup", "three.exiting", "three.exit", "three.cleanup", "root.enter",
                        "root.entered"}));
    EXPECT_EQ(director.getSceneCount(), 1u);

    // Popping the last scene ends the game.
    log.clear();
    director.popScene();
    stage.step();
    EXPECT_TRUE(director.isEnded());
    EXPECT_EQ(director.getRunningScene(), nullptr);
    EXPECT_EQ(log, (Log{"root.exiting", "root.exit", "root.cleanup"}));
}

TEST_F(DirectorFixture, ASceneLeftInTheStackKeepsItsTimersWhateverChangesFollowInTheFrame) {
    director.runWithScene(scene("a"));
    int ticks = 0;
    director.getRunningScene()->schedule([&](float) { ++ticks; }, "tick");
    // Pushed, then the pushed scene replaced before the change point: "a" is still below.
    director.pushScene(scene("b"));
    // The stack goes from a to a, b and then to a, c before any frame runs. "b" never reaches the
    // stage, so it logs nothing, and "a" exits without a cleanup, which would have removed its
    // timers.
    director.replaceScene(scene("c"));
    log.clear();
    stage.step();
    EXPECT_EQ(log, (Log{"a.exiting", "a.exit", "c.enter", "c.entered"}));
    director.popScene();
    stage.stepFrames(2);
    EXPECT_TRUE(director.getRunningScene()->isScheduled("tick"));
    // The first tick falls in the frame that took "a" off stage, since timers run before the
    // change point. The frame that brings it back adds none, and the one after it adds the second.
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorFixture, PausingFreezesUpdatesAndActionsButFramesGoOn) {
    director.runWithScene(scene("a"));
    int ticks = 0;
    director.getRunningScene()->schedule([&](float) { ++ticks; }, "tick");
    director.pause();
    stage.stepFrames(3);
    EXPECT_TRUE(director.isPaused());
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(director.getTotalFrames(), 3u);
    director.resume();
    stage.step();
    // One tick only: the three paused frames are not made up for, and the step after resuming is a
    // normal 1/60 of a second.
    EXPECT_EQ(ticks, 1);
    EXPECT_FLOAT_EQ(director.getDeltaTime(), 1.0f / 60);
}

TEST_F(DirectorFixture, EndEmptiesTheStageAtTheNextFrame) {
    director.runWithScene(scene("a"));
    log.clear();
    director.end();
    // end() is a request like the others, so the scene is still on stage until the next step.
    EXPECT_FALSE(director.isEnded());
    stage.step();
    EXPECT_TRUE(director.isEnded());
    EXPECT_FALSE(director.isAnimating());
    EXPECT_EQ(log, (Log{"a.exiting", "a.exit", "a.cleanup"}));
}

TEST(Application, RunLaunchesThenHandsOverToTheBackendsLoop) {
    struct Game : Application {
        bool launches = true;
        int launched = 0;
        bool applicationDidFinishLaunching() override {
            ++launched;
            return launches;
        }
    };
    Game game;
    int loops = 0;
    // The loop is a static setting shared by the whole program, and this lambda refers to locals
    // of the test. That is why it is set back to null at the end; a later run() would otherwise
    // call into a dead stack frame.
    Application::setRunLoop([&](Application& application) {
        EXPECT_EQ(&application, &game);
        ++loops;
        return 7;
    });
    // run() passes on whatever the loop returns, here 7.
    EXPECT_EQ(game.run(), 7);
    game.launches = false;
    // A launch that reports false gives exit code 1 and never reaches the loop: two launches are
    // counted below, but one loop.
    EXPECT_EQ(game.run(), 1);
    EXPECT_EQ(game.launched, 2);
    EXPECT_EQ(loops, 1);
    Application::setRunLoop(nullptr);
}

TEST(Application, TargetPlatformIsThePhonesUnlessSet) {
    struct Game : Application {};
    Game game;
    // Constructing an Application registers it as the current instance, without a call to run().
    EXPECT_EQ(Application::getInstance(), &game);
    EXPECT_EQ(game.getTargetPlatform(), Platform::Android);
    game.setTargetPlatform(Platform::IPhone);
    // The static query follows what was set on the instance, so code without a pointer to the
    // application sees the same platform.
    EXPECT_EQ(Application::targetPlatform(), Platform::IPhone);
    game.setCurrentLanguage(LanguageType::Japanese);
    EXPECT_EQ(game.getCurrentLanguageCode(), "ja");
}
