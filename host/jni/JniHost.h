#pragma once
// The Android host reached through JNI: every operation calls the static method of the same name
// on the activity class `Tumblekit` (or `GooglePlusManager`) of the host's Java package. A method
// the host lacks is logged "Failed to find static method of <name>" and skipped.
//
// The classes are looked up once, on the thread that loaded the library (the class loader of other
// threads may not see the application's classes); any thread may then call, and is attached to the
// virtual machine for the call if it is not already.

#include "host/HostBridge.h"

#include <jni.h>

#include <string>

namespace host::jni {

class JniHost : public HostBridge {
public:
    // Finds the host classes of the package ("com.tumblekit.game"); env is the loading thread's.
    JniHost(JavaVM* vm, JNIEnv* env, const std::string& javaPackage);
    ~JniHost() override;

    bool hasActivityClass() const { return activity_ != nullptr; }

    void postServer(const std::string& baseUrl, const std::string& path, const std::string& body) override;
    std::string getDeviceInfo() override;
    std::string getCountryCode() override;
    std::string getLanguageCode() override;
    void launchUrl(const std::string& url) override;
    void addWebView(const std::string& url, float offset) override;
    void closeWebView() override;
    void downloadImage(const std::string& url, const std::string& filePath) override;
    void fbLogin() override;
    void fbLogout() override;
    void sendFbRequest(const std::string& to, const std::string& title, const std::string& message) override;
    void postWall(const std::string& name, const std::string& description, const std::string& pictureUrl,
                  const std::string& caption, const std::string& link) override;
    void gplusLogin() override;
    void gplusSignOut() override;
    void gplusSendRequest(const std::string& to, const std::string& title,
                          const std::string& message) override;
    void interactivePost(const std::string& text, const std::string& pageUrl) override;
    void interactivePost(const std::string& text, const std::string& pageUrl,
                         const std::string& recipientId) override;
    void updateGooglePlusToken() override;
    void displayAchievement() override;
    void unlockAchievement(const std::string& achievementId) override;
    void requestProduct(const std::vector<std::string>& productIds) override;
    void addPaymentProduct(const std::string& userId, const std::string& productId, float price,
                           const std::string& registrationUrl) override;
    void setBillingMessage(const std::string& first, const std::string& second,
                           const std::string& third) override;
    void showBanner() override;
    void hideBanner() override;
    void showInterstitial() override;
    void showFinishScreen() override;
    void showReward(const std::string& userId, const std::string& extra) override;
    void setPlusButtonVisible(bool visible) override;
    void openChat(const std::string& userId) override;
    void sendView(const std::string& name) override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   std::optional<long long> value) override;
    void sendException(const std::string& description, std::optional<bool> fatal) override;
    void setUserDimension(const std::string& dimension) override;

private:
    struct Call;
    // Calls a void static method with string arguments.
    void callVoid(jclass owner, const char* name, std::initializer_list<std::string> texts);
    std::string callString(const char* name);

    JavaVM* vm_;
    jclass activity_ = nullptr;
    jclass googlePlus_ = nullptr;
};

// The thread's environment, attaching the thread when needed (it stays attached until it ends).
JNIEnv* currentEnv(JavaVM* vm);

} // namespace host::jni
