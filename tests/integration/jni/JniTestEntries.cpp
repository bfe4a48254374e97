// Entries of the JNI test's library: the game's objects plus a way for the Java test to send one
// request through the pipeline, read its outcome, make every host call once, hold a receiver in
// every pending slot and read what reached it, and read the log.

#include "app/kit/Routes.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "host/Callbacks.h"
#include "host/HostBridge.h"
#include "host/jni/JniText.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"

#include <jni.h>

#include <mutex>
#include <string>
#include <thread>

// The arguments of a macro that pastes with ## are not expanded first, so the extra EXPAND step
// lets TK_JNI_PACKAGE_MANGLED turn into its value before JOIN pastes it. Without that step the
// symbol would contain the macro's own name, and the JVM, which looks up native methods as
// Java_package_class_method, would not find it.
#define TK_TEST_JNI_JOIN(package, owner, method) Java_##package##_##owner##_##method
#define TK_TEST_JNI_EXPAND(package, owner, method) TK_TEST_JNI_JOIN(package, owner, method)
#define TK_TEST_JNI(method) TK_TEST_JNI_EXPAND(TK_JNI_PACKAGE_MANGLED, JniBridgeMain, method)

namespace {

// Guards logLines, which the log sink appends to and nativeLogLines reads, possibly on different
// threads.
std::mutex logMutex;
std::string logLines;

// The text stays empty until one of the two handlers runs, so an empty text means that no answer
// has come yet. A success also carries the header number of the model.
class Outcome : public engine::Ref {
public:
    std::string text;
    void succeeded(TransferDataModel* model) { text = "success " + std::to_string(model->getHeader()); }
    void failed() { text = "failure"; }
};

// Keeps the target alive after nativeSendRequest has returned. Each send replaces it, so a text
// read later cannot be left over from an earlier request.
engine::RefPtr<Outcome> outcome;

// Stands in every pending slot; writes down each answer with its texts and whether it arrived on
// the thread that holds the receivers (the renderer's, which is the game's main thread).
class Receivers : public engine::Ref,
                  public host::FacebookReceiver,
                  public host::GooglePlusReceiver,
                  public host::PurchaseReceiver,
                  public host::DownloadReceiver,
                  public host::FinishScreenReceiver {
public:
    // Taken when the object is constructed, so the first nativeHoldReceivers call must come on the
    // renderer's thread. Made elsewhere, the object would label the answers wrongly.
    std::thread::id mainThread = std::this_thread::get_id();
    std::string lines;

    // Every answer becomes one line ending in its thread: paySucceeded(0) on the main thread
    // appends "paid 0 main".
    void note(const std::string& line) {
        lines += line + (std::this_thread::get_id() == mainThread ? " main" : " other") + "\n";
    }
    void loginSucceeded(const std::string& token, const std::string& id, const std::string& name) override {
        note("login " + token + "|" + id + "|" + name);
    }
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
    void tokenUpdated(const std::string& token) override { note("tokenUpdated " + token); }
    void productsReceived(const std::string& products) override { note("products " + products); }
    void productsFailed() override { note("productsFailed"); }
    void paySucceeded(int code) override { note("paid " + std::to_string(code)); }
    void payMaintenance(int code) override { note("payMaintenance " + std::to_string(code)); }
    void payFailed() override { note("payFailed"); }
    void downloadFinished(bool success) override { note(success ? "downloaded" : "downloadFailed"); }
    void finishChosen() override { note("finishChosen"); }
    void finishScreenFailed() override { note("finishScreenFailed"); }
};

engine::RefPtr<Receivers> receivers;

// Both entries that produce log lines call this first. The once_flag keeps a second call from
// installing the sink again, and lines logged before the first call are not in logLines.
void captureLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::setLogSink([](std::string_view, std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.append(line).append("\n");
        });
    });
}

} // namespace

extern "C" {

// The sink goes in first so that the request's own lines are captured, and the target is set
// before the connection starts so that the answer has a place to go. The result is read separately
// through nativeOutcome.
JNIEXPORT void JNICALL TK_TEST_JNI(nativeSendRequest)(JNIEnv* env, jclass, jstring path) {
    captureLog();
    outcome = engine::makeRef<Outcome>();
    auto request = NetworkManager::create();
    request->setTarget(outcome.get(), &Outcome::succeeded, &Outcome::failed);
    request->asyncConnection(host::jni::fromJava(env, path), engine::Dictionary::create().get());
}

// Gives an empty string both before the first send and while an answer is outstanding.
JNIEXPORT jstring JNICALL TK_TEST_JNI(nativeOutcome)(JNIEnv* env, jclass) {
    return host::jni::toJava(env, outcome ? outcome->text : std::string());
}

// Returned values are dropped and nothing is checked here; the entry only makes the calls, with
// fixed arguments a caller can compare against.
JNIEXPORT void JNICALL TK_TEST_JNI(nativeCallEveryHostMethod)(JNIEnv*, jclass) {
    captureLog();
    host::HostBridge& bridge = host::bridge();
    bridge.getDeviceInfo();
    bridge.getCountryCode();
    bridge.getLanguageCode();
    bridge.launchUrl("https://docs.example/");
    bridge.addWebView("https://docs.example/notice.html", 0.9f);
    bridge.closeWebView();
    bridge.downloadImage("https://img.example/p.png", "/tmp/p.png");
    bridge.fbLogin();
    bridge.fbLogout();
    bridge.sendFbRequest("100002", "Tumblekit", "Play with me");
    bridge.postWall("name", "description", "https://img.example/p.png", "caption", "https://store.example/");
    bridge.gplusLogin();
    bridge.gplusSignOut();
    bridge.gplusSendRequest("200002", "Tumblekit", "Play with me");
    bridge.interactivePost("hello", "https://page.example/");
    // The same call with a recipient added, so both forms cross to the host.
    bridge.interactivePost("hello", "https://page.example/", "200002");
    bridge.updateGooglePlusToken();
    bridge.displayAchievement();
    bridge.unlockAchievement("a1");
    // The second id mixes a two-byte and a four-byte UTF-8 character. JNI's modified UTF-8 writes
    // the latter as a surrogate pair, so passing the bytes on unconverted would not give the right
    // Java string.
    bridge.requestProduct({"p1", "p\xc3\xa9\xf0\x9f\x98\x80"});
    bridge.addPaymentProduct("1234", "pearl100", 1.5f, "http://127.0.0.1/purchase4/apearl/");
    bridge.setBillingMessage("done", "cancelled", "failed");
    bridge.showBanner();
    bridge.hideBanner();
    bridge.showInterstitial();
    bridge.showFinishScreen();
    bridge.showReward("1234", "");
    bridge.setPlusButtonVisible(true);
    bridge.openChat("1234");
    bridge.sendView("Title");
    bridge.sendEvent("move", "tap", "btnPlayCallback", 7);
    // An event without a value, as opposed to the 7 above; it must stay distinguishable from a
    // value of zero.
    bridge.sendEvent("login", "tap", "btnGuestLogin", std::nullopt);
    bridge.sendException("payError", false);
    bridge.setUserDimension("Guest");
}

// The object is made once, so a repeated call fills the slots again with the same receiver and
// keeps the lines noted so far.
JNIEXPORT void JNICALL TK_TEST_JNI(nativeHoldReceivers)(JNIEnv*, jclass) {
    if (!receivers) {
        receivers = engine::makeRef<Receivers>();
    }
    Receivers* object = receivers.get();
    host::pendingFacebook().hold(object);
    host::pendingGooglePlus().hold(object);
    host::pendingPurchase().hold(object);
    host::pendingDownload().hold(object);
    host::pendingFinishScreen().hold(object);
}

// Reading does not clear the lines: each call returns everything received since the object was
// made.
JNIEXPORT jstring JNICALL TK_TEST_JNI(nativeReceived)(JNIEnv* env, jclass) {
    return host::jni::toJava(env, receivers ? receivers->lines : std::string());
}

JNIEXPORT jstring JNICALL TK_TEST_JNI(nativeDeviceTokenId)(JNIEnv* env, jclass) {
    return host::jni::toJava(env, UserModel::getInstance()->getDtid());
}

// What the screens registered, as the phone's start-up left it: the title scene, a few routes of
// each screen folder and the header layer, each named when it is there.
JNIEXPORT jstring JNICALL TK_TEST_JNI(nativeRegistered)(JNIEnv* env, jclass) {
    std::string found;
    // Puts a space before each name but the first, so if only the title and the header are there
    // the result is "title header".
    auto add = [&found](bool there, const char* name) {
        if (there) {
            found += (found.empty() ? "" : " ") + std::string(name);
        }
    };
    // The title scene is really built, tested for presence and then dropped; it is never run.
    add(bool(Routes::createTitleScene()), "title");
    for (const char* route : {"main", "itemSelect", "result", "versusStatus"}) {
        add(Routes::hasRoute(route), route);
    }
    add(bool(Routes::createLayer("header")), "header");
    return host::jni::toJava(env, found);
}

// The lock is held until the Java string has been made, because the return expression is evaluated
// before the guard is destroyed. A line logged meanwhile waits instead of changing the text under
// the conversion.
JNIEXPORT jstring JNICALL TK_TEST_JNI(nativeLogLines)(JNIEnv* env, jclass) {
    std::lock_guard lock(logMutex);
    return host::jni::toJava(env, logLines);
}

} // extern "C"
