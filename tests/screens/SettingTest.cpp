// The settings, the sound settings, the tutorial pages and the review request on the Stage.

#include "ScreensFixture.h"

#include "app/kit/YesNoDialogScene.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "model/UserDefaultKeys.h"
#include "screens/EventRankingScene.h"
#include "screens/ExchangeScene.h"
#include "screens/ProfileScene.h"
#include "screens/ReviewDialog.h"
#include "screens/SettingAccountScene.h"
#include "screens/SettingOptionScene.h"
#include "screens/SettingScene.h"
#include "screens/TutorialScene.h"

#include <cmath>
#include <ctime>

using namespace engine;
using namespace screens_testing;

namespace {

// The tests run as a signed-in player who has never answered the review request. StageTest::SetUp
// has to come first, because it resets the models that setPlayer then fills. Screens are opened
// with run, or with pushScene where the screen underneath must survive, and the Stage is then
// advanced so that the transition ends before runningScreen is asked.
class SettingTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        setPlayer(false, 5, 0, 480, 0);
        // resetGame clears the models but not UserDefault, so a date stored by one test would
        // otherwise decide whether the request is due in the next.
        for (const char* key :
             {UserDefaultKey::kReviewDialogLaterDate, UserDefaultKey::kReviewDialogReviewDate,
              UserDefaultKey::kReviewDialogCloseDate}) {
            UserDefault::getInstance()->setStringForKey(key, "");
        }
    }
    // Stores the three intervals as text under the keys the server uses, "writed" included; the
    // spelling must stay, as the reader looks up the same key. Tests choose the values so that
    // only "after" changes the outcome.
    static void setIntervals(const std::string& after, const std::string& writed, const std::string& cancel) {
        auto intervals = Dictionary::create();
        intervals->setString(after, "after");
        intervals->setString(writed, "writed");
        intervals->setString(cancel, "cancel");
        UserModel::getInstance()->setReviewIntervals(intervals.get());
    }
    // Writes a moment in local time, in the form ReviewDialog::daysSince reads. The text has 19
    // characters and its terminator, so 32 is ample. Local time matters: a UTC text would shift
    // the day counts below by the zone's offset.
    static std::string localText(std::time_t moment) {
        std::tm local{};
        localtime_r(&moment, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return text;
    }
};

TEST_F(SettingTest, CancelInTheSoundSettingsPutsTheMusicBackOn) {
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    // Both switches are set on before the screen opens, since Cancel goes back to the values found
    // at opening.
    audio->setBgmOn();
    audio->setSeOn();
    stage_.run(SettingScene::scene());
    stage_.advance(0.6);
    stage_.director().pushScene(SettingOptionScene::scene());
    stage_.advance(0.6);
    auto* sound = runningScreen<SettingOptionScene>();
    ASSERT_NE(sound, nullptr);
    // The button of the setting in force is disabled, so this shows that the screen took its state
    // from the engine; pressing Off makes On pressable again.
    EXPECT_FALSE(sound->bgmOnButton()->isEnabled());
    press(sound->bgmOffButton());
    press(sound->seOffButton());
    // The presses act on the engine at once, before any decision, so Cancel has something to undo.
    EXPECT_FALSE(audio->isPlayBgm());
    EXPECT_FALSE(audio->isPlaySe());
    EXPECT_TRUE(sound->bgmOnButton()->isEnabled());
    press(sound->cancelButton());
    EXPECT_TRUE(audio->isPlayBgm());
    EXPECT_TRUE(audio->isPlaySe());
    stage_.advance(0.7);
    EXPECT_NE(runningScreen<SettingScene>(), nullptr);

    // The same change again, now closed with the decision button, must stay. Without this half, a
    // screen that always restored the music would pass.
    stage_.director().pushScene(SettingOptionScene::scene());
    stage_.advance(0.6);
    press(runningScreen<SettingOptionScene>()->bgmOffButton());
    press(runningScreen<SettingOptionScene>()->decisionButton());
    stage_.advance(0.7);
    EXPECT_FALSE(audio->isPlayBgm());
}

TEST_F(SettingTest, TheTutorialPagesCountAndSkipBecomesTryAfterPageSix) {
    stage_.run(TutorialScene::scene());
    stage_.advance(0.6);
    auto* tutorial = runningScreen<TutorialScene>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_FALSE(tutorial->prevButton()->isVisible());
    EXPECT_EQ(tutorial->counter()->getString(), "1 / 10");
    // Starts on page 1, so nine presses reach page 10. The skip button still reads skip on page 6
    // and turns to try on page 7.
    for (int page = 2; page <= 10; ++page) {
        press(tutorial->nextButton());
        EXPECT_EQ(tutorial->getPage(), page);
        EXPECT_EQ(tutorial->showsTry(), page >= 7) << page;
    }
    EXPECT_FALSE(tutorial->nextButton()->isVisible());
    // On the last page the same button, now reading try, leads to the main screen.
    press(tutorial->skipButton());
    stage_.advance(0.2);
    EXPECT_NE(runningScreen<MainScene>(), nullptr);
}

TEST_F(SettingTest, TheReviewRequestFollowsTheServersIntervals) {
    const std::time_t now = std::time(nullptr);
    setIntervals("3", "30", "7");
    EXPECT_TRUE(ReviewDialog::isDue(now)) << "never answered counts as long ago";
    // An "after" of 999 keeps the request away even from a player with no stored date, and having
    // no intervals at all does the same.
    setIntervals("999", "30", "7");
    EXPECT_FALSE(ReviewDialog::isDue(now));
    UserModel::getInstance()->setReviewIntervals(nullptr);
    EXPECT_FALSE(ReviewDialog::isDue(now));

    // Yesterday at 23:00, seen a few hours later: no whole day yet.
    std::tm local{};
    // Builds yesterday at 23:00 local time. On the first of a month the day becomes 0, which
    // mktime turns into the last day of the month before; tm_isdst at -1 lets it work out summer
    // time for that date.
    localtime_r(&now, &local);
    local.tm_mday -= 1;
    local.tm_hour = 23;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t yesterday = std::mktime(&local);
    // Whole spans of 24 hours are counted, not midnights passed: 23:00 plus 5 hours is 04:00 on
    // the next date and still 0 days, while 49 hours are 2 days and an hour, so 2.
    EXPECT_EQ(ReviewDialog::daysSince(localText(yesterday), yesterday + 5 * 3600), 0);
    EXPECT_EQ(ReviewDialog::daysSince(localText(yesterday), yesterday + 49 * 3600), 2);
    // Text that cannot be read as a date counts as very long ago, not as today.
    EXPECT_GT(ReviewDialog::daysSince("garbage", now), 1000);
    // The days passed must exceed the interval, not just reach it: with "after" at 0, a later date
    // 5 hours old gives 0 days and is not due, and one 25 hours old gives 1 day and is due.
    setIntervals("0", "30", "7");
    UserDefault::getInstance()->setStringForKey(UserDefaultKey::kReviewDialogLaterDate, localText(yesterday));
    EXPECT_FALSE(ReviewDialog::isDue(yesterday + 5 * 3600));
    EXPECT_TRUE(ReviewDialog::isDue(yesterday + 25 * 3600));
    // The id keeps its five digits and gets one more at the end.
    EXPECT_EQ(ReviewDialog::uidWithCheckDigit("12345"), "123457");
}

TEST_F(SettingTest, LaterAndCloseStoreTheirDatesAndPutTheRequestOff) {
    setIntervals("3", "30", "7");
    // The date stored below comes from this last answer of the server, not from the device's
    // clock, so the expected text can be fixed.
    UserModel::getInstance()->setLastCommDate("2026-12-24");
    stage_.run(MainScene::scene());
    stage_.advance(0.6);
    auto* main = runningScreen<MainScene>();
    auto dialog = ReviewDialog::createForPlayer();
    ASSERT_NE(dialog, nullptr);
    // The tag is how the test sees that the dialog has taken itself off the main screen after the
    // press.
    main->addChild(dialog, 1000, 10000);
    stage_.advance(0.8);
    press(dialog->laterButton());
    stage_.advance(0.8);
    // The server's date has no time, so midnight is filled in, with dashes throughout. This form
    // differs from the one localText writes.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey(UserDefaultKey::kReviewDialogLaterDate),
              "2026-12-24-00-00-00");
    EXPECT_EQ(main->getChildByTag(10000), nullptr);
    // Putting the request off is kept on the device only. The close button's date is checked in
    // the exchange test, through the back key.
    EXPECT_EQ(host_->countOf("postServer"), 0u);
}

// The request's text, three lines at the size the game gives it, stands inside the panel and
// clear above the two buttons, in portrait and turned.
TEST_F(SettingTest, TheReviewRequestsTextStandsClearAboveItsButtons) {
    // Measures in world space, because a node's content size leaves out the scale and position its
    // parents give it.
    auto worldBox = [](const Node& node) {
        const Size size = node.getContentSize();
        const Vec2 a = node.convertToWorldSpace({0, 0});
        const Vec2 b = node.convertToWorldSpace({size.width, size.height});
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    for (Size window : {Size(640, 960), Size(960, 640)}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + "x" + std::to_string(int(window.height)));
        stage_.director().getOpenGLView()->setFrameSize(window.width, window.height);
        stage_.director().getOpenGLView()->setDesignResolutionSize(window.width, window.height,
                                                                   ResolutionPolicy::ShowAll);
        RefPtr<Scene> scene = Scene::create();
        // The text brings its own two line breaks, so three lines below mean that nothing was
        // wrapped further at size 32 and the gaps are measured on the intended layout.
        auto dialog =
            ReviewDialog::create("Enjoying the game? A review\nin the store helps us a lot.\nThank you!");
        ASSERT_NE(dialog, nullptr);
        dialog->setFontSize(32, 3);
        scene->addChild(dialog);
        stage_.run(scene);
        stage_.advance(1.0);
        const Rect panel = worldBox(*dialog->getPanel());
        const Rect text = worldBox(*dialog->getMessageLabel());
        EXPECT_EQ(dialog->getMessageLabel()->getStringNumLines(), 3);
        EXPECT_LT(text.getMaxY(), panel.getMaxY());
        // With y growing upwards, the bottom of the text must be more than 15 above the top of the
        // main button, and the later button must lie wholly below the main one.
        EXPECT_GT(text.getMinY(), worldBox(*dialog->getMainButton()).getMaxY() + 15);
        EXPECT_GT(worldBox(*dialog->getMainButton()).getMinY(), worldBox(*dialog->laterButton()).getMaxY());
    }
    // The loop ends in the turned shape, so the upright size is set again.
    stage_.director().getOpenGLView()->setFrameSize(640, 960);
    stage_.director().getOpenGLView()->setDesignResolutionSize(640, 960, ResolutionPolicy::ShowAll);
}

TEST_F(SettingTest, DocumentsOpenInTheWebViewWithThePlayersId) {
    UserModel::getInstance()->setGameUserId("42");
    const std::string help = SettingScene::documentUrl("document/help.html");
    // The path and the ending are looked for separately, so the test does not fix what may stand
    // between "help" and ".html".
    EXPECT_NE(help.find("document/help"), std::string::npos) << help;
    EXPECT_NE(help.find(".html?id=42"), std::string::npos) << help;
    // "en" is the language the fixture's host reports. The two slashes before the id belong to the
    // expected address.
    EXPECT_NE(SettingScene::invitationUrl().find("user4/invitation//42/en/"), std::string::npos);
    stage_.run(SettingScene::scene());
    stage_.advance(0.6);
    auto* settings = runningScreen<SettingScene>();
    // Must stop the test when the count is wrong, as the third button is taken by its index next;
    // that one opens the help page.
    ASSERT_EQ(settings->buttons().size(), 8u);
    press(settings->buttons()[2].get());
    ASSERT_EQ(host_->countOf("addWebView"), 1u);
    EXPECT_NE(host_->callsOf("addWebView").at(0).arguments.at(0).find(help), std::string::npos);
}

TEST_F(SettingTest, TheNicknameFlagAlreadyInForceClosesWithoutARequest) {
    VsModel::getInstance()->setNnFlg(true);
    stage_.run(SettingScene::scene());
    stage_.advance(0.6);
    stage_.director().pushScene(SettingAccountScene::scene());
    stage_.advance(0.6);
    auto* account = runningScreen<SettingAccountScene>();
    ASSERT_NE(account, nullptr);
    // Drops the calls made while the screens opened, so the count below covers only the presses.
    host_->clearCalls();
    // Switching to the real name and back leaves the edited flag set although the choice is the
    // old one. The decision therefore has to compare the choice with the flag in force, and sends
    // nothing when they are equal.
    press(account->realNameItem());
    press(account->nicknameItem());
    EXPECT_TRUE(account->getEditedFlag());
    press(account->decisionButton());
    stage_.advance(0.3);
    EXPECT_EQ(host_->countOf("postServer"), 0u);
    EXPECT_NE(runningScreen<SettingScene>(), nullptr);

    stage_.director().pushScene(SettingAccountScene::scene());
    stage_.advance(0.6);
    account = runningScreen<SettingAccountScene>();
    host_->scriptServerAnswer(
        R"([{"key":"header","value":0},{"key":"detail","value":{}},{"key":"date","value":"2026-12-24"}])");
    // Now the choice really differs, so exactly one request goes out, and after the good answer
    // the model's flag is false.
    press(account->realNameItem());
    press(account->decisionButton());
    stage_.advance(0.3);
    ASSERT_EQ(host_->countOf("postServer"), 1u);
    EXPECT_NE(host_->callsOf("postServer").at(0).arguments.at(1).find("updateNNFlg"), std::string::npos);
    EXPECT_FALSE(VsModel::getInstance()->getNnFlg());
}

TEST_F(SettingTest, ShortOfPearlsTheExchangeAsksForTheReviewWhenDueAndTheRulesPageLeavesTheIdOffWhenLetOff) {
    struct Case {
        const char* after;
        bool review;
    };
    UserModel::getInstance()->setGameUserId("42");
    for (const Case& c : {Case{"3", true}, Case{"999", false}}) {
        setIntervals(c.after, "30", "7");
        UserModel* user = UserModel::getInstance();
        // The rate asks 10 pearls for 5 milk and the player has 9, one too few, so the exchange
        // cannot go through in either case.
        auto rate = Dictionary::create();
        rate->setString("5", "milk");
        rate->setString("10", "pearl");
        user->setChangeRate(rate.get());
        user->setPeal(9);
        stage_.run(ExchangeScene::scene());
        stage_.advance(0.6);
        auto* exchange = runningScreen<ExchangeScene>();
        ASSERT_NE(exchange, nullptr);
        // The handlers are called directly: first the exchange button's, which puts up the
        // question, then the answer with its yes button as the sender.
        exchange->exchangeButtonTapped(nullptr);
        auto* question =
            dynamic_cast<YesNoDialogScene*>(exchange->getChildByTag(ExchangeScene::kQuestionTag));
        ASSERT_NE(question, nullptr);
        exchange->exchangeAnswered(question->getYesButton());
        stage_.advance(0.8);
        // Exactly one of the two dialogs follows: the review request when it is due, otherwise the
        // notice of too few pearls.
        EXPECT_EQ(exchange->getChildByTag(ExchangeScene::kReviewTag) != nullptr, c.review) << c.after;
        EXPECT_EQ(exchange->getChildByTag(ExchangeScene::kShortTag) != nullptr, !c.review) << c.after;
        if (c.review) {
            // The back key puts the request off as its close button does.
            exchange->keyBackClicked();
            stage_.advance(0.8);
            EXPECT_EQ(exchange->getChildByTag(ExchangeScene::kReviewTag), nullptr);
            EXPECT_FALSE(
                UserDefault::getInstance()->getStringForKey(UserDefaultKey::kReviewDialogCloseDate).empty());
        }
        // The shortage is found on the device, so the server is never asked.
        EXPECT_EQ(host_->countOf("postServer"), 0u);

        stage_.run(EventRankingScene::scene());
        stage_.advance(0.6);
        host_->clearCalls();
        press(runningScreen<EventRankingScene>()->getRuleButton());
        ASSERT_EQ(host_->countOf("addWebView"), 1u);
        const std::string page = host_->callsOf("addWebView").at(0).arguments.at(0);
        EXPECT_NE(page.find("info03"), std::string::npos) << page;
        // The id stands in the address in the first pass, even though a close date has just been
        // stored, and is left off in the second, where "after" is 999.
        EXPECT_EQ(page.find("?id=42") != std::string::npos, c.review) << page;
        // Clears the date stored in the first pass, so it cannot be what keeps the request away in
        // the second.
        UserDefault::getInstance()->setStringForKey(UserDefaultKey::kReviewDialogCloseDate, "");
    }
}

TEST_F(SettingTest, TheProfileAsksForTheRunningMatchOrANewOneAndAFailureKeepsIt) {
    // A tier spans ten levels and stops at 5: 9 is still tier 1, 10 opens tier 2, and 45 and 999
    // are both 5. The level 23 used below gives 3.
    EXPECT_EQ(ProfileScene::tierFor(0), 1);
    EXPECT_EQ(ProfileScene::tierFor(9), 1);
    EXPECT_EQ(ProfileScene::tierFor(10), 2);
    EXPECT_EQ(ProfileScene::tierFor(45), 5);
    EXPECT_EQ(ProfileScene::tierFor(999), 5);
    struct Case {
        const char* vsid;
        const char* path;
    };
    // Both "-1" and an empty id mean that no match is running, so a new one is asked for; "12" is
    // a running match and its status is fetched instead.
    for (const Case& c : {Case{"-1", "vs4/opponent_user/"}, Case{"", "vs4/opponent_user/"},
                          Case{"12", "vs4/opponentStatus/"}}) {
        VsModel* vs = VsModel::getInstance();
        vs->setUid("7");
        vs->setOpponentUid("7");
        vs->setOpponentName("Nina");
        vs->setLv("23");
        vs->setVsid(c.vsid);
        vs->setPlayVersus(true);
        stage_.director().pushScene(Scene::create());
        stage_.run(ProfileScene::scene());
        stage_.advance(0.6);
        auto* profile = runningScreen<ProfileScene>();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->getTier(), 3);
        EXPECT_EQ(profile->editButton(), nullptr);
        host_->clearCalls();
        // A header value other than 0 stands for failure here, where the other tests script 0 for
        // a good answer.
        host_->scriptServerAnswer(
            R"([{"key":"header","value":-5000},{"key":"detail","value":{}},{"key":"date","value":"2026-12-24"}])");
        press(profile->matchButton());
        stage_.advance(0.3);
        ASSERT_EQ(host_->countOf("postServer"), 1u);
        EXPECT_EQ(host_->callsOf("postServer").at(0).arguments.at(1), c.path);
        ASSERT_NE(shownDialog(), nullptr);
        EXPECT_EQ(shownDialog()->getMessage(), LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
        // Compares the pointer, not just the type: the failure must leave the very same screen
        // running under its message.
        EXPECT_EQ(runningScreen<ProfileScene>(), profile);
    }
    // The player's own profile, opened from the weekly ranking: no match, the way to the account.
    VsModel::getInstance()->setUid("1");
    VsModel::getInstance()->setPlayVersus(false);
    stage_.run(ProfileScene::scene());
    stage_.advance(0.6);
    auto* own = runningScreen<ProfileScene>();
    EXPECT_EQ(own->matchButton(), nullptr);
    ASSERT_NE(own->editButton(), nullptr);
    press(own->closeButton());
    stage_.advance(0.6);
    EXPECT_TRUE(VsModel::getInstance()->getPlayVersus()) << "the profile offers its match again next time";
}

TEST_F(SettingTest, TheNameIsEditedOnItsOwnScreenAndShownAsChangedOnComingBack) {
    VsModel::getInstance()->setNickName("Aiko");
    stage_.run(SettingAccountScene::scene());
    stage_.advance(0.6);
    auto* account = runningScreen<SettingAccountScene>();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->nameLabel()->getString(), "Aiko");
    press(account->editNameButton());
    stage_.advance(0.6);
    // The scene stack keeps the covered account screen alive, so the pointer stays valid although
    // it is no longer the running screen.
    EXPECT_EQ(runningScreen<SettingAccountScene>(), nullptr) << "the nickname screen is pushed over it";
    EXPECT_FALSE(account->observesBecomeActive());
    // Only the model changes, and the covered screen no longer observes. The new name can
    // therefore show only if the screen reads the model again when it comes back.
    VsModel::getInstance()->setNickName("Aiko2");
    stage_.director().popScene();
    stage_.advance(0.6);
    // The same object returns, so the changed label comes from refreshing the old screen and not
    // from building a new one.
    ASSERT_EQ(runningScreen<SettingAccountScene>(), account);
    EXPECT_TRUE(account->observesBecomeActive());
    EXPECT_EQ(account->nameLabel()->getString(), "Aiko2");
}

} // namespace
