/*
 * Drives the scheduler one frame at a time and checks when callbacks fire, in what order and with
 * what elapsed time. The fixture puts a scene holding one node on a test stage; tests register
 * callbacks on that node, on nodes of their own or directly on the scheduler, step some frames and
 * compare what the callbacks recorded. The expected frame numbers rest on a step of a sixtieth of
 * a second, so 0.1 s is six frames.
 */
#include "engine/action/ActionIntervals.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

struct SchedulerFixture : ::testing::Test {
    // The scene runs before the node is added, so the node is on stage and its timers are live
    // when a test body starts.
    SchedulerFixture() {
        stage.run(scene);
        scene->addChild(node);
    }

    // Declared before the scene and node, so it is built ahead of them and destroyed after their
    // references are released.
    engine::testing::Stage stage;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> node = Node::create();
    int frame = 0;

    void stepFrames(int count) {
        for (int i = 0; i < count; ++i) {
            // Counted before the step, so a callback in the first frame reads 1 and not 0.
            ++frame;
            stage.step();
        }
    }
};

class UpdatingNode : public Node {
public:
    UpdatingNode(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void update(float) override { log_.push_back(name_); }

private:
    std::string name_;
    // Held by reference: the log has to exist in each frame for which the node is still scheduled.
    std::vector<std::string>& log_;
};

} // namespace

TEST_F(SchedulerFixture, PerFrameUpdatesRunByPriorityThenRegistration) {
    std::vector<std::string> log;
    const std::pair<const char*, int> nodes[] = {{"a", 0}, {"b", -5}, {"c", 0}, {"d", 10}, {"e", -5}};
    // Indexed in registration order further down: keep[0] is a and keep[3] is d.
    std::vector<RefPtr<Node>> keep;
    for (auto [name, priority] : nodes) {
        RefPtr<Node> updating = makeRef<UpdatingNode>(name, log);
        scene->addChild(updating);
        updating->scheduleUpdate(priority);
        keep.push_back(updating);
    }
    stepFrames(1);
    // Lower priorities run first and ties keep registration order: b and e at -5, a and c at 0,
    // then d at 10.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "e", "a", "c", "d"}));

    // Changing a priority re-registers; unscheduling takes it out.
    keep[3]->scheduleUpdate(-10);
    keep[0]->unscheduleUpdate();
    log.clear();
    stepFrames(1);
    // d went from 10 to -10 and now leads, a is gone, and the others keep their order.
    EXPECT_EQ(log, (std::vector<std::string>{"d", "b", "e", "c"}));
}

TEST_F(SchedulerFixture, IntervalTimersFireWhenTheIntervalIsReachedAndStartAgainFromZero) {
    struct Case {
        const char* name;
        float interval;
        // Counts the runs after the first, so 2 gives three firings and 0 a one-shot.
        unsigned repeat;
        // With a delay the first firing comes when the delay is over, not one interval later: 0.5
        // s is frame 30, then 0.05 s adds three frames each time, giving 33 and 36.
        float delay;
        int frames;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"every frame", 0, kRepeatForever, 0, 3, {1, 2, 3}},
        {"every 0.1 s", 0.1f, kRepeatForever, 0, 20, {6, 12, 18}},
        {"twice more after a delay", 0.05f, 2, 0.5f, 60, {30, 33, 36}},
        {"one-shot after 0.25 s", 0, 0, 0.25f, 30, {15}},
        {"one-shot at once", 0, 0, 0, 5, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> fired;
        // The frame counter runs on from case to case, so firings are recorded relative to this
        // frame.
        int start = frame;
        node->schedule([&](float) { fired.push_back(frame - start); }, c.interval, c.repeat, c.delay,
                       "timer");
        stepFrames(c.frames);
        EXPECT_EQ(fired, c.expected);
        // A timer that repeats forever would otherwise outlive the case and write to its local
        // vector.
        node->unschedule("timer");
    }
}

TEST_F(SchedulerFixture, TimersReceiveTheirElapsedTimeAndTheSameKeyReplaces) {
    std::vector<float> elapsed;
    node->schedule([&](float dt) { elapsed.push_back(dt); }, 0.1f, "t");
    stepFrames(6);
    ASSERT_EQ(elapsed.size(), 1u);
    // The callback gets the time since the timer last started from zero, six frames or 0.1 s, and
    // not the length of the current frame.
    EXPECT_NEAR(elapsed[0], 0.1f, 1e-5f);

    int replaced = 0;
    // The same key swaps both callback and interval. Six more frames would have made the old timer
    // due again, yet its vector stays at one entry while the new one counts every frame.
    node->schedule([&](float) { ++replaced; }, 0, "t");
    stepFrames(6);
    EXPECT_EQ(elapsed.size(), 1u);
    EXPECT_EQ(replaced, 6);
    EXPECT_TRUE(node->isScheduled("t"));
    node->unscheduleAllCallbacks();
    EXPECT_FALSE(node->isScheduled("t"));
}

TEST_F(SchedulerFixture, WhatIsScheduledDuringAFrameFirstRunsAtTheNext) {
    std::vector<std::string> log;
    node->scheduleOnce(
        [&](float) {
            log.push_back("first@" + std::to_string(frame));
            // Zero delay still does not mean this frame: scheduled in frame 1, it fires in frame
            // 2.
            node->scheduleOnce([&](float) { log.push_back("second@" + std::to_string(frame)); }, 0, "second");
            // A timer unscheduling itself and another in its own callback is safe.
            node->unschedule("first");
            node->unschedule("never");
        },
        0, "first");
    node->schedule([&](float) { log.push_back("never"); }, 0.5f, "never");
    stepFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "second@2"}));
    EXPECT_FALSE(node->isScheduled("first"));
    EXPECT_FALSE(node->isScheduled("second"));
}

TEST_F(SchedulerFixture, AOneShotScheduledFromAPerFrameUpdateFiresAtTheNextFrame) {
    std::vector<int> fired;
    class Starter : public Node {
    public:
        // Must be set before the first update arrives, since calling an empty std::function
        // throws.
        std::function<void()> onUpdate;
        void update(float) override { onUpdate(); }
    };
    RefPtr<Starter> starter = makeRef<Starter>();
    scene->addChild(starter);
    starter->onUpdate = [&] {
        // Limits the scheduling to one frame; the one-shot is then due in frame 2, not later in
        // frame 1.
        if (frame == 1) {
            node->scheduleOnce([&](float) { fired.push_back(frame); }, 0, "once");
        }
    };
    starter->scheduleUpdate();
    stepFrames(3);
    EXPECT_EQ(fired, (std::vector<int>{2}));
}

TEST_F(SchedulerFixture, ANodeThatDiesInACallbackLeavesTheSchedulerSound) {
    RefPtr<Node> doomed = Node::create();
    scene->addChild(doomed);
    int ticks = 0;
    doomed->schedule([&](float) { ++ticks; }, "tick");
    node->scheduleOnce(
        [&](float) {
            // Removal cleans up the node's timers, and clearing the pointer then gives up the
            // test's own reference, all while the scheduler is in the middle of a frame.
            doomed->removeFromParent();
            doomed = nullptr;
        },
        0, "kill");
    stepFrames(3);
    // The tick may or may not come before the kill in frame 1, so both 0 and 1 pass; frames 2 and
    // 3 must add nothing.
    EXPECT_LE(ticks, 1);
    EXPECT_EQ(doomed, nullptr);
}

TEST_F(SchedulerFixture, TheMainThreadQueueTakesWorkFromOtherThreadsInOrder) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    Scheduler* scheduler = stage.director().getScheduler();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            // The index is captured by value because the function runs long after the loop has
            // moved on.
            scheduler->performFunctionInMainThread([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    // Joining first means all 100 functions are queued before the frame that runs them. The
    // vectors need no lock, as only the main thread touches them.
    worker.join();
    EXPECT_TRUE(order.empty());
    stepFrames(1);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(threads[static_cast<std::size_t>(i)], std::this_thread::get_id());
    }
}

TEST_F(SchedulerFixture, ThePausedDirectorFreezesTimersButRunsTheQueue) {
    int ticks = 0;
    int queued = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    stage.director().pause();
    stage.director().getScheduler()->performFunctionInMainThread([&] { ++queued; });
    stepFrames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(queued, 1);
    stage.director().resume();
    stepFrames(1);
    // One tick, not four: the three paused frames are not made up for.
    EXPECT_EQ(ticks, 1);
}

TEST_F(SchedulerFixture, NonNodeTargetsScheduleThroughTheScheduler) {
    Scheduler* scheduler = stage.director().getScheduler();
    RefPtr<Ref> owner = makeRef<String>("owner");
    int fired = 0;
    // The true before the key registers the timer paused, so it stays silent until its target is
    // resumed.
    scheduler->schedule([&](float) { ++fired; }, owner, 0, kRepeatForever, 0, true, "paused");
    stepFrames(2);
    EXPECT_EQ(fired, 0);
    scheduler->resumeTarget(owner);
    stepFrames(2);
    EXPECT_EQ(fired, 2);
    scheduler->unscheduleAllForTarget(owner);
    stepFrames(1);
    EXPECT_EQ(fired, 2);
}

// The time scale speeds up the whole frame: timers and actions keep step with each other.
TEST_F(SchedulerFixture, TheTimeScaleSpeedsTimersAndActionsAlike) {
    // Each frame now counts for a thirtieth of a second, so one second takes 30 frames: after 15
    // the timer is still waiting and the move is halfway, at 30 of 60.
    stage.director().getScheduler()->setTimeScale(2);
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 1.0f, "once");
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    stepFrames(15);
    EXPECT_EQ(fired, 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    stepFrames(15);
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
}
