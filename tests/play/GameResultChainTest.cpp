/*
 * Runs the screens that follow a play on a simulated stage, with results filled in directly
 * instead of saved through a server. A test fills the result model, puts a screen on stage,
 * advances the stage's time and taps buttons, then compares the screen shown, the labels, the
 * routes taken and the reported taps. Filling comes before running, because the screens take their
 * numbers from the shared models. Many waits sit just before or just after a delay, so changing a
 * screen's timing means changing these numbers too.
 */
#include "ResultScreensFixture.h"
#include "app/kit/BadgeSprite.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "play/GameResultBestScoreScene.h"
#include "play/GameResultLevelUpScene.h"
#include "play/GameResultRankUpScene.h"
#include "play/GameResultScene.h"
#include "play/OptionLayer.h"

#include <algorithm>

using namespace engine;

// Adds to the shared fixture a signed-in player, a count of the refresh notices sent by the result
// screen, and helpers that walk the chain one screen at a time.
class GameResultChainTest : public ResultScreensTest {
protected:
    void SetUp() override {
        ResultScreensTest::SetUp();
        signInAiko();
        // The review offer is remembered for the whole run, so without this reset the outcome
        // would depend on which test ran earlier.
        GameResultRankUpScene::resetReviewOfferedForTesting();
        NotificationCenter::getInstance()->addObserver(
            &observer_, [this](Ref*) { ++rankExpRefreshes_; }, GameResultScene::kNoticeRefreshRankExp);
    }
    void TearDown() override {
        // The observer's function captures this fixture, so it has to be removed before the
        // fixture is destroyed.
        NotificationCenter::getInstance()->removeAllObservers(&observer_);
        ResultScreensTest::TearDown();
    }
    void openResult() { stage_.run(GameResultScene::scene()); }
    // The name of the screen on stage, or "main" once the main screen's route was taken.
    std::string shownStep() {
        // Asked first, because the last screen can still be on stage after the main route was
        // taken. The count grows over the whole test, so it is compared with the value noted when
        // the case began.
        if (routeTaken("main") > mainsSeen_) {
            return "main";
        }
        if (runningScreen<GameResultScene>()) {
            return "result";
        }
        if (runningScreen<GameResultLevelUpScene>()) {
            return "levelUp";
        }
        if (runningScreen<GameResultBestScoreScene>()) {
            return "bestScore";
        }
        if (runningScreen<GameResultRankUpScene>()) {
            return "rankUp";
        }
        // No known screen is on stage. The walk through the chain stops at this value, and the
        // comparison of steps then fails.
        return "?";
    }
    // Taps the forward button of the screen on stage and waits for the next one.
    void goForward() {
        if (auto* result = runningScreen<GameResultScene>()) {
            // Without any celebration to come, the result screen has no next button, and its close
            // button leads on instead.
            tap(result->getNextButton() ? result->getNextButton() : result->getCloseButton());
        } else if (auto* levelUp = runningScreen<GameResultLevelUpScene>()) {
            tap(levelUp->getCloseButton());
        } else if (auto* best = runningScreen<GameResultBestScoreScene>()) {
            tap(best->getCloseButton());
        } else if (auto* rankUp = runningScreen<GameResultRankUpScene>()) {
            tap(rankUp->getCloseButton());
        }
        // Time for the change of screens to finish, so that shownStep sees the new one.
        stage_.advance(0.6);
    }

    // Serves only as the identity under which the notice is registered and removed.
    Ref observer_;
    int rankExpRefreshes_ = 0;
    int mainsSeen_ = 0;
};

TEST_F(GameResultChainTest, FlagsDecideTheScreensInOrderAndTheChainEndsOnTheMainScreen) {
    struct Case {
        bool levelUp, bestScore, rankUp;
        std::vector<std::string> steps;
        // The taps reported on the way, one per celebration screen.
        std::vector<std::string> taps;
    };
    // All eight combinations of the three flags. The order is fixed as level up, best score, rank
    // up; a flag that is off drops its screen, and each tap's label names both the screen left and
    // the one opened.
    const Case cases[] = {
        {false, false, false, {"result", "main"}, {}},
        {true, false, false, {"result", "levelUp", "main"}, {"btnOpenMainFromLevelUp"}},
        {false, true, false, {"result", "bestScore", "main"}, {"btnOpenMainFromBestScore"}},
        {false, false, true, {"result", "rankUp", "main"}, {"btnOpenMainFromRankUp"}},
        {true,
         true,
         false,
         {"result", "levelUp", "bestScore", "main"},
         {"btnOpenBestScoreFromLevelUp", "btnOpenMainFromBestScore"}},
        {true,
         false,
         true,
         {"result", "levelUp", "rankUp", "main"},
         {"btnOpenRankUpFromLevelUp", "btnOpenMainFromRankUp"}},
        {false,
         true,
         true,
         {"result", "bestScore", "rankUp", "main"},
         {"btnOpenRankUpFromBestScore", "btnOpenMainFromRankUp"}},
        {true,
         true,
         true,
         {"result", "levelUp", "bestScore", "rankUp", "main"},
         {"btnOpenBestScoreFromLevelUp", "btnOpenRankUpFromBestScore", "btnOpenMainFromRankUp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.levelUp << c.bestScore << c.rankUp);
        Saved saved;
        saved.levelUp = c.levelUp;
        saved.bestScore = c.bestScore;
        saved.rankUp = c.rankUp;
        fillResult(saved);
        // Routes and labels add up over the eight cases, so each case notes where it starts and
        // looks only at what came after.
        mainsSeen_ = routeTaken("main");
        const std::size_t labelsBefore = analyticsLabels().size();
        openResult();
        // Nothing moves on before the counting has ended.
        EXPECT_FALSE(runningScreen<GameResultScene>()->getNextButton() &&
                     runningScreen<GameResultScene>()->getNextButton()->isVisible());
        stage_.advance(3.0);
        std::vector<std::string> steps{shownStep()};
        // The longest proper chain has five names. The limit of eight ends the walk if the screens
        // should ever go round in circles.
        while (steps.back() != "main" && steps.back() != "?" && steps.size() < 8) {
            goForward();
            steps.push_back(shownStep());
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(routeTaken("main"), mainsSeen_ + 1);
        const std::vector<std::string> labels = analyticsLabels();
        std::vector<std::string> taps;
        // Skips the labels of earlier cases and keeps those that begin with "btnOpen"; rfind with
        // position 0 matches only at the start.
        std::copy_if(labels.begin() + static_cast<std::ptrdiff_t>(labelsBefore), labels.end(),
                     std::back_inserter(taps),
                     [](const std::string& label) { return label.rfind("btnOpen", 0) == 0; });
        EXPECT_EQ(taps, c.taps);
    }
}

TEST_F(GameResultChainTest, ResultCountsTheScoreTheBonusAndTheExperienceThenRefreshesTheHeader) {
    Saved saved;
    saved.score = 100;
    saved.bonus = 3456;
    saved.expGet = 25;
    saved.levelUp = true;
    saved.pearl = 5;
    fillResult(saved);
    UserModel::getInstance()->setPeal(40);
    openResult();
    auto* result = runningScreen<GameResultScene>();
    ASSERT_NE(result, nullptr);
    // Still in the pause before the counting: no counter has started and the pearls are not yet
    // added.
    stage_.advance(0.9);
    EXPECT_EQ(result->getCounter(), GameResultScene::Counter::Waiting);
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 40);

    std::vector<std::string> shown;
    std::vector<int> framesBetween;
    int frames = 0;
    // Steps frame by frame to catch each text the label shows. The bound of 600 frames, ten
    // seconds, ends the loop if the counting never does.
    for (int frame = 0; frame < 600 && result->getCounter() != GameResultScene::Counter::Done; ++frame) {
        stage_.step();
        ++frames;
        const std::string text = result->getBonusLabel()->getString();
        // Only a changed text is recorded, along with the number of frames since the change before
        // it.
        if (shown.empty() || shown.back() != text) {
            shown.push_back(text);
            framesBetween.push_back(frames);
            frames = 0;
        }
    }
    // The pearls of the level up arrive with the first counter.
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 45);
    std::vector<std::string> expected{"0"};
    // The bonus counts up place by place, largest first: 3456 takes three steps of 1000, four of
    // 100, five of 10 and six of 1, which makes 18 steps after the "0".
    for (int value : {1000, 2000, 3000, 3100, 3200, 3300, 3400, 3410, 3420, 3430, 3440, 3450, 3451, 3452,
                      3453, 3454, 3455, 3456}) {
        expected.push_back(StringUtil::intToCommaSeparateString(value));
    }
    EXPECT_EQ(shown, expected);
    // One step per 1/30 s: two frames apart.
    for (std::size_t index = 2; index < framesBetween.size(); ++index) {
        EXPECT_EQ(framesBetween[index], 2) << index;
    }
    EXPECT_EQ(result->getShownTotal(), 100 + 3456);
    EXPECT_EQ(result->getTotalLabel()->getString(), "3,556");
    // The bytes are the multiplication sign in UTF-8. The literal is split because the digits of
    // "25" would otherwise be read as part of the hex escape.
    EXPECT_EQ(result->getExpLabel()->getString(), "\xC3\x97"
                                                  "25");
    // One notice for the whole count, not one per counter.
    EXPECT_EQ(rankExpRefreshes_, 1);
    EXPECT_NE(result->getLightning(), nullptr);
    EXPECT_TRUE(result->getNextButton()->isVisible());
    EXPECT_TRUE(result->getNextButton()->isEnabled());
}

TEST_F(GameResultChainTest, TheHeaderWaitsForTheCountingToEnd) {
    RefPtr<Menu> headerMenu = Menu::create({MenuItem::create()});
    // The factory must be in place before the screen opens. It holds its own reference to the
    // menu, so the test can look at the same menu later.
    Routes::setLayerFactory("header", [headerMenu] {
        RefPtr<Layer> header = Layer::create();
        header->addChild(headerMenu);
        return header;
    });
    fillResult(Saved{});
    openResult();
    auto* result = runningScreen<GameResultScene>();
    ASSERT_NE(result->getHeader(), nullptr);
    stage_.advance(1.2);
    EXPECT_EQ(result->getCounter(), GameResultScene::Counter::Score);
    // While the score is counting, the header cannot be tapped; it is given back once the counter
    // is Done.
    EXPECT_FALSE(headerMenu->isEnabled());
    stage_.advance(2.0);
    EXPECT_EQ(result->getCounter(), GameResultScene::Counter::Done);
    EXPECT_TRUE(headerMenu->isEnabled());
}

TEST_F(GameResultChainTest, ScoreZeroShowsTheButtonsAtOnceWithoutCounting) {
    Saved saved;
    saved.score = 0;
    saved.levelUp = true;
    saved.pearl = 5;
    fillResult(saved);
    UserModel::getInstance()->setPeal(10);
    openResult();
    auto* result = runningScreen<GameResultScene>();
    // The opening pause applies to a score of zero too: the button is hidden at 0.9 s and visible
    // at 1.1 s.
    stage_.advance(0.9);
    EXPECT_FALSE(result->getNextButton()->isVisible());
    stage_.advance(0.2);
    EXPECT_EQ(result->getCounter(), GameResultScene::Counter::Done);
    EXPECT_TRUE(result->getNextButton()->isVisible());
    EXPECT_EQ(result->getTotalLabel()->getString(), "0");
    // The level-up pearls are added even though nothing was counted: 10 + 5 = 15.
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 15);
    stage_.advance(2.0);
    // With no counting there is no refresh notice and no lightning, even two seconds later.
    EXPECT_EQ(rankExpRefreshes_, 0);
    EXPECT_EQ(result->getLightning(), nullptr);
}

TEST_F(GameResultChainTest, ScoreBelowTenStillCountsUp) {
    Saved saved;
    // A single digit with no bonus is the smallest count there is; the counters must still get to
    // Done and show the close button.
    saved.score = 7;
    saved.bonus = 0;
    saved.expGet = 10;
    fillResult(saved);
    openResult();
    stage_.advance(3.0);
    auto* result = runningScreen<GameResultScene>();
    EXPECT_EQ(result->getCounter(), GameResultScene::Counter::Done);
    EXPECT_EQ(result->getTotalLabel()->getString(), "7");
    EXPECT_TRUE(result->getCloseButton()->isVisible());
}

TEST_F(GameResultChainTest, EventBadgeShowsThePointsOrHides) {
    struct Case {
        int points;
        bool shown;
        const char* picture;
    };
    // Zero points hide the badge, yet its number and picture are set all the same. 3 points give
    // the losing picture and 4 the winning one.
    for (const Case c : {Case{3, true, "EventBadge_Lose.png"}, Case{0, false, "EventBadge_Lose.png"},
                         Case{4, true, "EventBadge_Win.png"}}) {
        SCOPED_TRACE(c.points);
        Saved saved;
        saved.eventPoint = c.points;
        fillResult(saved);
        openResult();
        BadgeSprite* badge = runningScreen<GameResultScene>()->getEventBadge();
        EXPECT_EQ(badge->isVisible(), c.shown);
        EXPECT_EQ(badge->getNumberLabel()->getString(), std::to_string(c.points));
        // The cache hands out the same texture for the same picture, so comparing pointers is
        // enough.
        EXPECT_EQ(badge->getTexture(), TextureCache::getInstance()->addImage(c.picture).get());
    }
}

TEST_F(GameResultChainTest, CloseAndPlayWhenNoFlagIsSet) {
    fillResult(Saved{});
    openResult();
    auto* result = runningScreen<GameResultScene>();
    EXPECT_EQ(result->getNextButton(), nullptr);
    stage_.advance(3.0);
    // The back key does nothing here.
    stage_.pressBack();
    EXPECT_EQ(host_->countOf("showFinishScreen"), 0u);

    // Play again with an item list that can be had opens the item selection.
    answerNext(0, R"({"items":[],"rare":{}})");
    tap(result->getPlayButton());
    stage_.advance(0.2);
    EXPECT_EQ(bodiesSentTo("game4/itemList").size(), 1u);
    EXPECT_EQ(runningScreen<GameResultScene>(), nullptr);
    EXPECT_EQ(analyticsLabels(), std::vector<std::string>{"btnPlayCallback"});
}

TEST_F(GameResultChainTest, PlayAgainWithoutAnItemListShowsTheFailureThenTheMainScreen) {
    fillResult(Saved{});
    openResult();
    auto* result = runningScreen<GameResultScene>();
    stage_.advance(3.0);
    // The same tap as in the test above, but the request for the item list fails.
    host_->scriptServerFailure("offline");
    tap(result->getPlayButton());
    stage_.advance(0.2);
    EXPECT_EQ(bodiesSentTo("game4/itemList").size(), 1u);
    // The failure is shown on top of the result screen, which stays, and no tap is reported: the
    // play label is sent only when the list was received.
    EXPECT_EQ(runningScreen<GameResultScene>(), result);
    EXPECT_TRUE(analyticsLabels().empty());
    SingleButtonDialogScene* failure = nullptr;
    for (const RefPtr<Node>& child : stage_.runningScene()->getChildren()) {
        // Keeps the first dialog found among the scene's children.
        failure = failure ? failure : dynamic_cast<SingleButtonDialogScene*>(child.get());
    }
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(routeTaken("main"), 0) << "the main screen waits for the dialog";
    stage_.advance(1.0);
    tap(failure->getMainButton());
    stage_.advance(2.0);
    EXPECT_EQ(routeTaken("main"), 1);
}

TEST_F(GameResultChainTest, PromotionOpensItsPageAfterTheCounting) {
    Saved saved;
    fillResult(saved);
    // Set after the result is filled, directly on the model, since it is not given through Saved.
    ResultModel::getInstance()->setPromotion(true);
    openResult();
    stage_.advance(3.0);
    // The page waits a little after the counting: it is not there at 3.0 s and is there by 3.5 s.
    EXPECT_EQ(host_->countOf("addWebView"), 0u);
    stage_.advance(0.5);
    const auto views = host_->callsOf("addWebView");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_NE(views[0].arguments[0].find("user4/promotion_output/1/en/"), std::string::npos)
        << views[0].arguments[0];
}

TEST_F(GameResultChainTest, LevelUpShowsTheNewLevelBonusAndReward) {
    Saved saved;
    saved.levelUp = true;
    saved.pearl = 5;
    fillResult(saved);
    // The screen is run on its own, without the result screen before it, so it depends only on the
    // filled models.
    stage_.run(GameResultLevelUpScene::scene());
    auto* levelUp = runningScreen<GameResultLevelUpScene>();
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getLevelLabel()->getString(), "13");
    // The bonus in percent equals the new level: level 13 gives +13%.
    EXPECT_EQ(levelUp->getBonusLabel()->getString(), "+13%");
    EXPECT_EQ(levelUp->getRewardLabel()->getString(), "\xC3\x97"
                                                      "5");
    stage_.advance(1.0);
    tap(levelUp->getCloseButton());
    stage_.advance(0.6);
    EXPECT_EQ(routeTaken("main"), 1);
    EXPECT_EQ(analyticsLabels().back(), "btnOpenMainFromLevelUp");
}

TEST_F(GameResultChainTest, FirstRankUpNeverOffersTheReviewLaterOnesOfferItOncePerRun) {
    RefPtr<Dictionary> intervals = Dictionary::create();
    // Zero for all three intervals makes the review due at once, so only the first-time rule and
    // the once-per-run rule can hold it back.
    for (const char* key : {"after", "writed", "cancel"}) {
        intervals->setString("0", key);
    }
    UserModel::getInstance()->setReviewIntervals(intervals.get());
    int offered = 0;
    Routes::setLayerFactory(GameResultRankUpScene::kReviewDialogLayer, [&offered] {
        ++offered;
        return Layer::create();
    });
    Saved saved;
    saved.rankUp = true;
    fillResult(saved);

    stage_.run(GameResultRankUpScene::scene());
    // Well past the moment at which the second visit makes its offer, so the absence here is not a
    // matter of timing.
    stage_.advance(4.0);
    EXPECT_EQ(offered, 0);
    // The first visit is noted on leaving, not on opening: the key is still false here and true
    // after the close button.
    EXPECT_FALSE(UserDefault::getInstance()->getBoolForKey(GameResultRankUpScene::kFirstRankUpKey));
    tap(runningScreen<GameResultRankUpScene>()->getCloseButton());
    stage_.advance(0.6);
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey(GameResultRankUpScene::kFirstRankUpKey));

    stage_.run(GameResultRankUpScene::scene());
    // The offer comes between 3.3 and 3.5 s after the screen opens.
    stage_.advance(3.3);
    EXPECT_EQ(offered, 0);
    stage_.advance(0.2);
    EXPECT_EQ(offered, 1);
    auto* rankUp = runningScreen<GameResultRankUpScene>();
    ASSERT_NE(rankUp->getChildByTag(GameResultRankUpScene::kReviewDialogTag), nullptr);
    // The back key closes the request and gives the screen back.
    stage_.pressBack();
    EXPECT_EQ(rankUp->getChildByTag(GameResultRankUpScene::kReviewDialogTag), nullptr);
    // The screen's own button has to work again after the request is gone, or the player would be
    // stuck here.
    EXPECT_TRUE(rankUp->getCloseButton()->isEnabled());

    // A third visit in the same run makes no further offer, so the count stays at 1.
    stage_.run(GameResultRankUpScene::scene());
    stage_.advance(4.0);
    EXPECT_EQ(offered, 1);
}

TEST_F(GameResultChainTest, ReviewIntervalOfNeverIsNeverDue) {
    RefPtr<Dictionary> intervals = Dictionary::create();
    intervals->setString("0", "after");
    // One interval of 999 is enough to hold the review back, though the other two are 0.
    intervals->setString("999", "writed");
    intervals->setString("0", "cancel");
    UserModel::getInstance()->setReviewIntervals(intervals.get());
    EXPECT_FALSE(GameResultRankUpScene::isReviewDue());
    intervals->setString("0", "writed");
    UserModel::getInstance()->setReviewIntervals(intervals.get());
    EXPECT_TRUE(GameResultRankUpScene::isReviewDue());
    // A review written today is not older than any interval.
    UserDefault::getInstance()->setStringForKey("reviewdialog_reviewdate", "2026-01-01 00:00:00");
    // An interval of 0 is due when no review date is stored, but a stored date must be strictly
    // older than the interval, and 0 days is not more than 0.
    EXPECT_FALSE(GameResultRankUpScene::isReviewDue());
}

TEST_F(GameResultChainTest, RankUpPassesTheOvertakenFriendsAndRaisesTheOwnPlate) {
    Saved saved;
    saved.rankUp = true;
    fillResult(saved);
    stage_.run(GameResultRankUpScene::scene());
    auto* rankUp = runningScreen<GameResultRankUpScene>();
    EXPECT_EQ(rankUp->getPassingCount(), 2u);
    // The starting positions are read before any time passes; both movements are measured from
    // them.
    const float start = rankUp->getPassingList()->getContentOffset().y;
    const float ownStart = rankUp->getOwnPlate()->getPositionY();
    stage_.advance(0.85);
    // The list rests at first: at 0.85 s it has not moved, and by 2.35 s it has reached its end.
    EXPECT_FLOAT_EQ(rankUp->getPassingList()->getContentOffset().y, start);
    stage_.advance(1.5);
    EXPECT_FLOAT_EQ(rankUp->getPassingList()->getContentOffset().y,
                    rankUp->getPassingList()->maxContainerOffset().y);
    // The own plate rises by a fixed distance, whatever its starting height; half a unit is
    // allowed for rounding.
    EXPECT_NEAR(rankUp->getOwnPlate()->getPositionY() - ownStart, GameResultRankUpScene::kRisePortrait, 0.5f);
}

TEST_F(GameResultChainTest, RankUpWithoutTheOwnRowSkipsToTheMainScreenForASignedInPlayer) {
    Saved saved;
    saved.rankUp = true;
    // With this id no row belongs to the signed-in player, so there is no own plate to raise.
    saved.selfFid = "0";
    fillResult(saved);
    stage_.run(GameResultRankUpScene::scene());
    // The route is taken while the screen is being run, before any time is advanced. The screen
    // itself is still on stage, which lets the next line ask it.
    EXPECT_EQ(routeTaken("main"), 1);
    EXPECT_TRUE(runningScreen<GameResultRankUpScene>()->hasLeftForMain());

    // A guest's own row always has fid "0": the screen stays.
    UserModel::getInstance()->setIsGuest(true);
    stage_.run(GameResultRankUpScene::scene());
    stage_.advance(1.0);
    // Still the one visit from the first part: the guest's screen has not left for the main
    // screen.
    EXPECT_EQ(routeTaken("main"), 1);
    EXPECT_FALSE(runningScreen<GameResultRankUpScene>()->hasLeftForMain());

    // No overtaken friends at all is no reason to stop.
    ResultModel::getInstance()->setRankTarget(Array::create().get());
    stage_.run(GameResultRankUpScene::scene());
    stage_.advance(3.0);
    EXPECT_EQ(runningScreen<GameResultRankUpScene>()->getPassingCount(), 0u);
    tap(runningScreen<GameResultRankUpScene>()->getCloseButton());
    stage_.advance(0.6);
    EXPECT_EQ(routeTaken("main"), 2);
}

TEST_F(GameResultChainTest, ResultScreensLayOutAgainWhenTheDeviceTurns) {
    Saved saved;
    saved.rankUp = true;
    fillResult(saved);
    stage_.run(GameResultRankUpScene::scene());
    auto* rankUp = runningScreen<GameResultRankUpScene>();
    // A copy taken before the turn, to compare with the position after it.
    const Vec2 portrait = rankUp->getCloseButton()->getPosition();
    turnWindow(960, 640);
    // The new size alone is not relied on here: the layout is done again in answer to this notice,
    // so the window must already be turned when it is posted.
    NotificationCenter::getInstance()->postNotification(AndroidLayer::kOrientationChanged);
    EXPECT_TRUE(rankUp->isLandscape());
    EXPECT_NE(rankUp->getCloseButton()->getPosition(), portrait);
}
