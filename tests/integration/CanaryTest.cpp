// A scripted session with canary credentials: signed in to Facebook and then Google+, requests
// answered well and badly, an expired token renewed, an error report whose caller put the
// credentials in its text, analytics calls. Afterwards no log line, events line or file holds a
// canary in the clear, nor an error report a token; the stored account keeps the ids only
// scrambled.

#include "PipelineDriver.h"
#include "engine/base/Log.h"
#include "engine/runtime/UserDefault.h"
#include "engine/testing/Stage.h"
#include "host/Settings.h"
#include "model/UserDefaultUtil.h"
#include "model/UserModel.h"
#include "net/JsonConverter.h"
#include "services/FBWrapper.h"
#include "services/GAIWrapper.h"
#include "services/GPlusWrapper.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

constexpr const char* kFacebookId = "917357713";
constexpr const char* kFacebookToken = "CANARY-FB-TOKEN-8d1f";
constexpr const char* kGoogleId = "828246624";
constexpr const char* kGoogleToken = "CANARY-GP-TOKEN-77aa";
// The final scan tells ids from tokens by comparing these pointers, so the list must hold the
// constants themselves, not copies of their text.
const char* const kCanaries[] = {kFacebookId, kFacebookToken, kGoogleId, kGoogleToken};

constexpr const char* kOk = R"([{"key":"header","value":0},{"key":"detail","value":{"uid":"55"}}])";

// Receives the sign-in callbacks of both services. The string stays empty until one of them runs,
// so a sign-in that never answers fails the check for "success" as well.
class SignIn : public engine::Ref {
public:
    std::string result;
    void succeeded() { result = "success"; }
    void failed(const std::string&) { result = "failure"; }
    void cancelled() { result = "cancel"; }
};

// Reads the bytes unchanged, so a canary inside a binary file is found too. A file that cannot be
// opened gives an empty string.
std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Canary, CredentialsNeverReachALogAnEventAnErrorReportOrAFile) {
    engine::testing::Stage stage;
    // Guards logLines, errorReports and expiredAnswers: the server's handler runs on the server's
    // threads while the test steps frames on its own.
    std::mutex mutex;
    std::vector<std::string> logLines;
    // The sink writes to locals of this test through references, so the previous sink has to be
    // put back before they go out of scope.
    auto previousSink = engine::setLogSink([&](std::string_view tag, std::string_view line) {
        std::lock_guard lock(mutex);
        logLines.push_back(std::string(tag) + " " + std::string(line));
    });

    // The game server of the session: answers well, badly, with an expired token once, and keeps
    // the error reports it receives.
    std::vector<std::string> errorReports;
    // Counted down by the check on vs4/situationList/ below. The first such request sees 1, is
    // answered with -8000 and leaves 0; the next one sees 0 and falls through to kOk. Other paths
    // do not touch the count, because the path is compared first.
    int expiredAnswers = 1;
    httplib::Server server;
    server.Post(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        // The group leaves out the leading slash, so the path compares equal to the strings given
        // to integration::send().
        std::string path = req.matches[1];
        if (path == "backdoor4/save_app_error/") {
            auto body = JsonConverter::sharedConverter()->dictionaryFrom(req.body);
            // A body that does not parse is still counted, as "unreadable", so it shows up in the
            // report checks instead of being lost.
            errorReports.push_back(body ? body->valueForKey("message") : "unreadable");
            res.set_content(kOk, "application/json");
        } else if (path == "game4/result/") {
            // The status stays 200; it is the body, which is no JSON, that has to lead to the
            // failure handler.
            res.set_content("<html>Internal error</html>", "text/html");
        } else if (path == "social4/gplus_refresh/") {
            // The renewed token is the same canary again, so the answer to the renewal is one more
            // way for it to reach a log or a file.
            res.set_content(
                std::string(R"([{"key":"header","value":0},{"key":"detail","value":{"g_access_token":")") +
                    kGoogleToken + R"("}}])",
                "application/json");
        } else if (path == "vs4/situationList/" && expiredAnswers-- > 0) {
            res.set_content(R"([{"key":"header","value":-8000}])", "application/json");
        } else {
            res.set_content(kOk, "application/json");
        }
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });

    host::Settings settings = host::Settings::defaults();
    settings.serverBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
    // Both identities have the form id:token:name, which puts the canaries into the session
    // through the sign-in itself.
    settings.facebookIdentity = std::string(kFacebookId) + ":" + kFacebookToken + ":Canary Bird";
    settings.googlePlusIdentity = std::string(kGoogleId) + ":" + kGoogleToken + ":Canary Finch";
    host::setSettings(settings);
    auto host = std::make_shared<host::desktop::DesktopHost>(stage.writablePath());
    host::setHost(host);
    UserModel* user = UserModel::getInstance();
    user->reset();

    // Facebook.
    auto signIn = engine::makeRef<SignIn>();
    FBSupport::FBWrapper::sharedInstance()->fbLogin(signIn.get(), &SignIn::succeeded, &SignIn::failed,
                                                    &SignIn::cancelled);
    // The result can be read only after the host's worker has finished and a frame has run.
    host->drain();
    stage.step();
    ASSERT_EQ(signIn->result, "success");
    user->setSns(1);
    UserDefaultUtil::writeFacebook(user->getFbUserId());
    GAISupport::GAIWrapper::sendView("Title");
    GAISupport::GAIWrapper::sendEvent("login", "tap", "btnFBLogin", std::nullopt);
    GAISupport::GAIWrapper::setUserDimension(1);
    EXPECT_EQ(integration::send(*host, "user4/login/")->calls, std::vector<std::string>{"success"});
    EXPECT_EQ(integration::send(*host, "game4/result/")->calls, std::vector<std::string>{"failure"});
    // Both credentials are placed in the text on purpose. The get_pearl request after it steps
    // frames and drains the host, so the report has a chance to go out while the session lasts.
    NetworkManager::sendError("game4/result/", -1,
                              std::string("result lost for ") + kFacebookId + " with " + kFacebookToken);
    integration::send(*host, "user4/get_pearl");
    GAISupport::GAIWrapper::sendException(false, "FAIL_FB_LOGIN_FROM_TITLE");

    // Google+, with a token that expires once.
    signIn = engine::makeRef<SignIn>();
    GPlusSupport::GPlusWrapper::sharedInstance()->gplusLogin(signIn.get(), &SignIn::succeeded,
                                                             &SignIn::failed, &SignIn::cancelled);
    host->drain();
    stage.step();
    ASSERT_EQ(signIn->result, "success");
    UserDefaultUtil::writeGooglePlus(user->getGplusUserId());
    // The first answer is -8000, yet the handler is called once and with success: the renewal and
    // the second attempt stay inside the pipeline.
    EXPECT_EQ(integration::send(*host, "vs4/situationList/")->calls, std::vector<std::string>{"success"});
    NetworkManager::sendError("vs4/result/", -1,
                              std::string("lost for gid ") + kGoogleId + " " + kGoogleToken);
    integration::send(*host, "user4/get_pearl");
    // Writes the stored account out now, so that the scan of the folder below reads what the
    // session saved.
    engine::UserDefault::getInstance()->flush();

    // The host finishes its work and is detached before the server stops. Once the server's thread
    // has joined and the old sink is back, logLines and errorReports are no longer written, and
    // the code below reads them without the mutex.
    host->drain();
    host::setHost(nullptr);
    host.reset();
    server.stop();
    serverThread.join();
    engine::setLogSink(previousSink);
    host::setSettings(host::Settings::defaults());
    user->reset();

    // One report from each half of the session. The exact count is also what allows
    // errorReports[1] to be read below.
    ASSERT_EQ(errorReports.size(), 2u);
    std::vector<std::pair<std::string, std::string>> places;
    for (const std::string& line : logLines) {
        places.emplace_back("log line", line);
    }
    for (const std::string& report : errorReports) {
        places.emplace_back("error report", report);
    }
    // Shows that the scan covered the events log; an empty folder would otherwise pass the search
    // for canaries without proving anything.
    bool sawEvents = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stage.writablePath())) {
        if (entry.is_regular_file()) {
            sawEvents = sawEvents || entry.path().filename() == "host-events.jsonl";
            places.emplace_back(entry.path().filename().string(), contentOf(entry.path()));
        }
    }
    EXPECT_TRUE(sawEvents) << "the events log was written";
    // An error report carries the player's ids anyway (every body does, as "fid" and "gid"), and
    // its text reaches the server as written, ids and numbers included; only tokens are masked.
    EXPECT_NE(errorReports[1].find(std::string("lost for gid ") + kGoogleId + " ***"), std::string::npos)
        << errorReports[1];
    for (const auto& [where, text] : places) {
        for (const char* canary : kCanaries) {
            // Pointer comparison, which works because kCanaries holds these same pointers. An id
            // is excused in an error report alone; a token is looked for everywhere.
            bool id = canary == kFacebookId || canary == kGoogleId;
            if (id && where == "error report") {
                continue;
            }
            EXPECT_EQ(text.find(canary), std::string::npos) << canary << " in the " << where << ": " << text;
        }
    }
}
