/*
 * Drives NetworkManager through a fake host and a stage whose frames are stepped by hand, so
 * requests and answers advance only when a test says so. A request is queued in NetworkCache,
 * posted through the host on a later frame, and finished when an answer comes back through the
 * host callbacks and another frame runs. The tests then look at the posted calls, the handlers
 * recorded by Screen, and the effects on the user model, the stored achievements and the log. One
 * request is in flight at a time, so a test must answer each before the next can go out.
 */
#include "net/NetworkManager.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "host/Callbacks.h"
#include "host/Settings.h"
#include "host/testing/FakeHost.h"
#include "model/UserModel.h"
#include "net/JsonConverter.h"
#include "net/NetworkCache.h"
#include "services/GPlusWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// The header value 0 is what Screen records as "success 0".
constexpr const char* kOk = R"([{"key":"header","value":0},{"key":"detail","value":{"pearl":"3"}}])";
constexpr const char* kExpired = R"([{"key":"header","value":-8000}])";

// A screen standing in as the target: it writes down which handler ran, with what.
class Screen : public engine::Ref {
public:
    std::vector<std::string> calls;
    void success(TransferDataModel* model) {
        calls.push_back("success " + std::to_string(model->getHeader()));
    }
    void failure() { calls.push_back("failure"); }
};

// The queue, the pending answer, the user model, the host and the routes are global, so both ends
// of a test clear what could carry over. A request left in the queue would otherwise hold up the
// first request of the next test.
class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkCache::shared()->resetForTesting();
        host::pendingConnection().clear();
        UserModel::getInstance()->reset();
        // The fake host records calls and returns these canned answers, which reappear in the
        // common parameters of a posted body.
        host_ = std::make_shared<host::testing::FakeHost>();
        host_->setAnswer("getDeviceInfo", "Pixel/14");
        host_->setAnswer("getCountryCode", "JP");
        host_->setAnswer("getLanguageCode", "ja");
        host::setHost(host_);
        stage_.run(engine::Scene::create());
        screen_ = engine::makeRef<Screen>();
    }
    void TearDown() override {
        host::setHost(nullptr);
        NetworkCache::shared()->resetForTesting();
        host::pendingConnection().clear();
        UserModel::getInstance()->reset();
        Routes::resetForTesting();
    }

    // Sets the target before handing the request over, as the handlers belong to the request.
    // Callers may ignore the returned pointer, because a queued request is kept alive until it is
    // finished.
    engine::RefPtr<NetworkManager> send(const std::string& path,
                                        engine::RefPtr<engine::Dictionary> parameters = {}) {
        auto request = NetworkManager::create();
        request->setTarget(screen_.get(), &Screen::success, &Screen::failure);
        request->asyncConnection(path, parameters.get());
        return request;
    }
    // Lists the paths in posting order. A postServer call carries the base URL, the path and the
    // JSON body as arguments 0, 1 and 2.
    std::vector<std::string> postedPaths() const {
        std::vector<std::string> paths;
        for (const auto& call : host_->callsOf("postServer")) {
            paths.push_back(call.arguments[1]);
        }
        return paths;
    }
    // The index counts posts since the host's calls were last cleared, resends included. at()
    // throws if the request has not been posted yet, so step the stage first.
    engine::RefPtr<engine::Dictionary> postedBody(std::size_t index) const {
        return JsonConverter::sharedConverter()->dictionaryFrom(
            host_->callsOf("postServer").at(index).arguments[2]);
    }
    // Delivers the body as the host would and runs one frame, after which the handler is expected
    // to have run. The next queued request needs a further step before it is posted.
    void answer(const std::string& body) {
        host::callBackSuccessConnection(body);
        stage_.step();
    }

    engine::testing::Stage stage_;
    std::shared_ptr<host::testing::FakeHost> host_;
    engine::RefPtr<Screen> screen_;
};

} // namespace

TEST_F(NetworkManagerTest, RequestsGoOutOneAtATimeInTheOrderHandedOver) {
    send("first/");
    send("second/");
    EXPECT_TRUE(postedPaths().empty()) << "the runner starts at the next frame";
    stage_.step();
    EXPECT_EQ(postedPaths(), std::vector<std::string>{"first/"});
    stage_.stepFrames(5);
    EXPECT_EQ(postedPaths(), std::vector<std::string>{"first/"}) << "the second waits for the first's answer";

    answer(kOk);
    EXPECT_EQ(screen_->calls, std::vector<std::string>{"success 0"});
    // Finishing the first request does not post the second in the same frame, hence the extra
    // step.
    stage_.step();
    EXPECT_EQ(postedPaths(), (std::vector<std::string>{"first/", "second/"}));
    // An unreadable answer ends its own request with the failure handler and must not block the
    // queue, which is empty one frame later.
    answer("not json");
    EXPECT_EQ(screen_->calls, (std::vector<std::string>{"success 0", "failure"}));
    stage_.step();
    EXPECT_EQ(NetworkCache::shared()->size(), 0u);
    EXPECT_EQ(NetworkCache::shared()->getCount(), 0);
    // The one remaining reference is screen_ itself.
    EXPECT_EQ(screen_->referenceCount(), 1) << "the target is let go once its handler ran";
}

TEST_F(NetworkManagerTest, BodyCarriesTheCommonParametersAndTheRequestsOwnOverrideThem) {
    struct Case {
        const char* name;
        int sns;
        bool ownUid;
        std::map<std::string, std::string> expected;
    };
    const Case kCases[] = {
        {"guest",
         0,
         false,
         {{"sns", "0"},
          {"uid", "42"},
          {"fid", "-1"},
          {"access_token", "-1"},
          {"gid", "-1"},
          {"g_access_token", "-1"}}},
        {"facebook",
         1,
         true,
         {{"sns", "1"},
          {"uid", "0042x"},
          {"fid", "100001"},
          {"access_token", "fb-token"},
          {"gid", "-1"},
          {"g_access_token", "-1"}}},
        {"google+",
         2,
         false,
         {{"sns", "2"},
          {"fid", "-1"},
          {"access_token", "-1"},
          {"gid", "200001"},
          {"g_access_token", "gp-token"}}},
    };
    // The index serves the table and the recorded posts alike. That works because a round posts
    // exactly one request and the host's calls are not cleared in between.
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.name);
        UserModel* user = UserModel::getInstance();
        user->setGameUserId("42");
        user->setSns(c.sns);
        // Credentials of both networks are set in each round, so a "-1" in the expected values
        // shows that the network not in use was left out on purpose.
        user->setFbUserId("100001");
        user->setFbAccessToken("fb-token");
        user->setGplusUserId("200001");
        user->setGplusAccessToken("gp-token");
        auto parameters = engine::Dictionary::create();
        parameters->setString("n1,n2", "items");
        if (c.ownUid) {
            // The common parameters already hold uid "42" from the user model; the request's own
            // "0042x" has to win.
            parameters->setString("0042x", "uid");
        }
        send("game4/itemList", parameters);
        stage_.step();
        auto body = postedBody(i);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->valueForKey("device_type"), "3");
        EXPECT_EQ(body->valueForKey("user_agent"), "Pixel/14");
        EXPECT_EQ(body->valueForKey("country"), "JP");
        EXPECT_EQ(body->valueForKey("language"), "ja");
        EXPECT_EQ(body->valueForKey("items"), "n1,n2");
        for (const auto& [key, value] : c.expected) {
            EXPECT_EQ(body->valueForKey(key), value) << key;
        }
        EXPECT_EQ(host_->callsOf("postServer")[i].arguments[0], host::settings().serverBaseUrl);
        // Answering frees the queue. Without it the next round's request would never be posted and
        // postedBody would throw.
        answer(kOk);
    }
}

TEST_F(NetworkManagerTest, MaintenanceShowsTheNoteCallsNeitherHandlerAndTheNextRequestRuns) {
    int titleScenes = 0;
    // The factory holds titleScenes by reference, so it may be called only while this test is
    // running.
    Routes::setTitleSceneFactory([&] {
        ++titleScenes;
        return engine::Scene::create();
    });
    LoadingLayer::showLoadingLayer(false);
    send("user4/login/");
    send("user4/get_pearl");
    stage_.step();
    // Header -2000 announces maintenance. Its detail is an array whose element carries the note,
    // unlike the plain object in kOk.
    answer(R"([{"key":"header","value":-2000},{"key":"detail","value":[{"note":"Back at 18:00"}]}])");

    EXPECT_TRUE(screen_->calls.empty());
    EXPECT_FALSE(LoadingLayer::isShowing());
    SingleButtonDialogScene* dialog = nullptr;
    // The dialog is not handed to the target, so it has to be found among the children of the
    // running scene.
    for (const auto& child : stage_.runningScene()->getChildren()) {
        if (auto* found = engine::refCast<SingleButtonDialogScene>(child.get())) {
            dialog = found;
        }
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), "Back at 18:00");
    // The player must not be able to close the note. A missing or hidden menu is enough for that,
    // and so is a missing or hidden button.
    EXPECT_FALSE(dialog->getCloseMenu() && dialog->getCloseMenu()->isVisible() && dialog->getCloseButton() &&
                 dialog->getCloseButton()->isVisible());

    stage_.step();
    EXPECT_EQ(postedPaths(), (std::vector<std::string>{"user4/login/", "user4/get_pearl"}));
    // The only success recorded belongs to the second request, which shows that maintenance ended
    // the first without calling either of its handlers.
    answer(kOk);
    EXPECT_EQ(screen_->calls, std::vector<std::string>{"success 0"});

    dialog->getMainButton()->activate();
    stage_.step();
    EXPECT_EQ(titleScenes, 1) << "the dialog's button leads to the title screen";
}

TEST_F(NetworkManagerTest, ExpiredTokenIsRefreshedAndTheRequestSentAtMostThreeTimes) {
    struct Case {
        // Bodies for successive sends of the same request. A third expired answer ends in failure,
        // while a good third answer still counts as success.
        std::vector<const char*> answers;
        const char* outcome;
    } kCases[] = {
        {{kExpired, kExpired, kExpired}, "failure"},
        {{kExpired, kExpired, kOk}, "success 0"},
    };
    for (const Case& c : kCases) {
        // Calls are cleared for each case, so the path list and the refresh count below start from
        // zero.
        host_->clearCalls();
        screen_->calls.clear();
        send("vs4/situationList/");
        send("user4/get_pearl");
        stage_.step();
        for (const char* body : c.answers) {
            answer(body);
        }
        // Gives the queue time to drop the finished request and post the one behind it.
        stage_.stepFrames(2);
        EXPECT_EQ(screen_->calls, std::vector<std::string>{c.outcome});
        EXPECT_EQ(postedPaths(), (std::vector<std::string>{"vs4/situationList/", "vs4/situationList/",
                                                           "vs4/situationList/", "user4/get_pearl"}))
            << "the resends keep the request at the front";
        // An expired answer triggers one token refresh, the final one included: three for the
        // failing case. An outcome starting with 's' means the last answer was good, so that case
        // expects 3 - 1 = 2.
        EXPECT_EQ(host_->countOf("updateGooglePlusToken"), c.answers.size() - (c.outcome[0] == 's' ? 1 : 0));
        // Answers the second request too, so the queue is empty before the next case starts.
        answer(kOk);
        EXPECT_EQ(NetworkCache::shared()->size(), 0u);
    }
}

TEST_F(NetworkManagerTest, AnswersWithoutUsableBodyEndInTheFailureHandler) {
    struct Case {
        const char* name;
        std::function<void()> deliver;
        const char* outcome;
    } kCases[] = {
        {"host error", [] { host::callBackFeildConnection("timed out"); }, "failure"},
        {"not JSON", [] { host::callBackSuccessConnection("<html>"); }, "failure"},
        {"an object, not an array", [] { host::callBackSuccessConnection(R"({"header":0})"); }, "failure"},
        {"no header element", [] { host::callBackSuccessConnection(R"([{"key":"detail","value":{}}])"); },
         "failure"},
        {"empty array", [] { host::callBackSuccessConnection("[ ]"); }, "failure"},
        {"header as text", [] { host::callBackSuccessConnection(R"([{"key":"header","value":"0"}])"); },
         "failure"},
        {"header of -1 is still a header",
         [] { host::callBackSuccessConnection(R"([{"key":"header","value":-1}])"); }, "success -1"},
        {"more values than any answer holds",
         [] {
             std::string body = R"([{"key":"header","value":0},{"key":"detail","value":[)";
             // The detail list alone holds as many values as the limit allows, so the surrounding
             // arrays, objects and header push the total over it.
             for (std::size_t i = 0; i < NetworkManager::kMaxAnswerValues; ++i) {
                 body += i ? ",1" : "1";
             }
             host::callBackSuccessConnection(body + "]}]");
         },
         "failure"},
        {"larger than the transport's limit",
         [] {
             std::string body = R"([{"key":"header","value":0},{"key":"detail","value":")";
             // The filler by itself is as long as the permitted body, so the JSON around it takes
             // the whole answer past the limit.
             body.append(static_cast<std::size_t>(host::settings().maxBodyBytes), 'x');
             host::callBackSuccessConnection(body + "\"}]");
         },
         "failure"},
        {"an answer from the transport's thread",
         [] {
             // The callback runs on a second thread, as a real transport's may. Joining before the
             // next frame makes sure the answer has arrived when that frame looks for it, which
             // keeps the outcome predictable.
             std::thread transport([] { host::callBackSuccessConnection(kOk); });
             transport.join();
         },
         "success 0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        screen_->calls.clear();
        send("user4/getProfile/");
        stage_.step();
        c.deliver();
        stage_.step();
        EXPECT_EQ(screen_->calls, std::vector<std::string>{c.outcome});
    }
}

TEST_F(NetworkManagerTest, AnswerDateAndAchievementsReachTheWholeGame) {
    // Network 2 is Google+; both achievement tests sign in there.
    UserModel::getInstance()->setSns(2);
    // One id is already stored, so the final list shows that new ids are appended after the old
    // ones, separated by commas.
    engine::UserDefault::getInstance()->setStringForKey("achieves", "a0");
    send("game4/result/");
    stage_.step();
    answer(R"([{"key":"header","value":1901},{"key":"date","value":"2026-12-22 19:00:00"},
               {"key":"detail","value":{"achieves":["a1","a2"]}}])");
    EXPECT_EQ(screen_->calls, std::vector<std::string>{"success 1901"}) << "other headers are the handler's";
    EXPECT_EQ(UserModel::getInstance()->getLastCommDate(), "2026-12-22 19:00:00");
    ASSERT_EQ(host_->countOf("unlockAchievement"), 2u);
    EXPECT_EQ(host_->callsOf("unlockAchievement")[1].arguments[0], "a2");
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("achieves"), "a0,a1,a2");
}

TEST_F(NetworkManagerTest, AFloodOfAchievementsIsCappedDeduplicatedAndLoggedBriefly) {
    std::vector<std::string> lines;
    // setLogSink returns the sink it replaced. The new one writes into a local vector, so the old
    // one must be put back before the test returns.
    auto previous =
        engine::setLogSink([&](std::string_view, std::string_view line) { lines.emplace_back(line); });
    UserModel::getInstance()->setSns(2);
    engine::UserDefault::getInstance()->setStringForKey("achieves", "a0");
    // 20,000 ids: one repeated, a few unusable ones among them (a comma would split the stored
    // list), then many distinct ones.
    std::string list = R"("a0","a1","a1","bad,id","","a2")";
    for (int i = 0; i < 20000; ++i) {
        list += ",\"x" + std::to_string(i) + "\"";
    }
    const std::string flood =
        R"([{"key":"header","value":0},{"key":"detail","value":{"achieves":[)" + list + "]}}]";
    // The same answer is sent twice to show that its ids are reported to the host again but not
    // stored a second time.
    for (int round = 0; round < 2; ++round) {
        send("game4/result/");
        stage_.step();
        answer(flood);
    }
    engine::setLogSink(previous);
    EXPECT_EQ(screen_->calls, (std::vector<std::string>{"success 0", "success 0"}));

    const std::size_t cap = GPlusSupport::GPlusWrapper::kMaxReportedAchievements;
    // Each answer: a0, a1, a2 and the x ids up to the cap, each once.
    const std::size_t perAnswer = cap - 3;
    EXPECT_EQ(host_->countOf("unlockAchievement"), 2 * perAnswer);
    // Index 2 is a2, although it stands sixth in the list: the duplicate and the two unusable ids
    // made no call.
    EXPECT_EQ(host_->callsOf("unlockAchievement")[2].arguments[0], "a2");
    // Allows one line per reported id and one summary per answer. The thousands of skipped ids
    // must not produce lines of their own.
    EXPECT_LE(lines.size(), 2 * (perAnswer + 1));
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  "achievements left out: 2 unusable ids, 19906 beyond the first 100, 0 beyond the 500 kept"),
        lines.end());
    std::string expected = "a0,a1,a2";
    // The six named entries come first, so x ids fill the remaining cap - 6 places. Adding on the
    // left avoids an unsigned subtraction that would wrap for a cap below 6.
    for (std::size_t i = 0; i + 6 < cap; ++i) {
        expected += ",x" + std::to_string(i);
    }
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("achieves"), expected)
        << "the second answer added nothing new";
}

TEST_F(NetworkManagerTest, ErrorReportGoesToTheBackdoorWithoutTokensButWithItsIdsAndNumbers) {
    UserModel::getInstance()->setSns(1);
    UserModel::getInstance()->setFbAccessToken("secret-token");
    UserModel::getInstance()->setFbUserId("100001");
    // The message contains the current access token, which must appear as *** in the posted body,
    // while the path and the code go out unchanged.
    NetworkManager::sendError("game4/result/", 1234, "save failed for secret-token");
    stage_.step();
    ASSERT_EQ(postedPaths(), std::vector<std::string>{"backdoor4/save_app_error/"});
    auto body = postedBody(0);
    EXPECT_EQ(body->valueForKey("path"), "game4/result/");
    EXPECT_EQ(body->valueForKey("code"), "1234");
    EXPECT_EQ(body->valueForKey("message"), "save failed for ***");
    // Nobody waits for the reply to a report, so even an unreadable one simply takes it off the
    // queue.
    answer("garbage");
    EXPECT_EQ(NetworkCache::shared()->size(), 0u);

    // Tokens of a network the player has since left, and the push device token, are masked too,
    // wherever they stand as whole values; the social id and the score stay as they are, and so
    // does a longer word that merely contains a token. A token of digits only is no token.
    UserModel::getInstance()->setSns(2);
    UserModel::getInstance()->setGplusAccessToken("gp-secret");
    UserModel::getInstance()->setDtid("apid-secret");
    // Colon, comma, equals sign, semicolon and space all separate values here. The id 100001
    // appears as a score and as a fid, and both must survive, while xgp-secret and gp-secrets
    // differ from the token by one letter and stay.
    NetworkManager::sendError("vs4/result/", 5,
                              "score:100001,fid:100001 token=secret-token,gp-secret;apid-secret "
                              "xgp-secret gp-secrets");
    stage_.step();
    // The three reports are told apart by position, since the recorded calls are never cleared in
    // this test.
    EXPECT_EQ(postedBody(1)->valueForKey("message"),
              "score:100001,fid:100001 token=***,***;*** xgp-secret gp-secrets");
    answer(kOk);
    UserModel::getInstance()->setDtid("100001");
    NetworkManager::sendError("vs4/result/", 5, "score:100001");
    stage_.step();
    EXPECT_EQ(postedBody(2)->valueForKey("message"), "score:100001");
    answer(kOk);
}

TEST_F(NetworkManagerTest, TargetThatLeftIsHeldUntilItsHandlerRan) {
    // The screen is gone from the game's hands while its request is in flight: the request keeps it
    // alive, calls its handler, then lets go of it.
    static std::vector<std::string> calls;
    // The vector is static because a local class cannot use the automatic variables of the
    // function around it. It is cleared so that repeated runs in one process start empty.
    calls.clear();
    struct Leaving : engine::Ref {
        ~Leaving() override { calls.push_back("gone"); }
        void success(TransferDataModel*) { calls.push_back("success"); }
        void failure() { calls.push_back("failure"); }
    };
    for (const char* body : {kOk, "not json"}) {
        auto leaving = engine::makeRef<Leaving>();
        auto request = NetworkManager::create();
        request->setTarget(leaving.get(), &Leaving::success, &Leaving::failure);
        request->asyncConnection("user4/getProfile/", nullptr);
        // Dropping both pointers leaves the queued request as the only owner of the target.
        request.reset();
        leaving.reset();
        stage_.step();
        // No handler may have run before the answer: in the first round the list is still empty,
        // in the second it ends with the first target's "gone".
        EXPECT_TRUE(calls.empty() || calls.back() == "gone");
        answer(body);
    }
    // In both rounds the handler comes before the destructor, so the target is released only after
    // its last use.
    EXPECT_EQ(calls, (std::vector<std::string>{"success", "gone", "failure", "gone"}));
}

TEST_F(NetworkManagerTest, HostErrorTextIsLoggedWithoutCredentials) {
    std::vector<std::string> lines;
    auto previous =
        engine::setLogSink([&](std::string_view, std::string_view line) { lines.emplace_back(line); });
    UserModel::getInstance()->setSns(1);
    UserModel::getInstance()->setFbAccessToken("secret-token");
    send("user4/login/");
    stage_.step();
    host::callBackFeildConnection("401 for access_token=secret-token");
    stage_.step();
    // Restored before the checks, because a failing ASSERT returns at once and would leave a sink
    // that writes to a destroyed vector.
    engine::setLogSink(previous);
    EXPECT_EQ(screen_->calls, std::vector<std::string>{"failure"});
    // Without any log lines the loop below would pass without having checked anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
    }
}
