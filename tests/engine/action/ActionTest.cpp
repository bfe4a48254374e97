/*
 * Checks actions by running them on a node in a stage and stepping the clock by hand in frames of
 * 1/60 s, so the expected values follow from counting frames. A test usually starts actions with
 * runAction, moves time on with step, stepFrames or advance, then reads the node's properties and
 * its count of running actions, which tells a finished action from one that merely reached its
 * value. The cases cover end values, leftover time, nesting, callbacks that remove their own node,
 * pausing, and sharing one action object between runs. Durations are mostly whole numbers of
 * frames: 0.1 s is 6 frames, 0.25 s is 15.
 */
#include "engine/action/Actions.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Gives a test a running scene with one plain node already in it. The node has to be on stage,
// because actions of a node outside the scene stand still (see
// ActionsOfANodeOffStageWaitForItsEntry).
struct ActionFixture : ::testing::Test {
    ActionFixture() {
        stage.run(scene);
        scene->addChild(node);
    }

    // Declared first, so it is built before the scene and node and destroyed after them.
    engine::testing::Stage stage;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> node = Node::create();
};

} // namespace

// Each action of 0.5 s runs 30 frames of 1/60 s: not yet at its end value on frame 29, exactly at
// it on frame 30 (eased or not).
TEST_F(ActionFixture, IntervalActionsEndExactlyAtTheirEndValueOnTheirLastFrame) {
    using Wrap = std::function<RefPtr<ActionInterval>(RefPtr<ActionInterval>)>;
    // The wrappers share one signature, so the same five actions can run under any easing. "none"
    // hands the action back unwrapped, as the plain case.
    const std::vector<std::pair<std::string, Wrap>> easings = {
        {"none", [](RefPtr<ActionInterval> a) { return a; }},
        {"EaseIn", [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseIn::create(a, 2.5f)); }},
        {"EaseOut", [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseOut::create(a, 3)); }},
        {"EaseInOut",
         [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseInOut::create(a, 2)); }},
        {"ExpIn",
         [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseExponentialIn::create(a)); }},
        {"ExpOut",
         [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseExponentialOut::create(a)); }},
        {"BackIn", [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseBackIn::create(a)); }},
        {"BackOut", [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseBackOut::create(a)); }},
        {"Elastic",
         [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseElasticOut::create(a)); }},
        {"SineIn", [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseSineIn::create(a)); }},
        {"SineOut", [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseSineOut::create(a)); }},
        {"SineInOut",
         [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseSineInOut::create(a)); }},
        {"Bounce", [](RefPtr<ActionInterval> a) { return RefPtr<ActionInterval>(EaseBounceOut::create(a)); }},
    };
    for (const auto& [easing, wrap] : easings) {
        SCOPED_TRACE(easing);
        // The passes share one node, and the previous pass left it at the end values. Without this
        // reset the "to" actions would start where they end and prove nothing.
        node->setPosition(13.7f, -2.1f);
        node->setScale(0.3f);
        node->setRotation(350);
        node->setOpacity(7);
        node->setColor({1, 2, 3});
        // Five actions side by side on one node, one per property. They are counted separately,
        // hence the 5 after frame 29.
        node->runAction(wrap(MoveTo::create(0.5f, {101.3f, 77.7f})));
        node->runAction(wrap(ScaleTo::create(0.5f, 1.3f, 0.7f)));
        node->runAction(wrap(RotateBy::create(0.5f, 33.3f)));
        node->runAction(wrap(FadeTo::create(0.5f, 201)));
        node->runAction(wrap(TintTo::create(0.5f, 250, 128, 9)));
        stage.stepFrames(29);
        EXPECT_EQ(node->getNumberOfRunningActions(), 5u);
        stage.step();
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // The float comparisons are exact: a rounding error left by an easing or by the
        // interpolation on the last frame fails here.
        EXPECT_EQ(node->getPosition(), (Vec2{101.3f, 77.7f}));
        EXPECT_EQ(node->getScaleX(), 1.3f);
        EXPECT_EQ(node->getScaleY(), 0.7f);
        // The angle is not wrapped into one turn: 350 + 33.3 stays 383.3.
        EXPECT_EQ(node->getRotation(), 350 + 33.3f);
        EXPECT_EQ(node->getOpacity(), 201);
        EXPECT_EQ(node->getColor(), (Color3B{250, 128, 9}));
    }
}

// The sequence lasts 0.25 + 0.5 + 0.2 + 0.3 + 0.1 = 1.35 s, and the advances below add up to the
// same. A "by" action counts from where the one before it ended, so an error in one end point
// shifts the later checks.
TEST_F(ActionFixture, ByActionsJumpsAndCurvesLandOnTheirEnds) {
    node->setPosition(10, 10);
    node->runAction(Sequence::create({
        MoveBy::create(0.25f, {5, -5}),
        JumpBy::create(0.5f, {100, 0}, 40, 3),
        JumpTo::create(0.2f, {0, 0}, 10, 1),
        BezierBy::create(0.3f, {{10, 50}, {40, 50}, {60, 0}}),
        BezierTo::create(0.1f, {{0, 9}, {9, 9}, {7, 7}}),
    }));
    stage.advance(0.25);
    EXPECT_EQ(node->getPosition(), (Vec2{15, 5}));
    stage.advance(0.25);
    // Half way through three hops: in the air over the middle of the second one.
    EXPECT_NEAR(node->getPositionX(), 65, 1e-3f);
    // Three hops at half time is 1.5 hops, so the second hop is at fraction 0.5. A parabola 4 * f
    // * (1 - f) is 1 there, giving the full height: y = 5 + 40 = 45, while x = 15 + 50 = 65.
    EXPECT_NEAR(node->getPositionY(), 5 + 40 * 4 * 0.5f * 0.5f, 1e-2f);
    stage.advance(0.25);
    EXPECT_EQ(node->getPosition(), (Vec2{115, 5}));
    stage.advance(0.2);
    EXPECT_EQ(node->getPosition(), (Vec2{0, 0}));
    // Covers both curves at once: 0.3 s for the relative one and 0.1 s for the absolute one. The
    // last of the three points is the end, here (7, 7).
    stage.advance(0.4);
    EXPECT_EQ(node->getPosition(), (Vec2{7, 7}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionFixture, SequenceCarriesLeftoverTimeIntoTheNextAction) {
    // 0.025 s is a frame and a half: the second frame finishes the first move and spends its
    // remaining third of the second move's time on it.
    node->runAction(Sequence::create({MoveBy::create(0.025f, {30, 0}), MoveBy::create(0.025f, {0, 30})}));
    // One frame is 1/60 s out of 0.025 s, two thirds of the first move: x = 20.
    stage.step();
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3f);
    stage.step();
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3f);
    // Three frames make 0.05 s, the length of both moves together, so the sequence ends on this
    // frame with nothing left over.
    stage.step();
    EXPECT_FLOAT_EQ(node->getPositionY(), 30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Instant actions take no time, so those that follow a delay run in the very frame that completes
// it, in list order. The delays of 0.1 s end on frames 6, 12 and 18.
TEST_F(ActionFixture, InstantActionsFireWhenTheTimeBeforeThemHasPassed) {
    std::vector<std::string> log;
    node->runAction(Sequence::create({
        CallFunc::create([&] { log.push_back("start"); }),
        DelayTime::create(0.1f),
        CallFuncN::create([&](Node* target) { log.push_back(target == node.get() ? "node" : "other"); }),
        Hide::create(),
        DelayTime::create(0.1f),
        Show::create(),
        DelayTime::create(0.1f),
        ToggleVisibility::create(),
        Place::create({4, 5}),
    }));
    stage.step();
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // Five frames have passed now, 0.083 s, so the first delay is still running. The next step is
    // the sixth and fires both the callback and Hide.
    stage.stepFrames(4);
    EXPECT_EQ(log.size(), 1u);
    stage.step();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "node"}));
    EXPECT_FALSE(node->isVisible());
    stage.stepFrames(6);
    EXPECT_TRUE(node->isVisible());
    stage.stepFrames(6);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), (Vec2{4, 5}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The spawn counts as a single running action: after 0.1 s the move is done, yet the count stays 1
// until the 0.5 s fade ends.
TEST_F(ActionFixture, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    RefPtr<Spawn> spawn = Spawn::create({MoveTo::create(0.1f, {60, 0}), FadeTo::create(0.5f, 0)});
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.5f);
    node->runAction(spawn);
    stage.advance(0.1);
    EXPECT_EQ(node->getPosition(), (Vec2{60, 0}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    stage.advance(0.4);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionFixture, RepeatRestartsItsActionSoMovesAddUp) {
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create({MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++calls; })}), 3));
    // 0.15 s is one whole round (10) and half of the second (5), so x = 15 with one call made.
    stage.advance(0.15);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3f);
    EXPECT_EQ(calls, 1);
    stage.advance(0.15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    // The callback sits at the very end of its round, and the third one must still fire before the
    // repeat finishes.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionFixture, RepeatForeverNeverEndsAndKeepsItsRhythm) {
    // A 0.025 s move repeated: every 3 frames it has run exactly twice.
    node->runAction(RepeatForever::create(MoveBy::create(0.025f, {1, 0})));
    stage.stepFrames(3);
    EXPECT_NEAR(node->getPositionX(), 2, 1e-3f);
    // 600 frames are 10 s, or 400 rounds of 0.025 s. If the leftover of a round were dropped, a
    // round would take two whole frames and x would reach only 300.
    stage.stepFrames(597);
    EXPECT_NEAR(node->getPositionX(), 400, 1e-2f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionFixture, RotateToTurnsTheShortWay) {
    struct Case {
        float from, to, end;
    };
    // The turn is the difference brought within half a turn: 0 to 270 becomes -90, 350 to 10
    // becomes +20 and ends at 370, -170 to 170 becomes -20 and ends at -190. Whole turns in the
    // start angle are dropped, so 720 to 45 ends at 45 and not 765.
    const Case cases[] = {{0, 90, 90}, {0, 270, -90}, {350, 10, 370}, {-170, 170, -190}, {720, 45, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        node->setRotation(c.from);
        node->runAction(RotateTo::create(0.1f, c.to));
        stage.advance(0.1);
        EXPECT_NEAR(node->getRotation(), c.end, 1e-3f);
    }
}

// Two ways for an action to cut off work while it is being stepped: RemoveSelf at 0.05 s must
// cancel the child's other sequence, due at 0.1 s, and stopAllActions must keep the next callback
// of the same sequence from running. Both would raise the one counter, so it has to stay 0.
TEST_F(ActionFixture, CallbacksMayStopOrRemoveTheirOwnNode) {
    RefPtr<Node> child = Node::create();
    scene->addChild(child);
    int after = 0;
    child->runAction(Sequence::create({DelayTime::create(0.05f), RemoveSelf::create()}));
    child->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++after; })}));
    node->runAction(Sequence::create(
        {CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++after; })}));
    stage.advance(0.2);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(after, 0);
}

TEST_F(ActionFixture, ANodeHeldOnlyByItsParentMayRemoveItselfMidSequence) {
    // Counts its living instances, so the test can see when a node is really destroyed.
    struct Counted : Node {
        explicit Counted(int& alive) : alive(alive) { ++alive; }
        ~Counted() override { --alive; }
        int& alive;
    };
    int alive = 0;
    int after = 0;
    for (int i = 0; i < 3; ++i) {
        RefPtr<Node> doomed = makeRef<Counted>(alive);
        scene->addChild(doomed);
        doomed->runAction(MoveBy::create(1, {1, 0}));
        // The removing sequence stands between two long actions, so the node goes away while it
        // has actions on either side in its list. The delays of 0, 0.05 and 0.1 s put the three
        // removals on different frames.
        doomed->runAction(Sequence::create({DelayTime::create(0.05f * static_cast<float>(i)),
                                            RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
        doomed->runAction(RotateBy::create(1, 90));
    }
    EXPECT_EQ(alive, 3);
    stage.advance(0.2);
    // Zero means that nothing still holds the nodes once they left the scene, their unfinished
    // one-second actions included.
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(after, 0);
}

TEST_F(ActionFixture, TagsFindAndStopActions) {
    Action* move = node->runAction(MoveBy::create(1, {60, 0}));
    move->setTag(3);
    node->runAction(FadeOut::create(1))->setTag(4);
    EXPECT_EQ(node->getActionByTag(3), move);
    node->stopActionByTag(3);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    node->stopAction(node->getActionByTag(4));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // A step after the stops shows that the stopped move no longer acts on the node.
    stage.step();
    EXPECT_EQ(node->getPositionX(), 0);
}

// Both moves go 60 units in 1 s, so one unit a frame. After the pause the node stands at 1 and not
// 3: paused time is not caught up.
TEST_F(ActionFixture, ManagerPausesTargetsIndependently) {
    RefPtr<Node> other = Node::create();
    scene->addChild(other);
    node->runAction(MoveBy::create(1, {60, 0}));
    other->runAction(MoveBy::create(1, {60, 0}));
    ActionManager* manager = stage.director().getActionManager();
    manager->pauseTarget(node);
    stage.stepFrames(2);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_NEAR(other->getPositionX(), 2, 1e-4f);
    EXPECT_TRUE(manager->isTargetPaused(node));
    manager->resumeTarget(node);
    stage.step();
    EXPECT_NEAR(node->getPositionX(), 1, 1e-4f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
    manager->removeAllActionsFromTarget(node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
}

// The action is accepted at once but its clock starts on entry: the three frames before addChild
// do not count, and it still needs its full 0.1 s.
TEST_F(ActionFixture, ActionsOfANodeOffStageWaitForItsEntry) {
    RefPtr<Node> waiting = Node::create();
    waiting->runAction(MoveBy::create(0.1f, {6, 0}));
    stage.stepFrames(3);
    EXPECT_EQ(waiting->getPositionX(), 0);
    scene->addChild(waiting);
    stage.advance(0.1);
    EXPECT_FLOAT_EQ(waiting->getPositionX(), 6);
}

TEST_F(ActionFixture, AnimateShowsEachFrameForItsDelay) {
    RefPtr<Texture2D> texture = Texture2D::create("strip.png", 30, 10);
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(SpriteFrame::create(texture, Rect(static_cast<float>(i * 10), 0, 10, 10)));
    }
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frames[2]);
    scene->addChild(sprite);
    RefPtr<Animation> animation = Animation::createWithSpriteFrames(frames, 0.1f, 2);
    animation->setRestoreOriginalFrame(true);
    RefPtr<Animate> animate = Animate::create(animation);
    // Three frames of 0.1 s, played twice.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    sprite->runAction(animate);
    std::vector<int> shown;
    for (int frame = 0; frame < 36; frame += 3) {
        stage.stepFrames(3);
        // The frames lie 10 pixels apart in the strip, so the left edge divided by 10 is the index
        // of the frame shown.
        shown.push_back(static_cast<int>(sprite->getTextureRect().origin.x) / 10);
    }
    // Two loops of three frames at 0.1 s each (sampled every 0.05 s); then the original frame.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
}

TEST_F(ActionFixture, ClonesRunOnTheirOwn) {
    RefPtr<Node> other = Node::create();
    scene->addChild(other);
    RefPtr<Sequence> original = Sequence::create({MoveBy::create(0.1f, {10, 0}), ScaleTo::create(0.1f, 2)});
    node->runAction(original);
    // The same object run again while running becomes a copy of its own.
    Action* second = other->runAction(original);
    EXPECT_NE(second, original.get());
    EXPECT_EQ(second->getTarget(), other.get());
    stage.advance(0.2);
    EXPECT_EQ(node->getPosition(), (Vec2{10, 0}));
    EXPECT_EQ(other->getPosition(), (Vec2{10, 0}));
    EXPECT_EQ(other->getScale(), 2);
}

// One action object handed to several wrappers (or twice to one) runs as a copy wherever it is
// already running, so no run steers another node or steps twice per frame.
TEST_F(ActionFixture, AnActionSharedByWrappersRunsOnEachOfThem) {
    using Wrap = std::function<RefPtr<Action>(RefPtr<ActionInterval>)>;
    // The settings leave the timing of the wrapped move unchanged (rate 1, one repeat, speed 1, a
    // delay of 0), so one expected value serves for them all.
    const std::vector<std::pair<std::string, Wrap>> wrappers = {
        {"ease", [](RefPtr<ActionInterval> a) { return RefPtr<Action>(EaseIn::create(a, 1)); }},
        {"repeat", [](RefPtr<ActionInterval> a) { return RefPtr<Action>(Repeat::create(a, 1)); }},
        {"forever", [](RefPtr<ActionInterval> a) { return RefPtr<Action>(RepeatForever::create(a)); }},
        {"speed", [](RefPtr<ActionInterval> a) { return RefPtr<Action>(Speed::create(a, 1)); }},
        {"sequence",
         [](RefPtr<ActionInterval> a) {
             return RefPtr<Action>(Sequence::create({DelayTime::create(0), a}));
         }},
        {"spawn", [](RefPtr<ActionInterval> a) { return RefPtr<Action>(Spawn::create({a})); }},
    };
    for (const auto& [name, wrap] : wrappers) {
        SCOPED_TRACE(name);
        RefPtr<Node> other = Node::create();
        scene->addChild(other);
        node->setPosition(0, 0);
        RefPtr<MoveBy> shared = MoveBy::create(0.5f, {30, 0});
        node->runAction(wrap(shared));
        other->runAction(wrap(shared));
        // 15 frames are half of the 0.5 s move, so x = 15 on both nodes. A run that took over the
        // other's action would leave one of them behind.
        stage.stepFrames(15);
        EXPECT_NEAR(node->getPositionX(), 15, 1e-3f);
        EXPECT_NEAR(other->getPositionX(), 15, 1e-3f);
        // The runs are only half done, and RepeatForever would never end by itself; left running,
        // they would move the node during the next wrapper's pass.
        node->stopAllActions();
        other->removeFromParent();
    }
    // The same object twice in one spawn: both halves run.
    node->setPosition(0, 0);
    RefPtr<MoveBy> twice = MoveBy::create(0.5f, {30, 0});
    node->runAction(Spawn::create({twice, twice}));
    stage.advance(0.5);
    // 30 and not 60: two moves side by side in a spawn do not add up, unlike moves that follow one
    // another in a Repeat.
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

// Easings that overshoot (back, elastic) bend a sequence or spawn as they bend a single action:
// the last action is carried past its end and back, and "by" actions still end exactly where
// they would without the easing.
TEST_F(ActionFixture, OvershootingEasingsCarrySequencesAndSpawnsPastTheirEndAndBack) {
    struct Case {
        const char* name;
        // A factory and not a finished action, because a case runs twice, once under each easing,
        // and gets a fresh action for each.
        std::function<RefPtr<ActionInterval>()> make;
        Vec2 end;
        bool overshoots = true;
    };
    const Case cases[] = {
        {"sequence of moves",
         [] {
             return RefPtr<ActionInterval>(
                 Sequence::create({MoveBy::create(0.5f, {100, 0}), MoveBy::create(0.5f, {0, 100})}));
         },
         {100, 100}},
        // Swinging back from the pause into the finished move must not run the move again.
        {"move then pause",
         [] {
             // The pause is the last action, so it takes the overshoot and has nothing to move: y
             // must peak at exactly 100.
             return RefPtr<ActionInterval>(
                 Sequence::create({MoveBy::create(0.9f, {0, 100}), DelayTime::create(0.1f)}));
         },
         {0, 100},
         false},
        {"spawn",
         [] {
             return RefPtr<ActionInterval>(Spawn::create({MoveBy::create(1, {0, 100})}));
         },
         {0, 100}},
    };
    for (const Case& c : cases) {
        for (bool elastic : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (elastic ? " elastic" : " back"));
            node->setPosition(0, 0);
            RefPtr<ActionInterval> eased = elastic ? RefPtr<ActionInterval>(EaseElasticOut::create(c.make()))
                                                   : RefPtr<ActionInterval>(EaseBackOut::create(c.make()));
            node->runAction(eased);
            float highest = 0;
            // 60 frames are 1 s, the full length of the three cases. Only y is tracked, since it
            // is the axis on which overshoot could show.
            for (int frame = 0; frame < 60; ++frame) {
                stage.step();
                highest = std::max(highest, node->getPositionY());
            }
            if (c.overshoots) {
                // With two halves of 0.5 s, progress of 1.05 would put the second move at (1.05 -
                // 0.5) / 0.5 = 1.1, so y = 110; the spawn would reach 105.
                EXPECT_GT(highest, c.end.y + 5);
            } else {
                EXPECT_FLOAT_EQ(highest, c.end.y);
            }
            EXPECT_NEAR(node->getPositionX(), c.end.x, 1e-3f);
            EXPECT_NEAR(node->getPositionY(), c.end.y, 1e-3f);
            EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        }
    }
}
