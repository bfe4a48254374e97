/*
 * Drives the desktop host through its calls and checks what comes back through the pending slots,
 * the events log, the disk and standard output. Tests that wait for an answer keep one order: hold
 * a receiver, make the call, drain the host, run a frame, then look. Servers on the loopback
 * address supply the downloads and purchase answers. The fixture gives its tests a folder of their
 * own and installs settings for the whole process, which it resets to the defaults afterwards.
 */
#include "host/desktop/DesktopHost.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "host/Callbacks.h"
#include "host/Settings.h"
#include "host/desktop/HttpTransport.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using host::desktop::DesktopHost;

// Needed after drain(), because callbacks reach their receivers in a scheduler update and not at
// the moment the host answers.
void runFrame() {
    engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
}

// One receiver for the Facebook, Google Plus and download slots. It drops the error texts and
// keeps only the kind of outcome, so the expected lists don't depend on how a message is worded.
class Social : public engine::Ref,
               public host::FacebookReceiver,
               public host::GooglePlusReceiver,
               public host::DownloadReceiver {
public:
    std::vector<std::string> outcomes;
    void loginSucceeded(const std::string& token, const std::string& id, const std::string& name) override {
        outcomes.push_back("login " + token + " " + id + " " + name);
    }
    void loginFailed(const std::string&) override { outcomes.push_back("loginFailed"); }
    void loginCancelled() override { outcomes.push_back("loginCancelled"); }
    // Facebook and Google Plus requests both record "request". Only the position in the list tells
    // them apart.
    void requestSucceeded() override { outcomes.push_back("request"); }
    void requestFailed(const std::string&) override { outcomes.push_back("requestFailed"); }
    void requestCancelled() override { outcomes.push_back("requestCancelled"); }
    void postWallSucceeded() override { outcomes.push_back("wall"); }
    void postWallFailed(const std::string&) override { outcomes.push_back("wallFailed"); }
    void postSucceeded() override { outcomes.push_back("post"); }
    void postFailed(const std::string&) override { outcomes.push_back("postFailed"); }
    void postCancelled() override { outcomes.push_back("postCancelled"); }
    void tokenUpdated(const std::string& token) override { outcomes.push_back("token " + token); }
    void downloadFinished(bool ok) override { outcomes.push_back(ok ? "downloaded" : "downloadFailed"); }
};

// Keeps files and settings from leaking between tests. A host built by a test is a local variable
// of its body, so it's gone before TearDown removes the folder.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test programs running at the same time, and the test's name
        // separates the tests inside one program.
        folder_ =
            fs::temp_directory_path() / ("tk-desktop-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        host::Settings settings = host::Settings::defaults();
        settings.browser = host::BrowserMode::Print;
        settings.requestTimeoutMs = 3000;
        // Nobody listens there: the simulated sign-in falls back to the identity's own token.
        settings.serverBaseUrl = "http://127.0.0.1:1/";
        host::setSettings(settings);
    }
    void TearDown() override {
        host::setSettings(host::Settings::defaults());
        fs::remove_all(folder_);
    }
    // Starts from the installed settings and not from the defaults, so the fixture's browser mode,
    // timeout and server address stay in force.
    void useOutcome(host::SocialOutcome outcome) {
        host::Settings settings = host::settings();
        settings.socialOutcome = outcome;
        host::setSettings(settings);
    }
    // Reads the log from disk each time and returns one string per line, or an empty list if the
    // file can't be opened. Call it after drain(), so that pending work is finished.
    std::vector<std::string> eventLines(const DesktopHost& host) {
        std::ifstream in(host.eventsLogPath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Also the place where tests put downloaded files, so removing it cleans up everything they
    // wrote.
    fs::path folder_;
};

} // namespace

// The table fixes the parsing rules. What follows a dot or an @ is left out, so "de_DE@euro" gives
// de and DE. A bare "ja" gets the country JP, and "C", "POSIX" and an empty text all become en and
// US.
TEST(DesktopLocale, LanguageAndCountryComeFromTheLocale) {
    struct Case {
        const char* text;
        const char* language;
        const char* country;
    } kCases[] = {
        {"ja_JP.UTF-8", "ja", "JP"}, {"ko_KR.UTF-8", "ko", "KR"},
        {"zh_TW.UTF-8", "zh", "TW"}, {"en_GB", "en", "GB"},
        {"ja", "ja", "JP"},          {"C", "en", "US"},
        {"POSIX", "en", "US"},       {"", "en", "US"},
        {"de_DE@euro", "de", "DE"},
    };
    for (const Case& c : kCases) {
        auto locale = host::desktop::Locale::parse(c.text);
        EXPECT_EQ(locale.language, c.language) << c.text;
        EXPECT_EQ(locale.country, c.country) << c.text;
    }
    // The variable is set only while the host is constructed. The getters are asked after it's
    // gone, so the host must have taken the locale in its constructor.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    DesktopHost host("");
    unsetenv("LC_ALL");
    EXPECT_EQ(host.getLanguageCode(), "ja");
    EXPECT_EQ(host.getCountryCode(), "JP");
    EXPECT_NE(host.getDeviceInfo().find("Tumblekit-Desktop/"), std::string::npos);
}

// Plain http is accepted for loopback addresses only. Names that merely begin with a loopback
// address, such as 127.0.0.1.evil.example, must be refused, so comparing the start of the text
// would not be enough.
TEST(DesktopTransport, OnlyHttpsOrLoopbackHttpIsFetched) {
    struct Case {
        const char* url;
        bool allowed;
    } kCases[] = {
        {"https://game.example/api/", true},
        {"http://127.0.0.1:8642/", true},
        {"http://127.9.9.9/", true},
        {"http://localhost:1/", true},
        {"http://[::1]:8642/", true},
        {"http://game.example/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"http://localhost.evil.example/", false},
        {"http://10.0.0.1/", false},
        // Four decimal parts of 0..255 exactly; a sign, a leading zero, a fifth part or a part
        // out of range make a name that would be asked of DNS.
        {"http://-4294967169.0.0.1/", false},
        {"http://127.0.0.1./", false},
        {"http://127.0.0.256/", false},
        {"http://127.0.0.1.5/", false},
        {"http://0127.0.0.1/", false},
        {"http://127.0.0.1000/", false},
        // The address parser writes these short forms out as the loopback addresses they are.
        {"http://127.00.0.1/", true},
        {"http://127.0.0/", true},
        {"http://127.0.0.0/", true},
        {"http://127.255.255.255/", true},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const Case& c : kCases) {
        // checkAddress returns an empty text for an address that may be fetched and a non-empty
        // one otherwise. The row with -4294967169 guards against number parsing that wraps: adding
        // 2^32, which is 4294967296, gives 127, and the address would then pass as loopback.
        EXPECT_EQ(host::desktop::checkAddress(c.url).empty(), c.allowed) << c.url;
    }
}

// For each setting the same six calls are made, three for Facebook and then three for Google Plus,
// and entry i of expected belongs to call i. A wall post has no cancelled answer in its receiver,
// so Cancel also shows up there as "wallFailed".
TEST_F(DesktopHostTest, SignInAndSocialCallsAnswerAsTheSettingsChoose) {
    struct Case {
        host::SocialOutcome outcome;
        std::vector<std::string> expected;
    } kCases[] = {
        {host::SocialOutcome::Success,
         {"login fb-dev-token-aiko 100001 Aiko Tanaka", "request", "wall",
          "login gp-dev-token-grace 200001 Grace Lee", "post", "request"}},
        {host::SocialOutcome::Cancel,
         {"loginCancelled", "requestCancelled", "wallFailed", "loginCancelled", "postCancelled",
          "requestCancelled"}},
        {host::SocialOutcome::Failure,
         {"loginFailed", "requestFailed", "wallFailed", "loginFailed", "postFailed", "requestFailed"}},
    };
    for (const Case& c : kCases) {
        // Chosen before the host is built, so the result holds whether the host reads the setting
        // at construction or at the call.
        useOutcome(c.outcome);
        DesktopHost host(folder_.string());
        auto social = engine::makeRef<Social>();
        std::vector<std::function<void()>> calls = {
            [&] { host.fbLogin(); },
            [&] { host.sendFbRequest("100002", "Tumblekit", "hi"); },
            [&] { host.postWall("n", "d", "p", "c", "l"); },
            [&] { host.gplusLogin(); },
            [&] { host.interactivePost("t", "u"); },
            [&] { host.gplusSendRequest("200002", "Tumblekit", "hi"); },
        };
        // Both slots are filled for each call, because a delivered answer empties its slot. An
        // answer sent to the wrong service would then be recorded as well and make the list
        // differ.
        for (std::size_t i = 0; i < calls.size(); ++i) {
            host::pendingFacebook().hold(social.get());
            host::pendingGooglePlus().hold(social.get());
            calls[i]();
            host.drain();
            runFrame();
            // The service that wasn't called still holds the receiver, so both slots are cleared
            // to start the next call from the same state.
            host::pendingFacebook().clear();
            host::pendingGooglePlus().clear();
        }
        EXPECT_EQ(social->outcomes, c.expected);
    }
}

// Makes seven calls of different kinds, three of them with a player's id, and then reads the log
// back as one JSON object per line.
TEST_F(DesktopHostTest, EventsAreJsonLinesWithThePlayersIdsMasked) {
    DesktopHost host(folder_.string());
    host.sendView("Title");
    host.sendEvent("login", "tap", "btnGuestLogin", std::nullopt);
    host.sendEvent("move", "tap", "btnPlayCallback", 3);
    host.sendException("payError", false);
    host.showReward("1234567", "");
    host.openChat("7654321");
    host.addPaymentProduct("1234567", "pearl10", 1.0f, "http://198.51.100.7/purchase4/apearl/");
    host.drain();
    auto lines = eventLines(host);
    // Ends the test if lines are missing, since lines[1] is read further down. The exact number is
    // settled later by comparing the whole list of calls.
    ASSERT_GE(lines.size(), 7u);
    std::vector<std::string> calls;
    for (const std::string& line : lines) {
        // cJSON_Parse returns null for a line that isn't JSON, and the assertion stops the test
        // before the null is used.
        cJSON* parsed = cJSON_Parse(line.c_str());
        ASSERT_NE(parsed, nullptr) << line;
        // valuestring belongs to the parsed tree. push_back makes a std::string copy, so the tree
        // can be deleted a few lines later.
        calls.push_back(cJSON_GetObjectItem(parsed, "call")->valuestring);
        EXPECT_TRUE(cJSON_IsNumber(cJSON_GetObjectItem(parsed, "time")));
        EXPECT_TRUE(cJSON_IsArray(cJSON_GetObjectItem(parsed, "args")));
        cJSON_Delete(parsed);
        // Searches the raw line and not just the arguments, so a full id fails the test wherever
        // in the line it turns up.
        EXPECT_EQ(line.find("1234567"), std::string::npos) << line;
        EXPECT_EQ(line.find("7654321"), std::string::npos) << line;
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"sendView", "sendEvent", "sendEvent", "sendException",
                                               "showReward", "openChat", "addPaymentProduct"}));
    // The missing value of the second call is logged as the quoted text "null", not as a JSON
    // null, so the arguments here are all strings.
    EXPECT_NE(lines[1].find(R"(["login","tap","btnGuestLogin","null"])"), std::string::npos) << lines[1];
}

// Covers a successful download, a 404 and an address that is neither https nor loopback. A failure
// must leave neither the target file nor its ".part" file.
TEST_F(DesktopHostTest, ImageDownloadWritesTheFileOrLeavesNothingBehind) {
    httplib::Server server;
    server.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("\x89PNG fake picture", 17), "image/png");
    });
    server.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // Binding first makes the port known before the server thread starts, so the address can be
    // built without waiting for that thread.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

    DesktopHost host(folder_.string());
    auto receiver = engine::makeRef<Social>();
    struct Case {
        std::string url;
        const char* expected;
    } kCases[] = {{base + "pic.png", "downloaded"},
                  {base + "missing.png", "downloadFailed"},
                  {"http://198.51.100.7/pic.png", "downloadFailed"}};
    for (const Case& c : kCases) {
        fs::path file = folder_ / "PhotoThumb" / "100001";
        // Removes the parent folder as well, so each case starts without an earlier file and the
        // download has to create the folder itself.
        fs::remove_all(folder_ / "PhotoThumb");
        host::pendingDownload().hold(receiver.get());
        host.downloadImage(c.url, file.string());
        host.drain();
        runFrame();
        ASSERT_EQ(receiver->outcomes.back(), c.expected) << c.url;
        bool ok = std::string(c.expected) == "downloaded";
        // The file must exist exactly when success was reported. A leftover after a failure is as
        // wrong as a missing file after a success.
        EXPECT_EQ(fs::exists(file), ok) << c.url;
        EXPECT_FALSE(fs::exists(file.string() + ".part")) << c.url;
        if (ok) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            // Compares all 17 bytes: the byte 0x89 followed by the 16 characters of "PNG fake
            // picture". The file is opened in binary mode so that nothing is converted on the way.
            EXPECT_EQ(content.str(), std::string("\x89PNG fake picture", 17));
        }
    }
    // listen_after_bind returns only once the server is stopped, so stop has to come before the
    // join or the test would hang.
    server.stop();
    thread.join();
}

// Relies on the Print mode chosen in SetUp. The output is collected without a drain, so the text
// must already be written when the two calls return.
TEST_F(DesktopHostTest, AddressesOpenInTheBrowserOnlyAsOneArgumentOrArePrinted) {
    DesktopHost host(folder_.string());
    ::testing::internal::CaptureStdout();
    host.launchUrl("https://docs.example/notice.html?id=1");
    host.addWebView("javascript:alert(1)", 0.9f);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Open in a browser: https://docs.example/notice.html?id=1"), std::string::npos);
    EXPECT_NE(printed.find("javascript:alert(1)"), std::string::npos) << "never opened, only printed";
}

// The purchase server's reply decides the outcome. Header 0 means paid, -2000 means maintenance,
// and another header or a reply that isn't JSON means failure. The pearl amount may be a string or
// a number and is held within the range of int: "99999999999" gives 2147483647 and -1e300 gives
// -2147483648.
TEST_F(DesktopHostTest, SimulatedPurchaseReportsWhatTheRegistrationServerAnswered) {
    // Keeps only the latest outcome. An empty text would mean that no answer was delivered.
    struct Purchase : engine::Ref, host::PurchaseReceiver {
        std::string outcome;
        void productsReceived(const std::string&) override { outcome = "products"; }
        void productsFailed() override { outcome = "productsFailed"; }
        void paySucceeded(int pearls) override { outcome = "paid " + std::to_string(pearls); }
        void payMaintenance(int pearls) override { outcome = "maintenance " + std::to_string(pearls); }
        void payFailed() override { outcome = "payFailed"; }
    };
    struct Case {
        const char* answer;
        const char* outcome;
    } kCases[] = {
        {R"([{"key":"header","value":0},{"key":"detail","value":{"pearl":"130"}}])", "paid 130"},
        {R"([{"key":"header","value":0},{"key":"detail","value":{"pearl":"99999999999"}}])",
         "paid 2147483647"},
        {R"([{"key":"header","value":0},{"key":"detail","value":{"pearl":-1e300}}])", "paid -2147483648"},
        {R"([{"key":"header","value":-2000},{"key":"detail","value":{"pearl":"0"}}])", "maintenance 0"},
        {R"([{"key":"header","value":1e300}])", "payFailed"},
        {"<html>", "payFailed"},
    };
    // Shared with the server's thread through the handler's reference. It's changed only between
    // purchases, after drain() has finished the previous request, so it isn't written while the
    // handler reads it.
    std::string answer;
    httplib::Server server;
    server.Post("/purchase4/apearl/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(answer, "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    DesktopHost host(folder_.string());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        // A new receiver for each row, so an outcome can't be left over from the row before.
        auto purchase = engine::makeRef<Purchase>();
        host::pendingPurchase().hold(purchase.get());
        host.addPaymentProduct("1234", "pearl100", 1.5f,
                               "http://127.0.0.1:" + std::to_string(port) + "/purchase4/apearl/");
        host.drain();
        runFrame();
        EXPECT_EQ(purchase->outcome, c.outcome);
    }
    server.stop();
    thread.join();
}
