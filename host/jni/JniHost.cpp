/*
 * Forwards the game's requests to static methods of two Java classes through JNI. The constructor
 * looks the classes up once and keeps them as global references; each request then builds a Call,
 * which finds the environment of the current thread and the method by name and signature. Requests
 * with only text arguments go through callVoid, those that return text through callString, and the
 * rest spell out their own signature. A missing class or method is logged and the request dropped,
 * and a Java exception is cleared after the call. Method names and argument order here must match
 * the Java side, because a mismatch shows only at run time.
 */
#include "host/jni/JniHost.h"

#include "engine/base/Log.h"
#include "host/jni/JniText.h"

#include <pthread.h>

#include <algorithm>
#include <vector>

namespace host::jni {
namespace {

// Shared by the whole process. A thread's value under this key is the JavaVM, set only for threads
// attached here; pthreads passes it to detachAtExit when such a thread ends. A thread must not end
// while still attached.
pthread_key_t attachedKey;
pthread_once_t attachedOnce = PTHREAD_ONCE_INIT;

// Detaches a thread the bridge attached, when the thread ends.
void detachAtExit(void* vm) {
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

// Returns a global reference that the caller must delete, or null when the class is missing.
// Package "org.demo" with name "Tumblekit" is looked up as "org/demo/Tumblekit", the form JNI
// expects.
jclass findClass(JNIEnv* env, const std::string& javaPackage, const char* name) {
    std::string path = javaPackage;
    std::replace(path.begin(), path.end(), '.', '/');
    path += '/';
    path += name;
    jclass local = env->FindClass(path.c_str());
    if (!local) {
        // FindClass leaves an exception pending, and most JNI functions must not be called until
        // it is cleared.
        env->ExceptionClear();
        engine::logf("host", "Failed to find class %s", path.c_str());
        return nullptr;
    }
    // A local reference is valid only on this thread and until the native call returns; the global
    // one can be kept and used from other threads.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// Clears (and logs) an exception the Java method threw: it must not travel into the game.
void clearException(JNIEnv* env, const char* name) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        engine::logf("host", "The host's %s threw", name);
    }
}

// Builds the JNI signature of a method taking only Strings: a count of 2 gives
// "(Ljava/lang/String;Ljava/lang/String;)V". The return type is void unless given.
std::string signatureOf(std::size_t textCount, const char* returns = "V") {
    std::string signature = "(";
    for (std::size_t i = 0; i < textCount; ++i) {
        signature += "Ljava/lang/String;";
    }
    return signature + ")" + returns;
}

} // namespace

// Returns the environment of the calling thread, attaching the thread if needed, or null without a
// VM or when attaching fails. An environment belongs to one thread, so it is fetched for each call
// and not stored in JniHost.
JNIEnv* currentEnv(JavaVM* vm) {
    if (!vm) {
        return nullptr;
    }
    JNIEnv* env = nullptr;
    // A thread that is already attached, such as one of Java's own, returns here without the key
    // being set, so the bridge does not detach it later.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK) {
        return env;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        return nullptr;
    }
    pthread_once(&attachedOnce, [] { pthread_key_create(&attachedKey, detachAtExit); });
    // The destructor runs only for a value that is not null; storing the VM is what arranges the
    // detaching.
    pthread_setspecific(attachedKey, vm);
    return env;
}

// One static method call: the environment, the method (or a log line when missing) and the local
// references made for its arguments, freed when the call ends.
struct JniHost::Call {
    JNIEnv* env = nullptr;
    jclass owner = nullptr;
    jmethodID method = nullptr;
    // References made during the call, which the destructor deletes. Whatever is passed to Java
    // from here must stay in the list until the call has returned.
    std::vector<jobject> locals;

    // Leaves method null when the environment, the class or the method is missing. Callers must
    // test the Call before using env or method.
    Call(JavaVM* vm, jclass ownerClass, const char* name, const std::string& signature) : owner(ownerClass) {
        env = currentEnv(vm);
        if (env && owner) {
            method = env->GetStaticMethodID(owner, name, signature.c_str());
            if (!method) {
                // A failed lookup leaves an exception pending, which would disturb the next JNI
                // call.
                env->ExceptionClear();
            }
        }
        if (!method) {
            engine::logf("host", "Failed to find static method of %s", name);
        }
    }
    // A thread attached from native code has no Java frame whose return would free its local
    // references, so without this they would pile up until the thread detaches. The list is empty
    // when env is null, because only a usable Call adds to it.
    ~Call() {
        for (jobject local : locals) {
            env->DeleteLocalRef(local);
        }
    }
    explicit operator bool() const { return method != nullptr; }
    // The Call owns the string, so the result can be used directly as an argument and must not be
    // deleted by the caller.
    jstring text(const std::string& value) {
        jstring made = toJava(env, value);
        locals.push_back(made);
        return made;
    }
    // The value boxed by java.lang.<kind>.valueOf, from the primitive of the signature's code:
    // ("Long", 'J') or ("Boolean", 'Z').
    jobject boxed(const std::string& kind, char code, jvalue value) {
        // For "Long" and 'J' the class is "java/lang/Long" and the signature
        // "(J)Ljava/lang/Long;".
        const std::string className = "java/lang/" + kind;
        jclass boxClass = env->FindClass(className.c_str());
        locals.push_back(boxClass);
        const std::string signature = std::string("(") + code + ")L" + className + ";";
        jmethodID valueOf = env->GetStaticMethodID(boxClass, "valueOf", signature.c_str());
        // The variant ending in A takes its arguments as an array of jvalue, so the address of one
        // value serves as a one-element list whatever its primitive type.
        jobject made = env->CallStaticObjectMethodA(boxClass, valueOf, &value);
        clearException(env, (kind + ".valueOf").c_str());
        locals.push_back(made);
        return made;
    }
};

// Must run on a thread where FindClass can see the application's classes. A thread attached from
// native code usually sees only the system's, which is why the classes are found here and not at
// each call. A class that is not found stays null, and requests to it are logged and dropped.
JniHost::JniHost(JavaVM* vm, JNIEnv* env, const std::string& javaPackage) : vm_(vm) {
    activity_ = findClass(env, javaPackage, "Tumblekit");
    googlePlus_ = findClass(env, javaPackage, "GooglePlusManager");
}

JniHost::~JniHost() {
    // The last owner may be on any thread, so the environment is fetched afresh; global references
    // can be deleted from a thread other than the one that made them.
    if (JNIEnv* env = currentEnv(vm_)) {
        if (activity_) {
            env->DeleteGlobalRef(activity_);
        }
        if (googlePlus_) {
            env->DeleteGlobalRef(googlePlus_);
        }
    }
}

// Calls a static void method whose parameters are all Strings. The number of texts sets the
// signature, so adding or dropping one selects another Java overload or none.
void JniHost::callVoid(jclass owner, const char* name, std::initializer_list<std::string> texts) {
    Call call(vm_, owner, name, signatureOf(texts.size()));
    if (!call) {
        return;
    }
    // Five slots match the longest list passed, that of postWall. A request with more texts needs
    // a larger array, since the loop does not check the bound.
    jvalue arguments[5] = {};
    std::size_t i = 0;
    for (const std::string& value : texts) {
        arguments[i++].l = call.text(value);
    }
    call.env->CallStaticVoidMethodA(owner, call.method, arguments);
    clearException(call.env, name);
}

// Calls a static method of the activity class without parameters and returns its String; the
// result is empty when the method cannot be found.
std::string JniHost::callString(const char* name) {
    Call call(vm_, activity_, name, signatureOf(0, "Ljava/lang/String;"));
    if (!call) {
        return {};
    }
    auto answer = static_cast<jstring>(call.env->CallStaticObjectMethod(activity_, call.method));
    clearException(call.env, name);
    // The text is copied out before the reference is deleted. The answer is not in the Call's
    // list, so it is freed here by hand.
    std::string text = fromJava(call.env, answer);
    if (answer) {
        call.env->DeleteLocalRef(answer);
    }
    return text;
}

void JniHost::postServer(const std::string& baseUrl, const std::string& path, const std::string& body) {
    callVoid(activity_, "postServer", {baseUrl, path, body});
}
std::string JniHost::getDeviceInfo() {
    return callString("getDeviceInfo");
}
std::string JniHost::getCountryCode() {
    return callString("getCountryCode");
}
std::string JniHost::getLanguageCode() {
    return callString("getLanguageCode");
}
void JniHost::launchUrl(const std::string& url) {
    callVoid(activity_, "launchUrl", {url});
}

// The float rules out callVoid, whose signature has only Strings, so the signature is written out.
// The text made among the arguments lives until the Call ends, after Java has returned.
void JniHost::addWebView(const std::string& url, float offset) {
    Call call(vm_, activity_, "addWebView", "(Ljava/lang/String;F)V");
    if (call) {
        call.env->CallStaticVoidMethod(activity_, call.method, call.text(url), static_cast<jfloat>(offset));
        clearException(call.env, "addWebView");
    }
}

void JniHost::closeWebView() {
    callVoid(activity_, "closeWebView", {});
}
void JniHost::downloadImage(const std::string& url, const std::string& filePath) {
    callVoid(activity_, "downloadImage", {url, filePath});
}
void JniHost::fbLogin() {
    callVoid(activity_, "fbLogin", {});
}
void JniHost::fbLogout() {
    callVoid(activity_, "fbLogout", {});
}
void JniHost::sendFbRequest(const std::string& to, const std::string& title, const std::string& message) {
    callVoid(activity_, "sendFbRequest", {to, title, message});
}
void JniHost::postWall(const std::string& name, const std::string& description, const std::string& pictureUrl,
                       const std::string& caption, const std::string& link) {
    callVoid(activity_, "postWall", {name, description, pictureUrl, caption, link});
}
void JniHost::gplusLogin() {
    callVoid(activity_, "gplusLogin", {});
}
void JniHost::gplusSignOut() {
    callVoid(activity_, "gplusSignOut", {});
}
void JniHost::gplusSendRequest(const std::string& to, const std::string& title, const std::string& message) {
    callVoid(activity_, "gplusSendRequest", {to, title, message});
}
void JniHost::interactivePost(const std::string& text, const std::string& pageUrl) {
    callVoid(googlePlus_, "interactivePost", {text, pageUrl});
}
// Shares its Java name with the form above; the third text makes the signature differ, and that
// selects the overload.
void JniHost::interactivePost(const std::string& text, const std::string& pageUrl,
                              const std::string& recipientId) {
    callVoid(googlePlus_, "interactivePost", {text, pageUrl, recipientId});
}
void JniHost::updateGooglePlusToken() {
    callVoid(googlePlus_, "updateGooglePlusToken", {});
}
void JniHost::displayAchievement() {
    callVoid(googlePlus_, "displayAchievement", {});
}
void JniHost::unlockAchievement(const std::string& achievementId) {
    callVoid(googlePlus_, "unlockAchievement", {achievementId});
}

// Passes the ids as one String array. An empty list still makes the call, with an array of length
// 0.
void JniHost::requestProduct(const std::vector<std::string>& productIds) {
    Call call(vm_, activity_, "requestProduct", "([Ljava/lang/String;)V");
    if (!call) {
        return;
    }
    jclass stringClass = call.env->FindClass("java/lang/String");
    call.locals.push_back(stringClass);
    jobjectArray list = call.env->NewObjectArray(static_cast<jsize>(productIds.size()), stringClass, nullptr);
    // Null means the array could not be allocated and an exception is pending; it is cleared and
    // the request dropped.
    if (!list) {
        clearException(call.env, "requestProduct");
        return;
    }
    call.locals.push_back(list);
    for (std::size_t i = 0; i < productIds.size(); ++i) {
        jstring id = toJava(call.env, productIds[i]);
        call.env->SetObjectArrayElement(list, static_cast<jsize>(i), id);
        // Freed in each round, not gathered in the Call's list, so a long list does not fill the
        // limited table of local references. The array itself keeps the string alive.
        call.env->DeleteLocalRef(id);
    }
    call.env->CallStaticVoidMethod(activity_, call.method, list);
    clearException(call.env, "requestProduct");
}

// The price stands third, between the texts, so the order of the arguments must follow the
// signature exactly: the variadic call below does not check types.
void JniHost::addPaymentProduct(const std::string& userId, const std::string& productId, float price,
                                const std::string& registrationUrl) {
    Call call(vm_, activity_, "addPaymentProduct",
              "(Ljava/lang/String;Ljava/lang/String;FLjava/lang/String;)V");
    if (call) {
        call.env->CallStaticVoidMethod(activity_, call.method, call.text(userId), call.text(productId),
                                       static_cast<jfloat>(price), call.text(registrationUrl));
        clearException(call.env, "addPaymentProduct");
    }
}

void JniHost::setBillingMessage(const std::string& first, const std::string& second,
                                const std::string& third) {
    callVoid(activity_, "setBillingMessage", {first, second, third});
}
void JniHost::showBanner() {
    callVoid(activity_, "showBanner", {});
}
void JniHost::hideBanner() {
    callVoid(activity_, "hideBanner", {});
}
void JniHost::showInterstitial() {
    callVoid(activity_, "showInterstitial", {});
}
void JniHost::showFinishScreen() {
    callVoid(activity_, "showFinishScreen", {});
}
void JniHost::showReward(const std::string& userId, const std::string& extra) {
    callVoid(activity_, "showReward", {userId, extra});
}

// Z in the signature is Java's primitive boolean, unlike the boxed Boolean that sendException
// passes.
void JniHost::setPlusButtonVisible(bool visible) {
    Call call(vm_, activity_, "setPlusButtonVisible", "(Z)V");
    if (call) {
        call.env->CallStaticVoidMethod(activity_, call.method,
                                       static_cast<jboolean>(visible ? JNI_TRUE : JNI_FALSE));
        clearException(call.env, "setPlusButtonVisible");
    }
}

void JniHost::openChat(const std::string& userId) {
    callVoid(activity_, "openChat", {userId});
}
void JniHost::sendView(const std::string& name) {
    callVoid(activity_, "sendView", {name});
}

// The value is an object on the Java side so that it can be absent: no value arrives as null,
// while 0 arrives as a Long holding 0.
void JniHost::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                        std::optional<long long> value) {
    Call call(vm_, activity_, "sendEvent",
              "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/Long;)V");
    if (!call) {
        return;
    }
    jobject boxed = nullptr;
    if (value) {
        jvalue number;
        number.j = static_cast<jlong>(*value);
        // The box joins the Call's list, so it stays valid through the call below and is freed
        // with the texts.
        boxed = call.boxed("Long", 'J', number);
    }
    call.env->CallStaticVoidMethod(activity_, call.method, call.text(category), call.text(action),
                                   call.text(label), boxed);
    clearException(call.env, "sendEvent");
}

// Three states reach Java: true, false, and null when fatal was not given. A primitive boolean
// could not carry the third.
void JniHost::sendException(const std::string& description, std::optional<bool> fatal) {
    Call call(vm_, activity_, "sendException", "(Ljava/lang/String;Ljava/lang/Boolean;)V");
    if (!call) {
        return;
    }
    jobject boxed = nullptr;
    if (fatal) {
        jvalue flag;
        flag.z = static_cast<jboolean>(*fatal);
        boxed = call.boxed("Boolean", 'Z', flag);
    }
    call.env->CallStaticVoidMethod(activity_, call.method, call.text(description), boxed);
    clearException(call.env, "sendException");
}

void JniHost::setUserDimension(const std::string& dimension) {
    callVoid(activity_, "setUserDimension", {dimension});
}

} // namespace host::jni
