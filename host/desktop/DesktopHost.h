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
#include <utility>
#include <vector>

namespace host::desktop {

// Jobs run one at a time, in the order given, on a thread of their own; or, held, they wait in
// the queue until the caller runs them on its own thread (frame-fixed runs).
class JobQueue {
public:
    JobQueue();
    // Drops the jobs not yet started (nobody is left to take their answers) and waits for the one
    // running.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // The label names the job in a recording, without blanks ("game4/itemList/", "fbLogin").
    void enqueue(std::function<void()> job, std::string label = {});
    // Blocks until every job given so far has run (held jobs run here, on the caller's thread).
    void drain();

    // Held: the worker takes no new job. Holding waits for the job the worker is running.
    void setHeld(bool held);
    bool held() const;
    std::size_t heldCount() const;
    // The label of the next held job ("" when none waits).
    std::string nextLabel() const;
    // Runs up to `most` waiting jobs on the caller's thread, in order; returns how many ran.
    std::size_t runHeld(std::size_t most = static_cast<std::size_t>(-1));

private:
    struct Job {
        std::function<void()> run;
        std::string label;
    };
    void workerLoop();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool held_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

// A server answer as the fields a replay compares: "header" and each "detail.KEY" (or "body" for
// an answer that is no envelope), each with a short hash of its value; "failed" with a hash of the
// failure's text for a request that got none. The server's own address (`serverAddress`, where it
// was reached this time) counts as the same text wherever it is, so a replay against a server on
// another port compares the same.
std::vector<std::pair<std::string, std::string>> answerFields(bool ok, const std::string& bodyOrError,
                                                              const std::string& serverAddress = {});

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

    // Frame-fixed answers (recorded, replayed and offscreen runs): requests, simulated services and
    // picture downloads wait until the game's thread runs them with runHeldRequests /
    // runHeldDownloads, so each answer reaches the game on a frame the caller chooses whatever the
    // machine's speed or load. Off again, the workers take what still waits.
    void holdAnswers(bool held);
    bool answersHeld() const { return requests_.held(); }
    std::size_t heldRequestCount() const { return requests_.heldCount(); }
    std::string nextHeldRequest() const { return requests_.nextLabel(); }
    std::size_t runHeldRequests(std::size_t most = static_cast<std::size_t>(-1)) {
        return requests_.runHeld(most);
    }
    std::size_t runHeldDownloads() { return downloads_.runHeld(); }
    // Sees each server answer as it is handed to the game: the path asked, and the body or the
    // failure's text. On the delivering thread.
    using AnswerObserver =
        std::function<void(const std::string& path, bool ok, const std::string& bodyOrError)>;
    void setAnswerObserver(AnswerObserver observer);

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
    void enqueue(std::function<void()> job, std::string label) {
        requests_.enqueue(std::move(job), std::move(label));
    }
    void observeAnswer(const std::string& path, bool ok, const std::string& bodyOrError);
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

    std::mutex observerMutex_;
    AnswerObserver observer_;

    // Declared last: their workers stop first, while everything their jobs use still stands.
    JobQueue requests_;
    JobQueue downloads_;
};

// The transport limits of the settings in force.
HttpLimits limitsFromSettings();

} // namespace host::desktop
