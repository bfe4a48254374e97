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

#if TK_HAVE_PLAY_SCREENS
#include "play/PlayScreens.h"
#endif
#if TK_HAVE_VERSUS_SCREENS
#include "versus/VersusScreens.h"
#endif
#if TK_HAVE_META_SCREENS
#include "screens/MetaScreens.h"
#endif

#include <jni.h>

#include <memory>

#define TK_JNI_JOIN(package, owner, method) Java_##package##_##owner##_##method
#define TK_JNI_EXPAND(package, owner, method) TK_JNI_JOIN(package, owner, method)
#define TK_JNI(owner, method) TK_JNI_EXPAND(TK_JNI_PACKAGE_MANGLED, owner, method)

// Most entries only hand the call on to the host callback of the same name: one with nothing,
// one with a text, or one asking for a text.
// clang-format off
#define TK_JNI_FORWARD(owner, method)                                                   \
    JNIEXPORT void JNICALL TK_JNI(owner, method)(JNIEnv*, jclass) {                     \
        host::method();                                                                 \
    }
#define TK_JNI_FORWARD_TEXT(owner, method)                                              \
    JNIEXPORT void JNICALL TK_JNI(owner, method)(JNIEnv* env, jclass, jstring text) {   \
        host::method(host::jni::fromJava(env, text));                                   \
    }
#define TK_JNI_FORWARD_GET_TEXT(owner, method)                                          \
    JNIEXPORT jstring JNICALL TK_JNI(owner, method)(JNIEnv* env, jclass) {              \
        return host::jni::toJava(env, host::method());                                  \
    }
// clang-format on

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

engine::TouchDispatcher* touches() {
    return engine::Director::getInstance()->getTouchDispatcher();
}

// The screens' routes, layer factories and the title scene, once, before the first scene opens.
// Lower floors first: the meta screens may replace what the play folder lends by default.
void registerGameScreens() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
#if TK_HAVE_PLAY_SCREENS
    registerPlayScreens();
#endif
#if TK_HAVE_VERSUS_SCREENS
    registerVersusScreens();
#endif
#if TK_HAVE_META_SCREENS
    registerMetaScreens();
#endif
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
    registerGameScreens();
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
    touches()->handleTouchBegan(id, engine::Vec2(x, y));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeTouchesMove)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    touches()->handleTouchMoved(id, engine::Vec2(x, y));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeTouchesEnd)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    touches()->handleTouchEnded(id, engine::Vec2(x, y));
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, nativeTouchesCancel)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    touches()->handleTouchCancelled(id, engine::Vec2(x, y));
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
TK_JNI_FORWARD_TEXT(Tumblekit, callBackSuccessConnection)
TK_JNI_FORWARD_TEXT(Tumblekit, callBackFeildConnection)

// The application.
TK_JNI_FORWARD_TEXT(Tumblekit, setAPID)
TK_JNI_FORWARD_GET_TEXT(Tumblekit, getMyUserId)
TK_JNI_FORWARD(Tumblekit, notifyApplicationDidBecomeActive)
TK_JNI_FORWARD(Tumblekit, notifyPowerKeyLongPress)
TK_JNI_FORWARD(Tumblekit, resumeBackgroundMusic)

// Advertising and rewards.
TK_JNI_FORWARD(Tumblekit, callBackInterstitialReceived)
TK_JNI_FORWARD(Tumblekit, callBackInterstitialFailed)
TK_JNI_FORWARD(Tumblekit, callBackInterstitialDismiss)
TK_JNI_FORWARD(Tumblekit, callBackMetapsAppFinish)
TK_JNI_FORWARD(Tumblekit, callBackErrorShowFullScreen)
TK_JNI_FORWARD(Tumblekit, callBackShowRewardCompleted)
TK_JNI_FORWARD_GET_TEXT(Tumblekit, getMetapsUserId)
TK_JNI_FORWARD_GET_TEXT(Tumblekit, getMetapsAppId)
TK_JNI_FORWARD_GET_TEXT(Tumblekit, getMetapsAppKey)
JNIEXPORT jint JNICALL TK_JNI(Tumblekit, getMetapsSdkMode)(JNIEnv*, jclass) {
    return host::getMetapsSdkMode();
}

// Store billing.
TK_JNI_FORWARD_TEXT(Tumblekit, callBackSuccessRequestProducts)
TK_JNI_FORWARD(Tumblekit, callBackFailRequestProducts)
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessPayProduct)(JNIEnv*, jclass, jint code) {
    host::callBackSuccessPayProduct(code);
}
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackMaintenancePayProduct)(JNIEnv*, jclass, jint code) {
    host::callBackMaintenancePayProduct(code);
}
TK_JNI_FORWARD(Tumblekit, callBackFailPayProduct)

// Image download.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackDownloadImage)(JNIEnv*, jclass, jboolean success) {
    host::callBackDownloadImage(success == JNI_TRUE);
}

// Facebook.
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessFbLogin)(JNIEnv* env, jclass, jstring token,
                                                                 jstring id, jstring name) {
    host::callBackSuccessFbLogin(fromJava(env, token), fromJava(env, id), fromJava(env, name));
}
TK_JNI_FORWARD_TEXT(Tumblekit, callBackFailFbLogin)
TK_JNI_FORWARD(Tumblekit, callBackCancelFbLogin)
TK_JNI_FORWARD(Tumblekit, callBackSuccessSendRequest)
TK_JNI_FORWARD_TEXT(Tumblekit, callBackFailSendRequest)
TK_JNI_FORWARD(Tumblekit, callBackCancelSendRequest)
TK_JNI_FORWARD(Tumblekit, callBackSuccessPostWall)
TK_JNI_FORWARD_TEXT(Tumblekit, callBackFailPostWall)

// Google+ sign-in and requests (on the activity).
JNIEXPORT void JNICALL TK_JNI(Tumblekit, callBackSuccessGplusLogin)(JNIEnv* env, jclass, jstring token,
                                                                    jstring id, jstring name) {
    host::callBackSuccessGplusLogin(fromJava(env, token), fromJava(env, id), fromJava(env, name));
}
TK_JNI_FORWARD_TEXT(Tumblekit, callBackFailGplusLogin)
TK_JNI_FORWARD(Tumblekit, callBackCancelGplusLogin)
TK_JNI_FORWARD(Tumblekit, callBackSuccessGplusSendRequest)
TK_JNI_FORWARD_TEXT(Tumblekit, callBackFailGplusSendRequest)
TK_JNI_FORWARD(Tumblekit, callBackCancelGplusSendRequest)

// Google+ posts and the token (on GooglePlusManager).
TK_JNI_FORWARD(GooglePlusManager, callBackSuccessPostInteractive)
TK_JNI_FORWARD_TEXT(GooglePlusManager, callBackfailPostInteractive)
TK_JNI_FORWARD(GooglePlusManager, callBackCancelPostInteractive)
TK_JNI_FORWARD_TEXT(GooglePlusManager, updateGooglePlusToken)

// The browser.
TK_JNI_FORWARD(BrowserCoop, callBackBrowserAction)

} // extern "C"
