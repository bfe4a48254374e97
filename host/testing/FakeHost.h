#pragma once
// A host for tests: records every call with its arguments, in order, and answers by script. A
// scripted answer is consumed by the next call of its method; a method without a scripted answer
// answers nothing (the request stays pending, as with a slow host) and its getters return the
// texts set with setAnswer. Safe to call from any thread.

#include "host/HostBridge.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace host::testing {

struct HostCall {
    std::string method;
    std::vector<std::string> arguments;
};

class FakeHost : public HostBridge {
public:
    using Answer = std::function<void(const HostCall&)>;

    // The next call of the method runs the answer (after it was recorded).
    void script(const std::string& method, Answer answer);
    // The next postServer is answered with the body through callBackSuccessConnection, or with the
    // text through callBackFeildConnection.
    void scriptServerAnswer(std::string body);
    void scriptServerFailure(std::string errorText);
    // What a getter (getDeviceInfo, getCountryCode, getLanguageCode) returns.
    void setAnswer(const std::string& method, std::string value);
    // The method behaves as missing from the host: it is recorded, logged and does nothing else.
    void setMissing(const std::string& method);

    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsOf(const std::string& method) const;
    std::size_t countOf(const std::string& method) const { return callsOf(method).size(); }
    void clearCalls();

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
    // Records the call and runs its scripted answer; false when the method is missing.
    bool record(const char* method, std::vector<std::string> arguments);
    std::string answerOf(const char* method);

    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::map<std::string, std::deque<Answer>> scripts_;
    std::map<std::string, std::string> answers_;
    std::map<std::string, bool> missing_;
};

} // namespace host::testing
