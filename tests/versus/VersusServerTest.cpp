// Two players of one development server play a whole match in turns over real HTTP through the
// desktop host's transport, each turn through the real versus screens: the status screen's play
// button, the versus item selection's start, the save of the round and the result status, whose
// close button fetches the match list again. The round itself is a stand-in play screen that
// ends at once with the turn's score (whole timed plays are proven by the play flow's own test).

#include "PlayServer.h"
#include "app/AndroidLayer.h"
#include "app/LoadingScene.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/testing/Stage.h"
#include "host/Callbacks.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkCache.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/GameSaver.h"
#include "play/ItemSelectScene.h"
#include "play/RareItemDialog.h"
#include "play/ResultModel.h"
#include "versus/VersusScreens.h"
#include "versus/VsGameResultScene.h"
#include "versus/VsGameResultStatusScene.h"
#include "versus/VsItemSelectScene.h"
#include "versus/VsMatch.h"
#include "versus/VsModel.h"
#include "versus/VsStatusScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace engine;

class Answer : public Ref {
public:
    void succeeded(TransferDataModel* answer) {
        model = answer;
        done = true;
    }
    void failed() { done = true; }
    RefPtr<TransferDataModel> model;
    bool done = false;
};

// The play screen's stand-in: on entering it saves the round with the score it was given.
class RoundScreen : public AndroidLayer {
public:
    static RefPtr<RoundScreen> create(const PlaySetup& setup, int score) {
        auto screen = makeRef<RoundScreen>();
        screen->setup_ = setup;
        screen->score_ = score;
        return screen->init() ? screen : nullptr;
    }
    void onEnter() override {
        AndroidLayer::onEnter();
        PlayOutcome outcome;
        outcome.versus = setup_.versus;
        outcome.score = static_cast<std::uint32_t>(score_);
        outcome.vsid = setup_.vsid;
        outcome.opponentUid = setup_.opponentUid;
        outcome.randomFlag = setup_.randomFlag;
        GameSaver::saveGameResult(this, outcome);
    }

private:
    PlaySetup setup_;
    int score_ = 0;
};

struct Player {
    std::string uid;
    std::string name;
};

class VersusServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        host::setSettings(settings);
        host_ = std::make_shared<host::desktop::DesktopHost>(stage_.writablePath() + "host");
        host::setHost(host_);
        FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR});
        LocalizedString::resetForTesting();
        for (const std::string& sheet : LoadingScene::spriteSheets()) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        reset();
        registerVersusScreens();
        Routes::setRoute("main", [this] { ++mainVisits_; });
        ItemSelectScene::setPlaySceneFactory([this](const PlaySetup& setup) {
            auto scene = Scene::create();
            scene->addChild(RoundScreen::create(setup, nextScore_));
            return scene;
        });
    }
    void TearDown() override {
        ItemSelectScene::setPlaySceneFactory({});
        LoadingLayer::destroyInstance();
        reset();
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
    }
    void reset() {
        NetworkCache::shared()->resetForTesting();
        host::pendingConnection().clear();
        UserModel::getInstance()->reset();
        VsModel::getInstance()->reset();
        Routes::resetForTesting();
        ScreenTable::resetForTesting();
        AndroidLayer::resetActivityForTesting();
        GameSaver::setVersusAnswerHandler({});
    }
    void frame() {
        stage_.step();
        host_->drain();
    }
    template <typename Condition> bool stepUntil(Condition condition, int frames = 600) {
        for (int i = 0; i < frames && !condition(); ++i) {
            frame();
        }
        return condition();
    }
    RefPtr<TransferDataModel> send(const std::string& path,
                                   RefPtr<Dictionary> parameters = Dictionary::create()) {
        auto answer = makeRef<Answer>();
        auto request = NetworkManager::create();
        request->setTarget(answer.get(), &Answer::succeeded, &Answer::failed);
        request->asyncConnection(path, parameters.get());
        stepUntil([&] { return answer->done; });
        return answer->model;
    }
    // Signs in as the guest (a new one for an empty uid), as the login leaves the models.
    Player signIn(const std::string& uid) {
        auto parameters = Dictionary::create();
        parameters->setString(uid.empty() ? "0" : uid, "uid");
        auto login = send("user4/guest_login/", parameters);
        EXPECT_TRUE(login && login->getHeader() == 0);
        if (!login) {
            return {};
        }
        UserModel* user = UserModel::getInstance();
        VsModel::getInstance()->reset();
        user->setGameUserId(login->getString("uid"));
        user->setIsGuest(true);
        user->setLv(login->getInt("lv"));
        user->setMilk(login->getInt("milk"));
        user->setReserveMilk(login->getInt("reserve_milk"));
        user->setPeal(login->getInt("pearl"));
        user->setItems(dynamic_cast<Array*>(login->getValue("items")));
        VsModel::getInstance()->setSituations(dynamic_cast<Dictionary*>(login->getValue("situations")));
        return {login->getString("uid"), login->getString("name")};
    }
    template <typename T> T* running() {
        Scene* scene = stage_.runningScene();
        return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren().front().get())
                                                      : nullptr;
    }
    void tapNode(Node* node) {
        ASSERT_TRUE(node);
        const Size size = node->getContentSize();
        stage_.tap(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
        frame();
    }
    // The match with the opponent as the server describes it now, on the status screen.
    VsStatusScene* openStatus(const Player& opponent) {
        auto parameters = Dictionary::create();
        parameters->setString(opponent.uid, "opponent_uid");
        parameters->setString(vsid_, "vsid");
        // Once the match exists it is asked for by its id (a finished one too).
        auto description = send(vsid_ == "-1" ? "vs4/opponent_user/" : "vs4/opponentStatus/", parameters);
        EXPECT_TRUE(description && description->getHeader() == 0);
        if (!description) {
            return nullptr;
        }
        VsModel::getInstance()->setMatchDescription(dynamic_cast<Dictionary*>(description->getDetail()));
        Routes::goTo("versusStatus");
        stepUntil([&] { return running<VsStatusScene>() != nullptr; });
        stage_.advance(3);
        return running<VsStatusScene>();
    }
    // One turn of the player: its rounds through the screens, each saved with the next score.
    void playTurn(const Player& self, const Player& opponent, std::initializer_list<int> scores) {
        signIn(self.uid);
        for (int score : scores) {
            VsStatusScene* status = openStatus(opponent);
            ASSERT_TRUE(status);
            ASSERT_TRUE(status->getPlayButton()->isEnabled())
                << self.name << " " << status->getMatch().situation();
            tapNode(status->getPlayButton());
            ASSERT_TRUE(stepUntil([&] { return running<VsItemSelectScene>() != nullptr; }));
            stage_.advance(1);
            if (running<VsItemSelectScene>()->getRareDialog()) {
                // The rare offer is declined.
                running<VsItemSelectScene>()->rareDialogCloseButton_Tapped(nullptr);
                stage_.advance(1);
            }
            nextScore_ = score;
            tapNode(running<VsItemSelectScene>()->getPlayButton());
            ASSERT_TRUE(stepUntil([&] { return running<VsGameResultScene>() != nullptr; }));
            vsid_ = VsModel::getInstance()->getVsid();
            EXPECT_NE(vsid_, "-1");
            // The round's result counts up, then leads to the match after it.
            stage_.advance(4);
            ASSERT_TRUE(running<VsGameResultScene>()->getCloseButton()->isVisible());
            tapNode(running<VsGameResultScene>()->getCloseButton());
            stage_.advance(1);
            ASSERT_TRUE(stepUntil([&] { return running<VsGameResultStatusScene>() != nullptr; }));
            stage_.advance(3);
            auto* after = running<VsGameResultStatusScene>();
            ASSERT_TRUE(after);
            const int visits = mainVisits_;
            tapNode(after->getCloseButton());
            ASSERT_TRUE(stepUntil([&] {
                stage_.advance(0.1);
                return mainVisits_ > visits;
            }));
            ASSERT_TRUE(stepUntil([&] { return !LoadingLayer::isShowing(); }));
        }
    }
    // The match as the player's status screen reads it.
    VsMatchView matchOf(const Player& self, const Player& opponent) {
        signIn(self.uid);
        openStatus(opponent);
        return VsMatchView::current();
    }

    playtest::PlayServer server_;
    engine::testing::Stage stage_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
    int nextScore_ = 0;
    int mainVisits_ = 0;
    std::string vsid_ = "-1";
};

TEST_F(VersusServerTest, TwoPlayersPlayAWholeMatchInTurnsAndSeeTheOutcomeTheServerDecided) {
    const Player a = signIn("");
    const Player b = signIn("");
    ASSERT_FALSE(a.uid.empty());
    ASSERT_NE(a.uid, b.uid);

    playTurn(a, b, {300000}); // A1
    {
        const VsMatchView seenByA = matchOf(a, b);
        EXPECT_EQ(seenByA.situation(), VsModel::kTheirTurn);
        const VsMatchView seenByB = matchOf(b, a);
        EXPECT_EQ(seenByB.situation(), VsModel::kYourTurn);
        // B has not played round 1: A's score stays hidden from B.
        EXPECT_TRUE(seenByB.round(0).hidden);
        EXPECT_EQ(seenByB.total().opponent, 0);
        // A may not play out of turn: the status offers no play.
        signIn(a.uid);
        EXPECT_FALSE(openStatus(b)->getPlayButton()->isEnabled());
    }
    playTurn(b, a, {250000, 400000}); // B1 B2
    EXPECT_EQ(matchOf(a, b).situation(), VsModel::kYourTurn);
    playTurn(a, b, {350000, 500000}); // A2 A3
    EXPECT_EQ(matchOf(b, a).situation(), VsModel::kYourTurn);
    playTurn(b, a, {200000}); // B3

    // Rounds: A 300000 > 250000, B 400000 > 350000, A 500000 > 200000: A wins two rounds of three.
    const VsMatchView endA = matchOf(a, b);
    const VsMatchView endB = matchOf(b, a);
    EXPECT_EQ(endA.situation(), VsModel::kYouWin);
    EXPECT_EQ(endB.situation(), VsModel::kYouLose);
    EXPECT_EQ(endA.total().self, 1150000);
    EXPECT_EQ(endA.total().opponent, 850000);
    EXPECT_EQ(endB.total().self, 850000);
    EXPECT_EQ(endA.total().selfPoints, endB.total().opponentPoints);
    EXPECT_GT(endA.total().selfPoints, endA.total().opponentPoints);
    EXPECT_FALSE(endB.round(2).hidden);
}

} // namespace

namespace {

TEST_F(VersusServerTest, ATurnNotPlayedWithinTheLimitEndsTheMatchForBoth) {
    const Player a = signIn("");
    const Player b = signIn("");
    playTurn(a, b, {300000});
    auto advance = Dictionary::create();
    advance->setString(std::to_string(3 * 24 * 3600 + 60), "advance");
    auto clock = send("admin4/clock/", advance);
    ASSERT_TRUE(clock && clock->getHeader() == 0);

    for (const auto& [self, opponent] : {std::pair{a, b}, std::pair{b, a}}) {
        signIn(self.uid);
        VsStatusScene* status = openStatus(opponent);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->getMatch().situation(), VsModel::kGameOver) << self.name;
        // Over for both: each may only start a new match against the other.
        EXPECT_EQ(status->getPlayButton()->getTag(), VsStatusScene::kPlayAgainTag);
        // B never played: A's round-1 score stays hidden from B even now.
        if (self.uid == b.uid) {
            EXPECT_TRUE(status->getMatch().round(0).hidden);
        }
    }
}

} // namespace
