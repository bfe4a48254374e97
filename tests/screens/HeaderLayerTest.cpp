// The header bar: its labels within range, the milk animations and the stamina clock's notices.

#include "ScreensFixture.h"

#include "engine/scene/Label.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "play/ResultModel.h"
#include "screens/HeaderLayer.h"

using namespace engine;
using namespace screens_testing;

namespace {

class HeaderLayerTest : public StageTest {
protected:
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
    const Case cases[] = {
        {5, 3, 300, 0, 12, 40, "+3", "12", "40\xEF\xBC\x85", 5},
        {2, 0, 300, 10, 0, 0, "4:50", "0", "0\xEF\xBC\x85", 2},
        {5, 0, 300, 0, 5, 100, "+0", "5", "MAX", 5},
        // What a garbled answer could leave: nothing below zero, nothing past the caps.
        {-3, 1000000, 300, 900, -7, 250, "+999", "0", "MAX", 0},
        {1, 0, 300, 900, 200000, -5, "0:00", "99999", "0\xEF\xBC\x85", 1},
    };
    for (const Case& c : cases) {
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
    header->consumeMilk(Vec2(320, 480), play);
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 5);
    EXPECT_EQ(UserModel::getInstance()->getReserveMilk(), 0);
    EXPECT_EQ(header->getMilkIcons().size(), 5u);
    stage_.advance(2.0);
    EXPECT_EQ(stage_.runningScene(), play.get());
}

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
    StaminaManager::sharedInstance()->startMonitoring();
    stage_.advance(1.5);
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 5);
    EXPECT_EQ(header->getPutSlots(), (std::vector<int>{3, 4}));
    EXPECT_EQ(header->getMilkIcons().size(), 5u);
}

TEST_F(HeaderLayerTest, ComingBackAtNoMilkFillsEverySlotOnce) {
    setPlayer(false, 0, 0, 300, 0);
    HeaderLayer* header = showHeader();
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
    EXPECT_EQ(header->getPutSlots(), (std::vector<int>{2, 3, 4}));
}

TEST_F(HeaderLayerTest, AResultWithALevelUpRaisesTheLevelAndRefillsTheMilk) {
    setPlayer(false, 2, 0, 300, 0);
    UserModel::getInstance()->setLv(4);
    UserModel::getInstance()->setExp(90);
    HeaderLayer* header = showHeader();
    ResultModel::getInstance()->clear();
    ResultModel::getInstance()->setIsLevelUp(true);
    ResultModel::getInstance()->setExp(30);
    NotificationCenter::getInstance()->postNotification(HeaderLayer::kNoticeRefreshRankExp);
    stage_.advance(3.0);
    EXPECT_EQ(UserModel::getInstance()->getLv(), 5);
    EXPECT_EQ(header->getLevelLabel()->getString(), "5");
    EXPECT_EQ(header->getExpLabel()->getString(), "30\xEF\xBC\x85");
    EXPECT_FLOAT_EQ(header->getExpFill()->getScaleX(), 0.3f);
    EXPECT_EQ(UserModel::getInstance()->getMilk(), 5);
    EXPECT_EQ(header->getMilkIcons().size(), 5u);
    ResultModel::getInstance()->clear();
}

TEST_F(HeaderLayerTest, TheShopButtonDoesNothingWithoutPayments) {
    setPlayer(false, 5, 0, 300, 0);
    HeaderLayer* header = showHeader();
    int shops = 0;
    header->btnShopCallback(nullptr);
    Routes::setRoute("shop", [&shops] { ++shops; });
    header->btnShopCallback(nullptr);
    EXPECT_EQ(shops, 1);
}

} // namespace
