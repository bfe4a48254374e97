// The exported JNI entry points: JNI_OnLoad, the renderer's entries (surface created and changed,
// one frame, touches, keys, pause and resume) and every native method of the host classes
// `Tumblekit`, `GooglePlusManager` and `BrowserCoop`. Symbol names follow the JNI rule for the
// Java package of the build (TK_JNI_PACKAGE_MANGLED, made by the build from the dotted name).
//
// The renderer's entries run on the renderer's thread, which is the game's main thread. The host's
// callbacks may come on any thread: they hand their copies to the native callbacks of host/, which
// move the work to the main thread.

#include "app/GameApplication.h"
#include "engine/base/Clock.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Keypad.h"
#include "engine/runtime/TouchDispatcher.h"
#include "host/Callbacks.h"
#include "host/Settings.h"
#include "host/jni/JniHost.h"
#include "host/jni/JniText.h"

#include <jni.h>

#include <memory>

#define TK_JNI_JOIN(package, owner, method) Java_##package##_##owner##_##method
#define TK_JNI_EXPAND(package, owner, method) TK_JNI_JOIN(package, owner, method)
#define TK_JNI(owner, method) TK_JNI_EXPAND(TK_JNI_PACKAGE_MANGLED, owner, method)

namespace {

// JNI 1.4, the version the game asks of the virtual machine.
constexpr jint kJniVersion = 0x10004;
// Android key codes of the back and menu keys.
constexpr jint kKeyCodeBack = 4;
constexpr jint kKeyCodeMenu = 82;
// A frame after a long stall (a breakpoint, the device asleep) counts as this long at most.
constexpr double kLongestFrameSeconds = 0.25;

JavaVM* virtualMachine = nullptr;
double lastFrameSeconds = -1;

using host::jni::fromJava;
using host::jni::toJava;

engine::Vec2 point(jfloat x, jfloat y) {
    return engine::Vec2(x, y);
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    virtualMachine = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK) {
        return JNI_ERR;
    }
    host::setHost(std::make_shared<host::jni::JniHost>(vm, env, host::settings().javaPackage));
    // The host may call back before the surface exists; the application's hooks are ready for it.
    GameApplication::installHostHooks();
    // The Java renderer drives the frames (nativeRender): running the application only launches it.
    engine::Application::setRunLoop([](engine::Application&) { return 0; });
    return kJniVersion;
}

// The renderer.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeInit)(JNIEnv*, jclass, jint width, jint height) {
    GameApplication::nativeInit(width, height);
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeSurfacechange)(JNIEnv*, jclass, jint width, jint height) {
    GameApplication::nativeSurfaceChange(width, height);
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeRender)(JNIEnv*, jclass) {
    auto* director = engine::Director::getInstance();
    double now = engine::Clock::monotonicSeconds();
    double dt = lastFrameSeconds < 0 ? director->getAnimationInterval() : now - lastFrameSeconds;
    lastFrameSeconds = now;
    director->mainLoop(static_cast<float>(dt < 0                      ? 0
                                          : dt > kLongestFrameSeconds ? kLongestFrameSeconds
                                                                      : dt));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeOnPause)(JNIEnv*, jclass) {
    if (GameApplication* application = GameApplication::getInstance()) {
        application->applicationDidEnterBackground();
    }
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeOnResume)(JNIEnv*, jclass) {
    if (GameApplication* application = GameApplication::getInstance()) {
        application->applicationWillEnterForeground();
    }
    lastFrameSeconds = -1;
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeTouchesBegin)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    engine::Director::getInstance()->getTouchDispatcher()->handleTouchBegan(id, point(x, y));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeTouchesMove)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    engine::Director::getInstance()->getTouchDispatcher()->handleTouchMoved(id, point(x, y));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeTouchesEnd)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    engine::Director::getInstance()->getTouchDispatcher()->handleTouchEnded(id, point(x, y));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeTouchesCancel)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    engine::Director::getInstance()->getTouchDispatcher()->handleTouchCancelled(id, point(x, y));
}
JNIEXPORT jboolean JNICALL TK_JNI(Tumblekit, nativeKeyDown)(JNIEnv*, jclass, jint keyCode) {
    auto* keypad = engine::Director::getInstance()->getKeypadDispatcher();
    bool handled = false;
    if (keyCode == kKeyCodeBack) {
        handled = keypad->dispatchBackClicked();
    } else if (keyCode == kKeyCodeMenu) {
        handled = keypad->dispatchMenuClicked();
    }
    return handled ? JNI_TRUE : JNI_FALSE;
}

// Transport.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessConnection)(JNIEnv* env, jclass, jstring body) {
    host::callBackSuccessConnection(fromJava(env, body));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackFeildConnection)(JNIEnv* env, jclass, jstring text) {
    host::callBackFeildConnection(fromJava(env, text));
}

// The application.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, setAPID)(JNIEnv* env, jclass, jstring id) {
    host::setAPID(fromJava(env, id));
}
JNIEXPORT jstring JNICALL TK_JNI(Tumblekit, getMyUserId)(JNIEnv* env, jclass) {
    return toJava(env, host::getMyUserId());
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, notifyApplicationDidBecomeActive)(JNIEnv*, jclass) {
    host::notifyApplicationDidBecomeActive();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, notifyPowerKeyLongPress)(JNIEnv*, jclass) {
    host::notifyPowerKeyLongPress();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, resumeBackgroundMusic)(JNIEnv*, jclass) {
    host::resumeBackgroundMusic();
}

// Advertising and rewards.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackInterstitialReceived)(JNIEnv*, jclass) {
    host::callBackInterstitialReceived();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackInterstitialFailed)(JNIEnv*, jclass) {
    host::callBackInterstitialFailed();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackInterstitialDismiss)(JNIEnv*, jclass) {
    host::callBackInterstitialDismiss();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackMetapsAppFinish)(JNIEnv*, jclass) {
    host::callBackMetapsAppFinish();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackErrorShowFullScreen)(JNIEnv*, jclass) {
    host::callBackErrorShowFullScreen();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackShowRewardCompleted)(JNIEnv*, jclass) {
    host::callBackShowRewardCompleted();
}
JNIEXPORT jstring JNICALL TK_JNI(Tumblekit, getMetapsUserId)(JNIEnv* env, jclass) {
    return toJava(env, host::getMetapsUserId());
}
JNIEXPORT jstring JNICALL TK_JNI(Tumblekit, getMetapsAppId)(JNIEnv* env, jclass) {
    return toJava(env, host::getMetapsAppId());
}
JNIEXPORT jstring JNICALL TK_JNI(Tumblekit, getMetapsAppKey)(JNIEnv* env, jclass) {
    return toJava(env, host::getMetapsAppKey());
}
JNIEXPORT jint JNICALL TK_JNI(Tumblekit, getMetapsSdkMode)(JNIEnv*, jclass) {
    return host::getMetapsSdkMode();
}

// Store billing.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessRequestProducts)(JNIEnv* env, jclass,
                                                                         jstring products) {
    host::callBackSuccessRequestProducts(fromJava(env, products));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackFailRequestProducts)(JNIEnv*, jclass) {
    host::callBackFailRequestProducts();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessPayProduct)(JNIEnv*, jclass, jint code) {
    host::callBackSuccessPayProduct(code);
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackMaintenancePayProduct)(JNIEnv*, jclass, jint code) {
    host::callBackMaintenancePayProduct(code);
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackFailPayProduct)(JNIEnv*, jclass) {
    host::callBackFailPayProduct();
}

// Image download.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackDownloadImage)(JNIEnv*, jclass, jboolean success) {
    host::callBackDownloadImage(success == JNI_TRUE);
}

// Facebook.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessFbLogin)(JNIEnv* env, jclass, jstring token,
                                                                 jstring id, jstring name) {
    host::callBackSuccessFbLogin(fromJava(env, token), fromJava(env, id), fromJava(env, name));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackFailFbLogin)(JNIEnv* env, jclass, jstring text) {
    host::callBackFailFbLogin(fromJava(env, text));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackCancelFbLogin)(JNIEnv*, jclass) {
    host::callBackCancelFbLogin();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessSendRequest)(JNIEnv*, jclass) {
    host::callBackSuccessSendRequest();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackFailSendRequest)(JNIEnv* env, jclass, jstring text) {
    host::callBackFailSendRequest(fromJava(env, text));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackCancelSendRequest)(JNIEnv*, jclass) {
    host::callBackCancelSendRequest();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessPostWall)(JNIEnv*, jclass) {
    host::callBackSuccessPostWall();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackFailPostWall)(JNIEnv* env, jclass, jstring text) {
    host::callBackFailPostWall(fromJava(env, text));
}

// Google+ sign-in and requests (on the activity).
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessGplusLogin)(JNIEnv* env, jclass, jstring token,
                                                                    jstring id, jstring name) {
    host::callBackSuccessGplusLogin(fromJava(env, token), fromJava(env, id), fromJava(env, name));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackFailGplusLogin)(JNIEnv* env, jclass, jstring text) {
    host::callBackFailGplusLogin(fromJava(env, text));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackCancelGplusLogin)(JNIEnv*, jclass) {
    host::callBackCancelGplusLogin();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessGplusSendRequest)(JNIEnv*, jclass) {
    host::callBackSuccessGplusSendRequest();
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackFailGplusSendRequest)(JNIEnv* env, jclass, jstring text) {
    host::callBackFailGplusSendRequest(fromJava(env, text));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackCancelGplusSendRequest)(JNIEnv*, jclass) {
    host::callBackCancelGplusSendRequest();
}

// Google+ posts and the token (on GooglePlusManager).
JNIEXPORT void JNICALL TK_JNI(GooglePlusManager, callBackSuccessPostInteractive)(JNIEnv*, jclass) {
    host::callBackSuccessPostInteractive();
}
JNIEXPORT void JNICALL TK_JNI(GooglePlusManager, callBackfailPostInteractive)(JNIEnv* env, jclass,
                                                                              jstring text) {
    host::callBackfailPostInteractive(fromJava(env, text));
}
JNIEXPORT void JNICALL TK_JNI(GooglePlusManager, callBackCancelPostInteractive)(JNIEnv*, jclass) {
    host::callBackCancelPostInteractive();
}
JNIEXPORT void JNICALL TK_JNI(GooglePlusManager, updateGooglePlusToken)(JNIEnv* env, jclass, jstring token) {
    host::updateGooglePlusToken(fromJava(env, token));
}

// The browser.
JNIEXPORT void JNICALL TK_JNI(BrowserCoop, callBackBrowserAction)(JNIEnv*, jclass) {
    host::callBackBrowserAction();
}

} // extern "C"
