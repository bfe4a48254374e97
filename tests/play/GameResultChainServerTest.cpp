// The result chain after a real play of a seeded player near a level up, against the development
// server through the desktop host's transport: the save levels up, beats the best score and
// overtakes friends, the whole chain runs, and a brag to a friend is recorded by the server.

#include "DevServer.h"
#include "app/AndroidLayer.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SelectToggle.h"
#include "engine/base/Value.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"
#include "engine/ui/MenuItem.h"
#include "host/Callbacks.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "model/UserModel.h"
#include "net/NetworkCache.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/GameResultBestScoreScene.h"
#include "play/GameResultLevelUpScene.h"
#include "play/GameResultPostScene.h"
#include "play/GameResultRankUpScene.h"
#include "play/GameResultScene.h"
#include "play/GameSaver.h"
#include "play/PlayRecord.h"
#include "play/ResultModel.h"
#include "play/ResultScreens.h"
#include "services/FBWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace engine;

namespace {

// Ben of the seed world: ten experience points short of level 8, best score 475,000, behind
// Chloe (273,000) and Aiko (191,000) this week.
constexpr const char* kBenId = "100002";
constexpr const char* kBenToken = "fb-dev-token-ben";
// Below Ben's best of 475,000 on purpose: only with the level bonus does the play reach 481,500
// and beat it.
constexpr std::uint32_t kScore = 450000;

// Receives the outcome of one request. Both callbacks set done, so a wait ends either way, and
// header stays -1 after a failure, which lets a single check for header 0 cover both cases.
class Answer : public Ref {
public:
    void succeeded(TransferDataModel* model) {
        header = model->getHeader();
        // Holds a reference, because the tests read the model after the callback has returned.
        this->model = model;
        done = true;
    }
    void failed() { done = true; }
    bool done = false;
    int header = -1;
    RefPtr<TransferDataModel> model;
};

} // namespace

class GameResultChainServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, but TearDown still runs, so it
        // has to cope with a half-finished setup.
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        // Id, token and name are joined with colons, in that order.
        settings.facebookIdentity = std::string(kBenId) + ":" + kBenToken + ":Ben Carter";
        host::setSettings(settings);
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("tk-results-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        host_ = std::make_shared<host::desktop::DesktopHost>(folder_.string());
        host::setHost(host_);
#ifdef TK_GENERATED_ASSETS_DIR
        FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR});
#else
        FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR});
#endif
        // These objects are shared by the whole process, so anything left by an earlier test would
        // leak into this one.
        LocalizedString::resetForTesting();
        AudioEngineWrapper::resetForTesting();
        AndroidLayer::resetActivityForTesting();
        UserModel::getInstance()->reset();
        NetworkCache::shared()->resetForTesting();
        Routes::resetForTesting();
        // Follows the route reset, so that the reset cannot undo it. The main screen is replaced
        // by a counter, which lets the test see the end of the chain without building that screen.
        registerResultScreens();
        Routes::setRoute("main", [this] { ++mains_; });
    }
    void TearDown() override {
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        host::pendingFacebook().clear();
        Routes::resetForTesting();
        // The global host is cleared before the fixture drops its own reference, and the folder
        // given to the host is deleted last.
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
        UserModel::getInstance()->reset();
        std::filesystem::remove_all(folder_);
    }
    // Frames until the condition holds; the host's worker finishes its work between them.
    template <typename Condition> bool stepUntil(Condition condition) {
        // Gives up after 60 frames, so a lost answer fails the test instead of hanging it.
        for (int frame = 0; frame < 60 && !condition(); ++frame) {
            stage_.step();
            host_->drain();
        }
        // One more frame lets the screens react to what has just arrived. The condition is then
        // asked again, so the result describes the state after that frame, and a timeout returns
        // false.
        stage_.step();
        return condition();
    }
    // Sends one request and waits for its outcome. A timeout returns an Answer with header -1, the
    // same as a failure, so callers need to check the header before they touch the model.
    RefPtr<Answer> send(const std::string& path, RefPtr<Dictionary> parameters) {
        RefPtr<Answer> answer = makeRef<Answer>();
        RefPtr<NetworkManager> request = NetworkManager::create();
        // The target is passed as a plain pointer; the local reference keeps it alive during the
        // wait.
        request->setTarget(answer.get(), &Answer::succeeded, &Answer::failed);
        request->asyncConnection(path, parameters.get());
        stepUntil([&] { return answer->done; });
        return answer;
    }
    // Puts Ben's identity into the user model before the login request, then takes the game's own
    // id, level and pearls from the server's answer.
    void signInAsBen() {
        UserModel* user = UserModel::getInstance();
        user->setSns(UserModel::kFacebook);
        user->setIsGuest(false);
        user->setFbUserId(kBenId);
        user->setFbAccessToken(kBenToken);
        user->setFbUserName("Ben Carter");
        RefPtr<Answer> login = send("user4/login/", Dictionary::create());
        // Also guards the lines below, since the model is null after a failure. It leaves only
        // this helper, not the calling test.
        ASSERT_EQ(login->header, 0);
        user->setGameUserId(login->model->getString("uid"));
        user->setLv(login->model->getInt("lv"));
        user->setPeal(login->model->getInt("pearl"));
    }
    // Returns the first direct child of the running scene that has the wanted type, or null when
    // there is no scene or no match. Deeper children are not searched.
    template <typename Screen> Screen* running() {
        Scene* scene = stage_.runningScene();
        for (const RefPtr<Node>& child : scene ? scene->getChildren() : std::vector<RefPtr<Node>>{}) {
            if (auto* screen = dynamic_cast<Screen*>(child.get())) {
                return screen;
            }
        }
        return nullptr;
    }
    // Taps the centre of the node. The point is converted to world space, so the offsets of the
    // node's parents are counted in.
    void tap(const Node* node) {
        const Size size = node->getContentSize();
        stage_.tap(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
    // Opens the brag screen from the level-up screen and waits for its first page.
    GameResultPostScene* openBrag(GameResultLevelUpScene* levelUp) {
        tap(levelUp->getSendButton());
        // The screen can be on stage before its contents exist, so both are awaited. The caller
        // still has to check for null, as the wait may time out.
        stepUntil([&] {
            GameResultPostScene* brag = running<GameResultPostScene>();
            return brag && brag->getContents();
        });
        return running<GameResultPostScene>();
    }

    engine::testing::Stage stage_;
    integration::DevServer server_;
    std::filesystem::path folder_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
    int mains_ = 0;
};

TEST_F(GameResultChainServerTest, APlayNearALevelUpRunsTheWholeChainAndABragReachesTheServer) {
    signInAsBen();
    const int levelBefore = UserModel::getInstance()->getLv();
    ASSERT_EQ(levelBefore, 7);
    // The play is first started on the server, with both item entries empty, and has to be
    // accepted before a result is saved.
    RefPtr<Dictionary> items = Dictionary::create();
    items->setString("", "use_items");
    items->setString("", "use_items_rare");
    ASSERT_EQ(send("game4/start/", items)->header, 0);

    // The play's place: the saver opens the result chain from it.
    RefPtr<AndroidLayer> playScreen = AndroidLayer::create();
    RefPtr<Scene> playScene = Scene::create();
    playScene->addChild(playScreen);
    stage_.run(playScene);
    PlayOutcome outcome;
    outcome.score = kScore;
    GameSaver::saveGameResult(playScreen.get(), outcome);
    // The result screen opens only when the save has been answered, so frames must run and the
    // host must be drained meanwhile.
    ASSERT_TRUE(stepUntil([&] { return running<GameResultScene>() != nullptr; }));

    ResultModel* result = ResultModel::getInstance();
    EXPECT_TRUE(result->getIsLevelUp());
    EXPECT_TRUE(result->getIsBestScore());
    EXPECT_TRUE(result->getIsRankUp());
    ASSERT_NE(result->getRankTarget(), nullptr);
    // With 481,500 Ben passes both Chloe and Aiko, hence two targets and rank 1.
    EXPECT_EQ(result->getRankTarget()->count(), 2u);
    EXPECT_EQ(result->getRankAfter(), 1);

    // The counters end on the server's numbers.
    GameResultScene* resultScreen = running<GameResultScene>();
    stage_.advance(4.0);
    ASSERT_EQ(resultScreen->getCounter(), GameResultScene::Counter::Done);
    const int total = static_cast<int>(kScore) + result->getBonusLvScore();
    // 31,500 is 7 percent of 450,000, in line with level 7 before the play.
    EXPECT_EQ(result->getBonusLvScore(), 31500);
    EXPECT_EQ(resultScreen->getShownTotal(), total);
    EXPECT_EQ(resultScreen->getTotalLabel()->getString(), "481,500");
    // The best score includes the bonus; the bare 450,000 would not have replaced 475,000.
    EXPECT_EQ(result->getScoreBest(), total);
    tap(resultScreen->getNextButton());
    stage_.advance(0.6);

    GameResultLevelUpScene* levelUp = running<GameResultLevelUpScene>();
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getLevelLabel()->getString(), std::to_string(UserModel::getInstance()->getLv()));
    stage_.advance(1.0);

    // A brag to Aiko: delivered by the network, then recorded by the server.
    GameResultPostScene* brag = openBrag(levelUp);
    ASSERT_NE(brag, nullptr);
    SelectToggle* aiko = brag->getContents()->toggleFor("100001");
    ASSERT_NE(aiko, nullptr);
    ASSERT_TRUE(aiko->isEnabled());
    tap(aiko);
    ASSERT_TRUE(FBSupport::FBWrapper::sharedInstance()->isPending());
    // Delivered by the network, then recorded by the server.
    ASSERT_TRUE(stepUntil([&] {
        return !FBSupport::FBWrapper::sharedInstance()->isPending() && NetworkCache::shared()->size() == 0;
    }));
    EXPECT_FALSE(aiko->isEnabled());
    tap(brag->getCloseButton());
    stage_.advance(0.6);
    // The same object as before, not a rebuilt screen, so the levelUp pointer can be used again
    // below.
    ASSERT_EQ(running<GameResultLevelUpScene>(), levelUp);

    // The next page load shows Aiko as sent: the server knows.
    brag = openBrag(levelUp);
    ASSERT_NE(brag, nullptr);
    ASSERT_NE(brag->getContents()->toggleFor("100001"), nullptr);
    EXPECT_FALSE(brag->getContents()->toggleFor("100001")->isEnabled());
    EXPECT_EQ(brag->getContents()->toggleFor("100001")->getSelectedIndex(), 1u);
    // A friend who was not bragged to stays enabled, so the recorded brag is tied to Aiko alone.
    EXPECT_TRUE(brag->getContents()->toggleFor("100003")->isEnabled());
    tap(brag->getCloseButton());
    stage_.advance(0.6);

    tap(levelUp->getCloseButton());
    stage_.advance(0.6);
    GameResultBestScoreScene* best = running<GameResultBestScoreScene>();
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getBestScoreLabel()->getString(), "481,500");
    stage_.advance(1.0);
    tap(best->getCloseButton());
    stage_.advance(0.6);
    GameResultRankUpScene* rankUp = running<GameResultRankUpScene>();
    ASSERT_NE(rankUp, nullptr);
    EXPECT_EQ(rankUp->getPassingCount(), 2u);
    stage_.advance(2.5);
    tap(rankUp->getCloseButton());
    stage_.advance(0.6);
    // Exactly one visit: the chain reaches the main screen once, after its last celebration.
    EXPECT_EQ(mains_, 1);
}
