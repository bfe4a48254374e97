// Two players of one development server play whole matches in turns over real HTTP, each on its
// own device: its own data folder and desktop host, the game's models filled by its own login.
// Every round goes through the real screens: the status screen's play button, the versus item
// selection's start, a whole timed play on the play screen by a scripted player, the save of the
// round, the round's result and the match after it, whose close button fetches the match list
// again. After every save both players' match lists are compared with what the server says.

#include "PlayServer.h"
#include "ScriptedPlayer.h"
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
#include "engine/scene/TextureCache.h"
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
#include "play/GameScene2.h"
#include "play/ItemSelectScene.h"
#include "play/PlayScreens.h"
#include "play/RareItemDialog.h"
#include "play/RareItemModel.h"
#include "play/ResultModel.h"
#include "puzzle/ScoreLayers.h"
#include "versus/VersusScreens.h"
#include "versus/VsGameResultScene.h"
#include "versus/VsGameResultStatusScene.h"
#include "versus/VsItemSelectScene.h"
#include "versus/VsMatch.h"
#include "versus/VsModel.h"
#include "versus/VsStatusScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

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

// One player's phone: its data folder, its host, and the guest it signed in as.
struct Device {
    std::string label;
    std::string folder;
    std::shared_ptr<host::desktop::DesktopHost> host;
    std::string uid;
};

// How the other side sees the same match.
std::string mirrored(const std::string& situation) {
    static const std::map<std::string, std::string> other = {
        {VsModel::kYourTurn, VsModel::kTheirTurn}, {VsModel::kTheirTurn, VsModel::kYourTurn},
        {VsModel::kYouWin, VsModel::kYouLose},     {VsModel::kYouLose, VsModel::kYouWin},
        {VsModel::kDraw, VsModel::kDraw},          {VsModel::kGameOver, VsModel::kGameOver}};
    auto found = other.find(situation);
    return found == other.end() ? "?" : found->second;
}

// The points of one round as the rules give them: 3 to the higher score, 1 to the lower, 2 each
// for a tie.
std::pair<int, int> roundPoints(int a, int b) {
    return a > b ? std::pair{3, 1} : a < b ? std::pair{1, 3} : std::pair{2, 2};
}

class VersusServerTest : public ::testing::Test {
protected:
    explicit VersusServerTest(bool seededWorld = true) : server_({"--rare-rate", "0.5"}, seededWorld) {}

    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        host::setSettings(settings);
        FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR});
        for (const std::string& image : LoadingScene::imageQueue()) {
            TextureCache::getInstance()->addImage(image);
        }
        for (const std::string& sheet : LoadingScene::spriteSheets()) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        LocalizedString::resetForTesting();
        for (Device* device : {&a_, &b_}) {
            device->folder = stage_.writablePath() + device->label + "/";
            std::filesystem::create_directories(device->folder);
            device->host = std::make_shared<host::desktop::DesktopHost>(device->folder + "host");
        }
    }
    void TearDown() override {
        stage_.run(Scene::create());
        resetProcessState();
        host::setHost(nullptr);
        host::setSettings(host::Settings::defaults());
    }
    // What a process that starts has: nothing but the files in its data folder.
    void resetProcessState() {
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        host::pendingConnection().clear();
        UserModel::getInstance()->reset();
        VsModel::getInstance()->reset();
        ResultModel::getInstance()->clear();
        RareItemModel::getInstance()->clear();
        Routes::resetForTesting();
        ScreenTable::resetForTesting();
        AndroidLayer::resetActivityForTesting();
        GameSaver::setVersusAnswerHandler({});
        ItemSelectScene::setPlaySceneFactory({});
        UserDefault::destroyInstance();
    }
    // The game on the device comes up and signs in as its guest (a new one the first time), as
    // the login leaves the models.
    void use(Device& device) {
        stage_.run(Scene::create());
        resetProcessState();
        FileUtils::getInstance()->setWritablePath(device.folder);
        host::setHost(device.host);
        host_ = device.host.get();
        registerPlayScreens();
        registerVersusScreens();
        Routes::setRoute("main", [this] { ++mainVisits_; });
        auto parameters = Dictionary::create();
        parameters->setString(device.uid.empty() ? "0" : device.uid, "uid");
        auto login = send("user4/guest_login/", parameters);
        ASSERT_TRUE(login && login->getHeader() == 0) << device.label;
        UserModel* user = UserModel::getInstance();
        user->setGameUserId(login->getString("uid"));
        user->setIsGuest(true);
        user->setLv(login->getInt("lv"));
        user->setMilk(login->getInt("milk"));
        user->setReserveMilk(login->getInt("reserve_milk"));
        user->setPeal(login->getInt("pearl"));
        user->setItems(dynamic_cast<Array*>(login->getValue("items")));
        user->setExtendCost(login->getInt("extend_cost"));
        user->setExtendTime(login->getInt("extend_time"));
        VsModel* vs = VsModel::getInstance();
        vs->setSituations(dynamic_cast<Dictionary*>(login->getValue("situations")));
        vs->setNickName(login->getString("nickname"));
        device.uid = login->getString("uid");
        current_ = &device;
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

    // The player's match with the opponent in the device's match list: its situation and vsid,
    // or empty ones.
    std::pair<std::string, std::string> listed(const std::string& opponentUid) {
        Dictionary* situations = VsModel::getInstance()->getSituations();
        if (!situations) {
            return {};
        }
        for (const auto& [situation, value] : *situations) {
            auto* group = refCast<Array>(value.get());
            for (const auto& row : group ? *group : Array()) {
                auto* match = refCast<Dictionary>(row.get());
                if (match && JsonExt::textValue(match->objectForKey("opponent_uid")) == opponentUid) {
                    return {situation, JsonExt::textValue(match->objectForKey("vsid"))};
                }
            }
        }
        return {};
    }
    // The match as the server describes it to the signed-in player.
    RefPtr<TransferDataModel> describe(const std::string& vsid) {
        auto parameters = Dictionary::create();
        parameters->setString(vsid, "vsid");
        auto description = send("vs4/opponentStatus/", parameters);
        EXPECT_TRUE(description && description->getHeader() == 0) << "vsid " << vsid;
        return description && description->getHeader() == 0 ? description : nullptr;
    }
    // The status screen of the match with the opponent, opened as the main screen's list opens it
    // (by its vsid), or as a ranking row does before the pair has a match.
    VsStatusScene* openStatus(const Device& opponent) {
        RefPtr<TransferDataModel> description;
        const std::string vsid = listed(opponent.uid).second;
        if (!vsid.empty()) {
            description = describe(vsid);
        } else {
            auto parameters = Dictionary::create();
            parameters->setString(opponent.uid, "opponent_uid");
            description = send("vs4/opponent_user/", parameters);
        }
        EXPECT_TRUE(description && description->getHeader() == 0);
        if (!description || description->getHeader() != 0) {
            return nullptr;
        }
        VsModel::getInstance()->setMatchDescription(dynamic_cast<Dictionary*>(description->getDetail()));
        return showStatus();
    }
    VsStatusScene* showStatus() {
        Routes::goTo("versusStatus");
        stepUntil([&] { return running<VsStatusScene>() != nullptr; });
        stage_.advance(3);
        return running<VsStatusScene>();
    }
    // From the status screen on the stage: the items, a whole play, the round's result, and the
    // match after it, closed back to the list. Returns the play's score.
    int playFromStatus() {
        int score = -1;
        [&] {
            VsStatusScene* status = running<VsStatusScene>();
            ASSERT_TRUE(status);
            ASSERT_TRUE(status->getPlayButton()->isEnabled())
                << current_->label << " " << status->getMatch().situation();
            tapNode(status->getPlayButton());
            ASSERT_TRUE(stepUntil([&] { return running<VsItemSelectScene>() != nullptr; }));
            stage_.advance(1);
            if (running<VsItemSelectScene>()->getRareDialog()) {
                // The rare offer is declined.
                running<VsItemSelectScene>()->rareDialogCloseButton_Tapped(nullptr);
                stage_.advance(1);
            }
            tapNode(running<VsItemSelectScene>()->getPlayButton());
            ASSERT_TRUE(stepUntil([&] { return running<GameScene2>() != nullptr; }));
            RefPtr<GameScene2> play(running<GameScene2>());
            ASSERT_TRUE(play->isVersus());
            // The opening, sixty seconds of play, time up and the closing bonus, then the save.
            playtest::ScriptedPlayer player;
            for (int i = 0; i < 150 * 60 && !running<VsGameResultScene>(); ++i) {
                if (running<GameScene2>() == play.get()) {
                    player.act(stage_, *play);
                }
                frame();
            }
            ASSERT_TRUE(running<VsGameResultScene>())
                << "the play did not reach its result; state " << int(play->state()) << " left "
                << play->remainingSeconds();
            EXPECT_EQ(play->remainingSeconds(), 0);
            EXPECT_GT(player.moves, 10);
            score = int(play->scoreBoard()->getScore());
            EXPECT_GT(score, 0);
            EXPECT_EQ(ResultModel::getInstance()->getScore(), score);
            lastOutcome_ = play->outcome();
            EXPECT_NE(VsModel::getInstance()->getVsid(), "-1") << "the save's vsid is adopted";

            // The round's result counts up, then leads to the match after it.
            stage_.advance(5);
            ASSERT_TRUE(running<VsGameResultScene>()->getCloseButton()->isVisible());
            tapNode(running<VsGameResultScene>()->getCloseButton());
            ASSERT_TRUE(stepUntil([&] { return running<VsGameResultStatusScene>() != nullptr; }));
            stage_.advance(3);
            auto* after = running<VsGameResultStatusScene>();
            ASSERT_TRUE(after);
            // It shows the round just played as the player's own.
            const VsMatchView& match = after->getMatch();
            bool shown = false;
            for (int round = 0; round < VsMatchView::kRounds; ++round) {
                shown = shown || match.round(round).self == score;
            }
            EXPECT_TRUE(shown) << "score " << score;
            const int visits = mainVisits_;
            tapNode(after->getCloseButton());
            ASSERT_TRUE(stepUntil([&] {
                stage_.advance(0.1);
                return mainVisits_ > visits;
            }));
            EXPECT_TRUE(UserModel::getInstance()->getIsVsMode()) << "back on the versus tab";
            ASSERT_TRUE(stepUntil([&] { return !LoadingLayer::isShowing(); }));
        }();
        return score;
    }
    int playRound(const Device& opponent) {
        EXPECT_TRUE(openStatus(opponent));
        return running<VsStatusScene>() ? playFromStatus() : -1;
    }
    // The match in the signed-in player's list (refreshed by the last screen or login) against
    // what the server says of it now. Returns the situation listed.
    std::string expectListAgrees(const Device& opponent) {
        const auto [situation, vsid] = listed(opponent.uid);
        EXPECT_FALSE(vsid.empty()) << current_->label << " does not list the match";
        if (vsid.empty()) {
            return {};
        }
        RefPtr<TransferDataModel> server = describe(vsid);
        EXPECT_TRUE(server);
        if (server) {
            EXPECT_EQ(situation, server->getString("situation")) << current_->label;
        }
        return situation;
    }
    // After a save on `self`: both players' lists agree with the server and with each other.
    void expectBothListsAgree(Device& self, Device& opponent) {
        const std::string seenBySelf = expectListAgrees(opponent);
        use(opponent);
        const std::string seenByOpponent = expectListAgrees(self);
        EXPECT_EQ(seenByOpponent, mirrored(seenBySelf));
        use(self);
    }
    // The scores of the match as the player's status reads them.
    VsMatchView statusOf(const Device& opponent) {
        VsStatusScene* status = openStatus(opponent);
        return status ? status->getMatch() : VsMatchView();
    }

    playtest::PlayServer server_;
    engine::testing::Stage stage_;
    Device a_{"A", {}, {}, {}};
    Device b_{"B", {}, {}, {}};
    Device* current_ = nullptr;
    host::desktop::DesktopHost* host_ = nullptr;
    PlayOutcome lastOutcome_;
    int mainVisits_ = 0;
};

TEST_F(VersusServerTest, TwoPlayersPlayAWholeMatchInTurnsAndSeeTheOutcomeTheScoresGive) {
    use(b_);
    use(a_);
    ASSERT_NE(a_.uid, b_.uid);
    std::map<const Device*, std::vector<int>> scores;

    // A1, B1 B2, A2 A3, B3.
    const std::vector<std::pair<Device*, Device*>> turns = {{&a_, &b_}, {&b_, &a_}, {&b_, &a_},
                                                            {&a_, &b_}, {&a_, &b_}, {&b_, &a_}};
    for (const auto& [self, opponent] : turns) {
        if (current_ != self) {
            use(*self);
        }
        const int score = playRound(*opponent);
        ASSERT_GT(score, 0) << self->label << " round " << scores[self].size() + 1;
        scores[self].push_back(score);
        expectBothListsAgree(*self, *opponent);
        if (scores[&a_].size() == 1 && scores[&b_].empty()) {
            // B has not played round 1: A's score stays hidden from B, and A may not play out of turn.
            EXPECT_EQ(statusOf(b_).round(0).self, scores[&a_][0]);
            EXPECT_FALSE(running<VsStatusScene>()->getPlayButton()->isEnabled());
            use(b_);
            const VsMatchView seenByB = statusOf(a_);
            EXPECT_EQ(seenByB.situation(), VsModel::kYourTurn);
            EXPECT_TRUE(seenByB.round(0).hidden);
            EXPECT_EQ(seenByB.total().opponent, 0);
            use(a_);
        }
    }

    // The outcome the scores give, as both players see it.
    int pointsA = 0, pointsB = 0, totalA = 0, totalB = 0;
    for (int round = 0; round < 3; ++round) {
        const auto [forA, forB] = roundPoints(scores[&a_][round], scores[&b_][round]);
        pointsA += forA;
        pointsB += forB;
        totalA += scores[&a_][round];
        totalB += scores[&b_][round];
    }
    const std::string expectedForA = pointsA > pointsB   ? VsModel::kYouWin
                                     : pointsA < pointsB ? VsModel::kYouLose
                                                         : VsModel::kDraw;
    use(a_);
    EXPECT_EQ(listed(b_.uid).first, expectedForA);
    const VsMatchView endA = statusOf(b_);
    EXPECT_EQ(endA.situation(), expectedForA);
    EXPECT_EQ(endA.total().self, totalA);
    EXPECT_EQ(endA.total().opponent, totalB);
    EXPECT_EQ(endA.total().selfPoints, pointsA);
    EXPECT_EQ(endA.total().opponentPoints, pointsB);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(endA.round(round).self, scores[&a_][round]);
        EXPECT_EQ(endA.round(round).opponent, scores[&b_][round]);
    }
    // Over: only a new match against the same opponent is offered.
    EXPECT_EQ(running<VsStatusScene>()->getPlayButton()->getTag(), VsStatusScene::kPlayAgainTag);
    use(b_);
    const VsMatchView endB = statusOf(a_);
    EXPECT_EQ(endB.situation(), mirrored(expectedForA));
    EXPECT_EQ(endB.total().self, totalB);
    EXPECT_EQ(endB.total().selfPoints, pointsB);
    EXPECT_FALSE(endB.round(2).hidden);
}

TEST_F(VersusServerTest, ATurnNotPlayedWithinTheLimitEndsTheMatchInGameOverForBoth) {
    use(b_);
    use(a_);
    ASSERT_GT(playRound(b_), 0);
    expectBothListsAgree(a_, b_);
    auto advance = Dictionary::create();
    advance->setString(std::to_string(3 * 24 * 3600 + 60), "advance");
    auto clock = send("admin4/clock/", advance);
    ASSERT_TRUE(clock && clock->getHeader() == 0);

    for (const auto& [self, opponent] : {std::pair{&a_, &b_}, std::pair{&b_, &a_}}) {
        use(*self);
        EXPECT_EQ(expectListAgrees(*opponent), VsModel::kGameOver) << self->label;
        VsStatusScene* status = openStatus(*opponent);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->getMatch().situation(), VsModel::kGameOver) << self->label;
        // Over for both: each may only start a new match against the other.
        EXPECT_EQ(status->getPlayButton()->getTag(), VsStatusScene::kPlayAgainTag);
        // B never played: A's round-1 score stays hidden from B even now.
        if (self == &b_) {
            EXPECT_TRUE(status->getMatch().round(0).hidden);
        }
    }
}

// A world of only the two new guests, so the server's random pick can only be the other one.
class RandomMatchTest : public VersusServerTest {
protected:
    RandomMatchTest() : VersusServerTest(false) {}
};

TEST_F(RandomMatchTest, TwoNewGuestsMeetByChanceAndPlayTheirFirstRound) {
    use(b_);
    use(a_);
    // The random button's request, and the model as its answer leaves it.
    auto parameters = Dictionary::create();
    parameters->setString("-1", "fid");
    parameters->setString("-1", "access_token");
    parameters->setString(a_.uid, "uid");
    parameters->setString("0", "nn_flg");
    auto random = send("vs4/opponent_random/", parameters);
    ASSERT_TRUE(random && random->getHeader() == 0);
    EXPECT_EQ(random->getString("opponent_uid"), b_.uid);
    EXPECT_EQ(random->getString("vsid"), "-1");
    VsModel* vs = VsModel::getInstance();
    vs->setMatchDescription(dynamic_cast<Dictionary*>(random->getDetail()));
    vs->setRandomFlg(true);
    vs->setFriendFlg(false);
    ASSERT_TRUE(showStatus());
    const int score = playFromStatus();
    ASSERT_GT(score, 0);
    EXPECT_EQ(lastOutcome_.randomFlag, 1) << "the round is saved as a random match's";
    EXPECT_EQ(lastOutcome_.opponentUid, b_.uid);
    expectBothListsAgree(a_, b_);
    EXPECT_EQ(listed(b_.uid).first, VsModel::kTheirTurn);

    // B finds the match in the list, A's score hidden; the two now have a running match, so the
    // server has nobody left to offer B by chance.
    use(b_);
    EXPECT_EQ(listed(a_.uid).first, VsModel::kYourTurn);
    const VsMatchView seenByB = statusOf(a_);
    EXPECT_TRUE(seenByB.round(0).hidden);
    EXPECT_TRUE(running<VsStatusScene>()->getPlayButton()->isEnabled());
    parameters->setString(b_.uid, "uid");
    auto nobody = send("vs4/opponent_random/", parameters);
    ASSERT_TRUE(nobody);
    EXPECT_EQ(nobody->getHeader(), 4901);
}

} // namespace
