// The versus match as the player reads it, and the versus screens on the Stage with scripted
// server answers.

#include "PlayFixture.h"

#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/EditBox.h"
#include "model/UserDefaultKeys.h"
#include "net/JsonConverter.h"
#include "net/TransferDataModel.h"
#include "play/GameSaver.h"
#include "play/OptionLayer.h"
#include "play/ResultModel.h"
#include "play/ScoreCountUp.h"
#include "versus/HeadLineRound.h"
#include "versus/VersusScreens.h"
#include "versus/VsGameResultScene.h"
#include "versus/VsGameResultStatusScene.h"
#include "versus/VsHNSetScene.h"
#include "versus/VsItemSelectScene.h"
#include "versus/VsMatch.h"
#include "versus/VsModel.h"
#include "versus/VsOpponentSelectScene.h"
#include "versus/VsStatusScene.h"

using namespace engine;
using playtest::answer;

namespace {

// Builds a score list in the shape the server's answers have: a pair becomes a dictionary whose
// "self" and "opponent" values are strings, so rounds({{1200, 900}}) gives
// [{"self":"1200","opponent":"900"}]. In these tests -1 stands for a side that has not played the
// round yet.
RefPtr<Array> rounds(std::initializer_list<std::pair<int, int>> records) {
    auto array = Array::create();
    for (auto [self, opponent] : records) {
        auto record = Dictionary::create();
        record->setString(std::to_string(self), "self");
        record->setString(std::to_string(opponent), "opponent");
        array->addObject(record);
    }
    return array;
}

// --- Reading a match ---------------------------------------------------------------------------

TEST(VsMatchView, TheTurnRoundHidesTheScoreToBeatUntilThePlayerHasPlayedIt) {
    // The player has one result and the opponent two, so the turn is at index 1: the opponent's
    // 1500 is already known there, but the player's side is still -1.
    const auto scores = rounds({{1200, 900}, {-1, 1500}, {-1, -1}});
    const VsMatchView open = VsMatchView::read(VsModel::kYourTurn, scores.get(), nullptr);
    EXPECT_EQ(open.selfProgress(), 1);
    EXPECT_EQ(open.opponentProgress(), 2);
    EXPECT_EQ(open.round(0).turnLabel, "");
    EXPECT_EQ(open.round(1).turnLabel, VsModel::kYourTurn);
    EXPECT_EQ(open.round(2).turnLabel, VsModel::kYourTurn);
    EXPECT_EQ(open.total().turnLabel, VsModel::kYourTurn);
    EXPECT_TRUE(open.round(1).selfTurnMark);
    // Both open rounds carry the turn label, but the mark belongs to the first round the player
    // still has to play.
    EXPECT_FALSE(open.round(2).selfTurnMark);
    EXPECT_TRUE(open.round(1).hidden);
    EXPECT_EQ(open.total().self, 1200);
    // The total leaves out the hidden 1500. A total of 2400 beside a shown 900 would give the
    // hidden score away by subtraction.
    EXPECT_EQ(open.total().opponent, 900);

    // The same scores under a finished situation: nothing is hidden any more and the opponent's
    // total becomes 900 + 1500 = 2400. The -1 of the third round is not added in.
    const VsMatchView won = VsMatchView::read(VsModel::kYouWin, scores.get(), nullptr);
    EXPECT_FALSE(won.round(1).hidden);
    EXPECT_EQ(won.total().opponent, 2400);
    EXPECT_EQ(won.round(1).turnLabel, "");
    // "game over" is not finished: the score stays hidden.
    EXPECT_TRUE(VsMatchView::read(VsModel::kGameOver, scores.get(), nullptr).round(1).hidden);
}

// The mirror case of the player's turn: the player has played round 0 and the opponent has not, so
// label and mark sit on round 0. The player's own 800 is no secret, so the round is not hidden.
TEST(VsMatchView, TheirTurnMarksTheOpponentsNextRound) {
    const auto scores = rounds({{800, -1}, {-1, -1}, {-1, -1}});
    const VsMatchView view = VsMatchView::read(VsModel::kTheirTurn, scores.get(), nullptr);
    EXPECT_EQ(view.round(0).turnLabel, VsModel::kTheirTurn);
    EXPECT_TRUE(view.round(0).opponentTurnMark);
    EXPECT_FALSE(view.round(1).opponentTurnMark);
    EXPECT_FALSE(view.round(0).hidden);
}

// The reading must cope with lists of the wrong length, with records that lack their keys, with an
// unknown situation and with no lists at all, since the data comes from outside the program.
TEST(VsMatchView, MissingRoundsReadAsNotPlayedAndExtraRecordsAreIgnored) {
    auto odd = rounds({{500, 400}});
    odd->addObject(makeRef<Dictionary>()); // a record without sides
    const VsMatchView shortMatch = VsMatchView::read("who knows", odd.get(), nullptr);
    // Index 1 is the record without sides and index 2 has no record at all; both read as -1, the
    // same as a round not played.
    EXPECT_EQ(shortMatch.round(1).self, -1);
    EXPECT_EQ(shortMatch.round(2).opponent, -1);
    EXPECT_EQ(shortMatch.total().self, 500);
    // Without a points list the points are 0, not -1.
    EXPECT_EQ(shortMatch.total().selfPoints, 0);

    // Five records, used for both scores and points. The score total is summed from the first
    // three, 1 + 3 + 5 = 9, while the points total is taken from the fourth record, 700. The fifth
    // has no effect on either.
    const auto many = rounds({{1, 2}, {3, 4}, {5, 6}, {700, 800}, {9, 9}});
    const VsMatchView longMatch = VsMatchView::read(VsModel::kDraw, many.get(), many.get());
    EXPECT_EQ(longMatch.total().self, 9);
    EXPECT_EQ(longMatch.total().selfPoints, 700);

    // A match without any score list counts as one where nobody has played, so the player's turn
    // falls on the first round.
    const VsMatchView empty = VsMatchView::read(VsModel::kYourTurn, nullptr, nullptr);
    EXPECT_EQ(empty.round(0).turnLabel, VsModel::kYourTurn);
    EXPECT_TRUE(empty.round(0).selfTurnMark);
}

// A bar share is not the plain ratio: it is 0.05 + 0.9 * ratio, so that even a side with nothing
// keeps a visible stub and the two shares still add up to 1.
TEST(VsMatchView, BarsAndBadges) {
    struct Case {
        int self, opponent;
        const char* label;
        bool hidden;
        float selfShare, opponentShare;
    };
    // 3000 against 1000 is a ratio of 0.75, which gives 0.05 + 0.675 = 0.725 and 0.275 for the
    // other side. The four rows after it must stay at half each: a round with a turn label, a
    // hidden one, one side not played, and 0 to 0, where the ratio would divide by zero.
    const Case cases[] = {
        {1500, 1500, "", false, 0.5f, 0.5f},
        {3000, 1000, "", false, 0.725f, 0.275f},
        {3000, 1000, "your turn", false, 0.5f, 0.5f},
        {3000, 1000, "", true, 0.5f, 0.5f},
        {3000, -1, "", false, 0.5f, 0.5f},
        {0, 0, "", false, 0.5f, 0.5f},
    };
    // The inputs are added to the failure message because the rows share one pair of expectations
    // and would otherwise be hard to tell apart.
    for (const Case& c : cases) {
        const auto shares = VsMatchView::barShares(c.self, c.opponent, c.label, c.hidden);
        EXPECT_NEAR(shares[0], c.selfShare, 1e-5) << c.self << " " << c.opponent << " " << c.label;
        EXPECT_NEAR(shares[1], c.opponentShare, 1e-5) << c.self << " " << c.opponent << " " << c.label;
    }
    EXPECT_EQ(VsMatchView::badge(2, 2), VsMatchView::Badge::OpponentWins);
    EXPECT_EQ(VsMatchView::badge(0, 3), VsMatchView::Badge::None);
    EXPECT_EQ(VsMatchView::badge(3, 1), VsMatchView::Badge::SelfWins);
}

// --- The screens ---------------------------------------------------------------------------------

class VersusScreensTest : public playtest::PlayTest {
protected:
    // The models are singletons that outlive a test, so they are emptied before the screens read
    // them. The base set-up comes first, as the steps after it rely on the application it
    // prepares.
    void SetUp() override {
        PlayTest::SetUp();
        VsModel::getInstance()->reset();
        ResultModel::getInstance()->clear();
        // The sprite sheets are put in the shared frame cache up front, so that frames are there
        // by name when a test builds a screen.
        for (const char* sheet : {"TextureOptionLayer.plist", "GameBackTextures.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            LocalizedString::getLocaleImagePath("TextureVsStatusScene.plist"));
        // This id comes back as "uid" in the request bodies the tests check.
        UserModel::getInstance()->setGameUserId("7");
        registerVersusScreens();
        // Opening one of these names is noted in routesTaken_, which is how the tests see that a
        // screen was left for it. Further names are added by the test that needs them.
        recordRoutes({"main", "opponentSelect"});
    }
    // Clears what would otherwise reach the next test: the two installed answer hooks, the stored
    // first-win flag and the versus model. The base class is torn down last, in the reverse order
    // of SetUp.
    void TearDown() override {
        GameSaver::setVersusAnswerHandler({});
        setVersusRoundAnswerExtra({});
        UserDefault::getInstance()->setBoolForKey(UserDefaultKey::kFirstWin, false);
        VsModel::getInstance()->reset();
        PlayTest::TearDown();
    }
    // A match description in the versus model.
    static void setMatch(const std::string& situation, RefPtr<Array> scores, const std::string& vsid = "12") {
        // Puts a whole match in the model, as the screens read it from there and not from
        // arguments. The opponent is "3", which the start request must later name. The points get
        // four records, three rounds and the total.
        VsModel* vs = VsModel::getInstance();
        vs->setVsid(vsid);
        vs->setOpponentUid("3");
        vs->setSituation(situation);
        vs->setScores(scores.get());
        vs->setPts(rounds({{0, 0}, {0, 0}, {0, 0}, {0, 0}}).get());
    }
    // Runs the scene long enough for its entrance movements to end, then hands back its first
    // child as the wanted type. The result is null when that child is of another type, hence the
    // ASSERT_NE after most calls. The scene owns the screen, so the pointer must not be used once
    // the scene is gone.
    template <typename T> T* open(RefPtr<Scene> scene) {
        stage_.run(scene);
        stage_.advance(3);
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }
    // Taps the middle of the node through the stage, so the touch goes the way a player's would
    // and can be caught by something lying on top. The ASSERT ends just this helper when the node
    // is null; the calling test goes on.
    void press(Node* item) {
        ASSERT_NE(item, nullptr);
        const Size size = item->getContentSize();
        stage_.tap(item->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
};

// A screen name opened by a player without a match of its kind: a new random match stands in for
// "your turn" (any player may start one), the versus tab for the others.
TEST_F(VersusScreensTest, AStatusScreenNameWithoutSuchAMatchFallsBack) {
    recordRoutes({"versusTab"});
    // The model was reset, so there is no won match to show. The name must lead to the versus tab
    // without asking the server for a status.
    ScreenTable::find("versus-status-you-win")->open();
    settle();
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"versusTab"});
    EXPECT_EQ(postedCount("vs4/opponentStatus/"), 0u);

    ScreenTable::find("versus-status")->open();
    settle();
    // With no running match the "your turn" screen asks for a random opponent, sending the
    // player's id.
    EXPECT_EQ(lastBody("vs4/opponent_random/")->valueForKey("uid"), "7");
    // The id "-1" marks a match the server has not stored yet. Its empty lists make round 1 the
    // player's turn.
    reply(answer(0, R"({"vsid":"-1","uid":"7","isFriend":"0","situation":"your turn","opponent_uid":"9",
                       "opponent_name":"Pip","scores":[],"pts":[]})"));
    stage_.advance(1);
    auto* status = dynamic_cast<VsStatusScene*>(stage_.runningScene()->getChildren().front().get());
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->getPlayButton()->isEnabled());
    EXPECT_TRUE(VsModel::getInstance()->getRandomFlg());
    // The round whose turn it is has an empty text, and a round further ahead shows dashes.
    EXPECT_EQ(status->getRound(1)->getSelfText(), "");
    EXPECT_EQ(status->getRound(2)->getSelfText(), "-----");
}

// The button's tag tells its handler what a press means, playing the next round or starting again,
// so tag and enabled state have to change together with the situation.
TEST_F(VersusScreensTest, ThePlayButtonFollowsTheSituation) {
    struct Case {
        const char* situation;
        int tag;
        bool enabled;
    };
    for (const Case& c : {Case{VsModel::kYourTurn, VsStatusScene::kPlayTag, true},
                          Case{VsModel::kTheirTurn, VsStatusScene::kPlayTag, false},
                          Case{VsModel::kDraw, VsStatusScene::kPlayAgainTag, true},
                          Case{VsModel::kGameOver, VsStatusScene::kPlayAgainTag, true}}) {
        // The scores are the same in all four cases, so a difference in the button can come from
        // the situation alone.
        setMatch(c.situation, rounds({{100, 200}, {-1, -1}, {-1, -1}}));
        auto* screen = open<VsStatusScene>(VsStatusScene::scene());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getPlayButton()->getTag(), c.tag) << c.situation;
        EXPECT_EQ(screen->getPlayButton()->isEnabled(), c.enabled) << c.situation;
    }
}

TEST_F(VersusScreensTest, TheStatusHidesTheScoreToBeatAndMarksTheTurn) {
    setMatch(VsModel::kYourTurn, rounds({{1200, 900}, {-1, 1500}, {-1, -1}}));
    auto* screen = open<VsStatusScene>(VsStatusScene::scene());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTurn(), VsStatusScene::kSelfTurn);
    // The screen counts its rows from 1 and uses row 4 for the total, while VsMatchView counts
    // rounds from 0. Row 2 here is therefore round(1) of the match.
    HeadLineRound* second = screen->getRound(2);
    EXPECT_TRUE(second->showsSelfTurn());
    EXPECT_TRUE(second->showsHidden());
    // The opponent's 1500 is in the model but must not reach the label.
    EXPECT_EQ(second->getOpponentText(), "");
    EXPECT_EQ(screen->getRound(4)->getSelfText(), "1200");
    EXPECT_EQ(screen->getRound(4)->getOpponentText(), "900");
    EXPECT_EQ(screen->getRound(3)->getSelfText(), "-----");
    // Bars have grown to their shares: round 1 is decided, round 2 waits at half.
    const auto first = screen->getRound(1)->getBarScales();
    // Round 1 has 1200 of 2100 points, so the bar ends at 0.05 + 0.9 * 0.571, about 0.564. The
    // check works because open() has already let the growing finish.
    EXPECT_NEAR(first[0], 0.05f + 0.9f * 1200.0f / 2100.0f, 1e-4);
    EXPECT_NEAR(second->getBarScales()[0], 0.5f, 1e-4);
    // A round nobody has played gets no bars at all, not a pair of equal ones.
    EXPECT_FALSE(screen->getRound(3)->hasBars());
}

TEST_F(VersusScreensTest, PlayAgainStartsANewMatchAgainstTheSameOpponent) {
    // A finished match with an id of its own. "41" has to be gone after the press, or the start
    // request would name the old match instead of a new one.
    setMatch(VsModel::kYouWin, rounds({{900, 100}, {800, 700}, {600, 500}}), "41");
    auto* screen = open<VsStatusScene>(VsStatusScene::scene());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getResultLogo(), nullptr);
    press(screen->getPlayButton());
    settle();
    // The id is reset as soon as the player asks to play again, before the item screen is up.
    EXPECT_EQ(VsModel::getInstance()->getVsid(), "-1");
    EXPECT_EQ(lastBody(VsStatusScene::kItemListPath)->valueForKey("uid"), "7");
    // The item screen opens when the item list has arrived; empty lists are enough for that.
    reply(answer(0, R"({"items":[],"rare":[]})"));
    stage_.advance(1);
    // The program changed the scene itself here, so the screen is fetched from the director and
    // not from open().
    auto* items = dynamic_cast<VsItemSelectScene*>(
        Director::getInstance()->getRunningScene()->getChildren().front().get());
    ASSERT_NE(items, nullptr);
    stage_.advance(1);
    UserModel::getInstance()->setMilk(5);
    press(items->getPlayButton());
    settle();
    auto start = lastBody(VsItemSelectScene::kVersusStartPath);
    EXPECT_EQ(start->valueForKey("vsid"), "-1");
    // The opponent set by setMatch survives the reset of the match id, and since that opponent is
    // known the match is not a random one.
    EXPECT_EQ(start->valueForKey("opponent_uid"), "3");
    EXPECT_EQ(start->valueForKey("random_flg"), "0");
    // What was sent is all this test is about, so the open request is ended with a failure and
    // does not lead on into a game.
    failRequest();
}

TEST_F(VersusScreensTest, AStaleStartShowsTheMatchAsTheServerNowSeesIt) {
    // The device believes that it is the player's turn in match 9 and that no round has been
    // played; the server's answers below contradict this.
    setMatch(VsModel::kYourTurn, rounds({{-1, -1}, {-1, -1}, {-1, -1}}), "9");
    auto* items = open<VsItemSelectScene>(VsItemSelectScene::scene());
    ASSERT_NE(items, nullptr);
    UserModel::getInstance()->setMilk(5);
    press(items->getPlayButton());
    // This code says the start does not fit the server's state. The item screen must respond by
    // asking for the current status of the same match, without another press.
    reply(answer(-9999));
    EXPECT_EQ(lastBody(VsItemSelectScene::kStatusPath)->valueForKey("vsid"), "9");
    // By the server's account the player has already played 700 and the opponent is next.
    reply(answer(0, R"({"vsid":"9","uid":"7","isFriend":"1","situation":"their turn",
                       "scores":[{"self":"700","opponent":"-1"}],"pts":[]})"));
    stage_.advance(1);
    auto* status =
        dynamic_cast<VsStatusScene*>(Director::getInstance()->getRunningScene()->getChildren().front().get());
    ASSERT_NE(status, nullptr);
    // The screen shows the fetched situation and not the one set at the start, so the Play button
    // is off and the round cannot be played twice.
    EXPECT_EQ(status->getMatch().situation(), VsModel::kTheirTurn);
    EXPECT_FALSE(status->getPlayButton()->isEnabled());
}

TEST_F(VersusScreensTest, TheSavedRoundsAnswerGivesANewMatchItsId) {
    // A match not stored yet: its id is "-1" and it has no scores.
    setMatch(VsModel::kYourTurn, rounds({}), "-1");
    auto model = TransferDataModel::create();
    // The answer goes through the JSON converter and a TransferDataModel, so
    // applyVersusRoundAnswer gets it in the form a real answer has.
    auto body =
        JsonConverter::sharedConverter()->arrayFrom(answer(0, R"({"vsid":"55","situation":"their turn",
        "interstitial":"1","scores":[{"self":"1000","opponent":"-1"}],"pts":[{"self":"0","opponent":"0"}]})"));
    ASSERT_NE(body, nullptr);
    model->setData(body.get());
    applyVersusRoundAnswer(model.get());
    VsModel* vs = VsModel::getInstance();
    EXPECT_EQ(vs->getVsid(), "55");
    EXPECT_EQ(vs->getSituation(), VsModel::kTheirTurn);
    // The server sends the flag as the string "1", which has to be read as true.
    EXPECT_TRUE(vs->getShowInterstitialFlag());
    // VsMatchView::current() reads the model, so this shows that the scores were stored there and
    // not just parsed.
    EXPECT_EQ(VsMatchView::current().round(0).self, 1000);
}

TEST_F(VersusScreensTest, TheResultCountsTheScoreThenTheBonus) {
    // The step is the largest power of ten that is not above the value: 4321 counts in thousands
    // and 9 in ones. Large scores thus take about as few steps as small ones.
    EXPECT_EQ(ScoreCountUp::stepFor(4321), 1000);
    EXPECT_EQ(ScoreCountUp::stepFor(9), 1);
    ResultModel::getInstance()->setScore(7);
    ResultModel::getInstance()->setBonusLvScore(250);
    auto* screen = open<VsGameResultScene>(VsGameResultScene::scene());
    ASSERT_NE(screen, nullptr);
    // Time beyond what open() gives, as the bonus is counted after the score and both must be
    // through before the values are read.
    stage_.advance(3);
    EXPECT_TRUE(screen->isCountFinished());
    // The shown numbers must land exactly on 7 and 250, and the total on 257, although a bonus of
    // 250 is no multiple of its step of 100.
    EXPECT_EQ(screen->getShownScore(), 7);
    EXPECT_EQ(screen->getShownBonus(), 250);
    EXPECT_EQ(screen->getShownTotal(), 257);
    EXPECT_TRUE(screen->getCloseButton()->isVisible());
}

TEST_F(VersusScreensTest, LeavingTheResultStatusRefreshesTheMatchesAndOpensTheVersusTab) {
    // Both ways out end in the same place. With an interstitial the refresh of the match list has
    // to wait until the advertisement is dismissed; without one it starts directly.
    for (bool interstitial : {false, true}) {
        // The recorder keeps its entries for the whole test, and the comparison below expects
        // exactly one route in this pass.
        routesTaken_.clear();
        setMatch(VsModel::kTheirTurn, rounds({{100, -1}}));
        VsModel::getInstance()->setShowInterstitialFlag(interstitial);
        auto* screen = open<VsGameResultStatusScene>(VsGameResultStatusScene::scene());
        ASSERT_NE(screen, nullptr);
        press(screen->getCloseButton());
        if (interstitial) {
            // After the press the advertisement has been asked for, but the list request has not
            // gone out yet.
            EXPECT_EQ(host_->callsOf("showInterstitial").size(), 1u);
            EXPECT_EQ(postedCount(VsGameResultStatusScene::kSituationListPath), 0u);
            // Stands in for the platform reporting that the advertisement was closed; this is what
            // lets the screen go on.
            NotificationCenter::getInstance()->postNotification("interstitialDidDismissScreen");
            EXPECT_TRUE(screen->isInterstitialShown());
        }
        settle();
        EXPECT_EQ(lastBody(VsGameResultStatusScene::kSituationListPath)->valueForKey("fid"), "-1");
        // The list is grouped by situation. One entry in one group has to leave one match in the
        // model.
        reply(answer(0, R"({"situations":{"their turn":[{"vsid":"12","opponent_uid":"3"}]}})"));
        stage_.advance(1);
        EXPECT_EQ(routesTaken_, std::vector<std::string>{"main"});
        // The route taken is "main", so this flag is what makes the main screen come up on its
        // versus tab.
        EXPECT_TRUE(UserModel::getInstance()->getIsVsMode());
        EXPECT_EQ(VsModel::getInstance()->countMatches(), 1);
        // Forgets this pass's calls to the host, as the next pass expects a single
        // showInterstitial call and, at first, no list request.
        host_->clearCalls();
    }
}

TEST_F(VersusScreensTest, OnlyALaterWinMayAskForAReview) {
    int reviews = 0;
    // The dialog is replaced by an empty layer that counts how often it is built, which is the
    // number of times the player would have been asked.
    Routes::setLayerFactory("reviewDialog", [&reviews] {
        ++reviews;
        return Layer::create();
    });
    // With an interval of 1 in all three entries the waiting time holds nothing back, so that the
    // first-win rule alone decides.
    auto intervals = Dictionary::create();
    for (const char* key : {"after", "writed", "cancel"}) {
        intervals->setString("1", key);
    }
    UserModel::getInstance()->setReviewIntervals(intervals.get());
    UserDefault::getInstance()->setBoolForKey(UserDefaultKey::kFirstWin, false);
    setMatch(VsModel::kYouWin, rounds({{900, 100}, {800, 700}, {600, 500}}));
    // The first win sets the stored flag and schedules nothing. The flag is then what allows the
    // question at a later win.
    auto* first = open<VsGameResultStatusScene>(VsGameResultStatusScene::scene());
    EXPECT_FALSE(first->isReviewScheduled());
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey(UserDefaultKey::kFirstWin));
    // Waits long enough for a scheduled dialog to have appeared, so that a count of 0 means it was
    // not scheduled rather than not due yet.
    stage_.advance(8);
    EXPECT_EQ(reviews, 0);

    // The same won match once more. Now the flag is set, so the question comes.
    open<VsGameResultStatusScene>(VsGameResultStatusScene::scene());
    stage_.advance(8);
    EXPECT_EQ(reviews, 1);

    // Raising the "cancel" interval alone is enough to keep the next question back, so the count
    // stays at 1.
    intervals->setString("999", "cancel");
    UserModel::getInstance()->setReviewIntervals(intervals.get());
    open<VsGameResultStatusScene>(VsGameResultStatusScene::scene());
    stage_.advance(8);
    EXPECT_EQ(reviews, 1);
}

} // namespace

namespace {

// Makes rows with ids 100, 101 and so on and fids 5000, 5001 and so on. Row 0 alone can have a
// running match: candidates(4, 77) gives it id 77 and "your turn", while the other three get "-1"
// and an empty situation.
RefPtr<Array> candidates(int count, int firstVsid = -1) {
    auto list = Array::create();
    for (int i = 0; i < count; ++i) {
        auto row = Dictionary::create();
        row->setString(std::to_string(100 + i), "uid");
        row->setString(std::to_string(5000 + i), "fid");
        row->setString("Friend " + std::to_string(i), "name");
        row->setString(std::to_string(i == 0 ? firstVsid : -1), "vsid");
        row->setString(i == 0 && firstVsid > 0 ? VsModel::kYourTurn : "", "situation");
        list->addObject(row);
    }
    return list;
}

TEST_F(VersusScreensTest, TheOpponentListsTagTheirButtonsAndBounceOnlyWhenLong) {
    VsModel* vs = VsModel::getInstance();
    vs->setRecommendList(candidates(3).get());
    vs->setFriendList(candidates(4, 77).get());
    auto* screen = open<VsOpponentSelectScene>(VsOpponentSelectScene::scene());
    ASSERT_NE(screen, nullptr);
    const auto& recommended = screen->getContents(OpponentContents::kRecommended)->getStatusButtons();
    const auto& friends = screen->getContents(OpponentContents::kFriends)->getStatusButtons();
    ASSERT_EQ(recommended.size(), 3u);
    // A tag holds row and list together as row * 10 + list digit: row 2 of the recommended list is
    // 21, and row 0 of the friends is 2. The handler needs both to find the candidate.
    EXPECT_EQ(recommended[2]->getTag(), 21);
    EXPECT_EQ(friends[0]->getTag(), 2);
    // The two lists have different limits: three rows already make the recommended list bounce,
    // while the friends need four, as the second half of the test shows with three.
    EXPECT_TRUE(screen->getView(OpponentContents::kRecommended)->isBounceable());
    EXPECT_TRUE(screen->getView(OpponentContents::kFriends)->isBounceable());
    // The running match's situation reads in the player's language, not as the server's key.
    std::vector<std::string> texts;
    // The texts are gathered from the labels directly below the contents, to check both that the
    // translated word is there and that the raw key is not.
    for (const auto& child : screen->getContents(OpponentContents::kFriends)->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child.get())) {
            texts.push_back(label->getString());
        }
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Your Turn"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), VsModel::kYourTurn), texts.end());

    vs->setFriendList(candidates(3).get());
    // A missing list must give an empty board, with neither rows nor buttons.
    vs->setRecommendList(nullptr);
    screen = open<VsOpponentSelectScene>(VsOpponentSelectScene::scene());
    EXPECT_FALSE(screen->getView(OpponentContents::kFriends)->isBounceable());
    EXPECT_EQ(screen->getContents(OpponentContents::kRecommended)->getRowCount(), 0);
    EXPECT_TRUE(screen->getContents(OpponentContents::kRecommended)->getStatusButtons().empty());
}

TEST_F(VersusScreensTest, ACandidateOpensItsRunningMatchOrANewOne) {
    VsModel* vs = VsModel::getInstance();
    vs->setRecommendList(candidates(1).get());
    vs->setFriendList(candidates(1, 77).get());
    // Set on purpose, so that the check for false at the end proves that choosing a friend clears
    // it.
    vs->setRandomFlg(true);
    auto* screen = open<VsOpponentSelectScene>(VsOpponentSelectScene::scene());
    ASSERT_NE(screen, nullptr);
    // The handler is called directly with the button, so this test does not depend on which board
    // lies in front. The recommended row has no match, so a new one is asked for by the
    // candidate's fid.
    screen->btnNextScene(screen->getContents(OpponentContents::kRecommended)->getStatusButtons()[0]);
    settle();
    EXPECT_EQ(lastBody("vs4/opponent_fb/")->valueForKey("opponent_fid"), "5000");
    failRequest();
    // After a failed request the player stays on this screen with a dialog, which is why the same
    // screen can be used for the second choice.
    ASSERT_NE(SingleButtonDialogScene::countShownDialog(screen), 0);

    screen->btnNextScene(screen->getContents(OpponentContents::kFriends)->getStatusButtons()[0]);
    settle();
    // The friend has match 77 running, so its status is fetched and no new match is made.
    EXPECT_EQ(lastBody("vs4/opponentStatus/")->valueForKey("vsid"), "77");
    reply(answer(0, R"({"vsid":"77","uid":"7","isFriend":"1","situation":"your turn","opponent_uid":"100",
                       "scores":[],"pts":[]})"));
    stage_.advance(1);
    // The flags describe the opened match for the screens that follow: a friend's match, not a
    // random one, with a way back recorded for the status screen.
    EXPECT_FALSE(vs->getRandomFlg());
    EXPECT_TRUE(vs->getFriendFlg());
    EXPECT_TRUE(vs->getNnFlg());
    EXPECT_EQ(vs->getVsStatusSceneBackFlag(), 1);
    EXPECT_NE(
        dynamic_cast<VsStatusScene*>(Director::getInstance()->getRunningScene()->getChildren().front().get()),
        nullptr);
}

} // namespace

namespace {

TEST_F(VersusScreensTest, TheVersusNicknameKeepsToEightCharactersAndNeedsOne) {
    VsModel::getInstance()->setIcon("3");
    auto* screen = open<VsHNSetScene>(VsHNSetScene::scene());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getIcon(), 3);
    EditBox* box = screen->getNameBox();
    box->setText("");
    // Nine characters go in the way typing does, and the ninth is dropped.
    box->insertText("ninechars");
    EXPECT_EQ(box->getText(), "ninechar");

    box->setText("");
    // With an empty name the decision stops at a dialog: nothing is sent, and the name box is
    // hidden while the dialog is up.
    screen->btnDecisionCallback(nullptr);
    auto* dialog = screen->getChildByTag<SingleButtonDialogScene>(VsHNSetScene::kDialogTag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), LocalizedString::getLocalizedString("MESSAGE_PROF_NONAME"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(postedCount(VsHNSetScene::kUpdatePath), 0u);
    // Removes the dialog by hand, so that the second decision starts from the plain screen.
    screen->removeChildByTag(VsHNSetScene::kDialogTag);

    box->setText("Kit");
    // Picks icon 4 in place of the stored 3; the request has to carry the new choice.
    screen->btnIconCallback(screen->getIconButton(4));
    screen->btnDecisionCallback(nullptr);
    settle();
    auto body = lastBody(VsHNSetScene::kUpdatePath);
    EXPECT_EQ(body->valueForKey("nickname"), "Kit");
    EXPECT_EQ(body->valueForKey("icon"), "4");
    reply(answer(0));
    VsModel* vs = VsModel::getInstance();
    // After the server's success the model has the new name, both as nickname and as the name
    // shown for the player, and the picture path is built from the icon's number.
    EXPECT_EQ(vs->getNickName(), "Kit");
    EXPECT_EQ(vs->getSelfName(), "Kit");
    EXPECT_EQ(vs->getIcon(), "4");
    EXPECT_NE(vs->getSelfPicSquare().find("/Images/Anonymous/Anonymous_4.png"), std::string::npos);
}

// In portrait the boards lie one behind the other: a tap on a row of the front board opens that
// row's match, never the one of the row drawn under it on the board behind.
TEST_F(VersusScreensTest, ATapOnAFrontRowOpensThatRowsMatch) {
    VsModel* vs = VsModel::getInstance();
    // Both lists have one row, with the same uid and fid. The request path tells which one was
    // opened: opponent_fb for the recommended row without a match, opponentStatus for the friend
    // with match 77.
    vs->setRecommendList(candidates(1).get());
    vs->setFriendList(candidates(1, 77).get());
    auto* screen = open<VsOpponentSelectScene>(VsOpponentSelectScene::scene());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getFrontType(), OpponentContents::kRecommended);
    // A real tap and not a call of the handler, since the question here is which of the two
    // overlapping buttons receives the touch.
    press(screen->getContents(OpponentContents::kRecommended)->getStatusButtons()[0]);
    settle();
    EXPECT_EQ(postedCount("vs4/opponentStatus/"), 0u);
    ASSERT_EQ(postedCount("vs4/opponent_fb/"), 1u);
    EXPECT_EQ(lastBody("vs4/opponent_fb/")->valueForKey("opponent_fid"), "5000");
    failRequest();

    // Starts again with a fresh screen, now bringing the friends' board to the front by its tab.
    screen = open<VsOpponentSelectScene>(VsOpponentSelectScene::scene());
    ASSERT_NE(screen, nullptr);
    press(screen->getTab(OpponentContents::kFriends));
    // Gives the boards time to change places before the tap.
    stage_.advance(1);
    ASSERT_EQ(screen->getFrontType(), OpponentContents::kFriends);
    press(screen->getContents(OpponentContents::kFriends)->getStatusButtons()[0]);
    settle();
    // The count is still the 1 of the first half, so the second tap did not reach the recommended
    // row behind.
    EXPECT_EQ(postedCount("vs4/opponent_fb/"), 1u);
    ASSERT_EQ(postedCount("vs4/opponentStatus/"), 1u);
    EXPECT_EQ(lastBody("vs4/opponentStatus/")->valueForKey("vsid"), "77");
}

} // namespace

namespace {

TEST_F(VersusScreensTest, AStatusButtonScrolledOutOfTheBoardDoesNothing) {
    // Eight rows are more than the board shows at once, so the last button lies outside the
    // visible part.
    VsModel::getInstance()->setRecommendList(candidates(8).get());
    auto* screen = open<VsOpponentSelectScene>(VsOpponentSelectScene::scene());
    ASSERT_NE(screen, nullptr);
    OpponentContents* list = screen->getContents(OpponentContents::kRecommended);
    // The button still exists and its handler can be reached, so the handler itself has to notice
    // that the row is out of sight.
    list->button_Tapped(list->getStatusButtons()[7]);
    settle();
    EXPECT_EQ(postedCount("vs4/opponent_fb/"), 0u);
    // The same call for a visible row does send a request, which shows that the silence before
    // came from the row's position.
    list->button_Tapped(list->getStatusButtons()[0]);
    settle();
    EXPECT_EQ(postedCount("vs4/opponent_fb/"), 1u);
    failRequest();
}

} // namespace

namespace {

// The box a node covers on the stage, from two opposite corners. Taking the minimum and the
// absolute difference keeps the size positive for a node that is mirrored by a negative scale. Two
// corners are enough for scaling and quarter turns, not for a node turned by another angle.
Rect worldBox(const Node& node, Size size) {
    const Vec2 a = node.convertToWorldSpace({0, 0});
    const Vec2 b = node.convertToWorldSpace({size.width, size.height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
Rect worldBox(const Node& node) {
    return worldBox(node, node.getContentSize());
}
// Half a unit of tolerance on each side absorbs rounding in the layout: an edge at -0.4 still
// passes, one at -0.6 does not.
bool inside(const Rect& box, Size window) {
    return box.getMinX() >= -0.5f && box.getMaxX() <= window.width + 0.5f && box.getMinY() >= -0.5f &&
           box.getMaxY() <= window.height + 0.5f;
}
// Two portrait shapes, the same two turned, and one flatter landscape window.
const Size kWindows[] = {Size(640, 960), Size(640, 1136), Size(960, 640), Size(1136, 640), Size(960, 540)};

// The status screen's faces, name plates, panels, outcome and Play button lie whole inside the
// window in each shape of phone, portrait and turned, and the Play button keeps clear of the
// corner Menu button.
TEST_F(VersusScreensTest, TheStatusLiesInsideTheWindowInEachShape) {
    for (Size window : kWindows) {
        // Frame and design size are set to the same values, so one unit is one pixel and ShowAll
        // leaves no borders. This comes before the screen is opened, because the screen is laid
        // out for the size it finds then.
        stage_.director().getOpenGLView()->setFrameSize(window.width, window.height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(window.width, window.height,
                                                                   ResolutionPolicy::ShowAll);
        // A running match, one won (its logo) and one drawn (its headline).
        for (const char* situation : {VsModel::kYourTurn, VsModel::kYouWin, VsModel::kDraw}) {
            SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)) + " " +
                         situation);
            // One side is made a std::string so that the texts are compared and not two pointers.
            const bool over = situation != std::string(VsModel::kYourTurn);
            setMatch(situation, over ? rounds({{1200, 900}, {800, 1500}, {1000, 700}})
                                     : rounds({{1200, 900}, {-1, 1500}, {-1, -1}}));
            auto* screen = open<VsStatusScene>(VsStatusScene::scene());
            ASSERT_NE(screen, nullptr);
            std::vector<const Node*> parts;
            // Collects the sprites and labels of a subtree. An invisible node ends the walk for
            // its children too, as they are not drawn either. The option layer is left out here
            // and looked at separately below. The lambda is a std::function so that it can call
            // itself.
            std::function<void(const Node&)> walk = [&](const Node& node) {
                if (!node.isVisible() || &node == screen->getOptionLayer()) {
                    return;
                }
                if (dynamic_cast<const Sprite*>(&node) || dynamic_cast<const Label*>(&node)) {
                    parts.push_back(&node);
                }
                for (const auto& child : node.getChildren()) {
                    walk(*child);
                }
            };
            for (const auto& child : screen->getChildren()) {
                // Children at z order 0 or below are not measured.
                if (child->getZOrder() > 0) {
                    walk(*child);
                }
            }
            // Guards the loop below, which would pass without checking anything if the walk found
            // no parts. A finished match has at least one part more than a running one.
            EXPECT_GE(parts.size(), over ? 13u : 12u);
            for (const Node* part : parts) {
                const Rect box = worldBox(*part);
                EXPECT_TRUE(inside(box, window)) << "a part at " << box.getMinX() << "," << box.getMinY()
                                                 << " size " << box.size.width << "x" << box.size.height;
            }
            auto* option = dynamic_cast<OptionLayer*>(screen->getOptionLayer());
            ASSERT_NE(option, nullptr);
            EXPECT_FALSE(
                worldBox(*screen->getPlayButton()).intersectsRect(worldBox(*option->getStartButton())));
        }
    }
}

// The opponent selection's two lists lie inside the window in each shape; turned, they stand side
// by side, apart and clear of the corner Menu button.
TEST_F(VersusScreensTest, TheOpponentListsLieInsideTheWindowInEachShape) {
    VsModel::getInstance()->setRecommendList(candidates(2).get());
    VsModel::getInstance()->setFriendList(candidates(4, 77).get());
    for (Size window : kWindows) {
        SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)));
        stage_.director().getOpenGLView()->setFrameSize(window.width, window.height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(window.width, window.height,
                                                                   ResolutionPolicy::ShowAll);
        auto* screen = open<VsOpponentSelectScene>(VsOpponentSelectScene::scene());
        ASSERT_NE(screen, nullptr);
        auto* option = dynamic_cast<OptionLayer*>(screen->getOptionLayer());
        ASSERT_NE(option, nullptr);
        const Rect menu = worldBox(*option->getStartButton());
        Rect lists[2];
        for (int type : {OpponentContents::kRecommended, OpponentContents::kFriends}) {
            KestScrollView* view = screen->getView(type);
            // The view's own size is used and not its content's, since the rows may run on past
            // the visible part. The comparison gives index 0 for the recommended list and 1 for
            // the friends.
            lists[type == OpponentContents::kFriends] = worldBox(*view, view->getViewSize());
            EXPECT_TRUE(inside(lists[type == OpponentContents::kFriends], window)) << type;
        }
        // In portrait the boards lie one behind the other, so the two lists are required to be
        // apart only when the window is wider than high.
        if (window.width > window.height) {
            EXPECT_FALSE(lists[0].intersectsRect(lists[1]));
            EXPECT_FALSE(lists[0].intersectsRect(menu));
        }
    }
}

} // namespace
