// The header bar: its labels within range, the milk animations and the stamina clock's notices.

#include "ScreensFixture.h"

#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "play/ResultModel.h"
#include "screens/HeaderLayer.h"

#include <cmath>
#include <functional>

using namespace engine;
using namespace screens_testing;

namespace {

// Tests set the player in UserModel first and then show a header. Changes after that reach it
// through its own methods, the stamina clock or a notice.
class HeaderLayerTest : public StageTest {
protected:
    // Puts a new header on a new scene at each call, so it can be used in a loop. header_ keeps
    // the latest one alive, and the returned pointer is good until the next call replaces it.
    HeaderLayer* showHeader() {
        RefPtr<Scene> scene = Scene::create();
        header_ = HeaderLayer::create();
        scene->addChild(header_);
        stage_.run(scene);
        return header_.get();
    }
    RefPtr<HeaderLayer> header_;
};

TEST_F(HeaderLayerTest, LabelsShowTheModelWithinRange) {
    struct Case {
        int milk, reserve, speed, elapsed, pearl, exp;
        const char* timer;
        const char* pearls;
        const char* experience;
        std::size_t icons;
    };
    // Full milk or a reserve shows "+" and the reserve; otherwise the timer counts down, so 10 of
    // 300 s elapsed leaves 290 s, "4:50". 900 s elapsed is past the 300 and stops at "0:00"
    // instead of going negative. The caps show as 999 for the reserve, 99999 for pearls and MAX
    // from 100 experience on.
    const Case cases[] = {
        {5, 3, 300, 0, 12, 40, "+3", "12", "40\xEF\xBC\x85", 5},
        {2, 0, 300, 10, 0, 0, "4:50", "0", "0\xEF\xBC\x85", 2},
        {5, 0, 300, 0, 5, 100, "+0", "5", "MAX", 5},
        // What a garbled answer could leave: nothing below zero, nothing past the caps.
        {-3, 1000000, 300, 900, -7, 250, "+999", "0", "MAX", 0},
        {1, 0, 300, 900, 200000, -5, "0:00", "99999", "0\xEF\xBC\x85", 1},
    };
    for (const Case& c : cases) {
        // The expected timer text differs from case to case, so it names the failing one.
        SCOPED_TRACE(c.timer);
        setPlayer(false, c.milk, c.reserve, c.speed, c.elapsed);
        UserModel::getInstance()->setPeal(c.pearl);
        UserModel::getInstance()->setExp(c.exp);
        HeaderLayer* header = showHeader();
        EXPECT_EQ(header->getTimerLabel()->getString(), c.timer);
        EXPECT_EQ(header->getPearlLabel()->getString(), c.pearls);
        EXPECT_EQ(header->getExpLabel()->getString(), c.experience);
        EXPECT_EQ(header->getMilkIcons().size(), c.icons);
    }
}

TEST_F(HeaderLayerTest, AStartTakesTheReserveFirstAndKeepsTheFiveIcons) {
    setPlayer(false, 5, 1, 300, 0);
    HeaderLayer* header = showHeader();
    RefPtr<Scene> play = Scene::create();
    // The model is charged within this call, before the stage moves on. The change to the play
    // scene comes later, within the 2 s advanced below.
    header->consumeMilk(Vec2(320, 480), play);
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 5);
    EXPECT_EQ(UserModel::getInstance()->getReserveMilk(), 0);
    EXPECT_EQ(header->getMilkIcons().size(), 5u);
    stage_.advance(2.0);
    EXPECT_EQ(stage_.runningScene(), play.get());
}

// With no reserve the milk itself pays, 3 to 2. Model and icons are read without advancing the
// stage, so both must change at once.
TEST_F(HeaderLayerTest, AStartWithoutReserveTakesTheLastIcon) {
    setPlayer(false, 3, 0, 300, 0);
    HeaderLayer* header = showHeader();
    header->consumeMilk(Vec2(320, 480), Scene::create());
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 2);
    EXPECT_EQ(header->getMilkIcons().size(), 2u);
}

TEST_F(HeaderLayerTest, TwoRecoveriesInOneTickFillTwoSlots) {
    // Milk 3, recovery every 300 s, 600 s elapsed: the next tick brings two milk.
    setPlayer(false, 3, 0, 300, 600);
    HeaderLayer* header = showHeader();
    // Monitoring starts after the header is on the stage, so the header is there when the first
    // tick brings the milk.
    StaminaManager::sharedInstance()->startMonitoring();
    stage_.advance(1.5);
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 5);
    // Slots count from 0. Three milk fill 0 to 2, so the two new ones go to 3 and 4, once each.
    EXPECT_EQ(header->getPutSlots(), (std::vector<int>{3, 4}));
    EXPECT_EQ(header->getMilkIcons().size(), 5u);
}

TEST_F(HeaderLayerTest, ComingBackAtNoMilkFillsEverySlotOnce) {
    setPlayer(false, 0, 0, 300, 0);
    HeaderLayer* header = showHeader();
    // 3000 s at 300 s a milk would be ten, but there is room for five. The "+0" below shows that
    // the surplus does not go to the reserve.
    StaminaManager::sharedInstance()->foregroundApps(3000.0);
    EXPECT_EQ(header->getPutSlots(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(header->getTimerLabel()->getString(), "+0");
}

TEST_F(HeaderLayerTest, ALevelUpEndsWithFullMilk) {
    setPlayer(false, 2, 0, 300, 0);
    HeaderLayer* header = showHeader();
    header->didLevelupAnimation();
    stage_.advance(1.5);
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 5);
    EXPECT_EQ(header->getMilkIcons().size(), 5u);
    // The two milk already there keep slots 0 and 1, so just the three missing ones are put in.
    EXPECT_EQ(header->getPutSlots(), (std::vector<int>{2, 3, 4}));
}

TEST_F(HeaderLayerTest, AResultWithALevelUpRaisesTheLevelAndRefillsTheMilk) {
    setPlayer(false, 2, 0, 300, 0);
    UserModel::getInstance()->setLv(4);
    UserModel::getInstance()->setExp(90);
    HeaderLayer* header = showHeader();
    // ResultModel is shared by the whole process. It is cleared here so nothing earlier leaks in,
    // and again at the end so the level-up does not reach later tests.
    ResultModel::getInstance()->clear();
    ResultModel::getInstance()->setIsLevelUp(true);
    ResultModel::getInstance()->setExp(30);
    // Posted once the header exists. Level, experience and milk are then checked after 3 s, when
    // the animations have had time to finish.
    NotificationCenter::getInstance()->postNotification(HeaderLayer::kNoticeRefreshRankExp);
    stage_.advance(3.0);
    EXPECT_EQ(UserModel::getInstance()->getLv(), 5);
    EXPECT_EQ(header->getLevelLabel()->getString(), "5");
    EXPECT_EQ(header->getExpLabel()->getString(), "30\xEF\xBC\x85");
    // The bar's fill is scaled by the experience as a part of 100, so 30 gives 0.3.
    EXPECT_FLOAT_EQ(header->getExpFill()->getScaleX(), 0.3f);
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 5);
    EXPECT_EQ(header->getMilkIcons().size(), 5u);
    ResultModel::getInstance()->clear();
}

TEST_F(HeaderLayerTest, TheShopButtonDoesNothingWithoutPayments) {
    setPlayer(false, 5, 0, 300, 0);
    HeaderLayer* header = showHeader();
    int shops = 0;
    // With no "shop" route set the tap must pass quietly. The count of 1 at the end belongs to the
    // second tap.
    header->btnShopCallback(nullptr);
    Routes::setRoute("shop", [&shops] { ++shops; });
    header->btnShopCallback(nullptr);
    EXPECT_EQ(shops, 1);
}

// Every picture and text of the header whole inside the window, and its three bars apart, in each
// shape of phone, portrait and turned.
TEST_F(HeaderLayerTest, EveryPartLiesInsideTheWindowAndTheBarsStayApart) {
    // Long values make the labels wide: three digits of reserve and level, five of pearls.
    // Experience is 99 because 100 would show MAX instead of a number.
    setPlayer(false, 5, 999, 300, 0);
    UserModel::getInstance()->setPeal(99999);
    UserModel::getInstance()->setLv(999);
    UserModel::getInstance()->setExp(99);
    // Turns two opposite corners into world coordinates. Taking the minimum and the absolute
    // difference keeps the box positive even where a node is mirrored.
    auto worldBox = [](const Node& node) {
        const Size size = node.getContentSize();
        const Vec2 a = node.convertToWorldSpace({0, 0});
        const Vec2 b = node.convertToWorldSpace({size.width, size.height});
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    for (Size window : {Size(640, 960), Size(640, 1136), Size(960, 640), Size(1136, 640)}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)));
        // Frame and design size are set alike, so one design unit is one window unit. The header
        // is made afterwards, so it lays itself out for this size.
        stage_.director().getOpenGLView()->setFrameSize(window.width, window.height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(window.width, window.height,
                                                                   ResolutionPolicy::ShowAll);
        HeaderLayer* header = showHeader();
        stage_.advance(0.7);
        std::vector<const Node*> parts;
        // A std::function, because the lambda has to call itself. It turns back at an invisible
        // node, so that node's children are left out as well.
        std::function<void(const Node&)> walk = [&](const Node& node) {
            if (!node.isVisible()) {
                return;
            }
            // Plain containers are walked through but not measured, since their size need not
            // match anything drawn.
            if (dynamic_cast<const Sprite*>(&node) || dynamic_cast<const Label*>(&node)) {
                parts.push_back(&node);
            }
            for (const auto& child : node.getChildren()) {
                walk(*child);
            }
        };
        walk(*header);
        // Without a lower bound, a walk that found nothing would pass the loop below.
        EXPECT_GE(parts.size(), 12u);
        for (const Node* part : parts) {
            const Rect box = worldBox(*part);
            // Half a unit of slack allows for rounding in the float positions.
            EXPECT_TRUE(box.getMinX() >= -0.5f && box.getMaxX() <= window.width + 0.5f &&
                        box.getMinY() >= -0.5f && box.getMaxY() <= window.height + 0.5f)
                << "a part at " << box.getMinX() << "," << box.getMinY() << " size " << box.size.width << "x"
                << box.size.height;
        }
        // The experience bar is measured through the fill's parent, as the fill itself shrinks
        // with the experience.
        const Rect bars[] = {worldBox(*header->getExpFill()->getParent()), worldBox(*header->getMilkButton()),
                             worldBox(*header->getPearlButton())};
        for (int i = 0; i < 3; ++i) {
            for (int j = i + 1; j < 3; ++j) {
                EXPECT_FALSE(bars[i].intersectsRect(bars[j])) << "bars " << i << " and " << j << " overlap";
            }
        }
        // The timer and the pearl count lie on their own bars, clear of the milk and the pearl.
        const Rect timer = worldBox(*header->getTimerLabel());
        // Testing the middle of the left and right edges is enough to show that the text's whole
        // width lies on the bar.
        EXPECT_TRUE(bars[1].containsPoint({timer.getMinX(), timer.getMidY()}) &&
                    bars[1].containsPoint({timer.getMaxX(), timer.getMidY()}));
        for (const auto& icon : header->getMilkIcons()) {
            EXPECT_FALSE(worldBox(*icon).intersectsRect(timer));
        }
        const Rect pearls = worldBox(*header->getPearlLabel());
        EXPECT_TRUE(bars[2].containsPoint({pearls.getMinX(), pearls.getMidY()}) &&
                    bars[2].containsPoint({pearls.getMaxX(), pearls.getMidY()}));
    }
    // Puts the view back to 640 by 960, so it is not left at the loop's last size. The checks
    // above are EXPECTs, which do not end the test early, so a failed one still gets here.
    stage_.director().getOpenGLView()->setFrameSize(640, 960);
    stage_.director().getOpenGLView()->setDesignResolutionSize(640, 960, ResolutionPolicy::ShowAll);
}

} // namespace
