// Whole plays against the development server, over real HTTP through the desktop host's transport:
// the item selection starts the play (the server takes the milk and the pearls), a scripted player
// plays the timed play through the play screen to its end, and the save lands on the server, also
// when the server was down at the end of the play or its first answer was lost; and a versus round
// left in the background reaches the server at the next login after the process died.
#include "PlayServer.h"
#include "ScriptedPlayer.h"

#include "app/AndroidLayer.h"
#include "app/LoadingScene.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/testing/Stage.h"
#include "engine/ui/MenuItem.h"
#include "host/Callbacks.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/HttpTransport.h"
#include "model/UserModel.h"
#include "net/JsonConverter.h"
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
#include "play/SleepData.h"
#include "puzzle/PuzzleBlock2.h"
#include "puzzle/PuzzleBoard2.h"
#include "puzzle/PuzzleBoardLayer.h"
#include "puzzle/ScoreLayers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace playtest {
namespace {

using engine::Dictionary;
using engine::RefPtr;

// The desktop host, which can lose the answer of the first save: the server gets the request and
// saves the play, the game hears that the transfer failed (a time-out after the server answered).
class LosingHost : public host::desktop::DesktopHost {
public:
    using DesktopHost::DesktopHost;
    void postServer(const std::string& baseUrl, const std::string& path, const std::string& body) override {
        if (loseNextSave && path == GameSaver::kSinglePath) {
            loseNextSave = false;
            host::desktop::HttpResult result = host::desktop::httpPost(baseUrl + path, body, {});
            savedWhileLost = result.ok;
            host::callBackFeildConnection("the answer did not arrive in time");
            return;
        }
        DesktopHost::postServer(baseUrl, path, body);
    }
    bool loseNextSave = false;
    bool savedWhileLost = false;
};

// One answer, kept.
class Answer : public engine::Ref {
public:
    void succeeded(TransferDataModel* answer) {
        model = answer;
        done = true;
    }
    void failed() { done = true; }
    RefPtr<TransferDataModel> model;
    bool done = false;
};

class PlayFlowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        host::setSettings(settings);
        host_ = std::make_shared<LosingHost>(stage_.writablePath() + "host");
        host::setHost(host_);
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR});
        for (const std::string& image : LoadingScene::imageQueue()) {
            engine::TextureCache::getInstance()->addImage(image);
        }
        for (const std::string& sheet : LoadingScene::spriteSheets()) {
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        LocalizedString::resetForTesting();
        resetProcessState();
        Routes::setRoute("result", [this] { routesTaken_.push_back("result"); });
        Routes::setRoute("main", [this] { routesTaken_.push_back("main"); });
        // The game's own save, watched.
        GameScene2::setSaveHandler([this](GameScene2& screen, const PlayOutcome& outcome) {
            saveStarted_ = true;
            GameSaver::saveGameResult(&screen, outcome);
        });
    }
    void TearDown() override {
        GameScene2::setSaveHandler({});
        LoadingLayer::destroyInstance();
        resetProcessState();
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
    }
    // What a process that starts again has: nothing but the files on disk.
    void resetProcessState() {
        NetworkCache::shared()->resetForTesting();
        host::pendingConnection().clear();
        UserModel::getInstance()->reset();
        Routes::resetForTesting();
        ScreenTable::resetForTesting();
        AndroidLayer::resetActivityForTesting();
        GameSaver::setVersusAnswerHandler({});
        engine::UserDefault::destroyInstance();
    }

    void frame() {
        stage_.step();
        host_->drain();
    }
    template <typename Condition> bool stepUntil(Condition condition, int frames = 120) {
        for (int i = 0; i < frames && !condition(); ++i) {
            frame();
        }
        return condition();
    }
    RefPtr<TransferDataModel> send(const std::string& path,
                                   RefPtr<Dictionary> parameters = Dictionary::create()) {
        auto answer = engine::makeRef<Answer>();
        auto request = NetworkManager::create();
        request->setTarget(answer.get(), &Answer::succeeded, &Answer::failed);
        request->asyncConnection(path, parameters.get());
        stepUntil([&] { return answer->done; });
        return answer->model;
    }
    RefPtr<TransferDataModel> guestLogin(const std::string& uid) {
        auto parameters = Dictionary::create();
        parameters->setString(uid, "uid");
        return send("user4/guest_login/", parameters);
    }
    int serverPearls() {
        auto answer = send("user4/get_pearl");
        return answer ? JsonExt::intValue(answer->getDetail()) : -1;
    }
    // Signs in as a new guest and fills the model as the login screens do.
    void signInAsNewGuest() {
        auto login = guestLogin("0");
        ASSERT_TRUE(login);
        ASSERT_EQ(login->getHeader(), 0);
        UserModel* user = UserModel::getInstance();
        user->setIsGuest(true);
        user->setGameUserId(login->getString("uid"));
        user->setLv(login->getInt("lv"));
        user->setMilk(login->getInt("milk"));
        user->setReserveMilk(login->getInt("reserve_milk"));
        user->setItems(dynamic_cast<engine::Array*>(login->getValue("items")));
        user->setExtendCost(login->getInt("extend_cost"));
        user->setExtendTime(login->getInt("extend_time"));
        user->setPeal(serverPearls());
    }
    GameScene2* runningPlay() {
        engine::Scene* scene = stage_.runningScene();
        return scene && !scene->getChildren().empty()
                   ? dynamic_cast<GameScene2*>(scene->getChildren().front().get())
                   : nullptr;
    }
    ItemSelectScene* runningItemSelect() {
        engine::Scene* scene = stage_.runningScene();
        return scene && !scene->getChildren().empty()
                   ? dynamic_cast<ItemSelectScene*>(scene->getChildren().front().get())
                   : nullptr;
    }
    void tapNode(engine::Node* node) {
        ASSERT_TRUE(node);
        const engine::Size size = node->getContentSize();
        stage_.tap(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        frame();
    }
    // From the item list to the play screen, buying the rare offer on the way.
    GameScene2* startPlayWithItems() {
        registerPlayScreens();
        Routes::setRoute("result", [this] { routesTaken_.push_back("result"); });
        Routes::setRoute("main", [this] { routesTaken_.push_back("main"); });
        EXPECT_TRUE(Routes::goTo("itemSelect"));
        EXPECT_TRUE(stepUntil([&] { return runningItemSelect() != nullptr; }));
        ItemSelectScene* items = runningItemSelect();
        if (!items) {
            return nullptr;
        }
        stage_.advance(0.6);
        if (RareItemDialog* rare = items->getRareDialog()) {
            // Bought: its pearls go with the start.
            tapNode(rare->getUseButton());
        }
        stage_.advance(0.1);
        tapNode(items->getPlayButton());
        EXPECT_TRUE(stepUntil([&] { return runningPlay() != nullptr; }));
        return runningPlay();
    }
    // Plays until the clock has run out and the board has finished (the save is then on its way).
    void playToTheEnd(GameScene2& play, const std::function<void()>& atTimeUp = {}) {
        bool timeUpSeen = false;
        // The opening, 60 seconds, the 10 seconds of the time stop, time up, and the closing bonus.
        // The player taps no special block, so the bonus fires all it left on the board and those
        // its own refills bring: half a minute and more. Three minutes cover it all.
        for (int i = 0; i < 180 * 60 && !saveStarted_; ++i) {
            player_.act(stage_, play);
            frame();
            if (!timeUpSeen && play.remainingSeconds() == 0) {
                timeUpSeen = true;
                if (atTimeUp) {
                    atTimeUp();
                }
            }
        }
        ASSERT_TRUE(timeUpSeen) << "state " << int(play.state()) << " left " << play.remainingSeconds();
        ASSERT_TRUE(saveStarted_) << "board state " << int(play.board().boardState()) << "state "
                                  << int(play.state()) << " left " << play.remainingSeconds() << " moves "
                                  << player_.moves;
    }
    // The player's row of this week's ranking, as the next login shows it.
    int weeklyScoreOf(const std::string& uid) {
        auto login = guestLogin(uid);
        auto* weekly = login ? dynamic_cast<engine::Array*>(login->getValue("weekly")) : nullptr;
        for (const auto& row : weekly ? *weekly : engine::Array()) {
            auto* entry = dynamic_cast<Dictionary*>(row.get());
            if (entry && entry->valueForKey("uid") == uid) {
                return JsonExt::intValue(entry->objectForKey("score"));
            }
        }
        return -1;
    }
    int bestScoreOf(const std::string& uid) {
        auto parameters = Dictionary::create();
        parameters->setString(uid, "target_uid");
        auto profile = send("user4/getProfile/", parameters);
        return profile ? profile->getInt("best_score") : -1;
    }
    int eventPointsOf() {
        auto ranking = send("event4/getWorldRanking/");
        if (!ranking || ranking->getHeader() != 0) {
            return -1;
        }
        auto* event = dynamic_cast<Dictionary*>(ranking->getValue("event"));
        return event ? JsonExt::intValue(event->objectForKey("self_pt")) : -1;
    }
    YesNoDialogScene* saveDialog(GameScene2& play, int tag) {
        return play.getChildByTag<YesNoDialogScene>(tag);
    }
    void press(engine::MenuItem* button) {
        ASSERT_TRUE(button);
        stage_.advance(1.0);
        tapNode(button);
    }

    // The first item list offers the time stop (r2) with this seed.
    PlayServer server_{{"--rare-rate", "1", "--random-seed", "7"}};
    engine::testing::Stage stage_;
    std::shared_ptr<LosingHost> host_;
    ScriptedPlayer player_;
    std::vector<std::string> routesTaken_;
    bool saveStarted_ = false;
};

TEST_F(PlayFlowServerTest, AGuestsPlayWithItemsIsPaidPlayedAndSavedOnTheServer) {
    signInAsNewGuest();
    UserModel* user = UserModel::getInstance();
    const std::string uid = user->getGameUserId();
    const int pearlsBefore = user->getPeal();
    const int milkBefore = user->getMilk();
    GameScene2* play = startPlayWithItems();
    ASSERT_TRUE(play);
    // Roulette (level 1, 1 pearl) and a bought rare offer (4 pearls) were taken on the server, with one milk.
    EXPECT_EQ(ResultModel::getInstance()->getUseItemsNormal(), "n1");
    EXPECT_EQ(ResultModel::getInstance()->getUseItemsRare(), "r2");
    const int price = 1 + 4;
    EXPECT_EQ(serverPearls(), pearlsBefore - price);
    EXPECT_EQ(user->getPeal(), pearlsBefore - price);
    EXPECT_EQ(user->getUsedPearl(), price);
    EXPECT_EQ(guestLogin(uid)->getInt("milk"), milkBefore - 1);

    playToTheEnd(*play);
    EXPECT_FALSE(play->usedItem().r2) << "the time stop ran at time zero";
    ASSERT_TRUE(stepUntil([&] { return !routesTaken_.empty(); }));
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"result"});
    ResultModel* result = ResultModel::getInstance();
    EXPECT_GT(player_.moves, 10);
    EXPECT_GT(result->getScore(), 0);
    EXPECT_EQ(result->getScore(), int(play->scoreBoard()->getScore()));
    const int total = result->getScore() + result->getBonusLvScore();
    EXPECT_EQ(result->getScoreBest(), total);
    EXPECT_EQ(bestScoreOf(uid), total);
    EXPECT_EQ(weeklyScoreOf(uid), total);
}

TEST_F(PlayFlowServerTest, AServerDownAtTheEndOfThePlayGetsTheResultOnceItIsBack) {
    signInAsNewGuest();
    const std::string uid = UserModel::getInstance()->getGameUserId();
    GameScene2* play = startPlayWithItems();
    ASSERT_TRUE(play);
    playToTheEnd(*play, [&] { server_.stop(); });
    ASSERT_TRUE(stepUntil([&] { return saveDialog(*play, GameSaver::kFailDialogTag) != nullptr; }));
    EXPECT_TRUE(routesTaken_.empty());
    // Still down: the warning's "send again" fails too, and the dialog comes back.
    press(saveDialog(*play, GameSaver::kFailDialogTag)->getNoButton());
    press(saveDialog(*play, GameSaver::kWarningDialogTag)->getNoButton());
    ASSERT_TRUE(stepUntil([&] { return saveDialog(*play, GameSaver::kFailDialogTag) != nullptr; }));
    EXPECT_EQ(ResultModel::getInstance()->getScoreBest(), 0);

    ASSERT_TRUE(server_.start());
    press(saveDialog(*play, GameSaver::kFailDialogTag)->getYesButton());
    ASSERT_TRUE(stepUntil([&] { return !routesTaken_.empty(); }));
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"result"});
    const int total = ResultModel::getInstance()->getScore() + ResultModel::getInstance()->getBonusLvScore();
    EXPECT_GT(total, 0);
    EXPECT_EQ(bestScoreOf(uid), total);
    EXPECT_EQ(weeklyScoreOf(uid), total);
}

TEST_F(PlayFlowServerTest, AResultWhoseAnswerWasLostIsCountedOnceWhenSentAgain) {
    signInAsNewGuest();
    const std::string uid = UserModel::getInstance()->getGameUserId();
    const int levelBefore = UserModel::getInstance()->getLv();
    GameScene2* play = startPlayWithItems();
    ASSERT_TRUE(play);
    host_->loseNextSave = true;
    playToTheEnd(*play);
    ASSERT_TRUE(stepUntil([&] { return saveDialog(*play, GameSaver::kFailDialogTag) != nullptr; }));
    EXPECT_TRUE(host_->savedWhileLost);
    const int pointsAfterFirst = eventPointsOf();
    EXPECT_GT(pointsAfterFirst, 0) << "the seed's running event counts the play";

    press(saveDialog(*play, GameSaver::kFailDialogTag)->getYesButton());
    ASSERT_TRUE(stepUntil([&] { return !routesTaken_.empty(); }));
    EXPECT_EQ(routesTaken_, std::vector<std::string>{"result"});
    ResultModel* result = ResultModel::getInstance();
    const int total = result->getScore() + result->getBonusLvScore();
    EXPECT_EQ(result->getScoreBest(), total);
    EXPECT_EQ(weeklyScoreOf(uid), total);
    // Nothing counted twice: the event points and the experience are those of one play.
    EXPECT_EQ(eventPointsOf(), pointsAfterFirst);
    auto login = guestLogin(uid);
    EXPECT_EQ(login->getInt("lv"), levelBefore + (result->getIsLevelUp() ? 1 : 0));
}

TEST_F(PlayFlowServerTest, AVersusRoundLeftInTheBackgroundReachesTheServerAtTheNextLogin) {
    signInAsNewGuest();
    const std::string uid = UserModel::getInstance()->getGameUserId();
    // A first round against the seed's guest Mochi: the match does not exist yet.
    const std::string opponent = "8";
    auto start = Dictionary::create();
    start->setString("-1", "vsid");
    start->setString(opponent, "opponent_uid");
    start->setString("0", "random_flg");
    start->setString("", "use_items");
    start->setString("", "use_items_rare");
    auto started = send("vs4/start/", start);
    ASSERT_TRUE(started);
    ASSERT_EQ(started->getHeader(), 0);

    PlaySetup setup;
    setup.versus = true;
    setup.vsid = "-1";
    setup.opponentUid = opponent;
    UserModel::getInstance()->setIsVsMode(true);
    stage_.run(GameScene2::createScene(setup));
    GameScene2* play = runningPlay();
    ASSERT_TRUE(play);
    for (int i = 0; i < 20 * 60; ++i) {
        player_.act(stage_, *play);
        frame();
    }
    ASSERT_EQ(play->state(), PlayState::Playing);
    const int score = int(play->scoreBoard()->getScore());
    EXPECT_GT(score, 0);
    engine::NotificationCenter::getInstance()->postNotification(GameScene2::kDidEnterBackground);
    EXPECT_TRUE(SleepData::hasSleepData());

    // The process dies in the background: only the store on disk is left.
    stage_.run(engine::Scene::create());
    resetProcessState();
    ASSERT_TRUE(SleepData::hasSleepData());

    auto login = guestLogin(uid);
    ASSERT_EQ(login->getHeader(), 0);
    UserModel::getInstance()->setIsGuest(true);
    UserModel::getInstance()->setGameUserId(login->getString("uid"));
    ASSERT_TRUE(saveVsGameData(SleepDataSender::Title));
    ASSERT_TRUE(stepUntil([] { return !SleepData::hasSleepData(); }));
    // Delivered once: the next login sends nothing more.
    EXPECT_FALSE(saveVsGameData(SleepDataSender::Title));

    auto parameters = Dictionary::create();
    parameters->setString(opponent, "opponent_uid");
    auto match = send("vs4/opponent_user/", parameters);
    ASSERT_TRUE(match);
    EXPECT_NE(match->getString("vsid"), "-1");
    EXPECT_EQ(match->getString("situation"), "their turn");
    auto* scores = dynamic_cast<engine::Array*>(match->getValue("scores"));
    ASSERT_TRUE(scores);
    EXPECT_NE(JsonConverter::sharedConverter()->strFrom(scores).find(std::to_string(score)),
              std::string::npos);
}

} // namespace
} // namespace playtest
