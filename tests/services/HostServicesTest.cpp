/*
 * Checks the thin wrappers for ads, rewards, chat, the plus button and analytics against a fake
 * host that records calls. One direction goes from a wrapper call to the host method and its text
 * arguments. The other starts from a host callback, waits for the frame run by deliver(), and ends
 * in a notification or in a handler of the target screen. The exit screen keeps its target in a
 * pending slot shared by the whole process, so the fixture empties that slot after each test.
 */
#include "NoticeLog.h"
#include "ServiceFixture.h"
#include "engine/base/Log.h"
#include "host/Callbacks.h"
#include "services/AdWrapper.h"
#include "services/GAIWrapper.h"
#include "services/KonectWrapper.h"
#include "services/PlusOneWrapper.h"
#include "services/RewardWrapper.h"

#include <functional>

namespace {

using AdSupport::AdWrapper;
using Arguments = std::vector<std::string>;

class HostServicesTest : public ServiceTest {
protected:
    // A pending exit screen holds a reference to its target, so it is cleared here before the base
    // class takes the host away.
    void TearDown() override {
        host::pendingFinishScreen().clear();
        ServiceTest::TearDown();
    }
};

// Each row runs one wrapper operation and compares the single host call it causes, with every
// argument turned into text. The game user id is set beforehand because the reward row expects it
// as its first argument.
TEST_F(HostServicesTest, EachOperationReachesItsHostMethod) {
    user->setGameUserId("4242");
    struct Case {
        std::function<void()> call;
        const char* method;
        Arguments arguments;
    };
    // Some rows show how arguments change on the way. An event without a value sends "null", while
    // the value 3 is sent as "3". sendException(false, "payError") arrives with the text first and
    // the flag second. A Google Plus player is reported under the dimension "Guest", just like a
    // guest.
    const Case kCases[] = {
        {[] { AdWrapper::sharedInstance()->showAdView(); }, "showBanner", {}},
        {[] { AdWrapper::sharedInstance()->hideAdView(); }, "hideBanner", {}},
        {[] { AdWrapper::sharedInstance()->showInterstitial(); }, "showInterstitial", {}},
        {[] { RewardSupport::RewardWrapper::showReward(); }, "showReward", {"4242", ""}},
        {[] { PlusOneSupport::PlusOneWrapper::setButtonVisible(true); }, "setPlusButtonVisible", {"true"}},
        {[] { KonectSupport::KonectWrapper::openChat("8080"); }, "openChat", {"8080"}},
        {[] { GAISupport::GAIWrapper::sendView("Title"); }, "sendView", {"Title"}},
        {[] { GAISupport::GAIWrapper::sendEvent("login", "tap", "btnGuestLogin"); },
         "sendEvent",
         {"login", "tap", "btnGuestLogin", "null"}},
        {[] { GAISupport::GAIWrapper::sendEvent("usePearl", "tap", "btnUseRareItem", 3); },
         "sendEvent",
         {"usePearl", "tap", "btnUseRareItem", "3"}},
        {[] { GAISupport::GAIWrapper::sendException(false, "payError"); },
         "sendException",
         {"payError", "false"}},
        {[] { GAISupport::GAIWrapper::setUserDimension(UserModel::kFacebook); },
         "setUserDimension",
         {"Facebook"}},
        {[] { GAISupport::GAIWrapper::setUserDimension(UserModel::kGooglePlus); },
         "setUserDimension",
         {"Guest"}},
        {[] { GAISupport::GAIWrapper::setUserDimension(UserModel::kGuest); }, "setUserDimension", {"Guest"}},
    };
    for (const auto& c : kCases) {
        // Clearing the record before each row lets the size check below prove that the operation
        // made exactly one host call, not one plus leftovers.
        fakeHost->clearCalls();
        c.call();
        auto calls = fakeHost->calls();
        ASSERT_EQ(calls.size(), 1u) << c.method;
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].arguments, c.arguments) << c.method;
    }
    EXPECT_FALSE(AdWrapper::has4inchDisplay());
}

// Five calls produce six notices, because the dismiss callback posts two of them, first that the
// screen will go and then that it has gone. The names are compared as one list, so their order
// counts as well as their presence.
TEST_F(HostServicesTest, InterstitialAndRewardAnswersArriveAsNotifications) {
    auto notices = NoticeLog::watch(
        {AdWrapper::kNoticeInterstitialLoadRequest, host::kInterstitialDidReceiveAd,
         host::kDidFailToReceiveAdWithError, host::kInterstitialWillDismissScreen,
         host::kInterstitialDidDismissScreen, RewardSupport::RewardWrapper::kNoticeShownReward});
    AdWrapper::sharedInstance()->showInterstitial();
    host::callBackInterstitialReceived();
    host::callBackInterstitialDismiss();
    host::callBackInterstitialFailed();
    host::callBackShowRewardCompleted();
    deliver();
    EXPECT_EQ(notices->names,
              (std::vector<std::string>{"interstitialLoadRequest", "interstitialDidReceiveAd",
                                        "interstitialWillDismissScreen", "interstitialDidDismissScreen",
                                        "didFailToReceiveAdWithError", "NOTICE_SHOWN_REWARD"}));
}

// The exit screen's failure handler takes no text, unlike the one in RecordingScreen, so these
// tests need a target of their own.
class ExitScreen : public engine::Ref {
public:
    void ended() { outcomes.push_back("end"); }
    void failed() { outcomes.push_back("error"); }
    std::vector<std::string> outcomes;
};

class GameScreen : public ExitScreen {};

// Each answer is given twice. The first must reach the handler and release the target, and the
// second must find nothing pending, so the outcome list still has one entry.
TEST_F(HostServicesTest, ExitScreenAnswersItsTargetOnce) {
    struct Case {
        void (*answer)();
        const char* expected;
    };
    const Case kCases[] = {{host::callBackMetapsAppFinish, "end"},
                           {host::callBackErrorShowFullScreen, "error"}};
    for (const auto& c : kCases) {
        auto screen = engine::makeRef<ExitScreen>();
        AdWrapper::sharedInstance()->showFinishScreen(screen.get(), &ExitScreen::ended, &ExitScreen::failed);
        // makeRef leaves the test with one reference, so a higher count means the wrapper holds
        // the screen while it waits. The count is back at 1 after the answer, which shows that the
        // hold was released.
        EXPECT_GT(screen->referenceCount(), 1);
        c.answer();
        deliver();
        c.answer();
        deliver();
        EXPECT_EQ(screen->outcomes, Arguments{c.expected});
        EXPECT_EQ(screen->referenceCount(), 1);
    }
    EXPECT_EQ(fakeHost->countOf("showFinishScreen"), 2u);

    // A screen that inherits its exit handlers.
    auto game = engine::makeRef<GameScreen>();
    // The target is a GameScreen while the handlers are members of ExitScreen, so the call has to
    // accept a target type that differs from the class of its handlers.
    AdWrapper::sharedInstance()->showFinishScreen(game.get(), &ExitScreen::ended, &ExitScreen::failed);
    host::callBackMetapsAppFinish();
    deliver();
    EXPECT_EQ(game->outcomes, Arguments{"end"});
}

TEST_F(HostServicesTest, MissingHostMethodIsLoggedAndSkipped) {
    std::vector<std::string> lines;
    // The sink writes into a local vector by reference, so the previous one is put back as soon as
    // the call is done and before the vector goes out of scope.
    auto previous =
        engine::setLogSink([&](std::string_view, std::string_view line) { lines.emplace_back(line); });
    fakeHost->setMissing("sendView");
    GAISupport::GAIWrapper::sendView("Main");
    engine::setLogSink(previous);
    // The whole list is compared, so the missing method must give exactly one log line and the
    // call must return normally.
    EXPECT_EQ(lines, Arguments{"Failed to find static method of sendView"});
}

TEST_F(HostServicesTest, AnalyticsNeverCarryThePlayersSecrets) {
    user->setSns(UserModel::kFacebook);
    user->setFbAccessToken("EAAB-secret-token");
    user->setFbUserId("100004211337");
    // The text holds the player's id and token between harmless words. Only the two secrets become
    // ***, so "fid=" and "token=" survive and the report stays readable.
    GAISupport::GAIWrapper::sendEvent("login", "tap", "fid=100004211337 token=EAAB-secret-token");
    GAISupport::GAIWrapper::sendException(false, "FAIL_FB_LOGIN_FROM_TITLE EAAB-secret-token");
    EXPECT_EQ(fakeHost->callsOf("sendEvent").at(0).arguments.at(2), "fid=*** token=***");
    EXPECT_EQ(fakeHost->callsOf("sendException").at(0).arguments.at(0), "FAIL_FB_LOGIN_FROM_TITLE ***");
}

} // namespace
