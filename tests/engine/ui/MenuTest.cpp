/*
 * Sends simulated touches to menus and a scroll view, and calls some menu items directly, to check
 * selection, activation, swallowing, layout and cancelled touches. Most items come from the
 * fixture's item(), whose callback adds the item's name to activations_, so that list tells which
 * items fired and in what order. Touch points are in the 640 x 960 design space with y growing
 * upward, while items are placed relative to their menu's origin, which is the screen's centre
 * unless moved.
 */
#include "UiFixture.h"
#include "engine/ui/MenuItemLabel.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"
#include "engine/ui/ScrollView.h"

using namespace engine;
using tktest::TouchRecorder;
using tktest::UiTest;

TEST_F(UiTest, MenuSelectsOnBeginActivatesOnEndInsideAndUnselectsWhenTheTouchLeaves) {
    RefPtr<MenuItem> play = item("play");
    RefPtr<Menu> menu = Menu::create({play});
    scene_->addChild(menu);
    // The menu's origin is the screen's centre.
    const Vec2 centre(320, 480);

    stage_->touchBegin(centre);
    EXPECT_TRUE(play->isSelected());
    // The item is 100 x 40 around the centre, so it reaches 50 sideways and 20 up and down; (30,
    // 10) is still inside.
    stage_->touchEnd(centre + Vec2(30, 10));
    EXPECT_FALSE(play->isSelected());
    EXPECT_EQ(activations_, std::vector<std::string>{"play"});

    // Leaving unselects; ending outside does nothing; coming back selects again.
    stage_->touchBegin(centre);
    // 200 is well past the item's half width of 50, so the touch has left it though the finger is
    // still down.
    stage_->touchMove(centre + Vec2(200, 0));
    EXPECT_FALSE(play->isSelected());
    stage_->touchMove(centre + Vec2(10, 0));
    EXPECT_TRUE(play->isSelected());
    stage_->touchMove(centre + Vec2(0, 100));
    stage_->touchEnd(centre + Vec2(0, 100));
    EXPECT_EQ(activations_.size(), 1u);

    // Moving onto a neighbouring item switches the selection to it.
    RefPtr<MenuItem> shop = item("shop");
    // Centred 60 lower, this item covers y -80 to -40 and the first one -20 to 20, so no point
    // belongs to both.
    shop->setPosition(0, -60);
    menu->addChild(shop);
    stage_->touchBegin(centre);
    stage_->touchMove(centre + Vec2(0, -60));
    EXPECT_FALSE(play->isSelected());
    EXPECT_TRUE(shop->isSelected());
    stage_->touchEnd(centre + Vec2(0, -60));
    EXPECT_EQ(activations_, (std::vector<std::string>{"play", "shop"}));
}

TEST_F(UiTest, MenuTakesTouchesBeforeLayersAndSwallowsOnlyWhatItClaims) {
    // This layer claims every touch that reaches it, so its count shows exactly which touches the
    // menu let through.
    RefPtr<TouchRecorder> screen = TouchRecorder::create(0);
    scene_->addChild(screen);
    RefPtr<Menu> menu = Menu::create({item("ok")});
    menu->setPosition(0, 0); // origin at the lower left: the item's centre is (0, 0)
    menu->getChildren()[0]->setPosition(100, 100);
    scene_->addChild(menu);

    stage_->tap({100, 100});
    EXPECT_EQ(activations_.size(), 1u);
    EXPECT_EQ(screen->began, 0);
    stage_->tap({400, 400}); // no item there
    EXPECT_EQ(screen->began, 1);

    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    // The menu holds the item for the whole test, so the lambdas below can use a plain pointer.
    MenuItem* ok = dynamic_cast<MenuItem*>(menu->getChildren()[0].get());
    const Case kCases[] = {
        {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"item disabled", [&] { ok->setEnabled(false); }, [&] { ok->setEnabled(true); }},
        {"item hidden", [&] { ok->setVisible(false); }, [&] { ok->setVisible(true); }},
        {"menu hidden", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Read afresh for each row, because the layer's count keeps growing from row to row.
        int before = screen->began;
        stage_->tap({100, 100});
        EXPECT_EQ(activations_.size(), 1u);
        EXPECT_EQ(screen->began, before + 1); // passed on to the layer below
        c.undo();
    }
    // Switched off while pressed: released without activation.
    stage_->touchBegin({100, 100});
    menu->setEnabled(false);
    stage_->touchEnd({100, 100});
    EXPECT_FALSE(ok->isSelected());
    EXPECT_EQ(activations_.size(), 1u);
}

TEST_F(UiTest, MenuAlignsItemsAroundItsOrigin) {
    RefPtr<Menu> menu = Menu::create({item("a", {100, 40}), item("b", {60, 20})});
    menu->alignItemsVertically(10);
    // Heights 40 and 20 with a gap of 10 make 70, so the column starts at 35: the first centre is
    // 35 - 20 = 15, and the second is 35 - 40 - 10 - 10 = -25.
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(0, 15));
    EXPECT_EQ(menu->getChildren()[1]->getPosition(), Vec2(0, -25));
    menu->alignItemsHorizontally(0);
    // Widths 100 and 60 without a gap make 160, so the row starts at -80: the centres are -80 + 50
    // = -30 and -80 + 100 + 30 = 50.
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(-30, 0));
    EXPECT_EQ(menu->getChildren()[1]->getPosition(), Vec2(50, 0));
}

TEST_F(UiTest, MenuItemPicturesFollowPressAndEnable) {
    RefPtr<Sprite> normal = Sprite::create();
    normal->setContentSize({80, 30});
    RefPtr<Sprite> pressed = Sprite::create();
    RefPtr<Sprite> disabled = Sprite::create();
    int taps = 0;
    RefPtr<MenuItemSprite> button = MenuItemSprite::create(normal, pressed, disabled, [&](Ref*) { ++taps; });
    // The button takes its size from the normal picture; the other two were given none.
    EXPECT_EQ(button->getContentSize(), Size(80, 30));
    // Gives one letter for each visible picture, so an expected "N" also proves that the other two
    // are hidden.
    auto shown = [&] {
        std::string names;
        names += normal->isVisible() ? "N" : "";
        names += pressed->isVisible() ? "P" : "";
        names += disabled->isVisible() ? "D" : "";
        return names;
    };
    EXPECT_EQ(shown(), "N");
    button->selected();
    EXPECT_EQ(shown(), "P");
    button->unselected();
    button->setEnabled(false);
    EXPECT_EQ(shown(), "D");
    // A direct call gets past the touch handling, so the item itself must refuse while disabled.
    button->activate();
    EXPECT_EQ(taps, 0);
    button->setEnabled(true);
    button->activate();
    EXPECT_EQ(taps, 1);

    // Missing pictures still make a usable, visible button.
    RefPtr<MenuItemImage> image =
        MenuItemImage::create("Button_Missing.png", "Button_Missingon.png", [&](Ref*) {});
    ASSERT_NE(image->getNormalImage(), nullptr);
    EXPECT_GT(image->getContentSize().width, 0);

    RefPtr<MenuItemLabel> text = MenuItemLabel::createWithText("WORD_AGREEMENT", "Thonburi", 30);
    // The resting scale is read, not taken to be 1, since the press multiplies whatever scale the
    // item has and the release must bring it back.
    float scale = text->getScale();
    text->selected();
    EXPECT_FLOAT_EQ(text->getScale(), scale * MenuItemLabel::kPressedZoom);
    text->unselected();
    EXPECT_FLOAT_EQ(text->getScale(), scale);
}

TEST_F(UiTest, MenuItemToggleCyclesBeforeItsCallback) {
    std::vector<unsigned> seen;
    RefPtr<MenuItemToggle> toggle;
    toggle = MenuItemToggle::create(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {item("off"), item("on"), item("third")});
    RefPtr<Menu> menu = Menu::create({toggle});
    scene_->addChild(menu);
    for (int i = 0; i < 4; ++i) {
        stage_->tap({320, 480});
    }
    // The index moves on before the callback runs: starting at 0, the first tap reports 1, the
    // third wraps round to 0 and the fourth gives 1 again.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems()[1].get());
    // Only the chosen sub-item is a child of the toggle; all three stay reachable through
    // getSubItems().
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
    // Choosing an index by hand runs no callback; sub-items' own callbacks never run.
    toggle->setSelectedIndex(0);
    // With three sub-items 7 is out of range, and the index stays at 0.
    toggle->setSelectedIndex(7);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(seen.size(), 4u);
    // The sub-items came from item(), so one of their own callbacks running would have left a name
    // here.
    EXPECT_TRUE(activations_.empty());
    toggle->setEnabled(false);
    stage_->tap({320, 480});
    EXPECT_EQ(seen.size(), 4u);
}

// Switching touches off while a finger is down on a menu or a scroll view ends that touch for
// them as cancelled: switched on again they take the next touch instead of waiting for an end
// that never came.
TEST_F(UiTest, AMenuOrScrollViewSwitchedOffMidTouchTakesTheNextTouch) {
    RefPtr<MenuItem> play = item("play");
    RefPtr<Menu> menu = Menu::create({play});
    scene_->addChild(menu);
    const Vec2 centre(320, 480);
    stage_->touchBegin(centre);
    EXPECT_TRUE(play->isSelected());
    menu->setTouchEnabled(false);
    // The selection goes as soon as touches are switched off, before the finger lifts.
    EXPECT_FALSE(play->isSelected());
    stage_->touchEnd(centre);
    EXPECT_TRUE(activations_.empty());
    menu->setTouchEnabled(true);
    stage_->tap(centre);
    EXPECT_EQ(activations_, std::vector<std::string>{"play"});
    menu->removeFromParent();

    RefPtr<ScrollView> view = ScrollView::create(Size(400, 300));
    view->setDirection(ScrollView::Direction::Vertical);
    view->setContentSize(Size(400, 1000));
    // The lowest offset is 300 - 1000 = -700, which shows the top of the list and leaves room for
    // the upward drag below.
    view->setContentOffset(view->minContainerOffset());
    scene_->addChild(view);
    stage_->touchBegin({100, 100});
    stage_->touchMove({100, 200});
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isDragging());
    stage_->touchEnd({100, 200});
    view->setTouchEnabled(true);
    stage_->advance(2);
    stage_->touchBegin({100, 100});
    // A press alone counts as dragging, before any movement, so this shows that the view took the
    // new touch.
    EXPECT_TRUE(view->isDragging());
    stage_->touchEnd({100, 100});
}
