/*
 * Opens the result screens through their entries in the screen table and checks that each entry
 * sends a play's start and save before its screen appears. The answers are queued before an entry
 * opens, the stage clock is advanced so that requests and scene changes can happen, and the
 * running scene, the models and the recorded requests are then examined. User and result models
 * carry over from one entry to the next within a test, so the order of the openings matters.
 */
#include "play/ResultScreens.h"

#include "ResultScreensFixture.h"
#include "app/kit/ScreenTable.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/scene/Label.h"
#include "play/GameResultLevelUpScene.h"
#include "play/GameResultPostScene.h"
#include "play/GameResultRankUpScene.h"
#include "play/GameResultScene.h"
#include "play/OptionLayer.h"

using namespace engine;

namespace {

// The save's answer as the development server gives it for a play that levels up, beats the best
// score and overtakes one friend.
const char* const kSavedPlay = R"({"exp":2,"expGet":250,"lv":8,"bestScore":481500,"isBestScore":1,
    "bonusLvScore":31500,"bonusLvAfter":8,"isLevelUp":1,"rank":3,"rankAfter":1,
    "rankSelf":{"uid":2,"fid":"100002","name":"Ben Carter","pic":"","score":481500},
    "rankTarget":[{"uid":3,"fid":"100003","name":"Chloe Martin","pic":"","score":273000}],
    "isRankUp":1,"pearl":5,"weekly":[],"pt":3,"promotion":0})";

} // namespace

class ResultScreensTableTest : public ResultScreensTest {
protected:
    // The base goes first because it resets the user and the routes, which would undo the sign-in
    // and the registration made here.
    void SetUp() override {
        ResultScreensTest::SetUp();
        ScreenTable::resetForTesting();
        signInAiko();
        registerResultScreens();
    }
    void TearDown() override {
        ScreenTable::resetForTesting();
        ResultScreensTest::TearDown();
    }
    // Opens the entry: the play's start and its save are answered as the server would.
    void openEntry(const std::string& name, const char* thenAnswer = nullptr) {
        // ASSERT_NE needs a function returning void; on an unknown name it leaves before any
        // answer is queued.
        const ScreenTable::Entry* entry = ScreenTable::find(name);
        ASSERT_NE(entry, nullptr) << name;
        // Answers are used in the order of the requests: the start, the save, then optionally one
        // for a request of the screen itself.
        answerNext(0, R"({"milk":4,"reserve_milk":0,"pearl":50})");
        answerNext(0, kSavedPlay);
        if (thenAnswer) {
            answerNext(0, thenAnswer);
        }
        entry->open();
        stage_.advance(0.2);
    }
};

TEST_F(ResultScreensTableTest, EachEntryPlaysForRealThenOpensItsScreen) {
    openEntry("result");
    ASSERT_EQ(bodiesSentTo("game4/start/").size(), 1u);
    const auto saved = sentTo("game4/result/");
    ASSERT_EQ(saved.size(), 1u);
    // The bonus of 31500 on top of this 450000 makes the 481500 that the scripted answer reports
    // as the best score.
    EXPECT_EQ(saved[0]->valueForKey("score"), "450000");
    ASSERT_NE(runningScreen<GameResultScene>(), nullptr);
    EXPECT_TRUE(ResultModel::getInstance()->getIsLevelUp());
    EXPECT_EQ(ResultModel::getInstance()->getBonusLvScore(), 31500);

    // A later screen opened alone shows what the result screen and the header left: the new level.
    UserModel::getInstance()->setPeal(40);
    openEntry("result-level-up");
    ASSERT_NE(runningScreen<GameResultLevelUpScene>(), nullptr);
    // One above the 13 set by signInAiko, not the 8 in the save's answer.
    EXPECT_EQ(runningScreen<GameResultLevelUpScene>()->getLevelLabel()->getString(), "14");
    // The 40 set above plus the 5 pearls of the save's answer.
    EXPECT_EQ(UserModel::getInstance()->getPeal(), 45);

    openEntry("result-rank-up");
    ASSERT_NE(runningScreen<GameResultRankUpScene>(), nullptr);
    // The answer's rankTarget holds one overtaken friend.
    EXPECT_EQ(runningScreen<GameResultRankUpScene>()->getPassingCount(), 1u);

    openEntry("result-post", R"({"max":1,"page":1,"users":[
        {"fid":"100003","name":"Chloe Martin","score":273000,"pic_square":"","sent":0}]})");
    // The list request follows the screen's opening, so it gets time beyond the 0.2 seconds of
    // openEntry; back() below needs at least one request.
    stage_.advance(0.2);
    ASSERT_NE(runningScreen<GameResultPostScene>(), nullptr);
    EXPECT_EQ(sentTo(GameResultPostScene::kListPath).back()->valueForKey("type"), "1");

    // After an entry, a play saved in the game opens the chain at its start again.
    Routes::goTo("result");
    stage_.step();
    EXPECT_NE(runningScreen<GameResultScene>(), nullptr);
}

TEST_F(ResultScreensTableTest, OptionEntryOpensTheMenuAndTheLayerFactoryMakesOne) {
    openEntry("option");
    // The menu opens over the result screen after the entry, hence the longer wait.
    stage_.advance(1.2);
    auto* result = runningScreen<GameResultScene>();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->getOptionLayerOfScreen()->isOpen());
    EXPECT_NE(dynamic_cast<OptionLayer*>(Routes::createLayer("option").get()), nullptr);
}

TEST_F(ResultScreensTableTest, AStartTheServerRefusesShowsTheConnectionDialog) {
    const ScreenTable::Entry* entry = ScreenTable::find("result-level-up");
    ASSERT_NE(entry, nullptr);
    // A refused start never reaches a result screen, so an empty scene is run first for the dialog
    // to appear on.
    stage_.run(Scene::create());
    // Only one answer is queued, since no save may follow a refused start.
    answerNext(1901);
    entry->open();
    stage_.advance(0.2);
    EXPECT_TRUE(sentTo("game4/result/").empty());
    EXPECT_EQ(SingleButtonDialogScene::countShownDialog(stage_.runningScene()), 1);
}
