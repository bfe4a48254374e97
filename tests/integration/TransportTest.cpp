// The desktop host's transport and the request pipeline against a hostile local server: every way
// an answer can go wrong ends in the failure handler, stopped by the transport's own budgets
// (connect and request time-outs, the low-speed limit, the body limit), and leaves the game's state
// as it was. The test waits for the host's worker, never for a clock.

#include "PipelineDriver.h"
#include "engine/base/Log.h"
#include "host/Callbacks.h"
#include "host/Settings.h"
#include "model/UserModel.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Only the answers that never come or come too slowly are ended by a time budget, and they get
// short ones; every other request keeps the transport's roomy defaults, so that a loaded machine
// (sanitizers, parallel suites) never decides its outcome.
constexpr long kShortTimeoutMs = 1200;
constexpr long kShortLowSpeedSeconds = 1;
// A regular expression with two alternatives: the request time-out and the low-speed limit are
// about equally short, and either may strike first.
constexpr const char* kOutOfTime = "timed out|too slow";
// 64 * 1024 is 65536, the number the "huge body" case expects to find in the failure line.
constexpr long kMaxBodyBytes = 64 * 1024;

// The date is there to be noticed: the pipeline stores it in the user model, so a test can see
// whether an answer was taken over.
constexpr const char* kGoodAnswer =
    R"([{"key":"header","value":0},{"key":"detail","value":{"pearl":"5"}},{"key":"date","value":"2026-12-22"}])";

// Offers one path for each way of answering, so a test picks a fault by the path it requests. The
// handlers run on the server's threads; those that have to wait sleep on stopped_ and are woken by
// the test or by the destructor.
class HostileServer {
public:
    HostileServer() {
        server_.Post("/ok/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kGoodAnswer, "application/json");
        });
        server_.Post("/garbage/", [](const httplib::Request&, httplib::Response& res) {
            static const char kGarbage[] = "\x89\x00\xff\xfe garbage \x01";
            // The length is given explicitly because the bytes contain a NUL; the 1 taken off is
            // the literal's own terminator.
            res.set_content(std::string(kGarbage, sizeof kGarbage - 1), "application/octet-stream");
        });
        server_.Post("/truncated/", [](const httplib::Request&, httplib::Response& res) {
            // Breaks off in the middle of a key, under status 200, so the parser and not the
            // transport meets the fault.
            res.set_content(R"([{"key":"header","value":0},{"key":"detail","va)", "application/json");
        });
        server_.Post("/html/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Welcome to the captive portal</body></html>", "text/html");
        });
        server_.Post("/500/", [](const httplib::Request&, httplib::Response& res) {
            // The body is the good answer, so the status alone has to make this request fail.
            res.status = 500;
            res.set_content(kGoodAnswer, "application/json");
        });
        server_.Post("/503/", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("busy", "text/plain");
        });
        server_.Post("/huge/", [](const httplib::Request&, httplib::Response& res) {
            // Two brackets around 1 MiB of blanks make 1048578 bytes, far beyond the limit of
            // 65536. The text is a valid empty JSON array, so it is the size that is being tested.
            std::string body = "[" + std::string(1024 * 1024, ' ') + "]";
            res.set_content(body, "application/json");
        });
        server_.Post("/silent/", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the request open until the destructor sets stopping_. The wait releases the
            // mutex, so other handlers can go on meanwhile.
            std::unique_lock lock(mutex_);
            stopped_.wait(lock, [this] { return stopping_; });
            res.set_content(kGoodAnswer, "application/json");
        });
        server_.Post("/drip/", [this](const httplib::Request&, httplib::Response& res) {
            // The provider is called again as long as it returns true. A wait that runs out yields
            // false, which the negation turns into "go on"; a stop yields true and ends the body.
            res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
                sink.write("[", 1);
                std::unique_lock lock(mutex_);
                // One byte a second until the test ends.
                return !stopped_.wait_for(lock, 1s, [this] { return stopping_; });
            });
        });
        server_.Post("/cut/", [](const httplib::Request&, httplib::Response& res) {
            // Promises 1000 bytes and sends 20. The next call comes with offset 20 and returns
            // false, so the client sees the body end early.
            res.set_content_provider(1000, "application/json",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             sink.write(kGoodAnswer, 20);
                                             return true;
                                         }
                                         return false; // the connection closes with the body unfinished
                                     });
        });
        server_.Post("/redirect/", [](const httplib::Request&, httplib::Response& res) {
            // The matching case expects "HTTP status 302" in the log, which shows that the
            // redirect itself is reported as the failure and is not followed.
            res.set_redirect("http://198.51.100.7/user4/login/", 302);
        });
        // A picture that arrives only when the test lets it.
        server_.Get("/picture/", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Announces the request to waitUntilThePictureIsAsked(), which sleeps on the same
            // condition variable.
            pictureAsked_ = true;
            stopped_.notify_all();
            // stopping_ is part of the condition so that the destructor can end this handler even
            // if the test never released the picture.
            stopped_.wait(lock, [this] { return stopping_ || pictureReleased_; });
            res.set_content("picture bytes", "image/png");
        });
        // Binding comes before the thread starts, so port_ is set when the constructor returns and
        // baseUrl() can be used at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // Waiting handlers are woken before the server is stopped. In the reverse order the join could
    // wait for a handler that nobody wakes.
    ~HostileServer() {
        {
            // The flag is set under the mutex; otherwise a handler that had just checked it and
            // was about to sleep could miss the notification.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void waitUntilThePictureIsAsked() {
        std::unique_lock lock(mutex_);
        // The condition is checked before sleeping, so the call returns at once if the request has
        // already arrived.
        stopped_.wait(lock, [this] { return pictureAsked_; });
    }
    void releaseThePicture() {
        {
            std::lock_guard lock(mutex_);
            pictureReleased_ = true;
        }
        stopped_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    // One condition variable serves three events: the server stops, the picture is asked for, the
    // picture is released. Hence notify_all(), with each waiter checking its own flags.
    std::condition_variable stopped_;
    bool stopping_ = false;
    bool pictureAsked_ = false;
    bool pictureReleased_ = false;
};

// A loopback port with nobody listening.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed structure leaves the port at 0, which asks the system for a free one;
    // getsockname() then reads back which port it was. Closing the socket leaves that port without
    // a listener, so a connection to it is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Gives each test a running hostile server, a host that uses it and the small body limit. The
// server is a member, so it is already listening when SetUp asks for its address.
class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        host::Settings settings = host::Settings::defaults();
        settings.maxBodyBytes = kMaxBodyBytes;
        settings.serverBaseUrl = server_.baseUrl();
        host::setSettings(settings);
        host_ = std::make_shared<host::desktop::DesktopHost>("");
        host::setHost(host_);
        // A marker that no answer contains; finding it unchanged later proves that a failed
        // request did not touch the date.
        UserModel::getInstance()->setLastCommDate("before");
    }
    void TearDown() override {
        host::setHost(nullptr);
        host_.reset();
        host::setSettings(host::Settings::defaults());
    }

    HostileServer server_;
    std::shared_ptr<host::desktop::DesktopHost> host_;
};

} // namespace

// Sends one request per case and checks four things: which handler ran, what the log gave as the
// reason, that nothing stayed pending, and whether the stored date changed.
TEST_F(Transport, EveryBadAnswerEndsInTheFailureHandlerWithinItsBudgetAndChangesNothing) {
    struct Case {
        const char* name;
        std::string baseUrl; // empty: the hostile server
        const char* path;
        const char* expected;
        // What the transport's failure says (a pattern), where a budget of its own ends it.
        const char* reason;
    };
    const Case kCases[] = {
        {"success", "", "ok/", "success", ""},
        {"garbage bytes", "", "garbage/", "failure", ""},
        {"truncated JSON", "", "truncated/", "failure", ""},
        {"HTML page with status 200", "", "html/", "failure", ""},
        {"status 500", "", "500/", "failure", "HTTP status 500"},
        {"status 503", "", "503/", "failure", "HTTP status 503"},
        {"huge body", "", "huge/", "failure", "larger than 65536 bytes"},
        {"accepts and never answers", "", "silent/", "failure", kOutOfTime},
        {"drips a byte a second", "", "drip/", "failure", kOutOfTime},
        {"closes mid-body", "", "cut/", "failure", ""},
        {"refused connection", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", "ok/", "failure",
         ""},
        {"redirect to another host", "", "redirect/", "failure", "HTTP status 302"},
        {"plain http to a remote host", "http://198.51.100.7/", "ok/", "failure", "only to loopback"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Starts from the current settings, which keeps the body limit from SetUp. The address and
        // the three time budgets are set in every round, so a short budget does not carry over
        // into the next case.
        host::Settings settings = host::settings();
        settings.serverBaseUrl = c.baseUrl.empty() ? server_.baseUrl() : c.baseUrl;
        const host::Settings roomy = host::Settings::defaults();
        // The std::string makes this a comparison of text rather than of two pointers.
        const bool endedByTime = c.reason == std::string(kOutOfTime);
        settings.connectTimeoutMs = endedByTime ? kShortTimeoutMs : roomy.connectTimeoutMs;
        settings.requestTimeoutMs = endedByTime ? kShortTimeoutMs : roomy.requestTimeoutMs;
        settings.lowSpeedTimeSeconds = endedByTime ? kShortLowSpeedSeconds : roomy.lowSpeedTimeSeconds;
        host::setSettings(settings);
        // The success case leaves its own date behind, so the marker has to be set again for each
        // round.
        UserModel::getInstance()->setLastCommDate("before");

        std::vector<std::string> lines;
        // Log lines may come from the host's worker as well as from the test's thread.
        std::mutex linesMutex;
        auto previous = engine::setLogSink([&](std::string_view, std::string_view line) {
            std::lock_guard lock(linesMutex);
            lines.emplace_back(line);
        });
        auto outcome = integration::send(*host_, c.path);
        // Put back before lines is read, since the sink refers to locals of this round.
        engine::setLogSink(previous);

        // Exactly one entry: a request that called both handlers, or one of them twice, would fail
        // here too.
        EXPECT_EQ(outcome->calls, std::vector<std::string>{c.expected});
        // An empty reason means that the text of the failure is not checked.
        if (*c.reason) {
            std::regex reason(c.reason);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return std::regex_search(line, reason); }))
                << "no failure line says " << c.reason;
        }
        // Neither the request cache nor the host's slot for the pending connection may keep the
        // request, whether it succeeded or failed.
        EXPECT_EQ(NetworkCache::shared()->size(), 0u);
        EXPECT_FALSE(host::pendingConnection().isPending());
        if (std::string(c.expected) == "success") {
            EXPECT_EQ(outcome->header, 0);
            EXPECT_EQ(UserModel::getInstance()->getLastCommDate(), "2026-12-22");
        } else {
            EXPECT_EQ(UserModel::getInstance()->getLastCommDate(), "before");
        }
    }
}

// Uses a server of its own that keeps the body it receives, so the request can be inspected as it
// arrived and not as the pipeline built it.
TEST_F(Transport, BodyIsPostedAsOneJsonObjectWithTheCommonParameters) {
    std::string received;
    httplib::Server echo;
    echo.Post("/user4/login/", [&](const httplib::Request& req, httplib::Response& res) {
        received = req.body;
        EXPECT_EQ(req.get_header_value("Content-Type"), "application/json");
        res.set_content(kGoodAnswer, "application/json");
    });
    int port = echo.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { echo.listen_after_bind(); });
    host::Settings settings = host::settings();
    settings.serverBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
    host::setSettings(settings);

    auto parameters = engine::Dictionary::create();
    // The value comes first and the key second.
    parameters->setString("777", "uid");
    auto outcome = integration::send(*host_, "user4/login/", parameters);
    // The handler writes received on the server's thread; once that thread has joined, it can be
    // read here without a lock.
    echo.stop();
    thread.join();

    EXPECT_EQ(outcome->calls, std::vector<std::string>{"success"});
    auto body = JsonConverter::sharedConverter()->dictionaryFrom(received);
    ASSERT_TRUE(body) << received;
    EXPECT_EQ(body->valueForKey("uid"), "777");
    // The test passed nothing but uid, so this entry and user_agent were added by the pipeline.
    EXPECT_EQ(body->valueForKey("device_type"), "3");
    EXPECT_NE(body->valueForKey("user_agent"), "");
}

TEST_F(Transport, ASlowPictureDoesNotHoldUpTheRequestsAskedAfterIt) {
    const std::string picture = ::testing::TempDir() + "tk_transport_picture";
    // Removes what an earlier run may have left, so the bytes found at the end must come from this
    // download.
    std::remove(picture.c_str());
    host_->downloadImage(server_.baseUrl() + "picture/", picture);
    // Without this wait the request could overtake the download, and the test would pass without
    // the two ever overlapping.
    server_.waitUntilThePictureIsAsked();

    // The picture is still on its way; the request goes out and is answered all the same.
    auto outcome = engine::makeRef<integration::Outcome>();
    auto request = NetworkManager::create();
    // The request is driven by hand because integration::send() calls drain(), which also waits
    // for downloads. The picture is not released until later, so that wait would not end.
    request->setTarget(outcome.get(), &integration::Outcome::succeeded, &integration::Outcome::failed);
    request->asyncConnection("ok/", nullptr);
    for (int frame = 0; frame < 20 && outcome->calls.empty(); ++frame) {
        integration::runFrame();
        // Waits for requests alone and leaves the held picture out. The limit of 20 frames turns a
        // request that never completes into a failed check instead of an endless loop.
        host_->drainRequests();
    }
    integration::runFrame();
    EXPECT_EQ(outcome->calls, std::vector<std::string>{"success"});

    // From here the download can finish, and drain() waits for it, so the file is complete before
    // it is read.
    server_.releaseThePicture();
    host_->drain();
    std::ifstream in(picture, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "picture bytes");
    std::remove(picture.c_str());
}
