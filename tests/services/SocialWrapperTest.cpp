/*
 * Drives the Facebook and Google Plus wrappers from sign-in to posts and token refresh, with a
 * fake host in place of the platform. An operation records its target and handlers in a pending
 * slot and calls the host. The answer is then queued by a host callback and reaches the handler in
 * the frame that deliver() runs. Each network has its own slot, holding one operation at a time.
 * The wrappers, the slots and the user model outlive a test, so teardown has to clear them.
 */
#include "ServiceFixture.h"
#include "engine/runtime/FileUtils.h"
#include "services/FBWrapper.h"
#include "services/GPlusWrapper.h"

namespace {

using FBSupport::FBWrapper;
using GPlusSupport::GPlusWrapper;
using Outcomes = std::vector<std::string>;

class SocialWrapperTest : public ServiceTest {
protected:
    void TearDown() override {
        // Nothing may stay pending into the next test.
        host::pendingFacebook().clear();
        // Both slots are emptied and Facebook is logged out while the fake host is still
        // installed, since the base class removes it right after.
        host::pendingGooglePlus().clear();
        fb->fbLogout();
        ServiceTest::TearDown();
    }
    // Both wrappers are shared instances, so anything they remember, such as the last failure
    // text, carries over from one test to the next.
    FBWrapper* fb = FBWrapper::sharedInstance();
    GPlusWrapper* gplus = GPlusWrapper::sharedInstance();
};

// Every row goes through the same steps: start, hold the target, answer, deliver, release, and
// ignore a repeated answer. A new Facebook operation can be covered by adding a row.
TEST_F(SocialWrapperTest, FacebookOutcomesReachTheTargetOnceAndLetItGo) {
    // The lambdas capture nothing, so they convert to plain function pointers and get the wrapper
    // and the screen as parameters.
    struct Case {
        const char* name;
        void (*start)(FBWrapper*, RecordingScreen*);
        void (*answer)();
        const char* expected;
    };
    // The order of the rows matters to the checks after the loop. The login failure leaves
    // "network down" as the failure text, the later wall post failure replaces it with "denied",
    // and the last row succeeds without clearing it. Wall posts take no cancel handler, so they
    // have no cancel row.
    const Case kCases[] = {
        {"login cancel",
         [](FBWrapper* w, RecordingScreen* s) {
             w->fbLogin(s, &RecordingScreen::succeeded, &RecordingScreen::failed,
                        &RecordingScreen::cancelled);
         },
         [] { host::callBackCancelFbLogin(); }, "cancel"},
        {"login failure",
         [](FBWrapper* w, RecordingScreen* s) {
             w->fbLogin(s, &RecordingScreen::succeeded, &RecordingScreen::failed,
                        &RecordingScreen::cancelled);
         },
         [] { host::callBackFailFbLogin("network down"); }, "fail:network down"},
        {"request success",
         [](FBWrapper* w, RecordingScreen* s) {
             w->sendRequest(s, &RecordingScreen::succeeded, &RecordingScreen::failed,
                            &RecordingScreen::cancelled, "1002", "come play");
         },
         [] { host::callBackSuccessSendRequest(); }, "success"},
        {"request cancel",
         [](FBWrapper* w, RecordingScreen* s) {
             w->sendRequest(s, &RecordingScreen::succeeded, &RecordingScreen::failed,
                            &RecordingScreen::cancelled, "1002", "come play");
         },
         [] { host::callBackCancelSendRequest(); }, "cancel"},
        {"wall post failure",
         [](FBWrapper* w, RecordingScreen* s) {
             w->postWall(s, &RecordingScreen::succeeded, &RecordingScreen::failed, "Best score", "1,234",
                         "http://p");
         },
         [] { host::callBackFailPostWall("denied"); }, "fail:denied"},
        {"wall post success",
         [](FBWrapper* w, RecordingScreen* s) {
             w->postWall(s, &RecordingScreen::succeeded, &RecordingScreen::failed, "Best score", "1,234",
                         "http://p");
         },
         [] { host::callBackSuccessPostWall(); }, "success"},
    };
    for (const auto& c : kCases) {
        auto screen = engine::makeRef<RecordingScreen>();
        c.start(fb, screen.get());
        // The test itself owns one reference. Anything above that is the pending operation keeping
        // the screen alive until the host answers.
        EXPECT_GT(screen->referenceCount(), 1) << c.name << ": the target is held while pending";
        c.answer();
        // The answer has been given but no frame has run, so a handler called directly from the
        // host callback would be caught here.
        EXPECT_TRUE(screen->outcomes.empty()) << c.name << ": outcomes arrive on the game loop";
        deliver();
        EXPECT_EQ(screen->outcomes, Outcomes{c.expected}) << c.name;
        EXPECT_EQ(screen->referenceCount(), 1) << c.name;
        // A late second answer finds nothing pending.
        c.answer();
        deliver();
        EXPECT_EQ(screen->outcomes.size(), 1u) << c.name;
    }
    EXPECT_EQ(fb->getFailureText(), "denied");
    // Two rows send a request, and the first of them is looked at: argument 0 is the friend's id
    // and argument 1 the title, which comes from the string table.
    auto requests = fakeHost->callsOf("sendFbRequest");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].arguments[0], "1002");
    EXPECT_EQ(requests[0].arguments[1], "WORD_APP_NAME"); // no table: the key stands for its text
}

TEST_F(SocialWrapperTest, SignInSuccessFillsTheModelBeforeTheHandler) {
    // The handler copies the model's values at the moment it runs. Reading the model after the
    // frame could not tell whether it was filled before or after the handler.
    struct Seen {
        std::string fbName, gpName, gpToken, gpId;
        int sns = -1;
    };
    // The lambda shares ownership of the record, so the record stays valid for as long as the
    // wrapper keeps the handler.
    auto seen = std::make_shared<Seen>();
    auto screen = engine::makeRef<RecordingScreen>();
    fakeHost->script("fbLogin", [](const host::testing::HostCall&) {
        host::callBackSuccessFbLogin("fb-token-1", "1001", "Ayu");
    });
    // Handlers may be lambdas as well as member functions, and the failure and cancel handlers may
    // be left null.
    fb->fbLogin(
        screen.get(), [seen, this] { seen->fbName = user->getFbUserName(), seen->sns = user->getSns(); },
        nullptr, nullptr);
    deliver();
    EXPECT_EQ(seen->fbName, "Ayu");
    EXPECT_EQ(seen->sns, UserModel::kGuest) << "Facebook sign-in leaves the network kind to the screen";
    // The kind is set by hand before the token and id are read, as a login screen would do after
    // this sign-in.
    user->setSns(UserModel::kFacebook);
    EXPECT_EQ(user->getFbAccessToken(), "fb-token-1");
    EXPECT_EQ(user->getFbUserId(), "1001");

    fakeHost->script("gplusLogin", [](const host::testing::HostCall&) {
        host::callBackSuccessGplusLogin("gp-token-1", "2002", "Ren");
    });
    gplus->gplusLogin(
        screen.get(),
        [seen, this] {
            seen->sns = user->getSns();
            seen->gpToken = user->getGplusAccessToken();
            seen->gpId = user->getGplusUserId();
            seen->gpName = user->getGplusUserName();
        },
        nullptr, nullptr);
    deliver();
    // Unlike Facebook, a Google Plus sign-in has already set the network kind by the time its
    // handler runs.
    EXPECT_EQ(seen->sns, UserModel::kGooglePlus);
    EXPECT_EQ(seen->gpToken, "gp-token-1");
    EXPECT_EQ(seen->gpId, "2002");
    EXPECT_EQ(seen->gpName, "Ren");
}

// A login that is still unanswered is followed by a post on the same network. The post takes the
// slot, so the first screen hears nothing and the next answer goes to the second.
TEST_F(SocialWrapperTest, ASecondOperationTakesOverTheNextOutcome) {
    auto first = engine::makeRef<RecordingScreen>();
    auto second = engine::makeRef<RecordingScreen>();
    gplus->gplusLogin(first.get(), &RecordingScreen::succeeded, &RecordingScreen::failed,
                      &RecordingScreen::cancelled);
    gplus->gPlusInteractivePost(second.get(), &RecordingScreen::succeeded, &RecordingScreen::failed,
                                &RecordingScreen::cancelled, "I scored", "http://page", "3003");
    // The count drops as soon as the second call is made, with no frame in between, so the
    // replacement itself releases the old target.
    EXPECT_EQ(first->referenceCount(), 1) << "the replaced operation lets its target go";
    host::callBackfailPostInteractive("quota");
    deliver();
    EXPECT_TRUE(first->outcomes.empty());
    EXPECT_EQ(second->outcomes, Outcomes{"fail:quota"});
    EXPECT_EQ(gplus->getPostFailureText(), "quota");
    EXPECT_EQ(gplus->getFailureText(), "") << "post failures are kept apart";

    auto posts = fakeHost->callsOf("interactivePost");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].arguments, (std::vector<std::string>{"I scored", "http://page", "3003"}));
    // Without a recipient the argument is left out, not sent empty: the host gets two arguments
    // here against three for the post above.
    gplus->gPlusInteractivePost(second.get(), &RecordingScreen::succeeded, &RecordingScreen::failed,
                                &RecordingScreen::cancelled, "x", "http://p");
    EXPECT_EQ(fakeHost->callsOf("interactivePost").back().arguments.size(), 2u);
    host::callBackCancelPostInteractive();
    deliver();
    EXPECT_EQ(second->outcomes.back(), "cancel");
}

// A screen whose handlers partly come from its base class, as screens share their failure dialogs.
class SignInScreen : public RecordingScreen {
public:
    // Only the success handler is defined here. The failure and cancel handlers come from
    // RecordingScreen, so one call mixes member pointers of two classes.
    void signedIn() { outcomes.push_back("signed in"); }
};

TEST_F(SocialWrapperTest, HandlersMayComeFromTheTargetsBaseClass) {
    auto screen = engine::makeRef<SignInScreen>();
    // With a null cancel handler the host's cancel is still accepted, and it simply reaches
    // nobody.
    fb->fbLogin(screen.get(), &SignInScreen::signedIn, &RecordingScreen::failed, nullptr);
    host::callBackCancelFbLogin();
    deliver();
    EXPECT_TRUE(screen->outcomes.empty()) << "no cancel handler was given";
    gplus->gplusLogin(screen.get(), &SignInScreen::signedIn, &RecordingScreen::failed,
                      &RecordingScreen::cancelled);
    // A Google Plus login and a Facebook wall post are pending together, since each network has
    // its own slot. One frame delivers both answers in the order the host gave them.
    host::callBackFailGplusLogin("offline");
    fb->postWall(screen.get(), &RecordingScreen::succeeded, &RecordingScreen::failed, "n", "d", "p");
    host::callBackSuccessPostWall();
    deliver();
    EXPECT_EQ(screen->outcomes, (Outcomes{"fail:offline", "success"}));
}

// Stray sign-in answers must not touch the model either. Google Plus success would normally set
// the network kind, so a kind that is still kGuest shows that the answer was dropped whole.
TEST_F(SocialWrapperTest, AnswersWithNothingPendingAreIgnored) {
    host::callBackSuccessFbLogin("stray-token", "666", "Nobody");
    host::callBackSuccessGplusLogin("stray-token", "667", "Nobody");
    deliver();
    EXPECT_EQ(user->getFbUserName(), "");
    EXPECT_EQ(user->getGplusUserName(), "");
    EXPECT_EQ(user->getSns(), UserModel::kGuest);
}

// The new token arrives through the host callback and not as a result of the request, so the model
// changes only after a frame. An answer that repeats the current token leaves the value as it was.
TEST_F(SocialWrapperTest, TokenRefreshReplacesOnlyADifferentToken) {
    user->setSns(UserModel::kGooglePlus);
    user->setGplusAccessToken("old-token");
    gplus->updateGooglePlusToken();
    EXPECT_EQ(fakeHost->countOf("updateGooglePlusToken"), 1u);
    host::updateGooglePlusToken("old-token");
    deliver();
    EXPECT_EQ(user->getGplusAccessToken(), "old-token");

    gplus->updateGooglePlusToken();
    host::updateGooglePlusToken("new-token");
    deliver();
    EXPECT_EQ(user->getGplusAccessToken(), "new-token");

    // Achievements: fire and forget.
    gplus->unlockAchievement("CgkI_first_win");
    // The wrapper's name and the host's differ here: showAchievement() arrives as
    // "displayAchievement".
    gplus->showAchievement();
    EXPECT_EQ(fakeHost->callsOf("unlockAchievement").at(0).arguments.at(0), "CgkI_first_win");
    EXPECT_EQ(fakeHost->countOf("displayAchievement"), 1u);
}

TEST_F(SocialWrapperTest, WallPostCaptionNamesTheNetworkAndStopsAt255Characters) {
    // The table: the caption is 300 two-byte characters after the name.
    std::string longTail;
    // The two bytes are one character in UTF-8, so the tail is 300 characters but 600 bytes long.
    // That gap lets the test tell a limit in characters from a limit in bytes.
    for (int i = 0; i < 300; ++i) {
        longTail += "\xC3\xA9";
    }
    // The text also has a bare percent sign in "100% fun". Only %s may be replaced, and the other
    // percent must come through unchanged. The file name ends in "en" to match the language code
    // that the fake host answers.
    folder.write("Localized_en", "\"MESSAGE_POST_WALL_DESCRIPTION\" = \"Played on %s with 100% fun " +
                                     longTail + "\";\n\"WORD_APP_NAME\" = \"Tumblekit\";\n");
    // The table is written and its folder made searchable before the strings are reset, so the
    // next lookup finds this file. The earlier reset in SetUp ran before the file existed.
    engine::FileUtils::getInstance()->addSearchPath(folder.path(), true);
    LocalizedString::resetForTesting();
    user->setSns(UserModel::kFacebook);
    user->setLinkUrl("http://store/app");

    auto screen = engine::makeRef<RecordingScreen>();
    fb->postWall(screen.get(), &RecordingScreen::succeeded, &RecordingScreen::failed, "Name", "Desc",
                 "http://pic");
    // No frame is needed before this check, because the wrapper calls the host at once and only
    // the answers wait for the game loop.
    auto posts = fakeHost->callsOf("postWall");
    ASSERT_EQ(posts.size(), 1u);
    const auto& args = posts[0].arguments;
    EXPECT_EQ(args[0], "Name");
    EXPECT_EQ(args[2], "http://pic");
    const std::string prefix = "Played on Facebook with 100% fun ";
    EXPECT_EQ(args[3].substr(0, prefix.size()), prefix);
    // The prefix has 33 characters of one byte each, which leaves 255 - 33 = 222 characters for
    // the tail. At two bytes each that makes 33 + 444 = 477 bytes, where the uncut caption would
    // have 633.
    EXPECT_EQ(args[3].size(), prefix.size() + 2 * (255 - prefix.size())) << "cut by characters, not bytes";
    EXPECT_EQ(args[4], "http://store/app");

    // The same lookup that gave the bare key in the first test now gives the name from the table.
    // This request and the wall post above stay unanswered, and teardown clears them.
    fb->sendRequest(screen.get(), nullptr, nullptr, nullptr, "1", "m");
    EXPECT_EQ(fakeHost->callsOf("sendFbRequest").at(0).arguments.at(1), "Tumblekit");
}

} // namespace
