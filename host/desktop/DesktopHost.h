#pragma once
// The desktop's stand-in for the Android Java host.
//
// - Server requests and the simulated services run through libcurl on one worker thread, strictly
//   one at a time in the order asked; image downloads have a worker of their own, so a slow
//   picture never holds up a request. Both answer through the native callbacks (which hop to the
//   main thread).
// - Device data, language and country come from the environment's locale (LANG=ja_JP.UTF-8 plays
//   in Japanese).
// - Web views and URL launching open the browser with xdg-open (http and https addresses only),
//   or print the address when there is no display or the settings ask for it.
// - Analytics and advertising calls are written as JSON lines to "host-events.jsonl" in the data
//   folder; ids of the player are masked there.
// - Sign-in, friend requests, posts, the store and interstitials are simulated: a sign-in yields the
//   development identity named by the settings and the outcome (success, cancel, failure) the
//   settings choose; the Google+ token refresh and purchases are asked of the development server.

#include "host/HostBridge.h"
#include "host/desktop/HttpTransport.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace host::desktop {

// Jobs run one at a time, in the order given, on a thread of their own.
class JobQueue {
public:
    JobQueue();
    // Drops the jobs not yet started (nobody is left to take their answers) and waits for the one
    // running.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void enqueue(std::function<void()> job);
    // Blocks until every job given so far has run.
    void drain();

private:
    void workerLoop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

// A development identity: "social id:access token:display name".
struct Identity {
    std::string id;
    std::string token;
    std::string name;
    static bool parse(const std::string& text, Identity& identity);
};

// The locale's language ("ja") and country ("JP"): LC_ALL, then LC_MESSAGES, then LANG; "en" and
// "US" when unset or "C"/"POSIX".
struct Locale {
    std::string language;
    std::string country;
    static Locale fromEnvironment();
    static Locale parse(const std::string& text);
};

class DesktopHost : public HostBridge {
public:
    // The data folder holds the events log; empty keeps no log.
    explicit DesktopHost(std::string dataFolder);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Blocks until every job asked so far, requests and downloads, has run (tests and orderly
    // shutdown).
    void drain();
    // Blocks until every request and simulated service asked so far has run, whatever the
    // downloads are doing.
    void drainRequests() { requests_.drain(); }
    std::string eventsLogPath() const;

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
    void enqueue(std::function<void()> job) { requests_.enqueue(std::move(job)); }
    // One JSON line {"time", "call", "args"} in the events log.
    void logEvent(const char* call, const std::vector<std::string>& arguments);
    void openInBrowser(const std::string& url);
    // Asks the development server to renew the identity's Google+ token; "" when it refused.
    std::string refreshedToken(const Identity& identity);
    // Renews the signed-in identity's token and hands it to the game.
    void refreshGooglePlusToken();

    std::string dataFolder_;
    Locale locale_;
    std::mutex eventsMutex_;

    std::mutex identityMutex_;
    Identity googlePlus_;

    // Declared last: their workers stop first, while everything their jobs use still stands.
    JobQueue requests_;
    JobQueue downloads_;
};

// The transport limits of the settings in force.
HttpLimits limitsFromSettings();

} // namespace host::desktop
