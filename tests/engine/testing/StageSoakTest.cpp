// A bounded random soak of the scene graph with everything that can change it mid-frame: actions
// removing nodes, timers scheduling and unscheduling, touch handlers leaving the stage, observers
// dropping themselves. Run under AddressSanitizer it catches use after free in the engine's
// deferred removals; the invariants catch a tree that lost its order.

#include "engine/action/Actions.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace engine;

namespace {

// Changes the scene in two ways: operate() between frames, and mutate() from callbacks that fire
// while a frame or a touch is being handled. Both draw from one seeded generator, so a failing
// seed can be replayed. Another standard library may turn the same seed into other choices, as the
// standard does not fix how uniform_int_distribution works.
class Soak {
public:
    explicit Soak(unsigned seed) : random_(seed) {}

    void run(int operations) {
        stage_.run(scene_);
        for (int i = 0; i < operations; ++i) {
            operate();
            // Up to seven operations pile up between frames, so one step meets several pending
            // changes; 5000 operations give 715 steps.
            if (i % 7 == 0) {
                stage_.step();
                checkTree(*scene_);
            }
        }
        // Runs on without new operations, so that work still pending from callbacks gets a chance
        // to play out before the last check.
        stage_.advance(2);
        checkTree(*scene_);
    }

    // How much happened, so that the soak is known to reach the interesting paths.
    int mutations = 0;
    // Sampled in anyNode(), so it sees the tree only when a node is picked.
    std::size_t mostNodes = 0;

private:
    // A layer that takes touches and sometimes leaves the stage from its own handler.
    class TouchyLayer : public Layer {
    public:
        explicit TouchyLayer(Soak& soak) : soak_(soak) {}
        // Leaves the stage one time in three, then claims the touch one time in two,
        // independently; a layer that has just been removed may thus claim it. soak_ is read after
        // the removal, so the layer has to stay alive until the handler returns.
        bool onTouchBegan(Touch*) override {
            if (soak_.chance(3)) {
                removeFromParent();
            }
            return soak_.chance(2);
        }
        void onTouchEnded(Touch*) override { soak_.mutate(); }

    private:
        Soak& soak_;
    };

    // Both bounds are inclusive: pick(5) gives 0 to 4, and pick(5) - 2 gives -2 to 2. count must
    // be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool chance(int oneIn) { return pick(oneIn) == 0; }

    // Any node on stage (the scene included).
    Node* anyNode() {
        // Collected afresh on each call, because any earlier change may have freed nodes. The
        // scene is always in the list, so pick() never gets 0. The result is a borrowed pointer,
        // good only until the next change.
        std::vector<Node*> nodes;
        collect(scene_, nodes);
        mostNodes = std::max(mostNodes, nodes.size());
        return nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
    }
    static void collect(Node* node, std::vector<Node*>& into) {
        into.push_back(node);
        for (const auto& child : node->getChildren()) {
            collect(child, into);
        }
    }

    RefPtr<Node> newNode() {
        if (chance(4)) {
            RefPtr<TouchyLayer> layer = makeRef<TouchyLayer>(*this);
            layer->init();
            layer->setTouchEnabled(true);
            layer->setTouchPriority(pick(5) - 2);
            layer->setSwallowsTouches(chance(2));
            return layer;
        }
        return Node::create();
    }

    RefPtr<FiniteTimeAction> randomAction() {
        switch (pick(6)) {
        case 0:
            // The duration runs from 0 to 0.19, so a move that takes no time is among the cases.
            return MoveBy::create(0.01f * static_cast<float>(pick(20)), {1, 1});
        case 1:
            return RemoveSelf::create(chance(2));
        case 2:
            return CallFunc::create([this] { mutate(); });
        case 3:
            return DelayTime::create(0.05f);
        case 4:
            return FadeTo::create(0.1f, 10);
        default:
            return EaseBackOut::create(ScaleTo::create(0.1f, 2));
        }
    }

    // One change a callback may make in the middle of a frame.
    void mutate() {
        // A posted notification can reach an observer that calls mutate() again. Three nested
        // calls may work; the fourth raises depth_ to 4, puts it back to 3 and returns uncounted.
        if (++depth_ > 3) {
            --depth_;
            return;
        }
        ++mutations;
        Node* node = anyNode();
        switch (pick(9)) {
        case 0:
            node->addChild(newNode(), pick(5) - 2, pick(4));
            break;
        case 1:
            // The scene is the root that run() handed to the stage, so it stays.
            if (node != scene_) {
                node->removeFromParentAndCleanup(chance(2));
            }
            break;
        case 2:
            // The scene can be picked too and may have no parent to reorder it.
            if (node->getParent()) {
                node->getParent()->reorderChild(node, pick(5) - 2);
            }
            break;
        case 3:
            node->stopAllActions();
            break;
        case 4:
            node->unscheduleAllCallbacks();
            break;
        case 5:
            node->removeAllChildrenWithCleanup(chance(2));
            break;
        case 6:
            node->runAction(Sequence::create({randomAction(), randomAction(), randomAction()}));
            break;
        case 7:
            node->scheduleOnce([this](float) { mutate(); }, 0.01f * static_cast<float>(pick(10)), "once");
            break;
        default:
            NotificationCenter::getInstance()->postNotification("SOAK");
            break;
        }
        // The node may be gone by now, freed by its own removal or by a nested change, so nothing
        // after the switch touches it.
        --depth_;
    }

    void operate() {
        Node* node = anyNode();
        switch (pick(8)) {
        // Two of the eight cases add a node, which helps the tree grow against the removals.
        case 0:
        case 1:
            node->addChild(newNode(), pick(5) - 2, pick(4));
            break;
        case 2:
            // The closing MoveBy gives each pass a duration even when randomAction() is instant,
            // so the endless repeat has time to use up.
            node->runAction(
                RepeatForever::create(Sequence::create({randomAction(), MoveBy::create(0.02f, {1, 0})})));
            break;
        case 3:
            node->schedule([this](float) { mutate(); }, 0.01f * static_cast<float>(pick(10)), pick(3), 0,
                           "timer");
            break;
        case 4: {
            RefPtr<Ref> observer = makeRef<Ref>();
            observers_.push_back(observer);
            NotificationCenter::getInstance()->addObserver(
                observer,
                [this, raw = observer.get()](Ref*) {
                    // Half the time the observer drops itself during its own notification. The
                    // lambda then goes on to use its captured this, so the callback must outlive
                    // its removal until it returns.
                    if (chance(2)) {
                        NotificationCenter::getInstance()->removeAllObservers(raw);
                    }
                    mutate();
                },
                "SOAK");
            break;
        }
        case 5:
            // A paused node is still on stage: checkTree() goes on expecting isRunning() to be
            // true.
            if (node->isRunning()) {
                chance(2) ? node->pause() : node->resume();
            }
            break;
        case 6: {
            Vec2 point{static_cast<float>(pick(640)), static_cast<float>(pick(960))};
            // Each call draws its own id, 0 or 1, so sequences need not match: begin 0, move 1,
            // end 1 leaves touch 0 open and ends one that may never have begun.
            stage_.touchBegin(point, pick(2));
            stage_.touchMove(point, pick(2));
            stage_.touchEnd(point, pick(2));
            break;
        }
        default:
            mutate();
            break;
        }
    }

    void checkTree(const Node& node) {
        // Starting at the lowest int lets the first child pass whatever its z. Equal neighbours
        // are allowed; only a falling z is an error.
        int previousZ = std::numeric_limits<int>::min();
        for (const auto& child : node.getChildren()) {
            ASSERT_EQ(child->getParent(), &node);
            ASSERT_LE(previousZ, child->getZOrder());
            ASSERT_TRUE(child->isRunning());
            previousZ = child->getZOrder();
            // A fatal check returns from its own level only, so the levels above carry on with the
            // remaining siblings.
            checkTree(*child);
        }
    }

    std::vector<RefPtr<Ref>> observers_; // outlive the stage, whose notification centre calls them
    engine::testing::Stage stage_;
    RefPtr<Scene> scene_ = Scene::create();
    std::mt19937 random_;
    int depth_ = 0;
};

} // namespace

TEST(StageSoak, RandomChangesFromCallbacksKeepTheTreeSound) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Soak soak(seed);
        soak.run(5000);
        // operate() calls mutate() directly in one case of eight, about 625 times in 5000, so
        // passing 2000 takes many calls from callbacks.
        EXPECT_GT(soak.mutations, 2000);
        EXPECT_GT(soak.mostNodes, 20u);
    }
}
