/*
 * Covers two ways of sending events to registered listeners: named notifications and the phone's
 * back and menu keys. Both deliver during the call, in registration order, so the logs can be read
 * right after a post or a key press. Most of the cases are about lists that change while they are
 * being walked: a listener removes itself, removes another, adds a new one or gives up its last
 * owner. The other rule tested is that leaving the stage or being destroyed ends delivery.
 */
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Keypad.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

using Log = std::vector<std::string>;

TEST(NotificationCenter, DeliversSynchronouslyInRegistrationOrder) {
    engine::testing::Stage stage;
    NotificationCenter* center = NotificationCenter::getInstance();
    RefPtr<Ref> first = makeRef<String>("first"), second = makeRef<String>("second");
    RefPtr<String> payload = String::create("payload");
    Log log;
    // "second" is registered first on purpose, so that the expected order can only come from
    // registration.
    center->addObserver(
        second, [&](Ref* object) { log.push_back("second:" + refCast<String>(object)->text()); }, "NOTICE");
    center->addObserver(
        first, [&](Ref*) { log.push_back("first"); }, "NOTICE");
    center->addObserver(
        first, [&](Ref*) { log.push_back("other"); }, "OTHER");
    center->postNotification("NOTICE", payload);
    EXPECT_EQ(log, (Log{"second:payload", "first"}));

    // Removes the target's observers under every name and returns how many there were: one for
    // NOTICE and one for OTHER.
    EXPECT_EQ(center->removeAllObservers(first), 2);
    log.clear();
    center->postNotification("NOTICE", payload);
    center->postNotification("OTHER");
    EXPECT_EQ(log, (Log{"second:payload"}));
}

TEST(NotificationCenter, ObserversRemovedDuringDeliveryAreNotCalledAndAddedOnesWait) {
    engine::testing::Stage stage;
    NotificationCenter* center = NotificationCenter::getInstance();
    RefPtr<Ref> a = makeRef<String>("a"), b = makeRef<String>("b"), c = makeRef<String>("c");
    Log log;
    center->addObserver(
        a,
        [&](Ref*) {
            log.push_back("a");
            // "b" was registered after "a", so its turn in this very post is still to come and has
            // to be skipped.
            center->removeObserver(b, "N");
            center->addObserver(
                c, [&](Ref*) { log.push_back("c"); }, "N");
            // Removing itself while running is safe too.
            center->removeObserver(a, "N");
        },
        "N");
    center->addObserver(
        b, [&](Ref*) { log.push_back("b"); }, "N");
    center->postNotification("N");
    // "c" was added during the post and is not called in it. The second post then reaches "c"
    // alone, since "a" and "b" are gone.
    EXPECT_EQ(log, (Log{"a"}));
    center->postNotification("N");
    EXPECT_EQ(log, (Log{"a", "c"}));
}

TEST(NotificationCenter, ASenderFilterOnlyLetsThatObjectsPostsThrough) {
    engine::testing::Stage stage;
    NotificationCenter* center = NotificationCenter::getInstance();
    RefPtr<Ref> target = makeRef<String>("t"), mine = makeRef<String>("mine"), theirs = makeRef<String>("x");
    int heard = 0;
    center->addObserver(
        target, [&](Ref*) { ++heard; }, "N", mine);
    // The object passed with a post doubles as its sender, and it must be the one given at
    // registration. Of the two posts only the second matches.
    center->postNotification("N", theirs);
    center->postNotification("N", mine);
    EXPECT_EQ(heard, 1);
}

// A node that dies still registered (its handler keeps only what it captured) is dropped: the
// next post neither calls it nor looks at the dead node.
TEST(NotificationCenter, ANodeThatDiesRegisteredIsNeverNotifiedAgain) {
    engine::testing::Stage stage;
    NotificationCenter* center = NotificationCenter::getInstance();
    int heard = 0;
    for (bool onStage : {false, true}) {
        SCOPED_TRACE(onStage ? "was on stage" : "never on stage");
        RefPtr<Node> label = Node::create();
        // The second round takes the label on and off a running scene first, so that having been
        // on stage leaves no reference behind that would keep it alive.
        if (onStage) {
            stage.run(Scene::create());
            stage.runningScene()->addChild(label);
            label->removeFromParent();
        }
        center->addObserver(
            label, [&](Ref*) { ++heard; }, "N");
        // This variable is the label's last owner, so the node dies here while still registered.
        // The handler must not capture the label, or the registration itself would keep it alive.
        label = nullptr;
        center->postNotification("N");
        EXPECT_EQ(heard, 0);
        // The dead node's entry is gone from the list, so the second round starts from an empty
        // one.
        EXPECT_EQ(center->observerCount(), 0u);
    }
}

namespace {

class KeyLayer : public Layer {
public:
    KeyLayer(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void keyBackClicked() override { log_.push_back(name_ + ".back"); }
    void keyMenuClicked() override { log_.push_back(name_ + ".menu"); }

private:
    std::string name_;
    Log& log_;
};

} // namespace

TEST(Keypad, KeysReachEveryKeypadEnabledLayerOnStageInRegistrationOrder) {
    Log log;
    engine::testing::Stage stage;
    RefPtr<Scene> scene = Scene::create();
    stage.run(scene);
    RefPtr<KeyLayer> screen = makeRef<KeyLayer>("screen", log);
    RefPtr<KeyLayer> dialog = makeRef<KeyLayer>("dialog", log);
    RefPtr<KeyLayer> silent = makeRef<KeyLayer>("silent", log);
    // Enabled before the layers are on stage; the keys arrive once the scene holds them. "silent"
    // is added to the scene but never enabled, so it must be missing from the log.
    screen->setKeypadEnabled(true);
    dialog->setKeypadEnabled(true);
    scene->addChild(screen);
    scene->addChild(dialog);
    scene->addChild(silent);
    stage.pressBack();
    stage.pressMenu();
    EXPECT_EQ(log, (Log{"screen.back", "dialog.back", "screen.menu", "dialog.menu"}));

    log.clear();
    // The test still holds a reference to the dialog, so it is leaving the stage, not being
    // destroyed, that stops the keys.
    dialog->removeFromParent();
    stage.pressBack();
    EXPECT_EQ(log, (Log{"screen.back"}));
}

TEST(Keypad, AHandlerRemovedWhileAKeyIsDeliveredIsNotCalled) {
    engine::testing::Stage stage;
    KeypadDispatcher& keypad = *stage.director().getKeypadDispatcher();
    // Two delegates that each remove the other: whichever is called first keeps the other from
    // being called at all. With "first" registered first, the counts have to be 1 and 0.
    struct Closer : KeypadDelegate {
        KeypadDispatcher* keypad = nullptr;
        KeypadDelegate* other = nullptr;
        int backs = 0;
        void keyBackClicked() override {
            ++backs;
            keypad->removeDelegate(other);
        }
    } first, second;
    first.keypad = second.keypad = &keypad;
    first.other = &second;
    second.other = &first;
    keypad.addDelegate(&first);
    keypad.addDelegate(&second);
    // The result tells whether a delegate took the key: true here, and false at the end of the
    // test, when the list is empty.
    EXPECT_TRUE(keypad.dispatchBackClicked());
    EXPECT_EQ(first.backs, 1);
    EXPECT_EQ(second.backs, 0);
    EXPECT_EQ(keypad.delegateCount(), 1u);
    keypad.removeDelegate(&first);
    EXPECT_FALSE(keypad.dispatchBackClicked());
}

TEST(Keypad, ADialogClosingItselfOnTheBackKeyOutlivesItsHandler) {
    Log log;
    engine::testing::Stage stage;
    RefPtr<Scene> scene = Scene::create();
    stage.run(scene);
    struct Dialog : Layer {
        explicit Dialog(Log& log) : log(log) {}
        void keyBackClicked() override {
            // Gives up the scene's reference, the last one outside the delivery. Whoever delivers
            // the key must hold the layer until the handler returns, because the next statement
            // reads the layer's own members.
            removeFromParent();
            // Still alive here although the scene was its only owner.
            log.push_back(name + " closed");
        }
        Log& log;
        std::string name = "dialog";
    };
    RefPtr<Dialog> dialog = makeRef<Dialog>(log);
    dialog->setKeypadEnabled(true);
    scene->addChild(dialog, 0, 10000);
    // Leaves the scene as the only owner. If the test kept its own reference, the dialog would
    // survive anyway and the case would prove nothing.
    dialog = nullptr;
    stage.pressBack();
    EXPECT_EQ(log, (Log{"dialog closed"}));
    // The tag given to addChild finds the dialog without a pointer to it, so null here means that
    // the scene no longer holds it.
    EXPECT_EQ(scene->getChildByTag(10000), nullptr);
}
