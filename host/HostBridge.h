#pragma once
// The Java host as the game sees it: one virtual per static method of the host classes (the
// activity `Tumblekit`, `GooglePlusManager`, `BrowserCoop`). Calls return at once; answers come
// back later through the native callbacks of host/Callbacks.h, on whatever thread the host likes.
//
// Every operation has a body here that logs "Failed to find static method of <name>" and does
// nothing: that is what the game does when the host lacks a method, and it is what runs before a
// host is installed. DesktopHost, JniHost and FakeHost override what they provide.
//
// The host is reached through one accessor, set once at start by the program (the desktop main,
// the JNI entry or a test).

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // Transport: posts the JSON body to baseUrl + path; answered by callBackSuccessConnection or
    // callBackFeildConnection.
    virtual void postServer(const std::string& baseUrl, const std::string& path, const std::string& body);

    // Device data.
    virtual std::string getDeviceInfo();
    virtual std::string getCountryCode();
    virtual std::string getLanguageCode();

    // Web views and the browser.
    virtual void launchUrl(const std::string& url);
    virtual void addWebView(const std::string& url, float offset);
    virtual void closeWebView();

    // Downloads the address into the file; answered by callBackDownloadImage.
    virtual void downloadImage(const std::string& url, const std::string& filePath);

    // Facebook.
    virtual void fbLogin();
    virtual void fbLogout();
    virtual void sendFbRequest(const std::string& to, const std::string& title, const std::string& message);
    virtual void postWall(const std::string& name, const std::string& description,
                          const std::string& pictureUrl, const std::string& caption, const std::string& link);

    // Google+ (the last four are static methods of GooglePlusManager).
    virtual void gplusLogin();
    virtual void gplusSignOut();
    virtual void gplusSendRequest(const std::string& to, const std::string& title,
                                  const std::string& message);
    virtual void interactivePost(const std::string& text, const std::string& pageUrl);
    virtual void interactivePost(const std::string& text, const std::string& pageUrl,
                                 const std::string& recipientId);
    virtual void updateGooglePlusToken();
    virtual void displayAchievement();
    virtual void unlockAchievement(const std::string& achievementId);

    // Store billing.
    virtual void requestProduct(const std::vector<std::string>& productIds);
    virtual void addPaymentProduct(const std::string& userId, const std::string& productId, float price,
                                   const std::string& registrationUrl);
    virtual void setBillingMessage(const std::string& first, const std::string& second,
                                   const std::string& third);

    // Advertising, reward offers, chat, analytics.
    virtual void showBanner();
    virtual void hideBanner();
    virtual void showInterstitial();
    virtual void showFinishScreen();
    virtual void showReward(const std::string& userId, const std::string& extra);
    virtual void setPlusButtonVisible(bool visible);
    virtual void openChat(const std::string& userId);
    virtual void sendView(const std::string& name);
    // The value is a boxed Long on the Java side: none is passed as null.
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                           std::optional<long long> value);
    virtual void sendException(const std::string& description, std::optional<bool> fatal);
    virtual void setUserDimension(const std::string& dimension);

protected:
    // The log line of a host that lacks the method.
    static void logMissing(const char* methodName);
};

// The installed host. Before setHost it is a HostBridge whose every method is missing.
HostBridge& bridge();
// Installs the host (at start, or by a test); an empty pointer puts back the missing-method host.
void setHost(std::shared_ptr<HostBridge> host);

} // namespace host
