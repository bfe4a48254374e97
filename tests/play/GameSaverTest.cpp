// Saving a finished play: the request, the result model filled from a complete answer only, and the
// failure report with the retry, warning and give-up dialogs over the play screen.
#include "PlayFixture.h"

#include "app/kit/YesNoDialogScene.h"
#include "engine/ui/MenuItem.h"
#include "net/TransferDataModel.h"
#include "play/GameSaver.h"
#include "play/ResultModel.h"
#include "play/SleepData.h"

namespace playtest {
namespace {

// A complete answer to a single save, as the development server gives it.
const std::string kSingleDetail =
    R"({"exp":"40","expGet":"31","lv":"12","bestScore":"61000","isBestScore":"1",
  "bonusLvScore":"6000","bonusLvAfter":"12","isLevelUp":"0","rank":"3","rankAfter":"2",
  "rankSelf":{"uid":"1","fid":"100001","name":"Aiko","pic":"p","score":"61000"},
  "rankTarget":[{"uid":"2","fid":"100002","name":"Ben","pic":"q","score":"58000"}],
  "isRankUp":"1","pearl":"0","weekly":[{"uid":"1","score":"61000"},{"uid":"2","score":"58000"}],
  "pt":"3","promotion":"0"})";

// The answer assigns "vsid" 77 while the request goes out with -1, so a handler that sees 77 must
// have read the answer and not the outcome.
const std::string kVersusDetail = R"({"vsid":"77","situation":"their turn","scores":[[1000,-1,-1],[-1,-1,-1]],
  "pts":{"self":"0","opponent":"0"},"isBestScore":"0","bonusLvScore":"120","interstitial":"0","event":{}})";

class GameSaverTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        screen_ = runStandIn();
        // Recording these routes lets the tests check where the saver goes next without opening
        // the real screens.
        recordRoutes({"result", "main", "versusResult"});
        outcome_.score = 55000;
        outcome_.usedItems = "r3,n4";
        outcome_.extensionBought = true;
        outcome_.extensionCost = 5;
        outcome_.doubleLevelBonus = true;
        // With 20 pearls and an extension costing 5, a saved play leaves 15 and an unsaved one
        // still shows 20.
        UserModel::getInstance()->setPeal(20);
    }
    void TearDown() override {
        // The handler is static and the versus test installs one that refers to its own local, so
        // it is cleared here, which also runs when a test stops early.
        GameSaver::setVersusAnswerHandler({});
        PlayTest::TearDown();
    }
    // Null when no dialog with that tag is on the screen, which the tests use to check that one
    // has closed.
    YesNoDialogScene* dialog(int tag) { return screen_->getChildByTag<YesNoDialogScene>(tag); }
    // Taps a dialog's button once the dialog has popped in.
    void press(engine::MenuItem* button) {
        // A fatal assertion inside a helper ends only the helper, so the calling test carries on
        // after it.
        ASSERT_TRUE(button);
        stage_.advance(1.0);
        const engine::Size size = button->getContentSize();
        // The tap needs stage coordinates, so the button's centre is converted from its own space.
        stage_.tap(button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        settle();
    }
    // The save fails without an answer; the error report that follows is answered.
    void failTheSave() {
        // Dropping the request makes the saver post an error report at once. Answering that report
        // here leaves no request pending when the test presses the next button.
        failRequest();
        ASSERT_EQ(postedPaths().back(), "backdoor4/save_app_error/");
        reply(answer(0));
    }

    StandInScreen* screen_ = nullptr;
    PlayOutcome outcome_;
};

TEST_F(GameSaverTest, ASavedPlayFillsTheResultAndOpensTheResultScreen) {
    ResultModel::getInstance()->clear();
    GameSaver::saveGameResult(screen_, outcome_);
    settle();
    auto body = lastBody("game4/result/");
    EXPECT_EQ(body->valueForKey("score"), "55000");
    EXPECT_EQ(body->valueForKey("used_items"), "r3,n4");
    EXPECT_FALSE(body->hasKey("vsid"));
    // Touch is off while the save is pending, so the finished play screen takes no input.
    EXPECT_FALSE(screen_->isTouchEnabled());

    reply(answer(0, kSingleDetail));
    ResultModel* result = ResultModel::getInstance();
    // The score comes from the outcome, since the answer has no total for this play. The best
    // score comes from the answer, where it is the text "61000".
    EXPECT_EQ(result->getScore(), 55000);
    EXPECT_EQ(result->getScoreBest(), 61000);
    EXPECT_EQ(result->getBonusLvScore(), 6000);
    EXPECT_FLOAT_EQ(result->getBonusLvAfter(), 12);
    EXPECT_EQ(result->getRankAfter(), 2);
    EXPECT_TRUE(result->getIsRankUp());
    // Also taken from the outcome: the answer does not mention the doubled bonus.
    EXPECT_TRUE(result->getIsDubbleLvBonas());
    EXPECT_EQ(result->getEventPoint(), 3);
    ASSERT_TRUE(result->getRankTarget());
    // The answer's targets have no "sent" entry. It is added as "0" when the result is filled,
    // ready for the brag screen to mark.
    EXPECT_EQ(result->getRankTarget()->at<engine::Dictionary>(0)->valueForKey("sent"), "0");
    EXPECT_EQ(result->getRankSelf()->valueForKey("name"), "Aiko");
    ASSERT_TRUE(UserModel::getInstance()->getRanking());
    EXPECT_EQ(UserModel::getInstance()->getRanking()->count(), 2u);
    // The extension's pearls are taken once the play is saved.
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 15);
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"result"});
    EXPECT_FALSE(dialog(GameSaver::kFailDialogTag));
}

// A partly valid answer must change nothing: the model, the pearls and the route stay as they
// were, and a failure dialog and one error report appear instead.
TEST_F(GameSaverTest, AnUnusableAnswerIsAFailureThatLeavesTheResultAsItWas) {
    struct Case {
        const char* name;
        std::string body;
    };
    std::string withoutRankSelf = kSingleDetail;
    // Renaming the 8-character key keeps the text valid JSON, so the case fails on the missing
    // entry and not on parsing.
    withoutRankSelf.replace(withoutRankSelf.find("rankSelf"), 8, "rankSelfX");
    std::string wordForScore = kSingleDetail;
    // find stops at the first "61000", which is bestScore, so the same score inside rankSelf and
    // weekly stays numeric.
    wordForScore.replace(wordForScore.find("\"61000\""), 7, "\"lots\"");
    const Case kCases[] = {
        {"refused", answer(-9999, R"({"message":"no single play started","steps":["start:none"]})")},
        {"no detail", R"([{"key":"header","value":0}])"},
        {"detail is a list", answer(0, "[" + kSingleDetail + "]")},
        {"rankSelf missing", answer(0, withoutRankSelf)},
        {"best score not a number", answer(0, wordForScore)},
        {"not JSON", "<html>502 Bad Gateway</html>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Marker values: if any part of a rejected answer were stored, 123 or the null would be
        // gone.
        ResultModel::getInstance()->setScoreBest(123);
        ResultModel::getInstance()->setRankSelf(nullptr);
        routesTaken_.clear();
        host_->clearCalls();
        auto saver = GameSaver::saveGameResult(screen_, outcome_);
        reply(c.body);
        EXPECT_EQ(ResultModel::getInstance()->getScoreBest(), 123);
        EXPECT_FALSE(ResultModel::getInstance()->getRankSelf());
        EXPECT_EQ(UserModel::getInstance()->getPeal(), 20);
        EXPECT_TRUE(routesTaken_.empty());
        EXPECT_TRUE(dialog(GameSaver::kFailDialogTag));
        EXPECT_EQ(postedCount("backdoor4/save_app_error/"), 1u);
        // The report is answered and the dialog removed so that the next turn starts with nothing
        // pending and finds its own dialog.
        reply(answer(0));
        screen_->removeChildByTag(GameSaver::kFailDialogTag);
    }
}

TEST_F(GameSaverTest, TheErrorReportEndsWithTheAnswersSteps) {
    struct Case {
        const char* name;
        bool versus;
        std::string answer;
        const char* path;
        const char* message;
        const char* code;
    };
    // The message joins the outcome's fields with the answer's steps, so ["a","b"] becomes
    // steps:[a,b] and a missing list becomes steps:[]. The versus text shows vsid:-1 because the
    // outcome's default id is left alone here.
    const Case kCases[] = {
        {"two steps", false, answer(-9999, R"({"steps":["a","b"]})"), "GameScene2::failSaveResultSingle()",
         "score:55000,used_item:r3,n4,steps:[a,b]", "-9999"},
        {"no steps", false, answer(-1000, R"({"message":"bad"})"), "GameScene2::failSaveResultSingle()",
         "score:55000,used_item:r3,n4,steps:[]", "-1000"},
        {"versus", true, answer(-9999, R"({"steps":["start:none"]})"), "GameScene2::failSaveResultVersus()",
         "vsid:-1,score:55000,used_item:r3,n4,opp_uid:9,rflg:1,steps:[start:none]", "-9999"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        host_->clearCalls();
        // Works on a copy so that the versus fields do not leak into the fixture's outcome.
        PlayOutcome outcome = outcome_;
        outcome.versus = c.versus;
        outcome.opponentUid = "9";
        outcome.randomFlag = 1;
        auto saver = GameSaver::saveGameResult(screen_, outcome);
        reply(c.answer);
        auto report = lastBody("backdoor4/save_app_error/");
        EXPECT_EQ(report->valueForKey("path"), c.path);
        EXPECT_EQ(report->valueForKey("message"), c.message);
        EXPECT_EQ(report->valueForKey("code"), c.code);
        reply(answer(0));
        screen_->removeChildByTag(GameSaver::kFailDialogTag);
    }
}

TEST_F(GameSaverTest, RetriesSendTheSamePlayUntilItIsSaved) {
    auto saver = GameSaver::saveGameResult(screen_, outcome_);
    failTheSave();
    // Yes: again, and it fails again; No then brings the warning, whose No sends once more.
    press(dialog(GameSaver::kFailDialogTag)->getYesButton());
    failTheSave();
    press(dialog(GameSaver::kFailDialogTag)->getNoButton());
    // The warning takes the failure dialog's place, so the two are never up together at this
    // point.
    ASSERT_FALSE(dialog(GameSaver::kFailDialogTag));
    press(dialog(GameSaver::kWarningDialogTag)->getNoButton());
    EXPECT_FALSE(dialog(GameSaver::kWarningDialogTag));
    reply(answer(0, kSingleDetail));
    // Three sends: the first try, the one after Yes, and the one after the warning's No. The saver
    // counts them on the same object.
    EXPECT_EQ(postedCount("game4/result/"), 3u);
    EXPECT_EQ(saver->getSendCount(), 3);
    EXPECT_EQ(lastBody("game4/result/")->valueForKey("score"), "55000");
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"result"});
    EXPECT_EQ(ResultModel::getInstance()->getScoreBest(), 61000);
}

// Giving up returns the 6 used pearls and one milk, then goes to the main screen without another
// send.
TEST_F(GameSaverTest, GivingUpGivesBackThePearlsAndOneMilk) {
    struct Case {
        int milk, reserve;
        int milkAfter, reserveAfter, elapsedAfter;
    };
    // Milk fills up to 5. From 3 it becomes 4 and the elapsed time stays 100; from 4 it reaches 5
    // and the elapsed time is reset to 0; at 5 the extra one goes to the reserve, 2 to 3, and the
    // time is untouched.
    const Case kCases[] = {
        {3, 0, 4, 0, 100},
        {4, 0, 5, 0, 0},
        {5, 2, 5, 3, 100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.milk);
        routesTaken_.clear();
        UserModel* user = UserModel::getInstance();
        user->setMilk(c.milk);
        user->setReserveMilk(c.reserve);
        user->setElapsedTime(100);
        user->setPeal(20);
        user->setUsedPearl(6);
        auto saver = GameSaver::saveGameResult(screen_, outcome_);
        failTheSave();
        // Closing the failure dialog leads to the warning just as No does; the warning's Yes is
        // what gives up.
        press(dialog(GameSaver::kFailDialogTag)->getCloseButton());
        press(dialog(GameSaver::kWarningDialogTag)->getYesButton());
        EXPECT_EQ(user->getMilk(), c.milkAfter);
        EXPECT_EQ(user->getReserveMilk(), c.reserveAfter);
        EXPECT_EQ(user->getElapsedTime(), c.elapsedAfter);
        // 20 plus the 6 used pearls. The extension's 5 are not taken, because the play was never
        // saved.
        EXPECT_EQ(user->getPeal(), 26);
        EXPECT_EQ(user->getUsedPearl(), 0);
        EXPECT_EQ(routesTaken_, std::vector<std::string>{"main"});
        EXPECT_EQ(postedCount("game4/result/"), 1u);
        host_->clearCalls();
    }
}

// Closing the warning also leads to the main screen but returns nothing, so milk stays at 2 and
// pearls at 20, unlike the warning's Yes.
TEST_F(GameSaverTest, ClosingTheWarningLeavesWithoutAnything) {
    UserModel* user = UserModel::getInstance();
    user->setMilk(2);
    user->setUsedPearl(6);
    auto saver = GameSaver::saveGameResult(screen_, outcome_);
    failTheSave();
    press(dialog(GameSaver::kFailDialogTag)->getNoButton());
    press(dialog(GameSaver::kWarningDialogTag)->getCloseButton());
    EXPECT_EQ(user->getMilk(), 2);
    EXPECT_EQ(user->getPeal(), 20);
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"main"});
}

TEST_F(GameSaverTest, ASavedVersusRoundUpdatesTheMatchAndForgetsItsSleepData) {
    outcome_.versus = true;
    outcome_.vsid = "-1";
    outcome_.opponentUid = "9";
    outcome_.randomFlag = 1;
    // Written first so that its absence after the save shows that the saver removed it.
    SleepData::write(outcome_);
    std::string seenVsid;
    // Captures a local by reference, which is why TearDown has to clear the handler.
    GameSaver::setVersusAnswerHandler([&](TransferDataModel* model) { seenVsid = model->getString("vsid"); });
    auto saver = GameSaver::saveGameResult(screen_, outcome_);
    settle();
    auto body = lastBody("vs4/result/");
    EXPECT_EQ(body->valueForKey("vsid"), "-1");
    EXPECT_EQ(body->valueForKey("opponent_uid"), "9");
    EXPECT_EQ(body->valueForKey("random_flg"), "1");
    EXPECT_EQ(body->valueForKey("used_items"), "r3,n4");
    reply(answer(0, kVersusDetail));
    EXPECT_EQ(seenVsid, "77");
    EXPECT_EQ(ResultModel::getInstance()->getBonusLvScore(), 120);
    // As with a single play, the score is the outcome's own; the bonus of 120 above is from the
    // answer.
    EXPECT_EQ(ResultModel::getInstance()->getScore(), 55000);
    EXPECT_FALSE(SleepData::hasSleepData());
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"versusResult"});
}

} // namespace
} // namespace playtest
