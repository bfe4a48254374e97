/*
 * Checks the node tree: child order, moving between parents, transforms, inherited opacity and
 * colour, lifecycle callbacks, and what happens to actions and timers when a node is paused or
 * leaves the stage. Each test opens a stage before it creates nodes; those about lifecycle,
 * actions and timers also run a scene on it and step frames of a sixtieth of a second. Their moves
 * cover 60 points in one second, so a node's x equals the number of frames its action has run.
 */
#include "engine/scene/Node.h"
#include "engine/action/ActionIntervals.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Reads the children in their stored order, so a plain list of tags is enough to check sorting.
std::vector<int> tagsOf(const Node& node) {
    std::vector<int> tags;
    for (const auto& child : node.getChildren()) {
        tags.push_back(child->getTag());
    }
    return tags;
}

// Compares with a tolerance, because rotations and chained scales in floating point do not give
// exact values.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Records its lifecycle callbacks into a shared log as "<name>.<callback>".
class LoggingNode : public Node {
public:
    LoggingNode(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    // Here and in the other callbacks the entry is logged before the base call, so a parent's
    // entry stands ahead of those of its children.
    void onEnter() override {
        log_.push_back(name_ + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_.push_back(name_ + ".entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_.push_back(name_ + ".exiting");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log_.push_back(name_ + ".exit");
        Node::onExit();
    }

private:
    std::string name_;
    // Held by reference: the log must outlive the node's last callback, which can come as late as
    // the end of the stage.
    std::vector<std::string>& log_;
};

} // namespace

TEST(Node, ChildrenSortByZAndKeepArrivalOrderForEqualZ) {
    engine::testing::Stage stage;
    RefPtr<Node> parent = Node::create();
    // The second argument is the z order and the third the tag.
    parent->addChild(Node::create(), 5, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 5, 3);
    parent->addChild(Node::create(), 0, 4);
    parent->addChild(Node::create(), -1, 5);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{2, 5, 4, 1, 3}));

    // Reordering moves the child behind the others of its new z.
    parent->reorderChild(parent->getChildByTag(1), 0);
    // The same list as before, yet for another reason: child 1 now has z 0 and stands behind child
    // 4, while child 3 is alone at z 5.
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{2, 5, 4, 1, 3}));
    parent->reorderChild(parent->getChildByTag(2), 5);
    // Child 2 joins z 5 behind child 3, although it was added earlier.
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{5, 4, 1, 3, 2}));

    // An unknown tag gives null.
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    parent->removeChildByTag(4);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{5, 1, 3, 2}));
}

TEST(Node, ShortAddChildKeepsTheChildsTagAndMovingAChildDetachesItFirst) {
    engine::testing::Stage stage;
    RefPtr<Node> first = Node::create();
    RefPtr<Node> second = Node::create();
    RefPtr<Node> child = Node::create();
    child->setTag(7);
    first->addChild(child);
    EXPECT_EQ(first->getChildByTag(7), child.get());
    // No removal beforehand: adding the child to a new parent takes it out of the old one's list.
    // The tag is left alone and only the z order is set.
    second->addChild(child, 2);
    EXPECT_EQ(first->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), second.get());
    EXPECT_EQ(child->getZOrder(), 2);
    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(second->getChildrenCount(), 0u);

    // A node cannot be put below itself.
    first->addChild(second);
    // Refused because first is already the parent of second, and the link would close a loop. The
    // refused calls leave the tree as it was.
    second->addChild(first);
    second->addChild(second);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    first->removeAllChildren();
}

TEST(Node, TransformComposesPositionAnchorScaleRotationAndParents) {
    engine::testing::Stage stage;
    RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    RefPtr<Node> child = Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    parent->addChild(child);

    // The anchor (the node's centre) sits at its position in the parent.
    expectNear(child->convertToWorldSpace({20, 10}), {120, 220});
    // The corner lies (-20, -10) from the anchor; the parent's scale of 2 makes that (-40, -20),
    // counted from (120, 220).
    expectNear(child->convertToWorldSpace({0, 0}), {80, 200});
    Rect box = child->getBoundingBox();
    // The box is in the parent's space, so the parent's scale and position play no part: (10, 10)
    // minus the anchor offset (20, 10) gives (-10, 0).
    EXPECT_EQ(box, Rect(-10, 0, 40, 20));

    // Clockwise rotation by 90 degrees turns the node's +x towards -y.
    child->setRotation(90);
    // The point is 20 to the right of the anchor. The turn makes that 20 downwards, and the
    // parent's scale 40.
    expectNear(child->convertToWorldSpace({40, 10}), {120, 220 - 40});
    box = child->getBoundingBox();
    // A quarter turn swaps the box's width and height.
    EXPECT_NEAR(box.size.width, 20, 1e-3f);
    EXPECT_NEAR(box.size.height, 40, 1e-3f);

    child->setScaleX(-1);
    child->setRotation(0);
    // Mirroring moves the left edge, 20 left of the centre, to 20 right of it; doubled by the
    // parent that is 120 + 40.
    expectNear(child->convertToWorldSpace({0, 10}), {160, 220});

    // With the anchor ignored for position the corner sits at the position; scale still pivots
    // about the anchor.
    child->setScaleX(1);
    child->ignoreAnchorPointForPosition(true);
    expectNear(child->convertToWorldSpace({0, 0}), {120, 220});
    child->setScale(2);
    // The pivot is the position plus the unscaled anchor offset, (10, 10) + (20, 10) = (30, 20),
    // which the parent maps to (160, 240). The child's own scale does not move it.
    expectNear(child->convertToWorldSpace({20, 10}), {120 + 40, 220 + 20});
    // The corner is twice the offset away from the pivot: (30, 20) - (40, 20) = (-10, 0), or (80,
    // 200) in the world.
    expectNear(child->convertToWorldSpace({0, 0}), {120 - 40, 220 - 20});
    child->setScale(1);
    child->ignoreAnchorPointForPosition(false);
    // Set after setScale, which sets both axes and would undo the mirroring. The round trip below
    // thus also covers a negative scale.
    child->setScaleX(-1);

    // World to node space undoes the chain.
    Vec2 world{133, 207};
    expectNear(child->convertToWorldSpace(child->convertToNodeSpace(world)), world);
    expectNear(child->getWorldPosition(), {120, 220});
    // This variant measures from the anchor, so the anchor's own world position comes out as zero.
    expectNear(child->convertToNodeSpaceAR({120, 220}), {0, 0});
}

TEST(Node, OpacityAndColourCascadeOnlyWhereEnabled) {
    engine::testing::Stage stage;
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> child = Node::create();
    RefPtr<Node> grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);

    parent->setOpacity(128);
    parent->setColor({255, 0, 128});
    // Cascading is off by default, so the parent's values stop at the parent.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::white());

    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    // 128 * 128 / 255 is about 64.3, shown as 64. The child's own opacity remains 128; only the
    // displayed value is combined.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 128}));
    // The child does not cascade: its own child keeps full values.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);

    child->setCascadeOpacityEnabled(true);
    // Turning the cascade on updates the children at once: the grandchild's own 255 is scaled by
    // the child's displayed 64.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
    parent->setOpacity(255);
    // Passing through 0 loses nothing, because displayed values are worked out anew from each
    // node's own opacity: 255 * 128 / 255 = 128.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    // A child added later picks up the cascade.
    RefPtr<Node> late = Node::create();
    parent->setOpacity(51);
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 51);
}

TEST(Node, LifecycleFollowsTheStage) {
    std::vector<std::string> log; // outlives the stage, whose end still reports exits
    engine::testing::Stage stage;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> a = makeRef<LoggingNode>("a", log);
    RefPtr<Node> b = makeRef<LoggingNode>("b", log);
    a->addChild(b);
    scene->addChild(a);
    EXPECT_TRUE(log.empty());

    stage.run(scene);
    // Two passes over the tree: every node has entered before the first is told that the
    // transition is finished.
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "b.enter", "a.entered", "b.entered"}));
    EXPECT_TRUE(b->isRunning());

    log.clear();
    RefPtr<Node> c = makeRef<LoggingNode>("c", log);
    scene->addChild(c);
    // The scene is already running, so both callbacks come straight from addChild, without a frame
    // in between.
    EXPECT_EQ(log, (std::vector<std::string>{"c.enter", "c.entered"}));

    log.clear();
    a->removeFromParent();
    // Leaving mirrors entering: the whole subtree hears that the exit begins before any node
    // exits.
    EXPECT_EQ(log, (std::vector<std::string>{"a.exiting", "b.exiting", "a.exit", "b.exit"}));
    EXPECT_FALSE(b->isRunning());
}

TEST(Node, CleanupStopsActionsAndSchedulesButKeepingTheNodeOnlyPausesThem) {
    engine::testing::Stage stage;
    RefPtr<Scene> scene = Scene::create();
    stage.run(scene);
    RefPtr<Node> kept = Node::create();
    RefPtr<Node> dropped = Node::create();
    int keptTicks = 0;
    for (Node* node : {kept.get(), dropped.get()}) {
        scene->addChild(node);
        node->runAction(MoveBy::create(1, {60, 0}));
    }
    kept->schedule([&](float) { ++keptTicks; }, "tick");
    dropped->schedule([](float) {}, "tick");
    stage.step();
    EXPECT_EQ(keptTicks, 1);

    // Passing false skips the cleanup, so the action and the timer stay attached but stand still
    // while the node is off stage.
    kept->removeFromParentAndCleanup(false);
    dropped->removeFromParent();
    EXPECT_EQ(dropped->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(dropped->isScheduled("tick"));
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(kept->isScheduled("tick"));

    // Half a second is 30 frames, none of which reaches the node that was kept: still one tick and
    // one point.
    stage.advance(0.5);
    EXPECT_EQ(keptTicks, 1);
    EXPECT_FLOAT_EQ(kept->getPositionX(), 1);

    // Back on stage, it goes on where it stopped.
    scene->addChild(kept);
    stage.step();
    EXPECT_EQ(keptTicks, 2);
    // 2 and not 32: the time spent off stage is not caught up.
    EXPECT_FLOAT_EQ(kept->getPositionX(), 2);
}

TEST(Node, PauseAndResumeFreezeOnlyThatNode) {
    engine::testing::Stage stage;
    RefPtr<Scene> scene = Scene::create();
    stage.run(scene);
    RefPtr<Node> paused = Node::create();
    RefPtr<Node> child = Node::create();
    scene->addChild(paused);
    paused->addChild(child);
    int ticks = 0;
    paused->schedule([&](float) { ++ticks; }, "tick");
    paused->runAction(MoveBy::create(1, {60, 0}));
    child->runAction(MoveBy::create(1, {60, 0}));

    paused->pause();
    stage.stepFrames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_FLOAT_EQ(paused->getPositionX(), 0);
    // The child moved one point in each of the three frames: pausing a node does not pause its
    // children.
    EXPECT_FLOAT_EQ(child->getPositionX(), 3);

    // What is started on a paused node waits for its resume too.
    paused->runAction(RotateBy::create(1, 60));
    paused->scheduleOnce([&](float) { ++ticks; }, 0, "once");
    stage.step();
    EXPECT_EQ(paused->getRotation(), 0);
    EXPECT_EQ(ticks, 0);

    paused->resume();
    stage.step();
    // Both the repeating timer and the one-shot add to this counter, one each in the first frame
    // after the resume.
    EXPECT_EQ(ticks, 2);
    EXPECT_FLOAT_EQ(paused->getPositionX(), 1);
    // 60 degrees in one second is one degree a frame, so the rotation starts at the resume and not
    // when it was added.
    EXPECT_FLOAT_EQ(paused->getRotation(), 1);
}

TEST(Node, ALayerTakesTheDesignSizeAndALayerColorItsColour) {
    // An explicit design size, which the layers and the scene created without a size must then
    // report as their own.
    engine::testing::Stage stage(Size{640, 1136});
    EXPECT_EQ(Layer::create()->getContentSize(), (Size{640, 1136}));
    EXPECT_EQ(Scene::create()->getContentSize(), (Size{640, 1136}));
    RefPtr<LayerColor> shade = LayerColor::create({10, 20, 30, 128});
    EXPECT_EQ(shade->getContentSize(), (Size{640, 1136}));
    // The four-part colour is split: the first three go to the node's colour and the fourth
    // becomes its opacity.
    EXPECT_EQ(shade->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(shade->getOpacity(), 128);
    EXPECT_EQ(LayerColor::create({0, 0, 0, 255}, 100, 50)->getContentSize(), (Size{100, 50}));
}
