// The rules of the way in that need no server: the update check, what a login answer fills, the
// title's buttons for a stored account, and the nickname's rules.

#include "ScreensFixture.h"

#include "engine/ui/EditBox.h"
#include "host/Callbacks.h"
#include "model/UserDefaultKeys.h"
#include "model/UserDefaultUtil.h"
#include "net/JsonConverter.h"
#include "net/TransferDataModel.h"
#include "screens/FBGuideScene.h"
#include "screens/LoginFlow.h"
#include "screens/LoginHNSetScene.h"
#include "screens/TitleScene.h"

using namespace engine;
using namespace screens_testing;

namespace {

// Checks the client's side of the login against a host that only records the calls made to it, so
// each test can count the requests that would have left. The first tests wrap a detail text with
// answer() in the same list of key and value pairs a server answer has, and hand it straight to
// LoginFlow. The later ones run real screens, press their buttons and read the recorded calls,
// playing the host's callback themselves where a sign-in has to finish.
RefPtr<TransferDataModel> answer(const std::string& detailJson) {
    auto tree = JsonConverter::sharedConverter()->arrayFrom(
        "[{\"key\":\"header\",\"value\":0},{\"key\":\"detail\",\"value\":" + detailJson +
        "},{\"key\":\"date\",\"value\":\"2026-12-24\"}]");
    RefPtr<TransferDataModel> model = TransferDataModel::create();
    model->setData(tree.get());
    return model;
}

class LoginRulesTest : public StageTest {};

// The comparison is strict and counts fractions: "27" asks for nothing while "27.1" does. An empty
// or non-numeric version must read as no update.
TEST_F(LoginRulesTest, AnUpdateIsAskedOnlyAboveTheGamesVersion) {
    struct Case {
        const char* version;
        bool update;
    };
    for (const Case& c : {Case{"27", false}, Case{"27.1", true}, Case{"28", true}, Case{"26.9", false},
                          Case{"", false}, Case{"abc", false}}) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(LoginFlow::isVersionUp(answer(std::string("{\"ver\":\"") + c.version + "\"}").get()),
                  c.update);
    }
}

TEST_F(LoginRulesTest, AnAnswerWithMissingOrMistypedFieldsFillsWhatItCan) {
    UserModel* user = UserModel::getInstance();
    // Both values are set beforehand so that a skipped field can be told from a filled one: milk
    // arrives as an object and stays 3, while pearl arrives as the text "42" and replaces the 9.
    user->setMilk(3);
    user->setPeal(9);
    LoginFlow::setInToModelData(answer(R"({"milk":{"x":"1"},"pearl":"42","lv":["7"],"weekly":"none",
        "nickname":"Pip","situations":[1,2],"event":{"name":"Cup","start_date":"2026-12-01","end_date":"2026-12-31"},
        "last_event_world":{"name":"Old","self_rank":"3","ranking":[{"uid":"1"}]}})")
                                    .get(),
                                LoginFlow::Reader::Title);
    EXPECT_EQ(user->getMilk(), 3);
    EXPECT_EQ(user->getPeal(), 42);
    EXPECT_EQ(user->getLv(), 0);
    EXPECT_TRUE(!user->getRanking() || user->getRanking()->empty());
    EXPECT_EQ(VsModel::getInstance()->getNickName(), "Pip");
    EXPECT_EQ(VsModel::getInstance()->countMatches(), 0);
    // The date that answer() adds, 2026-12-24, lies between the event's start on 12-01 and its end
    // on 12-31.
    EXPECT_TRUE(EventModel::getInstance()->isEventPeriod());
    EXPECT_EQ(EventModel::getInstance()->getEndMonthDay(), "12/31");
    EXPECT_EQ(user->getLaterEventName(), "Old");
    EXPECT_EQ(user->getLaterEventWorldSelfRank(), 3);
    // The answer has no friend rank for the old event, and -1 marks that absence, so it can't be
    // mistaken for a real rank such as the 3 above.
    EXPECT_EQ(user->getLaterEventFriendSelfRank(), -1);
    ASSERT_NE(user->getLaterEventWorldRanking(), nullptr);
    EXPECT_EQ(user->getLaterEventWorldRanking()->count(), 1u);
}

TEST_F(LoginRulesTest, AStoredFacebookAccountOffersTheStartButtonAndSignsInBeforeTheLogin) {
    UserDefaultUtil::writeUser("12");
    UserDefaultUtil::writeFacebook("100001");
    stage_.run(TitleScene::scene());
    auto* title = runningScreen<TitleScene>();
    ASSERT_TRUE(title->hasStartButton());
    EXPECT_EQ(title->getFacebookButton(), nullptr);
    EXPECT_EQ(title->getGuestButton(), nullptr);
    press(title->getStartButton());
    stage_.advance(0.5);
    EXPECT_EQ(host_->countOf("fbLogin"), 1u);
    // The login request has to wait for the network's own sign-in, so nothing may be posted until
    // the callback below delivers the token.
    EXPECT_EQ(host_->countOf("postServer"), 0u);
    host::callBackSuccessFbLogin("fb-dev-token-aiko", "100001", "Aiko Tanaka");
    stage_.advance(0.1);
    ASSERT_EQ(host_->countOf("postServer"), 1u);
    EXPECT_EQ(host_->callsOf("postServer")[0].arguments[1], LoginFlow::kSocialLoginPath);
}

TEST_F(LoginRulesTest, AGuestWithoutAStoredIdReachesTheGuide) {
    stage_.run(TitleScene::scene());
    press(runningScreen<TitleScene>()->getGuestButton());
    stage_.advance(0.1);
    EXPECT_NE(runningScreen<FBGuideScene>(), nullptr);
    EXPECT_EQ(host_->countOf("postServer"), 0u);
}

class NicknameTest : public StageTest {
protected:
    // If the assertion at the end fails, GoogleTest skips the test body, so the tests can use
    // screen_ without a null check.
    void SetUp() override {
        StageTest::SetUp();
        stage_.run(LoginHNSetScene::scene([this] { ++finished_; }));
        screen_ = runningScreen<LoginHNSetScene>();
        ASSERT_NE(screen_, nullptr);
    }
    // Copies the message before pressing the button, because the dialog may be gone afterwards.
    // Without a dialog it returns an empty string, and the half second lets the dialog close so
    // that the next press reaches the screen below.
    std::string refusal() {
        SingleButtonDialogScene* dialog = shownDialog();
        std::string message = dialog ? dialog->getMessage() : std::string();
        if (dialog) {
            press(dialog->getMainButton());
            stage_.advance(0.5);
        }
        return message;
    }
    LoginHNSetScene* screen_ = nullptr;
    int finished_ = 0;
};

TEST_F(NicknameTest, TheBoxTakesEightCharactersAndNoMore) {
    screen_->getEditBox()->beginEditing();
    // Two three-byte characters and six letters make eight characters in twelve bytes, so the
    // limit counts characters. The literal is split because a hex escape takes every hex digit
    // that follows, and "abcdef" would be read as part of \xA1.
    screen_->getEditBox()->insertText("\xE3\x82\x82\xE3\x81\xA1"
                                      "abcdef");
    screen_->getEditBox()->insertText("g");
    EXPECT_EQ(screen_->getEditBox()->getText(), "\xE3\x82\x82\xE3\x81\xA1"
                                                "abcdef");
}

TEST_F(NicknameTest, TheDecisionRefusesUntilTheNameIsFitAndBothBoxesAreTicked) {
    press(screen_->getDecisionButton());
    EXPECT_EQ(refusal(), LocalizedString::getLocalizedString("MESSAGE_NICKNAME"));
    // A two-byte sign and a four-byte emoji get the same refusal, so the rule covers more than
    // characters outside the basic plane.
    for (const char* name : {"Mo\xC2\xA9", "Mo\xF0\x9F\x98\x80"}) {
        screen_->getEditBox()->setText(name);
        press(screen_->getDecisionButton());
        EXPECT_EQ(refusal(), LocalizedString::getLocalizedString("MESSAGE_VSNAMESET_EMOJI_NOT_ALLOW"))
            << name;
    }
    screen_->getEditBox()->setText("Momo");
    press(screen_->getDecisionButton());
    EXPECT_EQ(refusal(), LocalizedString::getLocalizedString("MESSAGE_AGREE"));
    // One ticked box isn't enough: the same message must come back until the second is ticked too.
    press(screen_->getCheckBox(LoginHNSetScene::kAgreementTag));
    press(screen_->getDecisionButton());
    EXPECT_EQ(refusal(), LocalizedString::getLocalizedString("MESSAGE_AGREE"));
    EXPECT_EQ(host_->countOf("postServer"), 0u);
    press(screen_->getCheckBox(LoginHNSetScene::kPrivacyTag));
    press(screen_->getDecisionButton());
    stage_.advance(0.1);
    ASSERT_EQ(host_->countOf("postServer"), 1u);
    EXPECT_EQ(host_->callsOf("postServer")[0].arguments[1], LoginFlow::kNicknamePath);
}

} // namespace
