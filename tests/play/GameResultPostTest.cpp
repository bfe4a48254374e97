/*
 * Drives the brag screen, and the celebration screens that open it, by tapping widgets on a test
 * stage and then checking the requests sent, the host calls made and what the screen shows. Server
 * answers are queued with answerNext and host answers are scripted by method name, so both have to
 * be in place before the action that triggers the request or call. After that action the stage is
 * advanced so the results can arrive. Pages and sent marks live in the screen, while the flag for
 * a finished timeline post is shared with whoever opened it.
 */
#include "ResultScreensFixture.h"
#include "app/kit/SelectToggle.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "play/GameResultBestScoreScene.h"
#include "play/GameResultLevelUpScene.h"
#include "play/GameResultPostScene.h"
#include "play/GameResultRankUpPostScene.h"

#include <functional>

using namespace engine;

namespace {

// With "max" at 2 the page label reads "1 / 2" and the next arrow shows. Ben (100002) is unsent
// and can be tapped, while Chloe (100003) arrives with "sent":1, so her toggle starts disabled at
// index 1.
const char* const kFirstPage = R"({"max":2,"page":1,"users":[
    {"fid":"100002","name":"Ben Carter","score":250000,"pic_square":"","sent":0},
    {"fid":"100003","name":"Chloe Martin","score":273000,"pic_square":"","sent":1}]})";
// Holds a fid that is absent from the first page, so finding a toggle for 100004 proves that the
// page really changed.
const char* const kSecondPage = R"({"max":2,"page":2,"users":[
    {"fid":"100004","name":"Dmitri Ivanov","score":0,"pic_square":"","sent":0}]})";

} // namespace

class GameResultPostTest : public ResultScreensTest {
protected:
    // Tests start signed in with fid 100001, the one the list request carries. The guest and
    // Google Plus tests change UserModel afterwards, before they open the screen.
    void SetUp() override {
        ResultScreensTest::SetUp();
        signInAiko();
    }
    // The brag screen pushed over a screen of the chain, its first page answered.
    void openBrag(const char* firstPage = kFirstPage, const std::string& type = "1",
                  const std::string& value = "13") {
        // An empty scene goes underneath so that the pushed screen has something to return to when
        // it closes.
        stage_.run(Scene::create());
        // The answer has to be queued before the push, because the screen asks for page one as it
        // opens. Passing null queues nothing, which suits a guest, for whom no list request is
        // sent.
        if (firstPage) {
            answerNext(0, firstPage);
        }
        stage_.director().pushScene(GameResultPostScene::scene(type, value, posted_));
        stage_.advance(0.1);
    }
    // Gives null once another screen is running, which is how the tests detect that the brag
    // screen has closed. It also finds the rank-up variant.
    GameResultPostScene* brag() { return runningScreen<GameResultPostScene>(); }
    // Looks the toggle up afresh on each call, since changing page or searching replaces the list.
    // It gives null while there is no brag screen or no list, so check the result before
    // dereferencing it.
    SelectToggle* toggleOf(const std::string& fid) {
        return brag() && brag()->getContents() ? brag()->getContents()->toggleFor(fid) : nullptr;
    }
    // Adapts an answer without parameters to the host's script signature. The call itself is
    // ignored here because the tests read its arguments later through callsOf.
    void scriptHost(const std::string& method, std::function<void()> answer) {
        host_->script(method, [answer = std::move(answer)](const host::testing::HostCall&) { answer(); });
    }
    // A null screen counts as no dialog, so a false result can also mean that the screen itself is
    // gone.
    bool dialogShown(Node* screen, int tag) { return screen && screen->getChildByTag(tag) != nullptr; }

    // Shared with the screen that openBrag pushes, so a test can read after the fact whether a
    // timeline post succeeded.
    std::shared_ptr<bool> posted_ = std::make_shared<bool>(false);
};

TEST_F(GameResultPostTest, PagesComeFromTheServerAndAMessageSentIsRecordedAndShownSent) {
    openBrag();
    // This is a copy of what has been sent so far, so later steps call sentTo again instead of
    // reusing it.
    const auto listed = sentTo(GameResultPostScene::kListPath);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->valueForKey("page"), "1");
    EXPECT_EQ(listed[0]->valueForKey("type"), "1");
    EXPECT_EQ(listed[0]->valueForKey("fid"), "100001");
    EXPECT_FALSE(listed[0]->hasKey("rank"));
    EXPECT_EQ(brag()->getPageLabel()->getString(), "1 / 2");
    EXPECT_TRUE(brag()->getNextArrow()->isVisible());
    EXPECT_FALSE(brag()->getPrevArrow()->isVisible());
    ASSERT_NE(toggleOf("100003"), nullptr);
    EXPECT_FALSE(toggleOf("100003")->isEnabled());
    EXPECT_EQ(toggleOf("100003")->getSelectedIndex(), 1u);

    // The host reports success from inside the call, and that success makes the screen post the
    // sent record. The empty answer queued next is for that record, so both lines must come before
    // the tap.
    scriptHost("sendFbRequest", [] { host::callBackSuccessSendRequest(); });
    answerNext(0);
    tap(toggleOf("100002"));
    stage_.advance(0.1);
    const auto requests = host_->callsOf("sendFbRequest");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].arguments[0], "100002");
    const auto recorded = sentTo(GameResultPostScene::kSentPath);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]->valueForKey("target_fid"), "100002");
    EXPECT_EQ(recorded[0]->valueForKey("type"), "1");
    EXPECT_EQ(recorded[0]->valueForKey("value"), "13");
    EXPECT_FALSE(toggleOf("100002")->isEnabled());
    // The screen was pushed directly, so the label can come only from type "1", not from a
    // level-up screen having been shown.
    EXPECT_EQ(analyticsLabels().back(), "btnSendPrideFromLevelUp");

    // Page two from the server, page one again from memory, Ben still sent.
    answerNext(0, kSecondPage);
    tap(brag()->getNextArrow());
    stage_.advance(0.1);
    EXPECT_EQ(brag()->getPageLabel()->getString(), "2 / 2");
    EXPECT_EQ(sentTo(GameResultPostScene::kListPath).back()->valueForKey("page"), "2");
    EXPECT_NE(toggleOf("100004"), nullptr);
    EXPECT_FALSE(brag()->getNextArrow()->isVisible());
    tap(brag()->getPrevArrow());
    stage_.advance(0.1);
    // Still two list requests, one per page, so going back was served from memory. The server's
    // text for page one said Ben was unsent, so his disabled toggle below shows that the
    // remembered page was updated after the delivery.
    EXPECT_EQ(sentTo(GameResultPostScene::kListPath).size(), 2u);
    EXPECT_EQ(toggleOf("100002")->getSelectedIndex(), 1u);
    EXPECT_FALSE(toggleOf("100002")->isEnabled());
}

// Runs the same path from both celebration screens: open, tap send, deliver to one friend. The
// type must reach the list request, and the type and value must both reach the sent record.
TEST_F(GameResultPostTest, EachCelebrationScreenBragsAboutItsOwnFigure) {
    struct Case {
        std::function<RefPtr<Scene>()> open;
        const char* type;
        const char* value;
        const char* tapLabel;
    };
    // The values come from what fillResult stores: level 13 for type "1" and a best score of
    // 616000 for type "2".
    const Case cases[] = {
        {GameResultLevelUpScene::scene, "1", "13", "btnOpenPostFromLevelUp"},
        {GameResultBestScoreScene::scene, "2", "616000", "btnOpenPostFromBestScore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Both flags are set in both turns, so the figure sent depends on the screen that was
        // opened and not on which flag happens to be true.
        Saved saved;
        saved.levelUp = true;
        saved.bestScore = true;
        fillResult(saved);
        stage_.run(c.open());
        auto* screen = runningScreen<GameResultBragScene>();
        ASSERT_NE(screen, nullptr);
        stage_.advance(1.0);
        // Queued before the tap because the send button opens the brag screen, which requests its
        // first page straight away.
        answerNext(0, kFirstPage);
        tap(screen->getSendButton());
        stage_.advance(0.2);
        ASSERT_NE(brag(), nullptr);
        EXPECT_EQ(analyticsLabels().back(), c.tapLabel);
        // Reading the last request keeps the check on this turn even if the previous turn's
        // requests are still listed.
        EXPECT_EQ(sentTo(GameResultPostScene::kListPath).back()->valueForKey("type"), c.type);

        scriptHost("sendFbRequest", [] { host::callBackSuccessSendRequest(); });
        answerNext(0);
        tap(toggleOf("100002"));
        stage_.advance(0.1);
        const auto recorded = sentTo(GameResultPostScene::kSentPath);
        ASSERT_FALSE(recorded.empty());
        EXPECT_EQ(recorded.back()->valueForKey("type"), c.type);
        EXPECT_EQ(recorded.back()->valueForKey("value"), c.value);
    }
}

// Failure and cancellation both leave the toggle enabled at index 0 with nothing recorded on the
// server. They differ in that a failure shows a message dialog and a cancellation stays silent.
TEST_F(GameResultPostTest, ADeliveryThatFailsOrIsCancelledGivesTheButtonBack) {
    openBrag();
    scriptHost("sendFbRequest", [] { host::callBackFailSendRequest("network down"); });
    tap(toggleOf("100002"));
    stage_.advance(0.1);
    EXPECT_TRUE(toggleOf("100002")->isEnabled());
    EXPECT_EQ(toggleOf("100002")->getSelectedIndex(), 0u);
    EXPECT_TRUE(dialogShown(brag(), GameResultPostScene::kMessageDialogTag));
    EXPECT_TRUE(sentTo(GameResultPostScene::kSentPath).empty());

    // Back dismisses the dialog and leaves the screen open, so the same toggle can be tapped
    // again.
    stage_.pressBack();
    EXPECT_FALSE(dialogShown(brag(), GameResultPostScene::kMessageDialogTag));
    scriptHost("sendFbRequest", [] { host::callBackCancelSendRequest(); });
    tap(toggleOf("100002"));
    stage_.advance(0.1);
    EXPECT_TRUE(toggleOf("100002")->isEnabled());
    EXPECT_FALSE(dialogShown(brag(), GameResultPostScene::kMessageDialogTag));
    EXPECT_TRUE(sentTo(GameResultPostScene::kSentPath).empty());
}

// No script is set for sendFbRequest, so the delivery stays pending after the tap and the test
// fires the success callback itself once the screen has gone.
TEST_F(GameResultPostTest, ADeliveryArrivingAfterTheScreenClosedIsStillRecorded) {
    openBrag();
    tap(toggleOf("100002"));
    tap(brag()->getCloseButton());
    stage_.advance(0.6);
    EXPECT_EQ(brag(), nullptr);
    // The record is posted in response to the callback below, so its answer must already be
    // queued.
    answerNext(0);
    host::callBackSuccessSendRequest();
    stage_.advance(0.1);
    ASSERT_EQ(sentTo(GameResultPostScene::kSentPath).size(), 1u);
    // The target fid has to outlive the screen for this to hold, so the pending delivery must not
    // depend on the screen to know whom it was for.
    EXPECT_EQ(sentTo(GameResultPostScene::kSentPath)[0]->valueForKey("target_fid"), "100002");
}

// Follows the posted flag from the brag screen back to the level-up screen and into a second brag
// screen, where the banner must already be disabled.
TEST_F(GameResultPostTest, BragScreenReopenedAfterASuccessfulPostShowsTheBannerSpent) {
    Saved saved;
    saved.levelUp = true;
    fillResult(saved);
    stage_.run(GameResultLevelUpScene::scene());
    auto* levelUp = runningScreen<GameResultLevelUpScene>();
    stage_.advance(1.0);
    answerNext(0, kFirstPage);
    tap(levelUp->getSendButton());
    stage_.advance(0.2);
    ASSERT_NE(brag(), nullptr);
    EXPECT_TRUE(brag()->getContents()->getBanner()->isEnabled());

    // Starting from 2 makes the single unread item added by the successful post visible as 3
    // below.
    UserModel::getInstance()->setUnread(2);
    scriptHost("postWall", [] { host::callBackSuccessPostWall(); });
    answerNext(0, R"({"qty":10})");
    tap(brag()->getContents()->getBanner());
    stage_.advance(0.2);
    const auto posts = host_->callsOf("postWall");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].arguments[0], "Aiko Tanaka is playing Tumblekit!");
    EXPECT_EQ(posts[0].arguments[1], "Aiko Tanaka reached level 13!");
    EXPECT_NE(posts[0].arguments[2].find("facebook/icon2/LevelUP.png"), std::string::npos);
    ASSERT_EQ(sentTo(GameResultPostScene::kWallPostPath).size(), 1u);
    EXPECT_EQ(sentTo(GameResultPostScene::kWallPostPath)[0]->valueForKey("type"), "1");
    EXPECT_FALSE(brag()->getContents()->getBanner()->isEnabled());
    // The level-up screen owns this flag's handle and passes it on, so the brag screen's success
    // is visible here while the level-up screen is still underneath.
    EXPECT_TRUE(*levelUp->getPosted());
    EXPECT_EQ(UserModel::getInstance()->getUnread(), 3);
    EXPECT_TRUE(dialogShown(brag(), GameResultPostScene::kMessageDialogTag));

    // The first back closes the message dialog and the second closes the brag screen.
    stage_.pressBack();
    stage_.pressBack();
    stage_.advance(0.6);
    // Getting the same object back matters, because a rebuilt level-up screen would not show that
    // the flag was carried over.
    ASSERT_EQ(runningScreen<GameResultLevelUpScene>(), levelUp);
    answerNext(0, kFirstPage);
    tap(levelUp->getSendButton());
    stage_.advance(0.2);
    ASSERT_NE(brag(), nullptr);
    EXPECT_FALSE(brag()->getContents()->getBanner()->isEnabled());
    tap(brag()->getContents()->getBanner());
    stage_.advance(0.2);
    // The count stays at 1 from the first post, so tapping the spent banner never reached the
    // host.
    EXPECT_EQ(host_->countOf("postWall"), 1u);
}

// A refused post must undo all of its traces: nothing is recorded on the server, the loading layer
// is gone, the banner is enabled and the shared flag stays false.
TEST_F(GameResultPostTest, AFailedTimelinePostLeavesTheBannerToTryAgain) {
    openBrag();
    scriptHost("postWall", [] { host::callBackFailPostWall("denied"); });
    tap(brag()->getContents()->getBanner());
    stage_.advance(0.2);
    EXPECT_TRUE(sentTo(GameResultPostScene::kWallPostPath).empty());
    EXPECT_TRUE(brag()->getContents()->getBanner()->isEnabled());
    EXPECT_FALSE(LoadingLayer::isShowing());
    EXPECT_FALSE(*posted_);
}

TEST_F(GameResultPostTest, AGuestIsAskedToSignInInstead) {
    UserModel::getInstance()->setIsGuest(true);
    UserModel::getInstance()->setSns(UserModel::kGuest);
    openBrag(nullptr);
    EXPECT_TRUE(sentTo(GameResultPostScene::kListPath).empty());
    EXPECT_TRUE(dialogShown(brag(), GameResultPostScene::kSignInDialogTag));
    EXPECT_FALSE(LoadingLayer::isShowing());
    // A single back is enough here: dismissing the sign-in dialog also closes the brag screen
    // behind it.
    stage_.pressBack();
    stage_.advance(0.6);
    EXPECT_EQ(brag(), nullptr);

    // With the login flow's dialog, a sign-in reads the page.
    std::function<void()> signedIn;
    // The factory is static and outlives this test's locals. The replacement keeps the
    // continuation in signedIn, so the test decides when the sign-in completes.
    GameResultPostScene::setSignInDialogFactory(
        [&signedIn](const std::string& message, std::function<void()> after) {
            signedIn = std::move(after);
            return SingleButtonDialogScene::create(message);
        });
    openBrag(nullptr);
    ASSERT_TRUE(signedIn);
    // The user must be signed in before the continuation runs, since that is when the screen reads
    // its first page.
    signInAiko();
    answerNext(0, kFirstPage);
    signedIn();
    stage_.advance(0.1);
    EXPECT_EQ(sentTo(GameResultPostScene::kListPath).size(), 1u);
    EXPECT_NE(toggleOf("100002"), nullptr);
    // The installed lambda refers to the local signedIn, so it has to be removed before this
    // function returns.
    GameResultPostScene::setSignInDialogFactory({});
}

TEST_F(GameResultPostTest, NoFriendsOnTheNetworkShowsTheInvitationText) {
    stage_.run(Scene::create());
    // A header value of -5000 on the list request means there are no friends to show. openBrag is
    // not used because it queues its page with value 0.
    answerNext(-5000);
    stage_.director().pushScene(GameResultPostScene::scene("2", "616000", posted_));
    stage_.advance(0.1);
    EXPECT_TRUE(brag()->getNoListLabel()->isVisible());
    EXPECT_EQ(brag()->getNoListLabel()->getString(), "None of your Facebook friends play yet.\nInvite them!");
    EXPECT_FALSE(brag()->getSearchBox()->isVisible());
    EXPECT_FALSE(brag()->getNextArrow()->isVisible());
    EXPECT_EQ(brag()->getContents(), nullptr);
}

// Without a first page there is nothing to show, so dismissing the failure dialog takes the screen
// down too and the scene below runs again.
TEST_F(GameResultPostTest, AFailedFirstPageClosesTheScreenOnceTheDialogIsDismissed) {
    stage_.run(Scene::create());
    Scene* below = stage_.runningScene();
    host_->scriptServerFailure("offline");
    stage_.director().pushScene(GameResultPostScene::scene("1", "13", posted_));
    stage_.advance(0.1);
    ASSERT_TRUE(dialogShown(brag(), GameResultPostScene::kFailDialogTag));
    stage_.pressBack();
    stage_.advance(0.6);
    EXPECT_EQ(stage_.runningScene(), below);
}

// Covers an empty search, a match, a search without matches and the return to the normal list.
TEST_F(GameResultPostTest, SearchFindsPlayersByNameAndSaysSoWhenNobodyMatches) {
    openBrag();
    tap(brag()->getSearchButton());
    // The search box is still empty here, so the screen answers with a dialog and sends no
    // request.
    EXPECT_TRUE(dialogShown(brag(), GameResultPostScene::kSearchNoneDialogTag));
    EXPECT_TRUE(sentTo(GameResultPostScene::kSearchPath).empty());
    stage_.advance(1.0);

    brag()->getSearchBox()->setText("chloe");
    answerNext(
        0, R"({"users":[{"fid":"100003","name":"Chloe Martin","score":273000,"pic_square":"","sent":0}]})");
    // Calls the handler directly with no sender, so the search starts without a tap on the button.
    brag()->btnSearchCallback(nullptr);
    stage_.advance(0.1);
    ASSERT_EQ(sentTo(GameResultPostScene::kSearchPath).size(), 1u);
    EXPECT_EQ(sentTo(GameResultPostScene::kSearchPath)[0]->valueForKey("search_str"), "chloe");
    EXPECT_TRUE(brag()->isSearchMode());
    EXPECT_FALSE(brag()->getNextArrow()->isVisible());
    ASSERT_NE(toggleOf("100003"), nullptr);
    EXPECT_EQ(brag()->getContents()->getToggles().size(), 1u);

    // For a search the same -5000 means that nobody matched, and it is reported in a message
    // dialog.
    answerNext(-5000);
    brag()->getSearchBox()->setText("zed");
    brag()->btnSearchCallback(nullptr);
    stage_.advance(0.1);
    EXPECT_TRUE(dialogShown(brag(), GameResultPostScene::kMessageDialogTag));

    // Search off reads the page from memory again.
    brag()->btnSearchOffCallback(nullptr);
    EXPECT_FALSE(brag()->isSearchMode());
    EXPECT_TRUE(brag()->getNextArrow()->isVisible());
    EXPECT_EQ(brag()->getContents()->getToggles().size(), 2u);
    EXPECT_EQ(sentTo(GameResultPostScene::kListPath).size(), 1u);
}

// The rank-up variant takes its friends from ResultModel's rank target, so no list request is sent
// and everything fits on one page. Its entries keep the picture under "pic", unlike the server
// pages, which use "pic_square".
TEST_F(GameResultPostTest, RankUpBragListsTheOvertakenFriendsAndMarksThemInTheResult) {
    Saved saved;
    saved.rankUp = true;
    fillResult(saved);
    stage_.run(Scene::create());
    stage_.director().pushScene(GameResultRankUpPostScene::scene("3", "1", posted_));
    stage_.advance(0.1);
    EXPECT_TRUE(sentTo(GameResultPostScene::kListPath).empty());
    EXPECT_EQ(brag()->getPictureKey(), "pic");
    EXPECT_EQ(brag()->getPageLabel()->getString(), "1 / 1");
    ASSERT_NE(toggleOf("100003"), nullptr);
    scriptHost("sendFbRequest", [] { host::callBackSuccessSendRequest(); });
    answerNext(0);
    tap(toggleOf("100003"));
    stage_.advance(0.1);
    // The mark is written into the shared model, so it lasts beyond this screen. The second entry
    // staying "0" shows that only the tapped friend was marked.
    EXPECT_EQ(ResultModel::getInstance()->getRankTarget()->at<Dictionary>(0)->valueForKey("sent"), "1");
    EXPECT_EQ(ResultModel::getInstance()->getRankTarget()->at<Dictionary>(1)->valueForKey("sent"), "0");
    EXPECT_EQ(analyticsLabels().back(), "btnSendPrideFromRankUp");

    ResultModel::getInstance()->setRankTarget(Array::create().get());
    stage_.director().popScene();
    // The pop has to take effect before the next push, so the stage is stepped once in between.
    stage_.step();
    stage_.director().pushScene(GameResultRankUpPostScene::scene("3", "1", posted_));
    stage_.advance(0.1);
    EXPECT_TRUE(brag()->getNoListLabel()->isVisible());
}

// For a Google Plus user the same toggle goes through interactivePost instead of sendFbRequest.
// The name comes from the Google Plus user name, and 616000 is written with a separator as
// 616,000.
TEST_F(GameResultPostTest, GooglePlusPlayersShareThroughTheInteractivePost) {
    UserModel* user = UserModel::getInstance();
    user->setSns(UserModel::kGooglePlus);
    user->setGplusUserName("Grace Lee");
    openBrag(kFirstPage, "2", "616000");
    scriptHost("interactivePost", [] { host::callBackSuccessPostInteractive(); });
    answerNext(0);
    tap(toggleOf("100002"));
    stage_.advance(0.1);
    const auto posts = host_->callsOf("interactivePost");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].arguments[1].find("googleplus/bestscore_en.html"), std::string::npos)
        << posts[0].arguments[1];
    EXPECT_EQ(posts[0].arguments.back(), "100002");
    EXPECT_EQ(brag()->wallDescription(), "A best score of 616,000 by Grace Lee!");
}
