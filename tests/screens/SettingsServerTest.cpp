// The settings, the profile, the account settings, the tutorial and the review request against
// the real development server: the settings reach the player's own profile and the account
// settings behind it, the nickname flag reaches the server, another player's profile opens the
// match, the review's thanks reach the server and the request stops coming.

#include "DevServer.h"
#include "ScreensFixture.h"

#include "app/kit/YesNoDialogScene.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "model/StringUtil.h"
#include "model/UserDefaultKeys.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/ExchangeScene.h"
#include "screens/LaterEventRankingScene.h"
#include "screens/LoginBonusScene.h"
#include "screens/MainSceneLists.h"
#include "screens/ProfileScene.h"
#include "screens/ReviewDialog.h"
#include "screens/SettingAccountScene.h"
#include "screens/SettingOptionScene.h"
#include "screens/SettingScene.h"
#include "screens/TutorialScene.h"
#include "versus/VsStatusScene.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace engine;
using namespace screens_testing;

namespace {

// Records how one request ended, for a test to read afterwards. Either outcome sets done, but only
// an answer fills model, so done with a null model means the request failed, and done still false
// means nothing came back in time.
class Probe : public Ref {
public:
    void answered(TransferDataModel* answer) {
        // The RefPtr shares ownership of the answer, so the test can read it long after the
        // callback has returned.
        model = answer;
        done = true;
    }
    void failed() { done = true; }
    RefPtr<TransferDataModel> model;
    bool done = false;
};

// Each test gets a fresh fixture, and with it its own stage, server and host. The helpers drive
// the screens by taps and frames, and ask() puts questions to the same server beside them, so that
// what a screen shows can be compared with what the server holds.
class SettingsServerTest : public ::testing::Test {
protected:
    // The order matters: the settings carry the server's address and are in place before the host
    // is made and installed, and the host stands before the sheets are loaded and the screens
    // registered. If the server is not running, the assertion leaves at once and the test body is
    // skipped, though TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        resetGame();
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = server_.baseUrl();
        settings.browser = host::BrowserMode::Print;
        host::setSettings(settings);
        // The process id keeps test processes running at the same time out of each other's
        // folders. Tests within one process share the name, which is why TearDown deletes the
        // folder.
        folder_ = std::filesystem::temp_directory_path() / ("tk-settings-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        host_ = std::make_shared<host::desktop::DesktopHost>(folder_.string());
        host::setHost(host_);
        loadSheets();
        registerGameScreens();
        // These dates live in a store shared by the whole process. Without clearing them, an
        // answer written by one test could decide in another whether the review request is due.
        for (const char* key :
             {UserDefaultKey::kReviewDialogLaterDate, UserDefaultKey::kReviewDialogReviewDate,
              UserDefaultKey::kReviewDialogCloseDate}) {
            UserDefault::getInstance()->setStringForKey(key, "");
        }
    }
    // Undoes SetUp while the host is still installed: the stamina monitor, the loading layer and
    // the network cache go first, then the host is uninstalled and released, and only then is the
    // folder it was given removed.
    void TearDown() override {
        StaminaManager::sharedInstance()->stopMonitoring();
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
        resetGame();
        std::filesystem::remove_all(folder_);
    }
    // Runs frames until the condition holds. It is checked before each frame, so one that is
    // already true costs none, and once more after the last, so the work of frame 300 still
    // counts. A false result means the frames ran out.
    bool stepUntil(const std::function<bool()>& condition, int frames = 300) {
        for (int frame = 0; frame < frames; ++frame) {
            if (condition()) {
                return true;
            }
            stage_.step();
            // The host gets its turn in every frame, between the scene's step and the next check,
            // so that answers from the server can arrive while the screens keep running.
            host_->drain();
        }
        return condition();
    }
    // Taps the middle of the node through the stage instead of calling its handler. A null item
    // fails the test but leaves only this helper, not the test that called it, so a test that goes
    // on to use the result has to check it too.
    void press(Node* item) {
        ASSERT_NE(item, nullptr);
        stage_.tap(centreOf(item));
    }
    // Sends a request of the test's own and waits for either outcome. The result of the wait is
    // not passed on: after a failure or a timeout the probe comes back with a null model, so
    // callers check model before reading it.
    RefPtr<Probe> ask(const std::string& path, RefPtr<Dictionary> parameters = Dictionary::create()) {
        RefPtr<Probe> probe = makeRef<Probe>();
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(probe.get(), &Probe::answered, &Probe::failed);
        request->asyncConnection(path, parameters.get());
        stepUntil([&] { return probe->done; });
        return probe;
    }
    // Waits for the sign-in callback, which reports success with an empty reason. The assertions
    // here leave only this helper, so after a failed sign-in the calling test runs on with the
    // failure already recorded.
    void signInAs(const std::string& name) {
        std::string failure = "not answered";
        bool done = false;
        ScreenTable::signIn(name, [&](const std::string& why) {
            failure = why;
            done = true;
        });
        ASSERT_TRUE(stepUntil([&] { return done; }));
        ASSERT_EQ(failure, "");
    }
    RefPtr<Probe> profileOf(const std::string& uid) {
        RefPtr<Dictionary> parameters = Dictionary::create();
        // The value comes first and the key second, here and in the other setString calls on a
        // Dictionary.
        parameters->setString(uid, "target_uid");
        return ask("user4/getProfile/", parameters);
    }
    // Waits until a screen of type T is running and the loading layer has gone, then lets another
    // 0.6 pass before anything is tapped. The screen is looked up again at the end, and a screen
    // that never came yields null, which callers must check.
    template <typename T> T* waitFor() {
        EXPECT_TRUE(stepUntil([] { return runningScreen<T>() != nullptr && !LoadingLayer::isShowing(); }));
        stage_.advance(0.6);
        return runningScreen<T>();
    }
    // Asks for the exchange with too few pearls in hand: the review request or the shop's offer.
    Node* exchangeShortOfPearls() {
        RefPtr<Scene> scene = ExchangeScene::scene();
        stage_.run(scene);
        stage_.advance(0.6);
        auto* exchange = runningScreen<ExchangeScene>();
        if (!exchange) {
            return nullptr;
        }
        // One pearl below the price is the closest case that still counts as too few. It is set
        // after the screen is up and right before the tap that reads it.
        UserModel::getInstance()->setPeal(ExchangeScene::ratePearl() - 1);
        exchange->exchangeButtonTapped(nullptr);
        // The exchange button first asks for confirmation. Without that question there is nothing
        // to answer, and the null result stops the caller at its own assertion.
        auto* question =
            dynamic_cast<YesNoDialogScene*>(exchange->getChildByTag(ExchangeScene::kQuestionTag));
        if (!question) {
            return nullptr;
        }
        // Saying yes is what brings up the review request or the shop's offer. Either one hangs on
        // the exchange as a child with its own tag, so the exchange is returned for the caller to
        // look them up.
        exchange->exchangeAnswered(question->getYesButton());
        stage_.advance(0.8);
        return exchange;
    }

    engine::testing::Stage stage_;
    integration::DevServer server_;
    std::filesystem::path folder_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
};

TEST_F(SettingsServerTest,
       TheSettingsLeadThroughTheOwnProfileToTheAccountSettingsAndTheFlagReachesTheServer) {
    signInAs("aiko");
    const std::string uid = UserModel::getInstance()->getGameUserId();
    // Fetched straight from the server before any screen opens, so the profile is compared with
    // the server's data and not with the client's own copy. A header of 0 marks a successful
    // answer.
    RefPtr<Probe> expected = profileOf(uid);
    ASSERT_TRUE(expected->model && expected->model->getHeader() == 0);
    stage_.run(SettingScene::scene());
    stage_.advance(0.6);
    auto* settings = runningScreen<SettingScene>();
    ASSERT_NE(settings, nullptr);

    // The sound settings: cancel puts back the music switched off meanwhile.
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    // The music has to be on at the start; otherwise switching it off would change nothing and
    // cancel would have nothing to put back.
    audio->setBgmOn();
    press(settings->buttons()[5].get());
    auto* sound = waitFor<SettingOptionScene>();
    ASSERT_NE(sound, nullptr);
    press(sound->bgmOffButton());
    EXPECT_FALSE(audio->isPlayBgm());
    press(sound->cancelButton());
    // Comparing pointers shows that the same settings screen came back from beneath the sound
    // settings, not a newly built one.
    ASSERT_EQ(waitFor<SettingScene>(), settings);
    EXPECT_TRUE(audio->isPlayBgm());

    // The account button: the player's own profile, with the way to the account settings and no match.
    stage_.advance(1.1);
    press(settings->buttons()[1].get());
    auto* profile = waitFor<ProfileScene>();
    ASSERT_NE(profile, nullptr);
    EXPECT_NE(profile->editButton(), nullptr);
    EXPECT_EQ(profile->matchButton(), nullptr);
    EXPECT_EQ(profile->nameLabel()->getString(), expected->model->getString("name"));
    EXPECT_EQ(profile->figureText(4),
              StringUtil::intToCommaSeparateString(expected->model->getInt("best_score")));
    EXPECT_EQ(profile->figureText(0), "Lv " + expected->model->getString("lv"));

    // The flag already in force closes the account settings with nothing sent.
    const bool flag = VsModel::getInstance()->getNnFlg();
    press(profile->editButton());
    auto* account = waitFor<SettingAccountScene>();
    ASSERT_NE(account, nullptr);
    press(flag ? account->nicknameItem() : account->realNameItem());
    press(account->decisionButton());
    ASSERT_EQ(waitFor<ProfileScene>(), profile);

    // The other choice is sent, and the next login brings it back from the server.
    press(profile->editButton());
    account = waitFor<SettingAccountScene>();
    ASSERT_NE(account, nullptr);
    // The opposite pick from the one above: with the flag true, the real name is chosen and the
    // flag must end up false.
    press(flag ? account->realNameItem() : account->nicknameItem());
    press(account->decisionButton());
    ASSERT_EQ(waitFor<ProfileScene>(), profile);
    EXPECT_EQ(VsModel::getInstance()->getNnFlg(), !flag);
    press(profile->closeButton());
    EXPECT_EQ(waitFor<SettingScene>(), settings);
    signInAs("aiko");
    EXPECT_EQ(VsModel::getInstance()->getNnFlg(), !flag);
}

TEST_F(SettingsServerTest, AnotherPlayersProfileOpensTheMatchWithThatPlayer) {
    signInAs("aiko");
    // The screen table opens this profile the way its entry defines, and leaves the shown player's
    // id in VsModel, from where it is read below.
    const ScreenTable::Entry* entry = ScreenTable::find("profile-opponent");
    ASSERT_NE(entry, nullptr);
    entry->open();
    auto* profile = waitFor<ProfileScene>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->editButton(), nullptr);
    ASSERT_NE(profile->matchButton(), nullptr);
    const std::string opponent = VsModel::getInstance()->getUid();
    // Without this check the test could pass on the player's own profile and prove nothing about
    // opponents.
    ASSERT_NE(opponent, UserModel::getInstance()->getGameUserId());
    EXPECT_EQ(profile->nameLabel()->getString(), profileOf(opponent)->model->getString("name"));

    press(profile->matchButton());
    auto* status = waitFor<VsStatusScene>();
    ASSERT_NE(status, nullptr);
    VsModel* vs = VsModel::getInstance();
    EXPECT_EQ(vs->getOpponentUid(), opponent);
    EXPECT_FALSE(vs->getSituation().empty());
    EXPECT_EQ(vs->getVsStatusSceneBackFlag(), 0);
    EXPECT_TRUE(UserModel::getInstance()->getIsVsMode());
    // A count of one means that the match stands alone on the scene stack, with no profile left
    // underneath it.
    EXPECT_EQ(stage_.director().getSceneCount(), 1u);
}

TEST_F(SettingsServerTest, TheHubsRankingPicturesOpenAFriendsProfileAndTheOwnOverTheHub) {
    signInAs("aiko");
    stage_.run(MainScene::scene());
    stage_.advance(0.6);
    auto* main = runningScreen<MainScene>();
    ASSERT_NE(main, nullptr);
    auto* ranking = main->getRankingList();
    ASSERT_NE(ranking, nullptr);
    Array* rows = UserModel::getInstance()->getRanking();
    ASSERT_NE(rows, nullptr);
    // Both start at -1, which the assertions below read as not found. Among the first four rows at
    // most, a later match overwrites an earlier one: with the own row at 1 of 4, own ends as 1 and
    // other as 3.
    int own = -1, other = -1;
    for (int row = 0; row < std::min(ranking->getRowCount(), 4); ++row) {
        (ranking->isOwnRow(rows->at<Dictionary>(row)) ? own : other) = row;
    }
    ASSERT_GE(own, 0);
    ASSERT_GE(other, 0);
    struct Case {
        int row;
        bool own;
    };
    // The friend's profile offers a match and no editing, the own profile the reverse. Each pass
    // closes the profile again, so the second starts from the same hub.
    for (const Case& c : {Case{other, false}, Case{own, true}}) {
        press(ranking->getPicture(c.row));
        auto* profile = waitFor<ProfileScene>();
        ASSERT_NE(profile, nullptr) << c.row;
        EXPECT_EQ(profile->nameLabel()->getString(), rows->at<Dictionary>(c.row)->valueForKey("name"));
        EXPECT_EQ(profile->editButton() != nullptr, c.own);
        EXPECT_EQ(profile->matchButton() != nullptr, !c.own);
        press(profile->closeButton());
        ASSERT_EQ(waitFor<MainScene>(), main) << "the profile was pushed over the hub";
    }
}

TEST_F(SettingsServerTest, TheReviewsThanksReachTheServerAndTheRequestStopsComing) {
    signInAs("aiko");
    // This fixes the day the client takes as today. The review date checked further down,
    // 2026-12-24-00-00-00, is made from it.
    UserModel::getInstance()->setLastCommDate("2026-12-24");
    ASSERT_TRUE(ReviewDialog::isDue()) << "a player who never answered is asked";
    EXPECT_FALSE(ReviewDialog::isExempt());
    RefPtr<Probe> inbox = ask("shop4/get_message_list/");
    ASSERT_TRUE(inbox->model);
    const std::size_t messages = refCast<Array>(inbox->model->getDetail())->count();

    // Short of pearls at the exchange: the review request, whose review thanks through the server.
    Node* exchange = exchangeShortOfPearls();
    ASSERT_NE(exchange, nullptr);
    auto* review = dynamic_cast<ReviewDialog*>(exchange->getChildByTag(ExchangeScene::kReviewTag));
    ASSERT_NE(review, nullptr);
    // The review request takes the place of the shop's offer; the two must not appear together.
    EXPECT_EQ(exchange->getChildByTag(ExchangeScene::kShortTag), nullptr);
    press(review->reviewButton());
    // The dialog's removal is the sign that the review has been dealt with, so the stored date and
    // the inbox are read only after it.
    ASSERT_TRUE(
        stepUntil([exchange] { return exchange->getChildByTag(ExchangeScene::kReviewTag) == nullptr; }));
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey(UserDefaultKey::kReviewDialogReviewDate),
              "2026-12-24-00-00-00");
    inbox = ask("shop4/get_message_list/");
    ASSERT_TRUE(inbox->model);
    EXPECT_EQ(refCast<Array>(inbox->model->getDetail())->count(), messages + 1);

    // Written once: the server's intervals say never (999), so the exchange offers the shop.
    UserDefault::getInstance()->setStringForKey(UserDefaultKey::kReviewDialogReviewDate, "");
    signInAs("aiko");
    EXPECT_FALSE(ReviewDialog::isDue());
    EXPECT_TRUE(ReviewDialog::isExempt());
    exchange = exchangeShortOfPearls();
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->getChildByTag(ExchangeScene::kReviewTag), nullptr);
    EXPECT_NE(exchange->getChildByTag(ExchangeScene::kShortTag), nullptr);
}

TEST_F(SettingsServerTest, TheTutorialLeadsANewPlayerOnToTheDaysScreens) {
    struct Case {
        const char* player;
        std::function<bool()> reached;
    };
    // Aiko has last week's ranking and the closed event's; a new guest has only today's present.
    for (const Case& c : {Case{"aiko", [] { return runningScreen<LaterEventRankingScene>() != nullptr; }},
                          Case{"guest", [] { return runningScreen<LoginBonusScene>() != nullptr; }}}) {
        signInAs(c.player);
        stage_.run(TutorialScene::scene());
        stage_.advance(0.6);
        auto* tutorial = runningScreen<TutorialScene>();
        ASSERT_NE(tutorial, nullptr) << c.player;
        // The tutorial opens on page 1, so counting from 2 gives one tap for each page turned and
        // ends exactly on the first page that offers the try.
        for (int page = 2; page <= TutorialScene::kTryFromPage; ++page) {
            press(tutorial->nextButton());
        }
        EXPECT_TRUE(tutorial->showsTry()) << c.player;
        press(tutorial->skipButton());
        // Each player has a condition of their own, because what follows the tutorial depends on
        // what the server holds for them.
        EXPECT_TRUE(stepUntil(c.reached)) << c.player;
    }
}

} // namespace
