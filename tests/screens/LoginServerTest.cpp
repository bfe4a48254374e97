// The way in and the hub against the real development server: the screens' own requests go
// through the request pipeline and the desktop host's real transport on 127.0.0.1, and the
// desktop host's simulated sign-in hands out the server's seed identities.

#include "DevServer.h"
#include "ScreensFixture.h"

#include "app/kit/YesNoDialogScene.h"
#include "engine/ui/EditBox.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DevIdentities.h"
#include "model/PlimTimeSpeite.h"
#include "model/UserDefaultKeys.h"
#include "model/UserDefaultUtil.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/GameScene2.h"
#include "play/ItemSelectScene.h"
#include "screens/BackTitleDialog.h"
#include "screens/FBGuideScene.h"
#include "screens/HeaderLayer.h"
#include "screens/InvitationInputScene.h"
#include "screens/LaterEventRankingScene.h"
#include "screens/LaterWeekRankingScene.h"
#include "screens/LoginBonusScene.h"
#include "screens/LoginHNSetScene.h"
#include "screens/MainSceneLists.h"
#include "screens/SelectAccountScene.h"
#include "screens/TitleScene.h"
#include "screens/TutorialScene.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace engine;
using namespace screens_testing;

namespace {

// One answer of a request the test sends itself.
class Probe : public Ref {
public:
    // Holds the answer in a RefPtr, so it can still be read after the request that delivered it
    // has gone.
    void answered(TransferDataModel* answer) {
        model = answer;
        done = true;
    }
    // Ends the wait but leaves model null, which is how a caller of ask() tells a failure from an
    // answer.
    void failed() { done = true; }
    RefPtr<TransferDataModel> model;
    bool done = false;
};

class LoginServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        resetGame();
        useServer(server_.baseUrl());
        // The process id in the name keeps test processes running side by side out of each other's
        // files.
        folder_ = std::filesystem::temp_directory_path() / ("tk-screens-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        host_ = std::make_shared<host::desktop::DesktopHost>(folder_.string());
        host::setHost(host_);
        loadSheets();
        registerGameScreens();
    }
    void TearDown() override {
        StaminaManager::sharedInstance()->stopMonitoring();
        LoadingLayer::destroyInstance();
        NetworkCache::shared()->resetForTesting();
        // The host is taken out of the global slot and then released here, both before the folder
        // it was built on is deleted at the end.
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
        resetGame();
        std::filesystem::remove_all(folder_);
    }
    // Starts from the defaults on each call, so a facebookIdentity set earlier is lost. Tests that
    // choose an identity therefore change a copy of the current settings, which keeps the server's
    // address.
    void useServer(const std::string& url) {
        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = url;
        settings.browser = host::BrowserMode::Print;
        host::setSettings(settings);
    }
    // Frames until the condition holds; the host's worker finishes its work between them.
    bool stepUntil(const std::function<bool()>& condition, int frames = 240) {
        for (int frame = 0; frame < frames; ++frame) {
            if (condition()) {
                return true;
            }
            stage_.step();
            host_->drain();
        }
        // Checks once more after the loop, so a condition that comes true in the very last frame
        // still counts. Running out of frames only returns false; the caller has to assert on it.
        return condition();
    }
    // Taps the item's centre on the stage instead of calling its handler, so whatever lies over
    // the item can take the tap. A null item fails the test but leaves only this helper: the lines
    // after the call still run.
    void press(Node* item) {
        ASSERT_NE(item, nullptr);
        stage_.tap(centreOf(item));
    }
    void startAtTitle() {
        stage_.run(TitleScene::scene());
        ASSERT_NE(runningScreen<TitleScene>(), nullptr);
    }
    // Sends a request with the given parameters in place of the player's own and waits for it.
    RefPtr<Probe> ask(const std::string& path, RefPtr<Dictionary> parameters) {
        RefPtr<Probe> probe = makeRef<Probe>();
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(probe.get(), &Probe::answered, &Probe::failed);
        request->asyncConnection(path, parameters.get());
        // The result of the wait is not looked at here. On a timeout the probe comes back with a
        // null model, just as after a failure, so callers check model before reading it.
        stepUntil([&] { return probe->done; });
        return probe;
    }
    void signInAs(const std::string& name) {
        // The starting text keeps a callback that never ran from looking like success, which is
        // reported as an empty string.
        std::string failure = "not answered";
        bool done = false;
        ScreenTable::signIn(name, [&](const std::string& why) {
            failure = why;
            done = true;
        });
        ASSERT_TRUE(stepUntil([&] { return done; }));
        ASSERT_EQ(failure, "");
    }

    // GoogleTest builds a new fixture for each test, so each one gets its own stage and its own
    // server object. Members are destroyed in reverse order, which means server_ outlives host_.
    engine::testing::Stage stage_;
    // No rare offer: its dialog would stand over the item screen's play button.
    integration::DevServer server_{{"--rare-rate", "0", "--random-seed", "7"}};
    std::filesystem::path folder_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
};

TEST_F(LoginServerTest, AFreshInstallComesInAsAGuestChoosesANicknameAndStartsAPlayFromTheHub) {
    startAtTitle();
    auto* title = runningScreen<TitleScene>();
    EXPECT_FALSE(title->hasStartButton());
    press(title->getGuestButton());
    // With no stored id the guest button leads to the guide; the account itself is there only once
    // the guide has been skipped, as the checks below show.
    ASSERT_TRUE(stepUntil([] { return runningScreen<FBGuideScene>() != nullptr; }));

    press(runningScreen<FBGuideScene>()->getSkipButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<LoginHNSetScene>() != nullptr; }));
    UserModel* user = UserModel::getInstance();
    EXPECT_TRUE(user->getIsGuset());
    // The id on the device must match the one in memory, or the next start would log in as someone
    // else.
    EXPECT_EQ(UserDefaultUtil::readUserId(), user->getGameUserId());

    auto* nickname = runningScreen<LoginHNSetScene>();
    nickname->getEditBox()->setText("Momo");
    press(nickname->getCheckBox(LoginHNSetScene::kAgreementTag));
    press(nickname->getCheckBox(LoginHNSetScene::kPrivacyTag));
    press(nickname->getDecisionButton());
    ASSERT_TRUE(stepUntil([] { return shownDialog() != nullptr; }));
    EXPECT_EQ(shownDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_PROF_FIN"));
    EXPECT_EQ(VsModel::getInstance()->getNickName(), "Momo");
    press(shownDialog()->getMainButton());
    // A new player may enter an invitation code, sees the tutorial, then the first day's present.
    ASSERT_TRUE(stepUntil([] { return runningScreen<InvitationInputScene>() != nullptr; }));
    // press() aims at a position on the stage, so a screen that is still on its way in could miss
    // the tap. The same pause comes before the taps on the later screens.
    stage_.advance(0.6);
    press(runningScreen<InvitationInputScene>()->skipButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<TutorialScene>() != nullptr; }));
    stage_.advance(0.6);
    press(runningScreen<TutorialScene>()->skipButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<LoginBonusScene>() != nullptr; }));
    stage_.advance(0.6);
    press(runningScreen<LoginBonusScene>()->okButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<MainScene>() != nullptr; }));

    // A guest's hub: the own row alone, no milk buttons, no invitation row.
    auto* main = runningScreen<MainScene>();
    stage_.advance(0.6);
    ASSERT_EQ(main->getRankingList()->getRowCount(), 1);
    EXPECT_EQ(main->getRankingList()->getMilkButton(0), nullptr);
    EXPECT_EQ(main->getRankingList()->getInvitationButton(), nullptr);
    // The friend versus asks a guest to sign in instead of asking the server.
    main->vsSnsButtonTapped(nullptr);
    EXPECT_NE(dynamic_cast<BackTitleDialog*>(main->getChildByTag(MainScene::kDialogTag)), nullptr);
    // Removing the dialog by hand goes round its own closing, so the hub's layers are enabled
    // again on the next line. Otherwise the play button's tap further down might not arrive.
    main->getChildByTag(MainScene::kDialogTag)->removeFromParent();
    LayerUtill::setEnableChildLayers(main, true);

    main->singleTabButtonTapped(nullptr);
    press(main->getPlayButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<ItemSelectScene>() != nullptr; }));

    // The play starts: the server takes a milk and the play screen follows the milk's flight.
    const int milk = user->getMilk() + user->getReserveMilk();
    stage_.advance(0.6);
    press(runningScreen<ItemSelectScene>()->getPlayButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<GameScene2>() != nullptr; }, 400));
    // The stores are compared as a sum because the milk may come from either one: 5 and 0 may
    // become 4 and 0, while 5 and 2 must come to 6 in whichever way.
    EXPECT_EQ(user->getMilk() + user->getReserveMilk(), milk - 1);
}

TEST_F(LoginServerTest, AFacebookPlayerSeesFriendsAndMatchesAndSendsMilkOncePerHour) {
    // Changes a copy of the current settings, so the server address from SetUp stays in place. The
    // identity has to be set before the Facebook button is pressed, since the simulated sign-in
    // hands out the one named here.
    host::Settings settings = host::settings();
    settings.facebookIdentity = "aiko";
    host::setSettings(settings);
    startAtTitle();
    press(runningScreen<TitleScene>()->getFacebookButton());
    // Aiko's first login shows the day's present, last week's ranking, then the closed event's.
    ASSERT_TRUE(stepUntil([] { return runningScreen<LoginBonusScene>() != nullptr; }, 400));
    stage_.advance(0.6);
    press(runningScreen<LoginBonusScene>()->okButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<LaterWeekRankingScene>() != nullptr; }, 400));
    stage_.advance(0.6);
    press(runningScreen<LaterWeekRankingScene>()->getCloseButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<LaterEventRankingScene>() != nullptr; }, 400));
    stage_.advance(0.6);
    press(runningScreen<LaterEventRankingScene>()->getCloseButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<MainScene>() != nullptr; }, 400));
    stage_.advance(0.6);
    UserModel* user = UserModel::getInstance();
    EXPECT_FALSE(user->getIsGuset());
    EXPECT_EQ(user->getSns(), UserModel::kFacebook);

    auto* main = runningScreen<MainScene>();
    auto* ranking = main->getRankingList();
    ASSERT_GE(ranking->getRowCount(), 4);
    EXPECT_NE(ranking->getInvitationButton(), nullptr);
    // Six matches, one group per situation, in the server's order.
    const std::vector<std::string>& groups = main->getVsList()->getGroups();
    EXPECT_EQ(groups.size(), 6u);
    EXPECT_EQ(main->getVsList()->getStatusButtons().size(), 6u);

    // A friend's row whose milk may be sent now.
    int row = -1;
    for (int index = 0; index < ranking->getRowCount() && row < 0; ++index) {
        auto* entry = user->getRanking()->at<Dictionary>(index);
        // The list on screen and the ranking in the model share their indices. A row can lack a
        // milk button, so the pointer is tested before the row's data, and the loop stops at the
        // first row that fits.
        if (ranking->getMilkButton(index) && entry->valueForKey("isCanPresent") == "1") {
            row = index;
        }
    }
    ASSERT_GE(row, 0);
    // Holds a reference of its own, so the row stays readable even if the ranking lets go of it.
    // The checks below rely on the screen updating this very dictionary.
    RefPtr<Dictionary> friendRow(user->getRanking()->at<Dictionary>(row));
    main->sendMilkButtonTapped(ranking->getMilkButton(row));
    // A pending target of -1 means that no milk is on its way, so this waits for the request to be
    // settled before the row is read.
    ASSERT_TRUE(stepUntil([main] { return main->getPendingMilkTarget() == -1; }));
    // A sent milk starts the full wait of 3600 seconds, one hour, and closes the row for sending.
    EXPECT_EQ(friendRow->valueForKey("plim"), "3600");
    EXPECT_EQ(friendRow->valueForKey("isCanPresent"), "0");

    // The friend's inbox on the server holds it.
    const host::desktop::DevIdentity* friendIdentity = nullptr;
    // The inbox can only be read with the friend's own token, which the ranking doesn't carry, so
    // the identity is looked up by its social id. The loop takes references, so the pointer kept
    // here points into the table and not at a copy.
    for (const auto& identity : host::desktop::kDevIdentities) {
        if (identity.socialId == friendRow->valueForKey("fid")) {
            friendIdentity = &identity;
        }
    }
    ASSERT_NE(friendIdentity, nullptr);
    RefPtr<Dictionary> asFriend = Dictionary::create();
    // setString takes the value first and the key second.
    asFriend->setString(friendRow->valueForKey("uid"), "uid");
    asFriend->setString("1", "sns");
    asFriend->setString(std::string(friendIdentity->socialId), "fid");
    asFriend->setString(std::string(friendIdentity->token), "access_token");
    RefPtr<Probe> inbox = ask("shop4/get_message_list/", asFriend);
    ASSERT_TRUE(inbox->model);
    ASSERT_EQ(inbox->model->getHeader(), 0);
    bool found = false;
    for (const auto& element : *refCast<Array>(inbox->model->getDetail())) {
        auto* message = refCast<Dictionary>(element.get());
        // Sender and type must match within the same message. Once found is true it stays true,
        // whatever messages follow.
        found = found || (JsonExt::intValue(message->objectForKey("sid")) == user->getUid() &&
                          JsonExt::intValue(message->objectForKey("type")) == 1);
    }
    EXPECT_TRUE(found);

    // A list that still thinks the milk may go (another device sent it): the server answers 1904,
    // the button shows as served and keeps the server's wait.
    friendRow->setString("0", "plim");
    // The wait in the row's data and the look of the button are separate, so both are put back
    // before the second tap.
    ranking->setMilkButtonServed(row, false);
    main->sendMilkButtonTapped(ranking->getMilkButton(row));
    ASSERT_TRUE(stepUntil([] { return shownDialog() != nullptr; }));
    EXPECT_EQ(shownDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    EXPECT_EQ(friendRow->valueForKey("isCanPresent"), "0");
    // The wait was just set to "0", so a large value can only have come with the refusal. It is
    // compared with a lower bound because the seconds since the first milk have already been taken
    // off the 3600.
    EXPECT_GT(JsonExt::intValue(friendRow->objectForKey("plim")), 3000);

    // The stored account brings the start button next time.
    UserModel::getInstance()->reset();
    // The scene is created but not run, which is enough because its buttons exist once create()
    // returns. The model was reset just before, so the account has to come from the device's
    // store.
    auto title = TitleScene::create();
    EXPECT_TRUE(title->hasStartButton());
    EXPECT_EQ(title->getStartButton()->getTag(), UserModel::kFacebook);
}

TEST_F(LoginServerTest, ServerDownAtTheTitleShowsTheFailureAndARetryWorksOnceItIsUp) {
    // Creates a real guest account and leaves its id on the device, so the title takes the path of
    // a returning player.
    signInAs("guest");
    const std::string stored = UserDefaultUtil::readUserId();
    ASSERT_FALSE(stored.empty());
    resetGame();
    // SetUp registers the screens after its resetGame(), and a reset in the middle of a test needs
    // the same step again before a screen is started.
    registerGameScreens();
    // Nobody listens on this port.
    useServer("http://127.0.0.1:1/");
    startAtTitle();
    press(runningScreen<TitleScene>()->getGuestButton());
    ASSERT_TRUE(stepUntil([] { return shownDialog() != nullptr; }, 600));
    EXPECT_EQ(shownDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_FAIL_GUESTLOGIN"));
    // A failed login must leave the stored id alone. If it were cleared, the retry would start a
    // new account and the old one would be out of reach.
    EXPECT_EQ(UserDefaultUtil::readUserId(), stored);

    press(shownDialog()->getMainButton());
    stage_.advance(0.5);
    useServer(server_.baseUrl());
    ASSERT_EQ(shownDialog(), nullptr);
    press(runningScreen<TitleScene>()->getGuestButton());
    // This guest has not chosen a nickname yet: that comes first.
    ASSERT_TRUE(stepUntil([] { return runningScreen<LoginHNSetScene>() != nullptr; }, 400));
    // The retry came back to the same account instead of making a second one.
    EXPECT_EQ(UserModel::getInstance()->getGameUserId(), stored);
}

TEST_F(LoginServerTest, MaintenanceAtLoginShowsTheServersNote) {
    signInAs("guest");
    resetGame();
    registerGameScreens();
    // The switch is sent after the sign-in, so the account exists before maintenance starts and
    // only the login from the title runs into it.
    RefPtr<Dictionary> maintenance = Dictionary::create();
    maintenance->setString("1", "on");
    maintenance->setString("Back at 10:00", "note");
    ASSERT_TRUE(ask("admin4/maintenance/", maintenance)->model);
    startAtTitle();
    press(runningScreen<TitleScene>()->getGuestButton());
    ASSERT_TRUE(stepUntil([] { return shownDialog() != nullptr; }));
    // Looks for the note inside the message, so the dialog may put its own text around it.
    EXPECT_NE(shownDialog()->getMessage().find("Back at 10:00"), std::string::npos);
    EXPECT_NE(runningScreen<TitleScene>(), nullptr);
}

TEST_F(LoginServerTest, ADamagedStoredAccountIsSetAsideAndThePlayerStartsAsANewGuest) {
    UserDefault* store = UserDefault::getInstance();
    // The asterisk is not part of the Base64 alphabet, so this id cannot be decoded.
    store->setStringForKey(UserDefaultKey::kUserId, "not*base64*at*all");
    store->setStringForKey(UserDefaultKey::kUserKey, "MTIz");
    store->flush();
    startAtTitle();
    // By the time the title is up, the raw value has moved to a key of its own and the normal key
    // reads as empty. The damaged text is kept for later, but no login can pick it up.
    EXPECT_EQ(store->getStringForKey("user_id_damaged", ""), "not*base64*at*all");
    EXPECT_EQ(store->getStringForKey(UserDefaultKey::kUserId, ""), "");
    press(runningScreen<TitleScene>()->getGuestButton());
    // The guide appears because the player now counts as one without an id, just as on a fresh
    // install.
    ASSERT_TRUE(stepUntil([] { return runningScreen<FBGuideScene>() != nullptr; }));
    press(runningScreen<FBGuideScene>()->getSkipButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<LoginHNSetScene>() != nullptr; }));
    EXPECT_FALSE(UserDefaultUtil::readUserId().empty());
}

TEST_F(LoginServerTest, ANewFacebookPlayerFromTheGuideReachesTheNicknameScreen) {
    host::Settings settings = host::settings();
    settings.facebookIdentity = "elena";
    host::setSettings(settings);
    // Starts at the guide itself, so the sign-in is tested from there without passing through the
    // title.
    stage_.run(FBGuideScene::scene());
    press(runningScreen<FBGuideScene>()->getFacebookButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<LoginHNSetScene>() != nullptr; }, 400));
    EXPECT_EQ(UserModel::getInstance()->getSns(), UserModel::kFacebook);
    // The network is stored as text, and "1" here stands for the Facebook account the model has
    // just reported.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey(UserDefaultKey::kSns, ""), "1");
}

} // namespace

namespace {

TEST_F(LoginServerTest, SigningInByFirstNameFindsTheIdentityOnEitherNetwork) {
    // Only the name is given; the identity decides the network, which for this one is Google+ and
    // not Facebook.
    signInAs("grace");
    UserModel* user = UserModel::getInstance();
    EXPECT_EQ(user->getSns(), UserModel::kGooglePlus);
    EXPECT_EQ(user->getGplusUserId(), "200001");
    EXPECT_FALSE(VsModel::getInstance()->getSituations()->empty());

    // signInAs() can't be used here because it asserts success. An unknown name must still call
    // back, with the reason as text, or the caller would wait for good.
    std::string failure;
    bool done = false;
    ScreenTable::signIn("nobody", [&](const std::string& why) {
        failure = why;
        done = true;
    });
    ASSERT_TRUE(stepUntil([&] { return done; }));
    EXPECT_NE(failure.find("no development identity"), std::string::npos) << failure;
}

} // namespace

namespace {

TEST_F(LoginServerTest, AGuestWhoSignsInFromTheHubKeepsPlayingAsTheSameAccount) {
    signInAs("guest");
    const std::string guestUid = UserModel::getInstance()->getGameUserId();
    // The identity is chosen after the guest has signed in, so it only matters for the sign-in
    // started from the hub's dialog.
    host::Settings settings = host::settings();
    settings.facebookIdentity = "farid";
    host::setSettings(settings);
    stage_.run(MainScene::scene());
    stage_.advance(0.6);
    auto* main = runningScreen<MainScene>();
    int opponentLists = 0;
    // A counter takes the place of the opponent screen, so the test can see that the friend versus
    // went on while the hub stays the running scene. The lambda refers to a local variable and
    // must not run once this test's body has ended.
    Routes::setRoute("opponentSelect", [&opponentLists] { ++opponentLists; });

    main->vsSnsButtonTapped(nullptr);
    auto* dialog = dynamic_cast<BackTitleDialog*>(main->getChildByTag(MainScene::kDialogTag));
    ASSERT_NE(dialog, nullptr);
    stage_.advance(0.8);
    press(dialog->getFacebookButton());
    // Farid had no account: the guest becomes him, and the friend versus goes on.
    ASSERT_TRUE(stepUntil([&] { return opponentLists == 1; }, 400));
    UserModel* user = UserModel::getInstance();
    // The social account is attached to the guest's own id, so whatever belongs to that id stays
    // with the player.
    EXPECT_EQ(user->getGameUserId(), guestUid);
    EXPECT_FALSE(user->getIsGuset());
    EXPECT_EQ(user->getSns(), UserModel::kFacebook);
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey(UserDefaultKey::kSns, ""), "1");
    // The hub is still the same object: the sign-in ran on top of it without going back to the
    // title, and the pointer stays good for the check below.
    EXPECT_EQ(runningScreen<MainScene>(), main);
    // The ranking is the account's own now, with its invitation row.
    EXPECT_NE(main->getRankingList()->getInvitationButton(), nullptr);
}

} // namespace

namespace {

TEST_F(LoginServerTest, SwitchingToGuestForgetsTheSocialAccountAndLandsOnTheHub) {
    signInAs("aiko");
    stage_.run(SelectAccountScene::scene());
    auto* select = runningScreen<SelectAccountScene>();
    // The screen opens with the current network selected, so pressing the decision at once would
    // change nothing about the choice.
    ASSERT_EQ(select->getSelection(), UserModel::kFacebook);
    press(select->getGuestButton());
    // Pressing an account button only moves the selection; the switch itself waits for the
    // decision button.
    EXPECT_EQ(select->getSelection(), UserModel::kGuest);
    press(select->getDecisionButton());
    ASSERT_TRUE(stepUntil([] { return shownDialog() != nullptr; }));
    EXPECT_EQ(shownDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_PROF_FIN"));
    UserDefault* store = UserDefault::getInstance();
    // Read while the dialog is still open, so the social ids are already gone before the player
    // confirms. An absent key and an empty one look alike here, since the fallback is also empty.
    EXPECT_EQ(store->getStringForKey(UserDefaultKey::kSns, ""), "");
    EXPECT_EQ(store->getStringForKey(UserDefaultKey::kFacebookUserId, ""), "");
    EXPECT_TRUE(UserModel::getInstance()->getIsGuset());
    press(shownDialog()->getMainButton());
    ASSERT_TRUE(stepUntil([] { return runningScreen<MainScene>() != nullptr; }));
}

} // namespace
