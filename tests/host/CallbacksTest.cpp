/*
 * Checks that an answer given on any thread reaches game code only when the main thread's
 * scheduler next updates. A test puts a receiver in a pending slot, or registers an observer or
 * hook, lets a second thread make the host's call, and joins that thread. It then looks twice:
 * nothing has been delivered before the frame, and the expected text is there after it. Slots,
 * hooks, observers and the log sink outlive a single test, so whatever refers to a test's local
 * variables has to be taken out again before the test returns.
 */
#include "host/Callbacks.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Scheduler.h"
#include "host/HostBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// One object that can stand in every slot; it writes down what reached it and on which thread.
class Recorder : public engine::Ref,
                 public host::ConnectionReceiver,
                 public host::FacebookReceiver,
                 public host::GooglePlusReceiver,
                 public host::PurchaseReceiver,
                 public host::DownloadReceiver,
                 public host::FinishScreenReceiver {
public:
    // Grows together with threads, so entry i of one belongs to entry i of the other.
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;
    // The connection bodies read before the hop, and where.
    std::vector<std::string> read;
    // Kept apart from threads, so that a test can tell where a body was read from where its answer
    // was delivered.
    std::vector<std::thread::id> readThreads;

    // Takes no lock. Deliveries are expected on the thread that runs the frame, which is also the
    // thread that checks the vectors.
    void note(std::string what) {
        received.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
    // Runs on the thread that made the callback, also without a lock. The tests join that thread
    // before they look at read and readThreads, and the join makes the writes visible to them.
    void readBody(const std::string& body) override {
        read.push_back(body);
        readThreads.push_back(std::this_thread::get_id());
    }
    void success(const std::string& body) override { note("success " + body); }
    void fail(const std::string& text) override { note("fail " + text); }
    // The three arguments are joined in order, so "tok", "42" and "Ann" give "login tok 42 Ann",
    // and a swapped pair would show in the comparison.
    void loginSucceeded(const std::string& token, const std::string& id, const std::string& name) override {
        note("login " + token + " " + id + " " + name);
    }
    // One override answers for both the Facebook and the Google Plus slot. The text doesn't say
    // which slot delivered it, so a test must know which one it filled.
    void loginFailed(const std::string& text) override { note("loginFailed " + text); }
    void loginCancelled() override { note("loginCancelled"); }
    void requestSucceeded() override { note("requestSucceeded"); }
    void requestFailed(const std::string& text) override { note("requestFailed " + text); }
    void requestCancelled() override { note("requestCancelled"); }
    void postWallSucceeded() override { note("postWallSucceeded"); }
    void postWallFailed(const std::string& text) override { note("postWallFailed " + text); }
    void postSucceeded() override { note("postSucceeded"); }
    void postFailed(const std::string& text) override { note("postFailed " + text); }
    void postCancelled() override { note("postCancelled"); }
    void tokenUpdated(const std::string& token) override { note("token " + token); }
    void productsReceived(const std::string& products) override { note("products " + products); }
    void productsFailed() override { note("productsFailed"); }
    void paySucceeded(int code) override { note("paid " + std::to_string(code)); }
    void payMaintenance(int code) override { note("payMaintenance " + std::to_string(code)); }
    void payFailed() override { note("payFailed"); }
    void downloadFinished(bool ok) override { note(ok ? "downloaded" : "downloadFailed"); }
    void finishChosen() override { note("finish"); }
    void finishScreenFailed() override { note("finishFailed"); }
};

// Advances the scheduler by one sixtieth of a second on the calling thread. Work queued by the
// callbacks runs inside this call, which makes the test's own thread the main thread.
void runFrame() {
    engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
}

// One row of the table: hold fills a slot on the test's thread, call is the host's answer and runs
// on another thread, and expected is the single entry the recorder must then contain.
struct Case {
    const char* name;
    std::function<void(Recorder*)> hold;
    std::function<void()> call;
    const char* expected;
};

// Each row pairs a slot with one callback that answers it. Where the callback carries a value, the
// value is part of the expected text, so a lost or altered argument fails too: -2000 has to arrive
// as "payMaintenance -2000", sign included.
const Case kCases[] = {
    {"connection", [](Recorder* r) { host::pendingConnection().hold(r); },
     [] { host::callBackSuccessConnection("[1]"); }, "success [1]"},
    {"connection error", [](Recorder* r) { host::pendingConnection().hold(r); },
     [] { host::callBackFeildConnection("timed out"); }, "fail timed out"},
    {"fb login", [](Recorder* r) { host::pendingFacebook().hold(r); },
     [] { host::callBackSuccessFbLogin("tok", "42", "Ann"); }, "login tok 42 Ann"},
    {"fb cancel", [](Recorder* r) { host::pendingFacebook().hold(r); }, [] { host::callBackCancelFbLogin(); },
     "loginCancelled"},
    {"fb request", [](Recorder* r) { host::pendingFacebook().hold(r); },
     [] { host::callBackFailSendRequest("no"); }, "requestFailed no"},
    {"fb wall", [](Recorder* r) { host::pendingFacebook().hold(r); }, [] { host::callBackSuccessPostWall(); },
     "postWallSucceeded"},
    {"gplus login", [](Recorder* r) { host::pendingGooglePlus().hold(r); },
     [] { host::callBackFailGplusLogin("denied"); }, "loginFailed denied"},
    {"gplus post", [](Recorder* r) { host::pendingGooglePlus().hold(r); },
     [] { host::callBackCancelPostInteractive(); }, "postCancelled"},
    {"gplus token", [](Recorder* r) { host::pendingGooglePlus().hold(r); },
     [] { host::updateGooglePlusToken("fresh"); }, "token fresh"},
    {"products", [](Recorder* r) { host::pendingPurchase().hold(r); },
     [] { host::callBackSuccessRequestProducts("p1,p2"); }, "products p1,p2"},
    {"pay maintenance", [](Recorder* r) { host::pendingPurchase().hold(r); },
     [] { host::callBackMaintenancePayProduct(-2000); }, "payMaintenance -2000"},
    {"download", [](Recorder* r) { host::pendingDownload().hold(r); },
     [] { host::callBackDownloadImage(false); }, "downloadFailed"},
    {"finish screen", [](Recorder* r) { host::pendingFinishScreen().hold(r); },
     [] { host::callBackErrorShowFullScreen(); }, "finishFailed"},
};

} // namespace

// Runs every row through the full round: hold, answer twice from another thread, deliver in one
// frame, release.
TEST(Callbacks, AnswerFromAnotherThreadReachesThePendingReceiverOnTheMainThreadOnce) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto recorder = engine::makeRef<Recorder>();
        c.hold(recorder.get());
        // One reference is the local variable's and the second is the slot's, so a receiver stays
        // alive while its answer is outstanding even if its owner lets go.
        EXPECT_EQ(recorder->referenceCount(), 2) << "the slot holds the receiver";
        std::thread hostThread([&] {
            c.call();
            c.call(); // a second answer finds the slot empty
        });
        // After the join both answers have certainly been given, so the single frame below would
        // also deliver the second one if it had been queued.
        hostThread.join();
        EXPECT_TRUE(recorder->received.empty()) << "delivered only on the main thread's next frame";
        runFrame();
        // Comparing the whole vector proves that exactly one answer came through. It's an
        // assertion that ends the test because front() on the next line needs a non-empty vector.
        ASSERT_EQ(recorder->received, std::vector<std::string>{c.expected});
        EXPECT_EQ(recorder->threads.front(), std::this_thread::get_id());
        // A count still at 2 here would mean that the slot or the queued delivery keeps finished
        // receivers alive.
        EXPECT_EQ(recorder->referenceCount(), 1) << "the slot let go after delivering";
    }
}

// A connection answer has two stages: readBody on the thread that brought it, then success in the
// next frame. Work placed in readBody therefore must not touch anything that belongs to the main
// thread.
TEST(Callbacks, ConnectionBodyIsReadOnTheDeliveringThreadBeforeTheHop) {
    auto recorder = engine::makeRef<Recorder>();
    host::pendingConnection().hold(recorder.get());
    // Written by the host thread and read only after the join, so it needs no lock.
    std::thread::id hostId;
    std::thread hostThread([&] {
        hostId = std::this_thread::get_id();
        host::callBackSuccessConnection("[2]");
    });
    hostThread.join();
    ASSERT_EQ(recorder->read, std::vector<std::string>{"[2]"});
    EXPECT_EQ(recorder->readThreads.front(), hostId);
    EXPECT_TRUE(recorder->received.empty());
    runFrame();
    EXPECT_EQ(recorder->received, std::vector<std::string>{"success [2]"});
    EXPECT_EQ(recorder->threads.front(), std::this_thread::get_id());

    // An error text is not a body: nothing is read for it.
    host::pendingConnection().hold(recorder.get());
    // The slot was emptied by the first delivery, so it had to be filled again for this call. The
    // size of 1 below is the entry left by "[2]".
    host::callBackFeildConnection("refused");
    runFrame();
    EXPECT_EQ(recorder->read.size(), 1u);
}

// An answer without a receiver is dropped and not kept for whoever fills the slot later. Running a
// frame shows that nothing harmful was queued either.
TEST(Callbacks, AnswerWithNothingPendingIsIgnored) {
    host::callBackSuccessConnection("[]");
    host::callBackSuccessFbLogin("a", "b", "c");
    host::callBackDownloadImage(true);
    runFrame();
    EXPECT_FALSE(host::pendingConnection().isPending());
}

// These answers have no slot. They go out as notifications, so the test registers an observer for
// each of the five names.
TEST(Callbacks, InterstitialAndRewardAnswersAreBroadcastInOrder) {
    // A bare Ref is enough, since it serves only as the key under which the observers are added
    // and later removed.
    auto observer = engine::makeRef<engine::Ref>();
    std::vector<std::string> seen;
    auto* center = engine::NotificationCenter::getInstance();
    for (const char* name : {host::kInterstitialDidReceiveAd, host::kDidFailToReceiveAdWithError,
                             host::kInterstitialWillDismissScreen, host::kInterstitialDidDismissScreen,
                             host::kNoticeShownReward}) {
        // name is captured by value because the loop variable changes with each round, while seen
        // is captured by reference and must outlive the registration.
        center->addObserver(
            observer.get(), [&seen, name](engine::Ref*) { seen.push_back(name); }, name);
    }
    // The failure is registered second but sent last. The expected list can therefore only match
    // if delivery follows the order of the calls and not the order of registration.
    std::thread hostThread([] {
        host::callBackInterstitialReceived();
        host::callBackInterstitialDismiss();
        host::callBackShowRewardCompleted();
        host::callBackInterstitialFailed();
    });
    hostThread.join();
    EXPECT_TRUE(seen.empty());
    runFrame();
    // Removes the lambdas while seen still exists. Left registered, they would write to a dead
    // vector at the next broadcast.
    center->removeAllObservers(observer.get());
    EXPECT_EQ(seen, (std::vector<std::string>{"interstitialDidReceiveAd", "interstitialWillDismissScreen",
                                              "interstitialDidDismissScreen", "NOTICE_SHOWN_REWARD",
                                              "didFailToReceiveAdWithError"}));
}

// Hooks that only tell the application something wait for the frame, in the order they were
// called. getMyUserId has to return a value, so it can't wait and calls its hook directly.
TEST(Callbacks, ApplicationHooksRunOnTheMainThread) {
    std::vector<std::string> calls;
    host::AppHooks hooks;
    hooks.applicationDidBecomeActive = [&] { calls.push_back("active"); };
    hooks.powerKeyLongPress = [&] { calls.push_back("power"); };
    hooks.resumeBackgroundMusic = [&] { calls.push_back("music"); };
    hooks.browserAction = [&] { calls.push_back("browser"); };
    hooks.deviceTokenReceived = [&](const std::string& id) { calls.push_back("apid " + id); };
    hooks.getMyUserId = [] { return std::string("123"); };
    host::setAppHooks(hooks);
    std::thread hostThread([] {
        host::notifyApplicationDidBecomeActive();
        host::notifyPowerKeyLongPress();
        host::resumeBackgroundMusic();
        host::callBackBrowserAction();
        host::setAPID("device-7");
    });
    hostThread.join();
    EXPECT_EQ(host::getMyUserId(), "123") << "answered at once, on the caller's thread";
    EXPECT_TRUE(calls.empty());
    runFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"active", "power", "music", "browser", "apid device-7"}));

    // Drops the hooks before calls goes out of scope, since most of them hold a reference to it.
    // It also sets up the case without hooks: the user id falls back to "0", and a notification
    // must do nothing, because calling an empty std::function would throw.
    host::setAppHooks({});
    EXPECT_EQ(host::getMyUserId(), "0");
    host::notifyPowerKeyLongPress();
    runFrame();
}

// Checks the form of the values and not their content, so a build may carry different ones.
TEST(Callbacks, AdvertisingConfigurationHasTheShapeTheHostExpects) {
    // Compares against plain ASCII ranges, which gives the same result in every locale, unlike the
    // standard character functions.
    auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (const std::string& id : {host::getMetapsUserId(), host::getMetapsAppId()}) {
        // The length has to hold before the ranges are formed: begin() + 10 is valid only with at
        // least ten characters. Fourteen is ten capital letters followed by four digits.
        ASSERT_EQ(id.size(), 14u) << id;
        EXPECT_TRUE(std::all_of(id.begin(), id.begin() + 10, isUpper)) << id;
        EXPECT_TRUE(std::all_of(id.begin() + 10, id.end(), isDigit)) << id;
    }
    std::string key = host::getMetapsAppKey();
    ASSERT_EQ(key.size(), 15u);
    EXPECT_TRUE(
        std::all_of(key.begin(), key.end(), [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'z'); }));
    EXPECT_EQ(host::getMetapsSdkMode(), 0);
}

// With no host set, calls through the bridge must leave one log line each and return normally,
// with an empty string where a result is expected.
TEST(HostBridge, MissingMethodsAreLoggedAndSkipped) {
    std::vector<std::string> lines;
    // Each line is copied into a string, because a string_view doesn't own its characters. The
    // previous sink is kept so that it can be put back.
    auto previous =
        engine::setLogSink([&](std::string_view, std::string_view line) { lines.emplace_back(line); });
    host::setHost(nullptr);
    host::HostBridge& bridge = host::bridge();
    bridge.sendView("Title");
    bridge.postServer("http://127.0.0.1/", "user4/login/", "{}");
    EXPECT_EQ(bridge.getDeviceInfo(), "");
    bridge.sendEvent("login", "tap", "btnGuestLogin", std::nullopt);
    // The sink refers to the local vector, so it must be replaced before the test ends.
    engine::setLogSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"Failed to find static method of sendView",
                                               "Failed to find static method of postServer",
                                               "Failed to find static method of getDeviceInfo",
                                               "Failed to find static method of sendEvent"}));
}
