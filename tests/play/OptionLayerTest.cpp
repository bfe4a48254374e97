/*
 * Opens and closes the option menu over a plain screen and checks its unread badge, the panel's
 * motion, the dimming and where each shortcut leads. Every test sets the state it needs and calls
 * open() for a new screen with a menu; most then call openFully(), which taps the start button and
 * waits for the panel to stand still, because shortcuts on a moving panel are ignored. Server
 * answers are scripted before the tap that sends the request. The owner keeps references to its
 * nodes, so a test can still look at the menu's parts after they have left the screen.
 */
#include "play/OptionLayer.h"

#include "ResultScreensFixture.h"
#include "app/kit/BadgeSprite.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "puzzle/KestInterpolation.h"

using namespace engine;

namespace {

// A screen with a button of its own and the option menu in its lower left corner.
struct OptionOwner {
    // Held by reference and not only as children of the running scene, so all three can be
    // examined at any point of a test.
    RefPtr<AndroidLayer> screen;
    RefPtr<Menu> ownMenu;
    RefPtr<OptionLayer> option;
};

OptionOwner makeOwner() {
    OptionOwner owner;
    owner.screen = AndroidLayer::create();
    owner.ownMenu = Menu::create({MenuItemImage::create("Button_Close.png", "Button_Closeon.png")});
    owner.screen->addChild(owner.ownMenu);
    owner.option = OptionLayer::create();
    // Away from the corner on purpose of the checks below: a dimming layer placed at the menu's
    // own origin would start at 10, 10 and leave a strip of the window uncovered.
    owner.option->setPosition(Vec2(10, 10));
    // The high order puts the menu above the screen's own button, so the open panel and its
    // dimming cover it.
    owner.screen->addChild(owner.option, 100);
    owner.screen->setOptionLayer(owner.option.get());
    return owner;
}

} // namespace

class OptionLayerTest : public ResultScreensTest {
protected:
    // Replaces the owner of an earlier call, so a loop gets a new menu in each round. Anything the
    // menu reads when it is made, such as the platform, has to be set before.
    void open() {
        owner_ = makeOwner();
        show(owner_.screen);
    }
    OptionLayer& option() { return *owner_.option; }
    void tapShortcut(OptionLayer::Shortcut shortcut) { tap(option().getShortcut(shortcut)); }
    void openFully() {
        tap(option().getStartButton());
        // The opening motion lasts 0.28 seconds, so 0.3 is just enough for the panel to stand
        // still.
        stage_.advance(0.3);
        ASSERT_TRUE(option().isOpen());
    }

    OptionOwner owner_;
};

TEST_F(OptionLayerTest, BadgeShowsTheUnreadCountOnTheButtonAndOnTheOpenPanel) {
    struct Case {
        int unread;
        bool shown;
    };
    for (const Case c : {Case{0, false}, Case{3, true}}) {
        SCOPED_TRACE(c.unread);
        // Set before open(), so that the new menu's badge starts with this count.
        UserModel::getInstance()->setUnread(c.unread);
        open();
        BadgeSprite* badge = option().getBadge();
        EXPECT_EQ(badge->isVisible(), c.shown);
        EXPECT_EQ(badge->getParent(), option().getStartButton());
        // On the button's upper right corner, clear of its picture's middle and of its word below.
        const Size button = option().getStartButton()->getContentSize();
        // The badge's position is its middle, so half its scaled size is taken off to get the
        // lower left corner of its box in the button's coordinates.
        const Size mark = badge->getContentSize() * badge->getScale();
        const Rect box(badge->getPosition() - Vec2(mark.width / 2, mark.height / 2), mark);
        EXPECT_TRUE(box.containsPoint(Vec2(button.width - 2, button.height - 2)));
        EXPECT_GT(box.getMinX(), button.width / 2);
        EXPECT_GT(box.getMinY(), button.height / 2);
        if (c.shown) {
            EXPECT_EQ(badge->getNumberLabel()->getString(), "3");
        }
        openFully();
        EXPECT_EQ(badge->isVisible(), c.shown);
        // There is one badge, which moves from the button to the panel when the menu opens. Its
        // position is then in the panel's coordinates, and a count of zero keeps it hidden in both
        // places.
        EXPECT_EQ(badge->getParent(), option().getPanel());
        EXPECT_EQ(badge->getPosition(), Vec2(86, 314));
    }
}

TEST_F(OptionLayerTest, OpensAndClosesAlongTheirCurvesOverTheDimmedScreen) {
    open();
    tap(option().getStartButton());
    // The motion starts with the next frame.
    stage_.step();
    EXPECT_TRUE(option().isAnimating());
    // The screen's own buttons are off from the first frame of the opening, and they come back
    // only when the menu has closed.
    EXPECT_FALSE(owner_.ownMenu->isEnabled());
    EXPECT_EQ(option().getDimLayer()->getParent(), &option());
    EXPECT_EQ(option().getDimLayer()->getContentSize(), Size(640, 960));
    // Wherever the button is, the dimming covers the window.
    EXPECT_EQ(option().getDimLayer()->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0));
    const float opened = 1.0f / 60;
    // Opening has two parts. From 0 to 0.2 seconds the scale grows from 0.2 to 1.05, a little too
    // large; from 0.2 to 0.28 it settles back to 1. One frame in, at 1/60 of a second, the first
    // part is running.
    EXPECT_NEAR(option().getPanelScale(), KestInterpolation::quarEaseIn(opened, 0, 0.2f, 0.2f, 1.05f), 1e-4);
    stage_.advance(0.2);
    // One frame and twelve more make 13/60, about 0.217 seconds, which lies in the second part.
    const float later = opened + 12.0f / 60;
    EXPECT_NEAR(option().getPanelScale(), KestInterpolation::quarEaseOut(later, 0.2f, 0.28f, 1.05f, 1.0f),
                1e-4);
    stage_.advance(0.1);
    EXPECT_TRUE(option().isOpen());
    EXPECT_FALSE(option().isAnimating());
    EXPECT_FLOAT_EQ(option().getPanelScale(), 1.0f);
    // While open the layer is as large as the window, which lets it take a touch anywhere. On
    // closing it shrinks back to 125 by 125 at once, before the panel has gone.
    EXPECT_EQ(option().getContentSize(), Size(640, 960));
    EXPECT_TRUE(option().getStartButton()->isEnabled());

    // A touch anywhere else closes it.
    stage_.tap(Vec2(500, 800));
    EXPECT_TRUE(option().isAnimating());
    EXPECT_EQ(option().getDimLayer()->getParent(), nullptr);
    EXPECT_EQ(option().getContentSize(), Size(125, 125));
    stage_.advance(0.05);
    // Closing also swells the panel beyond its full size before it shrinks away.
    EXPECT_GT(option().getPanelScale(), 1.0f);
    stage_.advance(0.25);
    EXPECT_FALSE(option().isOpen());
    EXPECT_FALSE(option().isAnimating());
    // A closed panel is taken off the layer and not just hidden.
    EXPECT_EQ(option().getPanel()->getParent(), nullptr);
    EXPECT_TRUE(owner_.ownMenu->isEnabled());
    EXPECT_EQ(routeTaken("main"), 0);
}

TEST_F(OptionLayerTest, AnOpenMenuFollowsTheWindowWhenTheDeviceTurns) {
    open();
    openFully();
    // The window turns while the menu is open, so the dimming must take the new size and still
    // begin at the window's corner, although the menu itself sits at an offset.
    turnWindow(960, 640);
    stage_.step();
    EXPECT_EQ(option().getDimLayer()->getContentSize(), Size(960, 640));
    EXPECT_EQ(option().getContentSize(), Size(960, 640));
    EXPECT_EQ(option().getDimLayer()->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0));
}

TEST_F(OptionLayerTest, ShortcutsTappedWhileThePanelMovesDoNothing) {
    open();
    tap(option().getStartButton());
    // At 0.1 seconds the panel is still growing, as the opening takes 0.28.
    stage_.advance(0.1);
    tapShortcut(OptionLayer::Shortcut::Home);
    tapShortcut(OptionLayer::Shortcut::Information);
    EXPECT_TRUE(option().isAnimating());
    stage_.advance(0.2);
    ASSERT_TRUE(option().isOpen());
    option().closeOption();
    // The same for the way back: the panel is on its way out but still there to be tapped.
    stage_.advance(0.05);
    tapShortcut(OptionLayer::Shortcut::Invitation);
    tapShortcut(OptionLayer::Shortcut::Mail);
    // A full second, so that a push that was only delayed would show up as well.
    stage_.advance(1.0);
    EXPECT_FALSE(option().isOpen());
    for (const char* route : {"main", "information", "invitations", "messages"}) {
        EXPECT_EQ(routeTaken(route), 0) << route;
    }
    EXPECT_TRUE(bodiesSentTo(OptionLayer::kMessageListPath).empty());
}

TEST_F(OptionLayerTest, CanOpenFalseIgnoresTheButtonAndTheMenuKey) {
    open();
    option().setIsCanOpenLayer(false);
    tap(option().getStartButton());
    stage_.pressMenu();
    stage_.advance(0.5);
    EXPECT_FALSE(option().isOpen());
    EXPECT_FALSE(option().isAnimating());
    // The panel was never put on the layer, so nothing of the menu has flashed up.
    EXPECT_EQ(option().getPanel()->getParent(), nullptr);

    option().setIsCanOpenLayer(true);
    // The same key works as soon as opening is allowed, which shows that the flag held it back and
    // not the key itself.
    stage_.pressMenu();
    stage_.advance(0.5);
    EXPECT_TRUE(option().isOpen());
}

TEST_F(OptionLayerTest, MailAsksForTheMessagesThenPushesTheMessageScreen) {
    UserModel::getInstance()->setIsGuest(true);
    UserModel::getInstance()->setGameUserId("42");
    open();
    openFully();
    // Queued before the tap, so that the answer is ready when the request goes out.
    answerNext(0, R"([{"id":"7","type":"1"},{"id":"8","type":"2"}])");
    tapShortcut(OptionLayer::Shortcut::Mail);
    stage_.advance(0.5);
    const auto sent = sentTo(OptionLayer::kMessageListPath);
    ASSERT_EQ(sent.size(), 1u);
    // A guest has no account to name, so fid and access_token are sent as -1 and only uid tells
    // who is asking.
    EXPECT_EQ(sent[0]->valueForKey("fid"), "-1");
    EXPECT_EQ(sent[0]->valueForKey("access_token"), "-1");
    EXPECT_EQ(sent[0]->valueForKey("uid"), "42");
    EXPECT_EQ(routeTaken("messages"), 1);
    ASSERT_NE(OptionLayer::getLastMessageList(), nullptr);
    EXPECT_EQ(OptionLayer::getLastMessageList()->count(), 2u);
    EXPECT_FALSE(LoadingLayer::isShowing());
    EXPECT_TRUE(owner_.ownMenu->isEnabled());
    EXPECT_EQ(analyticsLabels(), std::vector<std::string>{"btnOpenMessageFromHeader"});

    // A refused answer opens the screen on an empty list; a failed request shows the dialog.
    openFully();
    answerNext(-5000);
    tapShortcut(OptionLayer::Shortcut::Mail);
    stage_.advance(0.5);
    EXPECT_EQ(routeTaken("messages"), 2);
    // The two messages of the first answer must not remain. The refusal replaces the list with an
    // empty one.
    EXPECT_EQ(OptionLayer::getLastMessageList()->count(), 0u);

    openFully();
    host_->scriptServerFailure("offline");
    tapShortcut(OptionLayer::Shortcut::Mail);
    stage_.advance(0.5);
    // Still 2: a request without any answer does not open the message screen, and the dialog
    // appears on the owner's screen instead.
    EXPECT_EQ(routeTaken("messages"), 2);
    EXPECT_EQ(SingleButtonDialogScene::countShownDialog(owner_.screen.get()), 1);
    EXPECT_FALSE(LoadingLayer::isShowing());
}

TEST_F(OptionLayerTest, HomeRunsTheCloseHandlerAndLeavesAfterTheSlideOut) {
    open();
    int closes = 0;
    option().setCloseHandller(owner_.screen.get(), [&closes](Ref*) { ++closes; });
    openFully();
    tapShortcut(OptionLayer::Shortcut::Home);
    // The handler runs with the tap itself, so the screen can begin to slide out. The main screen
    // follows between 0.6 and 0.75 seconds later, together with its music.
    EXPECT_EQ(closes, 1);
    stage_.advance(0.6);
    EXPECT_EQ(routeTaken("main"), 0);
    stage_.advance(0.15);
    EXPECT_EQ(routeTaken("main"), 1);
    EXPECT_FALSE(stage_.audio().callsOf("playBackgroundMusic").empty());
    EXPECT_EQ(stage_.audio().callsOf("playBackgroundMusic").back().file, "BGM_Main.mp3");

    // Without a close handler the pushes go at once.
    OptionOwner plain = makeOwner();
    // The second owner hangs in the screen that is already running, so its menu gets frames and
    // touches without a new scene.
    owner_.screen->addChild(plain.screen);
    plain.option->openMenu();
    stage_.advance(0.3);
    tap(plain.option->getShortcut(OptionLayer::Shortcut::Invitation));
    // Checked without waiting after the tap, as there is no slide to wait for.
    EXPECT_EQ(routeTaken("invitations"), 1);
    EXPECT_FALSE(plain.option->isOpen());
    EXPECT_EQ(analyticsLabels(), std::vector<std::string>{"btnOpenInvitationFromMain"});
}

TEST_F(OptionLayerTest, ShortcutToAScreenNobodyRegisteredOnlyClosesTheMenu) {
    // Takes away all registered routes, so the shortcut has nowhere to lead. The menu must still
    // close and give the screen its buttons back.
    Routes::resetForTesting();
    open();
    openFully();
    tapShortcut(OptionLayer::Shortcut::Information);
    stage_.advance(0.5);
    EXPECT_FALSE(option().isOpen());
    EXPECT_TRUE(owner_.ownMenu->isEnabled());
}

TEST_F(OptionLayerTest, GreyedShortcutsAndTheReturnShortcutWhereThereIsNoBackKey) {
    // The set of shortcuts is chosen when the layer is created, so the platform is set before
    // open(). The extra return shortcut also gives the others and the badge different places on
    // the panel.
    Application::setDefaultTargetPlatform(Platform::IPhone);
    open();
    ASSERT_NE(option().getShortcut(OptionLayer::Shortcut::Return), nullptr);
    EXPECT_EQ(option().getShortcut(OptionLayer::Shortcut::Mail)->getPosition(), Vec2(135, 260));
    std::vector<std::string> order;
    option().setCloseHandller(owner_.screen.get(), [&order](Ref*) { order.push_back("close"); });
    option().setReturnHandller(owner_.screen.get(), [&order](Ref*) { order.push_back("return"); });
    option().setModalHomeButton();
    EXPECT_EQ(option().getShortcut(OptionLayer::Shortcut::Home)->getColor(), OptionLayer::kModalColor);
    openFully();
    // Asked after the opening, because a greyed shortcut must stay off when the panel comes to
    // rest.
    EXPECT_FALSE(option().getShortcut(OptionLayer::Shortcut::Home)->isEnabled());
    tapShortcut(OptionLayer::Shortcut::Home);
    stage_.advance(1.0);
    EXPECT_EQ(routeTaken("main"), 0);
    openFully();
    EXPECT_EQ(option().getBadge()->getPosition(), Vec2(165, 290));
    tapShortcut(OptionLayer::Shortcut::Return);
    // The close handler comes before the return handler, so the screen has been told that it is
    // closing by the time the return is carried out.
    EXPECT_EQ(order, (std::vector<std::string>{"close", "return"}));

    // Where the back key exists there is no return shortcut, and greying it is harmless.
    Application::setDefaultTargetPlatform(Platform::Android);
    RefPtr<OptionLayer> android = OptionLayer::create();
    EXPECT_EQ(android->getShortcut(OptionLayer::Shortcut::Return), nullptr);
    android->setModalReturnButton();
}

// Where the back key exists the four shortcuts lie whole inside the open panel, clear of its rim, portrait
// and turned.
TEST_F(OptionLayerTest, TheShortcutsLieInsideTheOpenPanel) {
    Application::setDefaultTargetPlatform(Platform::Android);
    // Boxes a node in world coordinates from two opposite corners. The min and abs keep width and
    // height positive if the corners come out swapped.
    auto worldBox = [](const Node& node) {
        const Size size = node.getContentSize();
        const Vec2 a = node.convertToWorldSpace({0, 0});
        const Vec2 b = node.convertToWorldSpace({size.width, size.height});
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    constexpr float kRim = 10;
    for (Size window : {Size(640, 960), Size(960, 640), Size(1136, 640)}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)));
        // Turned before open(), so the menu is built for this window and not moved to it later.
        turnWindow(window.width, window.height);
        open();
        openFully();
        stage_.advance(0.5);
        const Rect panel = worldBox(*option().getPanel());
        for (auto shortcut : {OptionLayer::Shortcut::Mail, OptionLayer::Shortcut::Home,
                              OptionLayer::Shortcut::Invitation, OptionLayer::Shortcut::Information}) {
            const Rect box = worldBox(*option().getShortcut(shortcut));
            // Each edge must keep 10 units from the panel's: with a panel from 0 to 300 a shortcut
            // may reach from 10 to 290.
            EXPECT_TRUE(box.getMinX() >= panel.getMinX() + kRim && box.getMaxX() <= panel.getMaxX() - kRim &&
                        box.getMinY() >= panel.getMinY() + kRim && box.getMaxY() <= panel.getMaxY() - kRim)
                << "a shortcut at " << box.getMinX() << "," << box.getMinY() << " on a panel at "
                << panel.getMinX() << "," << panel.getMinY();
            EXPECT_TRUE(box.getMaxX() <= window.width && box.getMaxY() <= window.height);
        }
    }
}
