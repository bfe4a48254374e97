// An interrupted versus round: written on going to the background, cleared on continue, and sent at
// the next login, where a delivered round is cleared and an undelivered one kept.
#include "PlayFixture.h"

#include "app/kit/SingleButtonDialogScene.h"
#include "model/UserDefaultKeys.h"
#include "play/SleepData.h"

namespace playtest {
namespace {

namespace key = UserDefaultKey;

// Starts each test as guest 8 with a versus round against opponent 3. Tests choose the vsid
// themselves, because it decides whether the opponent is stored.
class SleepDataTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        runStandIn();
        UserModel::getInstance()->setGameUserId("8");
        UserModel::getInstance()->setIsGuest(true);
        round_.versus = true;
        round_.score = 41000;
        round_.usedItems = "n4";
        round_.opponentUid = "3";
        round_.randomFlag = 1;
    }
    // Fetched on every call, since a test destroys the instance and a kept reference would dangle.
    engine::UserDefault& store() { return *engine::UserDefault::getInstance(); }

    PlayOutcome round_;
};

TEST_F(SleepDataTest, AFirstRoundCarriesItsOpponentAndAKnownMatchDoesNot) {
    struct Case {
        const char* vsid;
        bool carriesOpponent;
    };
    for (const Case& c : {Case{"-1", true}, Case{"77", false}}) {
        SCOPED_TRACE(c.vsid);
        SleepData::clear();
        // Emptied by hand so that the second case cannot read the "3" written by the first; an
        // empty value afterwards then shows that write stored no opponent.
        store().setStringForKey(key::kSleepOpponentUid, "");
        round_.vsid = c.vsid;
        SleepData::write(round_);
        // The store on disk holds it: a process killed now keeps the round.
        engine::UserDefault::destroyInstance();
        // With the instance destroyed, this and the reads below come from a newly loaded store,
        // not from values left in memory.
        EXPECT_TRUE(SleepData::hasSleepData());
        EXPECT_EQ(store().getIntegerForKey(key::kSleepScore), 41000);
        EXPECT_EQ(store().getStringForKey(key::kSleepUid), "8");
        EXPECT_EQ(store().getStringForKey(key::kSleepFid), "-1");
        EXPECT_EQ(store().getStringForKey(key::kUsedItems), "n4");
        EXPECT_EQ(store().getStringForKey(key::kSleepOpponentUid), c.carriesOpponent ? "3" : "");

        // Forgets the previous case's request, so lastBody can only find the one sent now.
        host_->clearCalls();
        ASSERT_TRUE(saveVsGameData(SleepDataSender::Title));
        settle();
        auto body = lastBody("vs4/result/");
        EXPECT_EQ(body->valueForKey("uid"), "8");
        // The guest has no Facebook identity, so the id and the token both go out as "-1".
        EXPECT_EQ(body->valueForKey("fid"), "-1");
        EXPECT_EQ(body->valueForKey("access_token"), "-1");
        EXPECT_EQ(body->valueForKey("score"), "41000");
        EXPECT_EQ(body->valueForKey("vsid"), c.vsid);
        EXPECT_EQ(body->valueForKey("used_items"), "n4");
        // For vsid "-1" the key must be there and hold "3"; for "77" the combined condition must
        // be false.
        EXPECT_EQ(body->hasKey("opponent_uid") && body->valueForKey("opponent_uid") == "3",
                  c.carriesOpponent);
        EXPECT_EQ(body->valueForKey("random_flg") == "1", c.carriesOpponent);
        // A header of 0 counts as delivered, and only this answer clears the stored round.
        reply(answer(0, R"({"vsid":"77","situation":"their turn"})"));
        EXPECT_FALSE(SleepData::hasSleepData());
        EXPECT_EQ(store().getStringForKey(key::kSleepVsid), "");
        // Delivered once: the next login sends nothing.
        EXPECT_FALSE(saveVsGameData(SleepDataSender::Title));
    }
}

TEST_F(SleepDataTest, AnUndeliveredRoundStaysForTheNextLogin) {
    round_.vsid = "77";
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "no answer");
        // Written again on each pass, so the second does not depend on what the first left.
        SleepData::write(round_);
        ASSERT_TRUE(saveVsGameData(SleepDataSender::AccountSelection));
        settle();
        // The round does hold "n4", but this sender leaves the items out, while the Title sender
        // above includes them.
        EXPECT_FALSE(lastBody("vs4/result/")->hasKey("used_items"));
        if (refused) {
            // A refusal is an answer with a header other than 0; the other pass gets no answer at
            // all. Both must keep the round.
            reply(answer(-9999, R"({"steps":["start:none"]})"));
        } else {
            failRequest();
        }
        EXPECT_TRUE(SleepData::hasSleepData());
        EXPECT_EQ(SingleButtonDialogScene::countShownDialog(stage_.runningScene()), 1);
        // Takes the dialog away so that the next pass counts 1 again, not 2.
        stage_.runningScene()->removeAllChildren();
    }
}

TEST_F(SleepDataTest, ContinuingTheRoundClearsIt) {
    round_.vsid = "-1";
    SleepData::write(round_);
    SleepData::clearOnContinue();
    EXPECT_FALSE(SleepData::hasSleepData());
    EXPECT_EQ(store().getIntegerForKey(key::kSleepScore), 0);
    // The default passed is true, so false proves that a false is stored; a missing key would give
    // true.
    EXPECT_FALSE(store().getBoolForKey(key::kSleepIsVsMode, true));
    EXPECT_EQ(store().getStringForKey(key::kSleepOpponentUid), "");
    EXPECT_EQ(store().getStringForKey(key::kUsedItems), "");
    // With the round cleared there is nothing to send, and the call reports that by returning
    // false.
    EXPECT_FALSE(saveVsGameData());
}

} // namespace
} // namespace playtest
