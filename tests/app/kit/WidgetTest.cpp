/*
 * Exercises the kit's scroll lists, menu walks, busy indicator, buttons, label strokes, canned
 * motions and web view actions on the fixture's stage. Tests place real nodes under screen_, act
 * on them with touches, direct calls or clock steps, and read back the nodes' state or the calls
 * logged by the audio backend and the fake host. buildList() makes the scroll list that the drag
 * test and the menu walk test share. Tests that loop over cases remove their nodes at the end of
 * each pass, so one case does not disturb the next.
 */
#include "KitFixture.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/KestScrollView.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "app/kit/NodeUtil.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

#include <cmath>
#include <functional>

using namespace engine;

namespace {

class WidgetTest : public KitTest {};

// A list of one row inside a scroll view of 400 x 300 at (100, 100).
struct ScrollList {
    RefPtr<KestScrollView> view;
    RefPtr<KestScrollMenu> menu;
    RefPtr<MenuItemImageWithTapSE> row;
    int activations = 0;
};

// The row's callback keeps a reference to list, so the caller's ScrollList must stay in place for
// as long as the row can fire.
void buildList(Node* parent, ScrollList& list) {
    RefPtr<Node> container = Node::create();
    container->setContentSize(Size(400, 900));
    list.row = MenuItemImageWithTapSE::create("Button_ItemSelected.png", "Button_ItemSelectedon.png",
                                              [&list](Ref*) { ++list.activations; });
    // The view shows the top 300 of the container's 900 units, from 600 to 900, so a row at 750
    // lies halfway up the view.
    list.row->setPosition(200, 750);
    list.menu = KestScrollMenu::createWithItem(list.row);
    // With the menu at the container's corner, the row's position counts from that corner.
    list.menu->setPosition(Vec2(0, 0));
    container->addChild(list.menu);
    list.view = KestScrollView::create(Size(400, 300), container);
    list.view->setDirection(ScrollView::Direction::Vertical);
    list.view->setPosition(100, 100);
    // The top of the container shows.
    list.view->setContentOffset(list.view->minContainerOffset());
    parent->addChild(list.view);
}

TEST_F(WidgetTest, ScrollListRowFiresOnATapButNotAfterADragThatStartedOnIt) {
    ScrollList list;
    buildList(screen_, list);
    const Vec2 row = centreOf(list.row);
    // Makes sure the row is inside the visible part first, because the test depends on touches
    // there reaching it.
    ASSERT_TRUE(list.view->getViewRect().containsPoint(row));

    stage_.tap(row);
    EXPECT_EQ(list.activations, 1);
    EXPECT_EQ(effectsPlayed(MenuItemImageWithTapSE::kTapSound), 1u);

    // Down on the row, drag the list, come back onto the row and lift there.
    stage_.touchBegin(row);
    // Each move is measured from the starting point, so the finger ends 40 units lower, in steps
    // of 10. A frame after each move lets the list follow before the next.
    for (float dy : {10.0f, 20.0f, 30.0f, 40.0f}) {
        stage_.touchMove(row + Vec2(0, -dy));
        stage_.step();
    }
    EXPECT_TRUE(list.menu->isMoved());
    // The row has travelled with the list, so its centre is asked for again; the point saved at
    // the start may no longer lie on it.
    stage_.touchMove(centreOf(list.row));
    stage_.touchEnd(centreOf(list.row));
    // Lifting on the row is not enough to fire it: once the list has been dragged, the whole touch
    // counts as scrolling.
    EXPECT_EQ(list.activations, 1);
    EXPECT_FALSE(list.row->isSelected());

    // The next touch starts afresh.
    stage_.advance(1);
    stage_.tap(centreOf(list.row));
    EXPECT_EQ(list.activations, 2);
}

TEST_F(WidgetTest, MenuWalksReachWhatTheyShould) {
    ScrollList list;
    buildList(screen_, list);
    RefPtr<Menu> plain = Menu::create();
    screen_->addChild(plain);
    // A menu inside a menu item is not reached through the plain walk: menus are not descended into.
    RefPtr<Menu> outer = Menu::create();
    screen_->addChild(outer);

    LayerUtill::setEnableChildLayers(screen_, false);
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_FALSE(outer->isEnabled());
    EXPECT_TRUE(list.menu->isEnabled()) << "rows of scroll lists keep their state";

    // Unlike the walk above, this one also turns off the menus of scroll lists. The busy layer
    // goes on the scene although the screen was passed in.
    LoadingLayer::showLoading(screen_);
    EXPECT_FALSE(list.menu->isEnabled());
    EXPECT_TRUE(LoadingLayer::isShowing());
    EXPECT_EQ(LoadingLayer::getInstance()->getParent(), scene_.get());

    // Earlier states are not remembered: the plain menu was already off before loading began, and
    // it still comes back on.
    LoadingLayer::hideLoading(screen_, true);
    EXPECT_FALSE(LoadingLayer::isShowing());
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_TRUE(list.menu->isEnabled());
}

TEST_F(WidgetTest, HeaderButtonsForLandscapeStayOffInPortrait) {
    struct Case {
        Size window;
        int menuZ;
        bool enable;
        bool menuAfter;
        bool itemAfter;
    };
    // In portrait, a header menu at z 70 stays off even when asked to turn on. One at z 10 comes
    // on, but its landscape-only item stays off. In landscape both follow the request, so the
    // third case gives true for both and the fourth false for both.
    const Case kCases[] = {
        {{640, 960}, 70, true, false, false},
        {{640, 960}, 10, true, true, false},
        {{960, 640}, 70, true, true, true},
        {{960, 640}, 70, false, false, false},
    };
    for (const Case& c : kCases) {
        turnWindow(c.window.width, c.window.height);
        RefPtr<Node> header = Node::create();
        // The walk recognises the header and the landscape-only item by their tags, so both must
        // be set before it runs.
        header->setTag(LayerUtill::kHeaderMenuParentTag);
        RefPtr<MenuItemSprite> item = MenuItemSprite::create(Sprite::create("Button_Close.png"), nullptr);
        item->setTag(LayerUtill::kLandscapeOnlyItemTag);
        RefPtr<Menu> menu = Menu::create({item});
        // The z order is part of what is tested, since in portrait it decides whether the menu may
        // come on.
        header->addChild(menu, c.menuZ);
        screen_->addChild(header);
        LayerUtill::setEnableChildLayers(screen_, c.enable);
        EXPECT_EQ(menu->isEnabled(), c.menuAfter) << c.window.width << " z " << c.menuZ;
        EXPECT_EQ(item->isEnabled(), c.itemAfter) << c.window.width << " z " << c.menuZ;
        header->removeFromParent();
    }
}

TEST_F(WidgetTest, BusyIndicatorAnimatesAndFollowsTheWindow) {
    LoadingLayer::showLoadingLayer(true);
    LoadingLayer* layer = LoadingLayer::getInstance();
    Sprite* icon = layer->getIcon();
    // The icon hangs below the window's centre, which is (320, 480) for a window of 640 x 960, by
    // a distance that depends on the orientation.
    EXPECT_EQ(icon->getPosition(), Vec2(320, 480 - LoadingLayer::kPortraitIconDrop));
    EXPECT_TRUE(layer->isAnimating());
    // Holding the first frame keeps its address from being reused, so the pointer comparison below
    // really tells two frames apart.
    RefPtr<SpriteFrame> first = icon->getSpriteFrame();
    stage_.advance(0.25);
    EXPECT_NE(icon->getSpriteFrame().get(), first.get());
    stage_.advance(0.2);
    // The animation changes frames but not the texture, so the frame shown after 0.45 s in all
    // still comes from the first one's image.
    EXPECT_EQ(icon->getSpriteFrame()->getTexture(), first->getTexture());

    turnWindow(960, 640);
    LoadingLayer::changeLayout();
    EXPECT_EQ(layer->getContentSize().width, 960);
    EXPECT_EQ(icon->getPosition(), Vec2(480, 320 - LoadingLayer::kLandscapeIconDrop));

    // It moves to the next scene with the player.
    RefPtr<Scene> next = Scene::create();
    stage_.run(next);
    LoadingLayer::showLoadingLayer(false);
    // The layer is the same object as before: showing it again moves the existing instance instead
    // of making another.
    EXPECT_EQ(layer->getParent(), next.get());
    LoadingLayer::hideLoadingLayer();
    EXPECT_FALSE(layer->isAnimating());
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(WidgetTest, PressZoomGrowsWhilePressedAndTapSoundNeedsAnEnabledButton) {
    RefPtr<MenuItemSpriteWithTapSE> button = MenuItemSpriteWithTapSE::create(
        Sprite::create("Button_Signin_Facebook.png"), Sprite::create("Button_Signin_Facebook.png"));
    button->setZoomOnTouchDown(true);
    // Set to something other than 1 to show that the press goes to kDefaultZoom itself, not to a
    // multiple of the current scale, and that release brings back 0.8.
    button->setScale(0.8f);
    RefPtr<Menu> menu = Menu::create({button});
    screen_->addChild(menu);

    stage_.touchBegin(centreOf(button));
    EXPECT_FLOAT_EQ(button->getScale(), MenuItemSpriteWithTapSE::kDefaultZoom);
    stage_.touchEnd(centreOf(button));
    EXPECT_FLOAT_EQ(button->getScale(), 0.8f);
    EXPECT_EQ(effectsPlayed(MenuItemImageWithTapSE::kTapSound), 1u);

    button->setEnabled(false);
    // Calls the item directly, past the menu's own touch handling, so the item itself has to
    // refuse while it is disabled. The sound count stays at 1.
    button->activate();
    EXPECT_EQ(effectsPlayed(MenuItemImageWithTapSE::kTapSound), 1u);
}

TEST_F(WidgetTest, StrokeSurroundsTheLabelWhateverItsAnchorAndLeavesItAsItWas) {
    struct Case {
        Vec2 anchor;
    };
    // With the label at (200, 300), anchor (0, 0) puts its centre half its size to the right and
    // up, and anchor (1, 1) the same distance to the left and down. The stroke has to land on that
    // centre in each case.
    const Case kCases[] = {{{0.5f, 0.5f}}, {{0, 0}}, {{1, 1}}};
    for (const Case& c : kCases) {
        RefPtr<Label> label = Label::createWithTTF("Outline", "Thonburi", 27);
        label->setAnchorPoint(c.anchor);
        label->setPosition(200, 300);
        label->setColor(Color3B{200, 100, 50});
        screen_->addChild(label);
        const Size size = label->getContentSize();
        RefPtr<RenderTexture> stroke = NodeUtil::createStroke(label, 3, Color3B{10, 10, 10});
        ASSERT_TRUE(stroke);
        // A stroke of 3 adds 3 units on both sides, 6 in all, and the sum is rounded up to whole
        // pixels: a width of 100.2 gives 107.
        EXPECT_EQ(stroke->getTexture()->getPixelsWide(), static_cast<int>(std::ceil(size.width + 6)));
        EXPECT_EQ(stroke->getTexture()->getPixelsHigh(), static_cast<int>(std::ceil(size.height + 6)));
        // The image's centre is the label's centre.
        const Vec2 labelCentre(200 + (0.5f - c.anchor.x) * size.width,
                               300 + (0.5f - c.anchor.y) * size.height);
        EXPECT_FLOAT_EQ(stroke->getPosition().x, labelCentre.x);
        EXPECT_FLOAT_EQ(stroke->getPosition().y, labelCentre.y);
        // The label must come back with its own position, colour, blending and visibility, so that
        // a caller can go on showing it with the stroke.
        EXPECT_EQ(label->getPosition(), Vec2(200, 300));
        EXPECT_EQ(label->getColor(), (Color3B{200, 100, 50}));
        EXPECT_EQ(label->getBlendFunc(), BlendFunc::kAlpha);
        EXPECT_TRUE(label->isVisible());
        label->removeFromParent();
    }
}

TEST_F(WidgetTest, CannedMotionsEndWhereScreensExpectThem) {
    struct Case {
        const char* name;
        std::function<void(AnimationManager&, Node*)> run;
        Vec2 position;
        float scale;
        std::uint8_t opacity;
        Vec2 anchor;
    };
    const Vec2 home(300, 400);
    const Vec2 centre(0.5f, 0.5f);
    // The offset of a way in says where the motion starts, so the part ends at home; the offset of
    // a way out is added to home, giving home + (640, 0) for the slide. Fade out also shrinks the
    // part to nothing, while option out shrinks it but leaves the opacity at 255. Both option
    // motions leave the anchor at (0, 0) without changing the position.
    const Case kCases[] = {
        {"slide in", [](AnimationManager& a, Node* n) { a.setSlideInAnimation(n, 0.5f, -640, 0); }, home, 1,
         255, centre},
        {"fade in and move", [](AnimationManager& a, Node* n) { a.setFadeInMoveAnimation(n, 0.5f, 0, 100); },
         home, 1, 255, centre},
        {"slide out", [](AnimationManager& a, Node* n) { a.setSlideOutAnimation(n, 0.4f, 640, 0); },
         home + Vec2(640, 0), 1, 255, centre},
        {"fade out", [](AnimationManager& a, Node* n) { a.setFadeOutAnimation(n); }, home, 0, 0, centre},
        {"option in",
         [](AnimationManager& a, Node* n) { a.setOptionInAnimation(n, 0.3f); },
         home,
         1,
         255,
         {0, 0}},
        {"option out",
         [](AnimationManager& a, Node* n) { a.setOptionOutAnimation(n, 0.3f); },
         home,
         0,
         255,
         {0, 0}},
    };
    RefPtr<AnimationManager> animations = AnimationManager::create();
    for (const Case& c : kCases) {
        // A fresh sprite for each case, since the motions leave scale, opacity and anchor changed.
        RefPtr<Sprite> part = Sprite::create("Button_Close.png");
        part->setPosition(home);
        screen_->addChild(part);
        c.run(*animations, part);
        // 0.6 s outlasts the longest duration passed above, 0.5 s. Fade out is given no duration
        // and must be done in this time as well.
        stage_.advance(0.6);
        EXPECT_NEAR(part->getPosition().x, c.position.x, 0.01) << c.name;
        EXPECT_NEAR(part->getPosition().y, c.position.y, 0.01) << c.name;
        EXPECT_NEAR(part->getScale(), c.scale, 0.001) << c.name;
        EXPECT_EQ(part->getOpacity(), c.opacity) << c.name;
        EXPECT_EQ(part->getAnchorPoint(), c.anchor) << c.name;
        part->removeFromParent();
    }
}

// Both a node and a ScreenAnimation, so it can be handed to the launcher as a screen and count the
// calls to releaseAnimation().
class AnimatedScreen : public Layer, public ScreenAnimation {
public:
    void releaseAnimation() override { ++releases; }
    int releases = 0;
};

TEST_F(WidgetTest, WebViewActionReleasesTheRememberedScreenAndOpensTheEventRanking) {
    int rankings = 0;
    // The callback refers to a local of this test; the fixture resets Routes in TearDown(), so it
    // does not stay registered for later tests.
    Routes::setOpenEventRanking([&rankings] { ++rankings; });
    RefPtr<AnimatedScreen> screen = makeRef<AnimatedScreen>();
    EngineExt::BrowserLauncher::showWebViewWithScene("http://127.0.0.1/document/notice_en.html", screen,
                                                     0.9f);
    // An ASSERT, because the next check reads the first logged call and its first argument.
    ASSERT_EQ(host_->countOf("addWebView"), 1u);
    EXPECT_EQ(host_->callsOf("addWebView")[0].arguments.at(0), "http://127.0.0.1/document/notice_en.html");

    EngineExt::BrowserLauncher::doAction();
    EXPECT_EQ(screen->releases, 1);
    EXPECT_EQ(rankings, 1);
    // The screen is let go after its action.
    EXPECT_EQ(screen->referenceCount(), 1);
    // The screen was forgotten after the first action, so a second one must not release it again.
    EngineExt::BrowserLauncher::doAction();
    EXPECT_EQ(screen->releases, 1);

    // A plain launch goes to the host under its own call name, separate from the embedded web view
    // above.
    EngineExt::BrowserLauncher::launchUrl("https://store.example/app");
    EXPECT_EQ(host_->countOf("launchUrl"), 1u);
}

} // namespace
