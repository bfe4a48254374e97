/*
 * Checks which handlers are offered a touch, in what order, and who hears of the rest of it. A
 * handler that returns true when a touch begins claims it and then gets its moves and its end or
 * cancellation. Handlers and layers append each call to a log that is compared as a whole, so a
 * missing, extra or misplaced call fails the test. Touches enter by three ways: the dispatcher's
 * plain touch calls, its handleTouch calls that convert view pixels to design points, and the
 * stage's helpers, used with layers.
 */
#include "engine/runtime/TouchDispatcher.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDelegate.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Logs "<name>.<phase>" and claims when told to.
class Handler : public TouchDelegate {
public:
    Handler(std::string name, std::vector<std::string>& log, bool claims = true)
        : name(std::move(name)), log(log), claims(claims) {}
    bool onTouchBegan(Touch*) override {
        log.push_back(name + ".began");
        // Runs before the claim is returned, so a test can change the dispatcher's handlers in the
        // middle of a dispatch.
        if (onBegan) {
            onBegan();
        }
        return claims;
    }
    void onTouchMoved(Touch*) override { log.push_back(name + ".moved"); }
    void onTouchEnded(Touch* touch) override {
        log.push_back(name + ".ended");
        // Kept so that a test can check the converted coordinates, which the log does not show.
        lastLocation = touch->getLocation();
    }
    void onTouchCancelled(Touch*) override { log.push_back(name + ".cancelled"); }

    std::string name;
    std::vector<std::string>& log;
    bool claims;
    std::function<void()> onBegan;
    Vec2 lastLocation;
};

using Log = std::vector<std::string>;

} // namespace

// Every handler declines, so all four are asked although all are registered as swallowing:
// swallowing counts only together with a claim. The menu comes first although it was registered
// third, screen precedes layer at the shared priority 0, and scroll at 100 is last.
TEST(TouchDispatcher, LowerPrioritiesAskFirstAndEqualOnesInRegistrationOrder) {
    engine::testing::Stage stage;
    TouchDispatcher& touches = *stage.director().getTouchDispatcher();
    Log log;
    Handler screen("screen", log, false), menu("menu", log, false), scroll("scroll", log, false),
        layer("layer", log, false);
    touches.addTargetedDelegate(&screen, 0, true);
    touches.addTargetedDelegate(&scroll, 100, true);
    touches.addTargetedDelegate(&menu, kMenuTouchPriority, true);
    touches.addTargetedDelegate(&layer, 0, true);
    touches.touchBegan(0, {1, 1});
    EXPECT_EQ(log, (Log{"menu.began", "screen.began", "layer.began", "scroll.began"}));
}

TEST(TouchDispatcher, AClaimGetsTheMovesAndEndAndSwallowingHidesTheTouch) {
    struct Case {
        const char* name;
        // The second flag matters only when the first is true, as the declining case shows: b
        // still gets the whole touch.
        bool firstClaims, firstSwallows;
        Log expected;
    };
    const Case cases[] = {
        {"claims and swallows", true, true, {"a.began", "a.moved", "a.ended"}},
        {"claims, shares", true, false, {"a.began", "b.began", "a.moved", "b.moved", "a.ended", "b.ended"}},
        {"declines", false, true, {"a.began", "b.began", "b.moved", "b.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage for each case, so no handler registered by one case is asked in the next.
        engine::testing::Stage stage;
        TouchDispatcher& touches = *stage.director().getTouchDispatcher();
        Log log;
        Handler a("a", log, c.firstClaims), b("b", log, true);
        // At -1 this handler is asked before b at 0, which lets its answer decide whether b sees
        // the touch.
        touches.addTargetedDelegate(&a, -1, c.firstSwallows);
        touches.addTargetedDelegate(&b, 0, true);
        touches.touchBegan(3, {10, 10});
        touches.touchMoved(3, {12, 10});
        touches.touchEnded(3, {14, 10});
        // Events for a touch nobody holds any more are dropped.
        touches.touchMoved(3, {15, 10});
        EXPECT_EQ(log, c.expected);
    }
}

TEST(TouchDispatcher, HandlersAddedOrRemovedDuringADispatchTakeEffectAfterIt) {
    engine::testing::Stage stage;
    TouchDispatcher& touches = *stage.director().getTouchDispatcher();
    Log log;
    Handler first("first", log, false), removed("removed", log, true), added("added", log, true);
    touches.addTargetedDelegate(&first, 0, false);
    touches.addTargetedDelegate(&removed, 1, false);
    // Both changes happen while the dispatcher is walking its handlers: one not yet reached is
    // taken out, and one that would sort ahead of the current handler is put in.
    first.onBegan = [&] {
        touches.removeDelegate(&removed);
        touches.addTargetedDelegate(&added, -10, false);
    };
    touches.touchBegan(0, {0, 0});
    // The removed handler is not asked; the added one waits for the next touch.
    EXPECT_EQ(log, (Log{"first.began"}));
    // Once the dispatch has returned, both changes show in the registrations.
    EXPECT_TRUE(touches.hasDelegate(&added));
    EXPECT_FALSE(touches.hasDelegate(&removed));

    log.clear();
    // Without this the next touch would remove and add the handlers again.
    first.onBegan = nullptr;
    // Logs nothing: the one handler asked about touch 0 declined it, so nobody holds it.
    touches.touchEnded(0, {0, 0});
    touches.touchBegan(1, {0, 0});
    // At -10 the added handler is asked first. It claims the touch but does not swallow, so the
    // other is asked as well.
    EXPECT_EQ(log, (Log{"added.began", "first.began"}));
}

TEST(TouchDispatcher, SeveralFingersAreTrackedApartAndBackendPointsAreConverted) {
    engine::testing::Stage stage;
    // A 320 x 480 frame showing the 640 x 960 design: pixels are two design points, y flipped.
    RefPtr<GLView> view = GLView::createWithFrameSize(320, 480);
    view->setDesignResolutionSize(640, 960, ResolutionPolicy::ShowAll);
    stage.director().setOpenGLView(view);
    TouchDispatcher& touches = *stage.director().getTouchDispatcher();
    Log log;
    Handler left("left", log, true);
    touches.addTargetedDelegate(&left, 0, true);
    touches.handleTouchBegan(1, {10, 470});
    // A second finger goes down while the first is held; the handler is asked again, since each
    // touch is claimed separately.
    touches.handleTouchBegan(2, {300, 10});
    touches.handleTouchEnded(2, {300, 20});
    // x is 300 * 2 = 600 and y is (480 - 20) * 2 = 920.
    EXPECT_EQ(left.lastLocation, (Vec2{600, 920}));
    touches.handleTouchEnded(1, {10, 460});
    // The finger that went down first lifts last and still reports its own point: 10 * 2 = 20 and
    // (480 - 460) * 2 = 40.
    EXPECT_EQ(left.lastLocation, (Vec2{20, 40}));
    EXPECT_EQ(log, (Log{"left.began", "left.began", "left.ended", "left.ended"}));
}

TEST(TouchDispatcher, CancellingAllTouchesTellsTheirHolders) {
    engine::testing::Stage stage;
    TouchDispatcher& touches = *stage.director().getTouchDispatcher();
    Log log;
    Handler holder("holder", log, true);
    touches.addTargetedDelegate(&holder, 0, true);
    touches.touchBegan(0, {0, 0});
    touches.cancelAllTouches();
    // The cancelled touch has no holder left, so its late end adds nothing to the log.
    touches.touchEnded(0, {0, 0});
    EXPECT_EQ(log, (Log{"holder.began", "holder.cancelled"}));
}

namespace {

class TouchLayer : public Layer {
public:
    explicit TouchLayer(Log& log) : log_(log) {}
    bool onTouchBegan(Touch* touch) override {
        // Only x is logged, cut to a whole number, which is enough to tell the taps of a test
        // apart.
        log_.push_back("began " + std::to_string(static_cast<int>(touch->getLocation().x)));
        if (onBegan) {
            onBegan();
        }
        // Claims every touch, so whether a second layer also sees one depends on swallowing alone.
        return true;
    }
    void onTouchEnded(Touch*) override { log_.push_back("ended"); }
    std::function<void()> onBegan;

private:
    Log& log_;
};

} // namespace

TEST(TouchDispatcher, ATouchEnabledLayerListensOnlyWhileOnStage) {
    Log log;
    engine::testing::Stage stage;
    RefPtr<Scene> scene = Scene::create();
    stage.run(scene);
    RefPtr<TouchLayer> layer = makeRef<TouchLayer>(log);
    layer->init();
    layer->setTouchEnabled(true);
    // Touch is enabled, but the layer is not in the running scene yet, so the tap reaches nobody.
    stage.tap({5, 5});
    EXPECT_TRUE(log.empty());

    scene->addChild(layer);
    stage.tap({7, 5});
    EXPECT_EQ(log, (Log{"began 7", "ended"}));

    layer->removeFromParent();
    stage.tap({9, 5});
    EXPECT_EQ(log.size(), 2u);
    // Leaving the stage withdraws the registration, although touch was never disabled on the
    // layer.
    EXPECT_FALSE(stage.director().getTouchDispatcher()->hasDelegate(layer.get()));
}

// A layer that changes its priority or swallowing, during the touch it holds or between its begin
// and end, keeps that touch and its place among equal priorities.
TEST(TouchDispatcher, ALayerChangingItsPriorityKeepsTheTouchItHolds) {
    for (bool duringBegin : {true, false}) {
        SCOPED_TRACE(duringBegin ? "during its begin" : "between begin and end");
        Log log;
        engine::testing::Stage stage;
        RefPtr<Scene> scene = Scene::create();
        stage.run(scene);
        RefPtr<TouchLayer> layer = makeRef<TouchLayer>(log);
        RefPtr<TouchLayer> other = makeRef<TouchLayer>(log);
        for (TouchLayer* each : {layer.get(), other.get()}) {
            each->init();
            // Without swallowing, both layers claim the same touch, and each then expects its own
            // end.
            each->setSwallowsTouches(false);
            each->setTouchEnabled(true);
            scene->addChild(each);
        }
        // Swallowing from now on does not take back the touch the other layer already holds.
        auto change = [&, duringBegin] {
            // Goes away from priority 0 and back again. Treating the return as a fresh
            // registration would place the layer behind the other one, which the last tap below
            // would reveal.
            layer->setTouchPriority(-5);
            layer->setTouchPriority(0);
            // The log expects both layers to begin, so swallowing is turned on only in the case
            // where both already hold the touch.
            if (!duringBegin) {
                layer->setSwallowsTouches(true);
            }
        };
        if (duringBegin) {
            layer->onBegan = change;
        }
        stage.touchBegin({3, 3});
        if (!duringBegin) {
            change();
        }
        stage.touchEnd({3, 3});
        // Entries carry no layer name: the four are one begin and one end from each layer.
        EXPECT_EQ(log, (Log{"began 3", "began 3", "ended", "ended"}));
        // Still asked first among the two.
        log.clear();
        layer->onBegan = nullptr;
        // Makes the order visible although both layers log the same text. If this layer is asked
        // first it hides the tap and one pair is logged; if the other came first, without
        // swallowing, there would be two pairs.
        layer->setSwallowsTouches(true);
        stage.tap({4, 4});
        EXPECT_EQ(log, (Log{"began 4", "ended"}));
    }
}
