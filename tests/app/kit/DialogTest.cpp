/*
 * Drives the one-button, yes/no and picture dialogs with taps on a staged scene, and checks what
 * they show, whom they call and when they leave the tree. The usual course of a test is to add a
 * dialog to screen_ or scene_, call settle() so that the opening motion is over, tap a button's
 * centre and advance the clock past the closing motion. The fixture keeps an ordinary menu on
 * screen_, whose state shows how open dialogs affect the menus beneath them. Recorder stands in
 * for the game's handlers and notes the senders' tags and the number of closes.
 */
#include "KitFixture.h"

#include "app/kit/DispSpriteDialog.h"
#include "app/kit/NodeUtil.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include <vector>

using namespace engine;

namespace {

class DialogTest : public KitTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: it creates screen_, to which the menu is added below,
        // and runs the scene on the stage.
        KitTest::SetUp();
        screenItem_ = MenuItemImage::create("Button_Close.png", "Button_Closeon.png", "",
                                            [this](Ref*) { ++screenTaps_; });
        screenMenu_ = Menu::create({screenItem_});
        screenMenu_->setPosition(Vec2(100, 100));
        screen_->addChild(screenMenu_);
    }
    // Lets the dialog finish swelling in.
    void settle() { stage_.advance(0.7); }

    RefPtr<MenuItemImage> screenItem_;
    RefPtr<Menu> screenMenu_;
    int screenTaps_ = 0;
};

// A handler target that derives from Ref, so dialogs can hold it and a test can read its reference
// count to see whether they let go.
class Recorder : public Ref {
public:
    // The sender has to be a Node, since the cast gives null for anything else and the result is
    // used unchecked.
    void tapped(Ref* sender) { tags.push_back(dynamic_cast<Node*>(sender)->getTag()); }
    void closed(Ref*) { ++closes; }
    std::vector<int> tags;
    int closes = 0;
};

TEST_F(DialogTest, OneButtonDialogShowsTheTextAndClosesItselfFromEitherButton) {
    // The first pass taps the main button and the second the close button. Played effects add up
    // over both passes, which is why the expected count below is 1 and then 2.
    for (bool useClose : {false, true}) {
        RefPtr<SingleButtonDialogScene> dialog =
            SingleButtonDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
        ASSERT_TRUE(dialog);
        screen_->addChild(dialog, 100);
        EXPECT_EQ(SingleButtonDialogScene::countShownDialog(screen_), 1);
        settle();
        EXPECT_FLOAT_EQ(dialog->getPanel()->getScale(), 1.0f);
        EXPECT_EQ(dialog->getOpacity(), 40);
        EXPECT_EQ(dialog->getMessageLabel()->getString(),
                  "Could not connect.\nPlease check your connection and try again.");
        EXPECT_TRUE(dialog->getPanel()->getChildByTag(SingleButtonDialogScene::kMessageStrokeTag));

        tap(useClose ? dialog->getCloseButton() : dialog->getMainButton());
        EXPECT_EQ(effectsPlayed("SE_GE_1.mp3"), useClose ? 2u : 1u);
        EXPECT_EQ(dialog->getParent(), screen_.get()) << "closing takes 0.4 s";
        // 0.5 s runs past the closing motion. The RefPtr keeps the removed dialog alive, so its
        // parent can still be asked for.
        stage_.advance(0.5);
        EXPECT_EQ(dialog->getParent(), nullptr);
        EXPECT_EQ(SingleButtonDialogScene::countShownDialog(screen_), 0);
    }
}

TEST_F(DialogTest, HandlerDialogLeavesClosingToItsHandlerAndCallsTheCloseHandlerAfterClosing) {
    RefPtr<Recorder> recorder = makeRef<Recorder>();
    // With a target and handler given, the main button calls them and leaves the dialog open,
    // unlike the text-only form of create().
    RefPtr<SingleButtonDialogScene> dialog =
        SingleButtonDialogScene::create("Maintenance", recorder.get(), &Recorder::tapped);
    dialog->setCloseButtonTappedHandller(recorder.get(), &Recorder::closed);
    screen_->addChild(dialog);
    settle();

    tap(dialog->getMainButton());
    // A full second is longer than the closing motion, so a dialog that had begun to close would
    // be gone by the check of its parent below.
    stage_.advance(1);
    ASSERT_EQ(recorder->tags.size(), 1u);
    EXPECT_EQ(dialog->getParent(), screen_.get());

    tap(dialog->getCloseButton());
    // The count is already 1 when tap() returns, before the clock is advanced to let the dialog
    // go.
    EXPECT_EQ(recorder->closes, 1);
    stage_.advance(0.5);
    EXPECT_EQ(dialog->getParent(), nullptr);
    // The dialog let go of its targets when it was removed.
    EXPECT_EQ(recorder->referenceCount(), 1);
}

TEST_F(DialogTest, YesAnswersZeroAndNoAnswersOne) {
    RefPtr<Recorder> recorder = makeRef<Recorder>();
    RefPtr<YesNoDialogScene> dialog = YesNoDialogScene::create(
        LocalizedString::getLocalizedString("MESSAGE_GAME_END"), recorder.get(), &Recorder::tapped);
    screen_->addChild(dialog);
    settle();
    // Yes leaves the dialog open, so No can be tapped in the same showing and both tags arrive in
    // the order of the taps.
    tap(dialog->getYesButton());
    tap(dialog->getNoButton());
    EXPECT_EQ(recorder->tags, (std::vector<int>{YesNoDialogScene::kYesTag, YesNoDialogScene::kNoTag}));
    // This kind of dialog has no main button, so a caller must expect null from getMainButton().
    EXPECT_EQ(dialog->getMainButton(), nullptr);
    // Yes stands right of No.
    EXPECT_GT(centreOf(dialog->getYesButton()).x, centreOf(dialog->getNoButton()).x);
}

TEST_F(DialogTest, ScreenMenusComeBackOnlyWhenTheLastOfTwoModalDialogsCloses) {
    RefPtr<SingleButtonDialogScene> first = SingleButtonDialogScene::createWithModal("first");
    // The modal dialogs go on scene_, beside screen_, yet the menu inside screen_ is off once the
    // first has been added.
    scene_->addChild(first, 10);
    EXPECT_FALSE(screenMenu_->isEnabled());
    RefPtr<SingleButtonDialogScene> second = SingleButtonDialogScene::createWithModal("second");
    scene_->addChild(second, 20);
    EXPECT_EQ(SingleButtonDialogScene::countShownDialog(scene_), 2);
    settle();

    // Both buttons sit on one spot: each tap there closes one dialog.
    const Vec2 button = centreOf(second->getMainButton());
    // The point was read while the second dialog was open, so it stays usable for the first one
    // after the second has gone.
    stage_.tap(button);
    stage_.advance(0.5);
    EXPECT_EQ(SingleButtonDialogScene::countShownDialog(scene_), 1);
    // The count fell from 2 to 1, which is not enough: the menu must stay off until no modal
    // dialog is left.
    EXPECT_FALSE(screenMenu_->isEnabled());
    tap(screenItem_);
    EXPECT_EQ(screenTaps_, 0);

    stage_.tap(button);
    stage_.advance(0.5);
    EXPECT_EQ(SingleButtonDialogScene::countShownDialog(scene_), 0);
    EXPECT_TRUE(screenMenu_->isEnabled());
    tap(screenItem_);
    EXPECT_EQ(screenTaps_, 1);
}

TEST_F(DialogTest, SetEnableRespectsTheDialogsOpenOnTheNode) {
    struct Case {
        int dialogs;
        bool enable;
        bool menuBefore;
        bool menuAfter;
    };
    // Turning menus off works with no dialog on the node and is ignored with one. Turning them on
    // works with one dialog and is ignored with two, so the last dialog can ask for the menus back
    // while it is still a child. The fourth case, for example, asks for true with two dialogs open
    // and the menu stays false.
    const Case kCases[] = {
        {0, false, true, false},
        {1, false, true, true},
        {1, true, false, true},
        {2, true, false, false},
    };
    for (const Case& c : kCases) {
        std::vector<RefPtr<SingleButtonDialogScene>> dialogs;
        for (int i = 0; i < c.dialogs; ++i) {
            dialogs.push_back(SingleButtonDialogScene::create("open"));
            screen_->addChild(dialogs.back());
        }
        // Set after the dialogs are added, so that the menu starts in the state the case names
        // whatever adding them did to it.
        screenMenu_->setEnabled(c.menuBefore);
        SingleButtonDialogScene::setEnable(screen_, c.enable);
        EXPECT_EQ(screenMenu_->isEnabled(), c.menuAfter) << c.dialogs << " dialogs, enable " << c.enable;
        for (auto& dialog : dialogs) {
            // The clock is not advanced between cases, so funcClosing() has to take the dialog out
            // of the count at once. A leftover from the second case would make the third case's
            // one dialog count as two.
            dialog->funcClosing();
        }
    }
}

TEST_F(DialogTest, DialogsFollowTheWindowWhenItTurns) {
    RefPtr<SingleButtonDialogScene> single = SingleButtonDialogScene::create("turn");
    RefPtr<DispSpriteDialog> picture = DispSpriteDialog::create(nullptr, nullptr, nullptr);
    screen_->addChild(single);
    screen_->addChild(picture);
    settle();
    turnWindow(960, 640);
    // turnWindow() changes the view alone, so the test posts the notice itself, and does so after
    // the new size is set because the new layout depends on it.
    NotificationCenter::getInstance()->postNotification("NOTICE_ORIENTATION_CHANGED");
    EXPECT_EQ(single->getContentSize().width, 960);
    EXPECT_EQ(single->getContentSize().height, 640);
    EXPECT_EQ(single->getPanel()->getPosition(), Vec2(480, 320));
    EXPECT_EQ(picture->getPanel()->getPosition(), Vec2(480, 320));
}

// The picture panel is wider than a portrait window: each orientation has its own fit, and a turn
// during the opening swell must not leave the panel at the other orientation's size.
TEST_F(DialogTest, TurningDuringTheSwellFitsThePanelToTheNewWindow) {
    struct Case {
        Size from;
        Size to;
    };
    const Case kCases[] = {{{640, 960}, {960, 640}}, {{960, 640}, {640, 960}}};
    for (const Case& c : kCases) {
        turnWindow(c.from.width, c.from.height);
        RefPtr<SingleButtonDialogScene> single = SingleButtonDialogScene::create("turn");
        RefPtr<DispSpriteDialog> picture = DispSpriteDialog::create(nullptr, nullptr, nullptr);
        screen_->addChild(single);
        screen_->addChild(picture);
        // 0.1 s falls inside the opening swell, so the turn arrives while the panel is still
        // growing towards the size for the old window.
        stage_.advance(0.1);
        turnWindow(c.to.width, c.to.height);
        NotificationCenter::getInstance()->postNotification("NOTICE_ORIENTATION_CHANGED");
        settle();
        EXPECT_FLOAT_EQ(single->getPanel()->getScale(),
                        NodeUtil::fitScale(single->getPanel()->getContentSize(), c.to));
        const Size panel = picture->getPanel()->getContentSize();
        EXPECT_FLOAT_EQ(picture->getPanel()->getScale(), NodeUtil::fitScale(panel, c.to));
        // Checks the drawn width against the window directly, so an error inside fitScale() itself
        // would show here as well.
        EXPECT_LE(panel.width * picture->getPanel()->getScale(), c.to.width);
        single->funcClosing();
        picture->closeDialog();
    }
}

TEST_F(DialogTest, PictureDialogAnswersWithTagsAndShrinksAwayAfterItsCloseHandler) {
    RefPtr<Recorder> recorder = makeRef<Recorder>();
    RefPtr<DispSpriteDialog> dialog =
        DispSpriteDialog::create(recorder.get(), &Recorder::tapped, &Recorder::closed);
    // A size of -1 picks kDefaultFontSize, as the font check below confirms.
    dialog->setMessage("Extend?", -1);
    // The RefPtr is a temporary that ends with this statement, so the dialog needs its own hold on
    // the sprite for getMainImage() to work later.
    dialog->setMainImage(Sprite::create("RareItem_ExtraTime.png").get());
    screen_->addChild(dialog);
    settle();
    EXPECT_EQ(dialog->getMessageLabel()->getSystemFontSize(), DispSpriteDialog::kDefaultFontSize);
    EXPECT_EQ(dialog->getMainImage()->getPosition(), Vec2(dialog->getPanel()->getContentSize().width / 2,
                                                          dialog->getPanel()->getContentSize().height / 2));

    tap(dialog->getYesItem());
    tap(dialog->getNoItem());
    EXPECT_EQ(recorder->tags, (std::vector<int>{DispSpriteDialog::kYesTag, DispSpriteDialog::kNoTag}));
    tap(dialog->getCloseItem());
    EXPECT_EQ(recorder->closes, 1);
    // The menu goes off as soon as closing starts, so a further tap during the shrinking cannot
    // send a second answer.
    EXPECT_FALSE(dialog->getMenu()->isEnabled());
    stage_.advance(0.5);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

} // namespace
