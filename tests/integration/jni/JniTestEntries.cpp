// Entries of the JNI test's library: the game's objects plus a way for the Java test to send one
// request through the pipeline, read its outcome, make every host call once, and read the log.

#include "engine/base/Log.h"
#include "host/HostBridge.h"
#include "host/jni/JniText.h"
#include "net/NetworkManager.h"

#include <jni.h>

#include <mutex>
#include <string>

#define TK_TEST_JNI_JOIN(package, owner, method) Java_##package##_##owner##_##method
#define TK_TEST_JNI_EXPAND(package, owner, method) TK_TEST_JNI_JOIN(package, owner, method)
#define TK_TEST_JNI(method) TK_TEST_JNI_EXPAND(TK_JNI_PACKAGE_MANGLED, JniBridgeMain, method)

namespace {

std::mutex logMutex;
std::string logLines;

class Outcome : public engine::Ref {
public:
    std::string text;
    void succeeded(TransferDataModel* model) { text = "success " + std::to_string(model->getHeader()); }
    void failed() { text = "failure"; }
};

engine::RefPtr<Outcome> outcome;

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

JNIEXPORT void JNICALL TK_TEST_JNI(nativeSendRequest)(JNIEnv* env, jclass, jstring path) {
    captureLog();
    outcome = engine::makeRef<Outcome>();
    auto request = NetworkManager::create();
    request->setTarget(outcome.get(), &Outcome::succeeded, &Outcome::failed);
    request->asyncConnection(host::jni::fromJava(env, path), engine::Dictionary::create().get());
}

JNIEXPORT jstring JNICALL TK_TEST_JNI(nativeOutcome)(JNIEnv* env, jclass) {
    return host::jni::toJava(env, outcome ? outcome->text : std::string());
}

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
    bridge.interactivePost("hello", "https://page.example/", "200002");
    bridge.updateGooglePlusToken();
    bridge.displayAchievement();
    bridge.unlockAchievement("a1");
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
    bridge.sendEvent("login", "tap", "btnGuestLogin", std::nullopt);
    bridge.sendException("payError", false);
    bridge.setUserDimension("Guest");
}

JNIEXPORT jstring JNICALL TK_TEST_JNI(nativeLogLines)(JNIEnv* env, jclass) {
    std::lock_guard lock(logMutex);
    return host::jni::toJava(env, logLines);
}

} // extern "C"
