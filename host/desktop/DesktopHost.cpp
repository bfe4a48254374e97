/*
 * Carries out the game's host calls on a desktop. Most calls write a line to the events log; those
 * that owe the game an answer queue a job, and the job ends in a native callback. Requests,
 * sign-ins, posts and purchases share one queue and so answer in the order asked, while picture
 * downloads have a second queue. JobQueue runs its jobs on its worker or, when held, on the thread
 * that calls runHeld. The simulated outcome is read from the settings when a job runs. The
 * signed-in Google+ identity and the answer observer are shared between threads, each under its
 * own mutex.
 */
#include "host/desktop/DesktopHost.h"

#include "host/desktop/DevIdentities.h"

#include <SDL.h>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "host/Callbacks.h"
#include "host/Settings.h"
#include "host/desktop/ServerAnswer.h"

#include <cjson/cJSON.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>

// The caller's environment, handed on to xdg-open so that the browser finds the same display and
// session.
extern char** environ;

namespace host::desktop {
namespace {

constexpr const char* kEventsLogName = "host-events.jsonl";
// No leading slash: it is appended directly to serverBaseUrl, which ends with one.
constexpr const char* kGooglePlusRefreshPath = "social4/gplus_refresh/";
// Written to the events log in place of a player's id.
constexpr const char* kMasked = "***";

using CJsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

std::string printCompact(cJSON* root) {
    // The text is allocated by cJSON, so it goes back through cJSON_free once copied. A failed
    // print gives a null pointer, which becomes an empty text.
    char* printed = cJSON_PrintUnformatted(root);
    std::string text = printed ? printed : "";
    cJSON_free(printed);
    return text;
}

// The identity a sign-in of the network yields: the settings' "id:token:name", or a first name of
// the development server's seed ("ben"), or, unnamed, the one a person picks in the window (Aiko or
// Grace without a window). "" when the name is not one of the network's.
constexpr int kPickCancelled = -2;
// Holds no ':', so it can't equal an "id:token:name" setting, and Identity::parse would refuse it
// if it were taken for an identity.
constexpr const char* kCancelledIdentity = "cancelled";

std::string namedIdentity(const std::string& named, int network) {
    // A ':' marks a complete identity text, returned as it stands; Identity::parse checks its form
    // later. Anything else is looked up as a name within the given network, 1 for Facebook and 2
    // for Google+.
    if (named.find(':') != std::string::npos) {
        return named;
    }
    const DevIdentity* identity = findDevIdentity(named, network);
    return identity ? identity->settingText() : std::string();
}

// In a window, a small page in place of the network's own: one button per seed identity of the
// network and Cancel. Nothing without a window (headless runs, tests): -1 then.
int pickIdentity(int network) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return -1;
    }
    // SDL numbers windows from 1, so this is the first window the program made; null means it
    // doesn't exist, and the caller falls back as in a headless run.
    SDL_Window* window = SDL_GetWindowFromID(1);
    if (!window) {
        return -1;
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    std::vector<std::string> names;
    // The names are collected completely before any button is made. A button keeps only a pointer
    // to its text, and a names vector that still grew would move its strings and leave earlier
    // buttons pointing at freed memory.
    for (std::size_t index = 0; index < kDevIdentities.size(); ++index) {
        if (kDevIdentities[index].network == network) {
            names.emplace_back(kDevIdentities[index].displayName);
        }
    }
    int shown = 0;
    for (std::size_t index = 0; index < kDevIdentities.size(); ++index) {
        if (kDevIdentities[index].network == network) {
            // The button's id is the index in kDevIdentities, not its place in the box, so
            // identityFor can use the answer directly. If only entries 1 and 3 belong to the
            // network, the buttons carry ids 1 and 3 while shown runs 0 and 1.
            buttons.push_back({0, static_cast<int>(index), names[static_cast<std::size_t>(shown++)].c_str()});
        }
    }
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kPickCancelled, "Cancel"});
    const std::string title = network == 1 ? "Sign in with Facebook" : "Sign in with Google+";
    SDL_MessageBoxData box{
        SDL_MESSAGEBOX_INFORMATION,       window,         title.c_str(), "Development sign-in: who plays?",
        static_cast<int>(buttons.size()), buttons.data(), nullptr};
    int chosen = kPickCancelled;
    // Blocks the calling thread until the box is answered. A box that can't be shown counts as
    // having no window.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        return -1;
    }
    return chosen;
}

// The identity text for a sign-in of the network, or kCancelledIdentity when the person cancelled.
std::string identityFor(int network) {
    // The setting wins over the picker, so a configured identity signs in without asking. The
    // picker's -1 (no window) leads to the default name at the end, its -2 to the cancelled text.
    const std::string& named = network == 1 ? settings().facebookIdentity : settings().googlePlusIdentity;
    if (!named.empty()) {
        return namedIdentity(named, network);
    }
    const int picked = pickIdentity(network);
    if (picked == kPickCancelled) {
        return kCancelledIdentity;
    }
    if (picked >= 0) {
        return kDevIdentities[static_cast<std::size_t>(picked)].settingText();
    }
    return namedIdentity(network == 1 ? "aiko" : "grace", network);
}

// The Google+ identity for a token refresh when nobody has signed in. It runs on the request
// worker and so never opens the picker; an empty setting means the same default as a sign-in
// without a window.
std::string googlePlusIdentity() {
    const std::string& named = settings().googlePlusIdentity;
    return namedIdentity(named.empty() ? std::string("grace") : named, 2);
}

SocialOutcome outcome() {
    return settings().socialOutcome;
}

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

// Splits at the first two colons only, so the name may hold more: "7:tok:A:B" gives id "7", token
// "tok" and name "A:B". An empty id or token is refused, an empty name is not. The output counts
// only when true is returned: "7::Ann" has already filled it in before it is refused.
bool Identity::parse(const std::string& text, Identity& identity) {
    std::size_t first = text.find(':');
    std::size_t second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
    if (second == std::string::npos || first == 0) {
        return false;
    }
    identity = {text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
    return !identity.token.empty();
}

Locale Locale::parse(const std::string& text) {
    Locale locale{"en", "US"};
    // Cuts off the encoding and modifier: "ja_JP.UTF-8" becomes "ja_JP", and "C.UTF-8" becomes
    // "C", which then takes the default.
    std::string value = text.substr(0, text.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") {
        return locale;
    }
    std::size_t underscore = value.find('_');
    std::string language = value.substr(0, underscore);
    // Language codes have two or three letters; any other length gives "en" and "US" as a pair,
    // not a mixture with the country read.
    if (language.size() < 2 || language.size() > 3) {
        return locale;
    }
    locale.language = language;
    // Without an underscore the country stays empty, so "de" gives "de" and "". Only "ja" gets its
    // country filled in.
    locale.country = underscore == std::string::npos ? std::string() : value.substr(underscore + 1);
    if (locale.country.empty() && language == "ja") {
        locale.country = "JP";
    }
    return locale;
}

Locale Locale::fromEnvironment() {
    // The first variable that isn't empty decides, even when its value is "C"; the later ones are
    // then not looked at.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return parse(value);
        }
    }
    return parse("");
}

HttpLimits limitsFromSettings() {
    const Settings& s = settings();
    // The values are given by position, so their order must match the fields of HttpLimits.
    // Callers ask anew for each transfer, so a changed setting applies from the next one.
    return {s.connectTimeoutMs, s.requestTimeoutMs, s.lowSpeedTimeSeconds, s.maxBodyBytes, s.caFile};
}

DesktopHost::DesktopHost(std::string dataFolder)
    : dataFolder_(std::move(dataFolder)), locale_(Locale::fromEnvironment()) {
    // eventsLogPath appends the file name directly, so a folder needs its closing slash. An empty
    // folder stays empty, because that is what turns the log off.
    if (!dataFolder_.empty() && dataFolder_.back() != '/') {
        dataFolder_ += '/';
    }
}

DesktopHost::~DesktopHost() = default;

// The thread starts here and reads the mutex, the queue and the flags at once. That works because
// worker_ is the class's last member and the others are already built; a member the worker uses
// must be declared before it.
JobQueue::JobQueue() : worker_([this] { workerLoop(); }) {}

JobQueue::~JobQueue() {
    {
        // The flag changes under the mutex so that the worker can't miss it between testing its
        // condition and going to sleep. The join must come after the lock is released, since the
        // worker needs the mutex to finish.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    worker_.join();
}

void JobQueue::enqueue(std::function<void()> job, std::string label) {
    {
        std::lock_guard lock(mutex_);
        // A job given once the queue is stopping is dropped without a callback.
        if (stopping_) {
            return;
        }
        jobs_.push_back({std::move(job), std::move(label)});
    }
    // Wakes every waiter, not just one: the worker, drain and setHeld all sleep on the same
    // condition variable with different conditions, and a single wake-up could reach the wrong
    // one.
    changed_.notify_all();
}

void JobQueue::workerLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        // stopping_ is tested first, so a held or empty queue still ends its worker.
        changed_.wait(lock, [this] { return stopping_ || (!held_ && !jobs_.empty()); });
        if (stopping_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set before the lock is released: the job has already left the queue, and without the
        // flag drain would see an empty queue and return while the job still runs.
        busy_ = true;
        lock.unlock();
        // Runs without the lock, so that a job may enqueue another and other threads can add jobs
        // meanwhile.
        job.run();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void JobQueue::drain() {
    // The worker takes nothing while held, so the waiting jobs must run here first or the wait
    // below would not end. Don't call this from a job on the worker: busy_ stays true until that
    // job returns, and it would wait for itself.
    if (held()) {
        runHeld();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !busy_); });
}

void JobQueue::setHeld(bool held) {
    std::unique_lock lock(mutex_);
    held_ = held;
    changed_.notify_all();
    // What the worker had begun finishes first, so the held jobs keep their order.
    changed_.wait(lock, [this] { return stopping_ || !busy_; });
}

bool JobQueue::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t JobQueue::heldCount() const {
    std::lock_guard lock(mutex_);
    // Reports 0 when not held, even if jobs are queued, since the worker may take them at any
    // moment.
    return held_ ? jobs_.size() : 0;
}

std::string JobQueue::nextLabel() const {
    std::lock_guard lock(mutex_);
    return held_ && !jobs_.empty() ? jobs_.front().label : std::string();
}

std::size_t JobQueue::runHeld(std::size_t most) {
    std::size_t ran = 0;
    while (ran < most) {
        // Jobs are taken one at a time, with the conditions tested again each time. A job enqueued
        // by a running job is therefore run in this same call if `most` allows, and a job that
        // ends the hold leaves the rest to the worker.
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (!held_ || jobs_.empty() || stopping_) {
                break;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.run();
        ++ran;
    }
    return ran;
}

std::vector<std::pair<std::string, std::string>> answerFields(bool ok, const std::string& bodyOrError,
                                                              const std::string& serverAddress) {
    // FNV-1a, 32 bits, as eight hex digits: short enough for a recording's line.
    auto hash = [&serverAddress](std::string text) {
        if (!serverAddress.empty()) {
            // The search goes on one character further because the replacement is a single
            // character. The control character stands in for the address, so two runs hash alike
            // when only the address differs.
            for (std::size_t at = text.find(serverAddress); at != std::string::npos;
                 at = text.find(serverAddress, at + 1)) {
                text.replace(at, serverAddress.size(), "\x01");
            }
        }
        // The arithmetic wraps at 32 bits, as the hash requires. The characters are read as
        // unsigned so that bytes above 127 give the same value on every platform.
        std::uint32_t value = 2166136261u;
        for (unsigned char c : text) {
            value = (value ^ c) * 16777619u;
        }
        // Eight digits and the closing zero.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", value);
        return std::string(digits);
    };
    std::vector<std::pair<std::string, std::string>> fields;
    if (!ok) {
        // A failure's words say how long the attempt took ("... after 3 ms: Couldn't connect"),
        // which no two runs share: the time is left out of what is compared.
        std::string words;
        // Takes each run of digits as a whole and looks at what follows: "after 12 ms" becomes
        // "after # ms", while "code 12" keeps its number. At the end of the text the comparison
        // simply finds no " ms".
        for (std::size_t at = 0; at < bodyOrError.size();) {
            std::size_t end = at;
            while (end < bodyOrError.size() && std::isdigit(static_cast<unsigned char>(bodyOrError[end]))) {
                ++end;
            }
            if (end > at && bodyOrError.compare(end, 3, " ms") == 0) {
                words += "#";
                at = end;
            } else if (end > at) {
                words += bodyOrError.substr(at, end - at);
                at = end;
            } else {
                words += bodyOrError[at++];
            }
        }
        fields.emplace_back("failed", hash(words));
        return fields;
    }
    // Text that doesn't parse gives a null root, which is not an array, so it ends up as a "body"
    // field like any other answer that isn't an envelope.
    CJsonPtr root(cJSON_ParseWithLength(bodyOrError.data(), bodyOrError.size()), cJSON_Delete);
    bool envelope = cJSON_IsArray(root.get());
    if (envelope) {
        const cJSON* element = nullptr;
        // An envelope is an array of {"key", "value"} objects. The members of an object under
        // "detail" become fields of their own, so a comparison can name the one that differs.
        // Values are hashed in compact print, so the spacing of the answer doesn't matter.
        cJSON_ArrayForEach(element, root.get()) {
            const cJSON* key = cJSON_GetObjectItemCaseSensitive(element, "key");
            const cJSON* value = cJSON_GetObjectItemCaseSensitive(element, "value");
            if (!cJSON_IsString(key) || !value) {
                envelope = false;
                break;
            }
            const std::string name = key->valuestring;
            if (name == "detail" && cJSON_IsObject(value)) {
                const cJSON* field = nullptr;
                cJSON_ArrayForEach(field, value) {
                    fields.emplace_back("detail." + std::string(field->string ? field->string : ""),
                                        hash(printCompact(const_cast<cJSON*>(field))));
                }
            } else {
                fields.emplace_back(name, hash(printCompact(const_cast<cJSON*>(value))));
            }
        }
    }
    if (!envelope) {
        // A malformed element may come after good ones; the fields gathered so far are dropped so
        // that the answer is compared as one body.
        fields.clear();
        fields.emplace_back("body", hash(bodyOrError));
    }
    return fields;
}

// When holding, returns only after both workers have finished the job they were in, so from then
// on answers come only from the runHeld calls.
void DesktopHost::holdAnswers(bool held) {
    requests_.setHeld(held);
    downloads_.setHeld(held);
}

void DesktopHost::setAnswerObserver(AnswerObserver observer) {
    std::lock_guard lock(observerMutex_);
    observer_ = std::move(observer);
}

void DesktopHost::observeAnswer(const std::string& path, bool ok, const std::string& bodyOrError) {
    AnswerObserver observer;
    {
        std::lock_guard lock(observerMutex_);
        // The observer is copied under the lock and called outside it, so it may itself call
        // setAnswerObserver. One that has just been replaced can still receive the answer under
        // way.
        observer = observer_;
    }
    if (observer) {
        observer(path, ok, bodyOrError);
    }
}

void DesktopHost::drain() {
    // Requests first: a download queued by one of their jobs is then still waited for by the
    // second drain.
    requests_.drain();
    downloads_.drain();
}

std::string DesktopHost::eventsLogPath() const {
    return dataFolder_.empty() ? "" : dataFolder_ + kEventsLogName;
}

// Callers choose what is recorded: player ids are passed as kMasked, and an empty list leaves out
// texts and addresses.
void DesktopHost::logEvent(const char* call, const std::vector<std::string>& arguments) {
    if (dataFolder_.empty()) {
        return;
    }
    CJsonPtr line(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(line.get(), "time", static_cast<double>(engine::Clock::nowMilliseconds()));
    cJSON_AddStringToObject(line.get(), "call", call);
    // The array belongs to the line and the strings to the array, so freeing the line frees them
    // all.
    cJSON* list = cJSON_AddArrayToObject(line.get(), "args");
    for (const std::string& argument : arguments) {
        cJSON_AddItemToArray(list, cJSON_CreateString(argument.c_str()));
    }
    std::string text = printCompact(line.get());
    // Calls may log from different threads; the lock covers opening and writing so that each line
    // stays whole. The file is opened anew for each line and closed on return, which flushes it.
    std::lock_guard lock(eventsMutex_);
    std::ofstream out(eventsLogPath(), std::ios::app);
    out << text << '\n';
}

void DesktopHost::postServer(const std::string& baseUrl, const std::string& path, const std::string& body) {
    // The texts are copied into the job because it runs after the caller's references may be gone.
    // The path serves as the label of the job and as the observer's key.
    enqueue(
        [this, url = baseUrl + path, path, body] {
            HttpResult result = httpPost(url, body, limitsFromSettings());
            // Must come before the callbacks, which move the body or the error out of the result.
            // Only these requests reach the observer; token refreshes and purchases do not.
            observeAnswer(path, result.ok, result.ok ? result.body : result.error);
            if (result.ok) {
                callBackSuccessConnection(std::move(result.body));
            } else {
                callBackFeildConnection(std::move(result.error));
            }
        },
        path);
}

std::string DesktopHost::getDeviceInfo() {
    utsname machine{};
    std::string system = "Linux";
    if (uname(&machine) == 0) {
        system = std::string(machine.sysname) + " " + machine.release + "; " + machine.machine;
    }
    return "Tumblekit-Desktop/0.1 (" + system + ")";
}

std::string DesktopHost::getCountryCode() {
    return locale_.country;
}
std::string DesktopHost::getLanguageCode() {
    return locale_.language;
}

void DesktopHost::openInBrowser(const std::string& url) {
    bool web = url.starts_with("https://") || url.starts_with("http://");
    // Any other scheme is only printed, never given to the desktop to open. The test is
    // case-sensitive.
    if (!web || settings().browser == BrowserMode::Print || !hasDisplay()) {
        std::printf("Open in a browser: %s\n", url.c_str());
        std::fflush(stdout);
        return;
    }
    // The address is one argument of xdg-open: no shell ever reads it.
    std::string program = "xdg-open";
    char* arguments[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    // Returns an error number rather than setting errno; anything but 0 means that no child was
    // started, so the address is printed instead.
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0) {
        std::printf("Open in a browser: %s\n", url.c_str());
        return;
    }
    // Waits for the child so that it doesn't remain as a zombie, on a thread of its own so that
    // the game isn't held up.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

void DesktopHost::launchUrl(const std::string& url) {
    logEvent("launchUrl", {});
    openInBrowser(url);
}

void DesktopHost::addWebView(const std::string& url, float) {
    logEvent("addWebView", {});
    openInBrowser(url);
}

// Only logged: the page lives in the browser, where the host has no hold on it.
void DesktopHost::closeWebView() {
    logEvent("closeWebView", {});
}

void DesktopHost::downloadImage(const std::string& url, const std::string& filePath) {
    downloads_.enqueue(
        [url, filePath] {
            // Runs on the download worker. A failure's text goes to the program's log, since the
            // game receives only true or false.
            HttpResult result = httpDownload(url, filePath, limitsFromSettings());
            if (!result.ok) {
                engine::logf("host", "image download failed: %s", result.error.c_str());
            }
            callBackDownloadImage(result.ok);
        },
        "download");
}

void DesktopHost::fbLogin() {
    logEvent("fbLogin", {});
    // Asked here, on the game's thread: a window's picker shows over the game as a sign-in page would.
    const std::string chosen = outcome() == SocialOutcome::Success ? identityFor(1) : std::string();
    enqueue(
        [chosen] {
            Identity identity;
            // Cancel is tested first, because the cancelled text would also fail to parse and be
            // reported as a failure.
            if (outcome() == SocialOutcome::Cancel || chosen == kCancelledIdentity) {
                callBackCancelFbLogin();
            } else if (outcome() == SocialOutcome::Failure || !Identity::parse(chosen, identity)) {
                callBackFailFbLogin("Facebook sign-in failed");
            } else {
                callBackSuccessFbLogin(identity.token, identity.id, identity.name);
            }
        },
        "fbLogin");
}

void DesktopHost::fbLogout() {
    logEvent("fbLogout", {});
}

// The recipients and texts are not used or logged. One of the three callbacks answers, by the
// outcome in force when the job runs.
void DesktopHost::sendFbRequest(const std::string&, const std::string&, const std::string&) {
    logEvent("sendFbRequest", {});
    enqueue(
        [] {
            switch (outcome()) {
            case SocialOutcome::Success:
                callBackSuccessSendRequest();
                break;
            case SocialOutcome::Cancel:
                callBackCancelSendRequest();
                break;
            case SocialOutcome::Failure:
                callBackFailSendRequest("Facebook request failed");
                break;
            }
        },
        "sendFbRequest");
}

void DesktopHost::postWall(const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&) {
    logEvent("postWall", {});
    enqueue(
        [] {
            // A wall post knows no cancel: a cancelled one is a failure.
            if (outcome() == SocialOutcome::Success) {
                callBackSuccessPostWall();
            } else {
                callBackFailPostWall(outcome() == SocialOutcome::Cancel ? "cancelled"
                                                                        : "Facebook post failed");
            }
        },
        "postWall");
}

void DesktopHost::gplusLogin() {
    logEvent("gplusLogin", {});
    const std::string chosen = outcome() == SocialOutcome::Success ? identityFor(2) : std::string();
    enqueue(
        [this, chosen] {
            Identity identity;
            if (outcome() == SocialOutcome::Cancel || chosen == kCancelledIdentity) {
                callBackCancelGplusLogin();
            } else if (outcome() == SocialOutcome::Failure || !Identity::parse(chosen, identity)) {
                callBackFailGplusLogin("Google+ sign-in failed");
            } else {
                // A sign-in hands out a live token, as the real service does.
                if (std::string live = refreshedToken(identity); !live.empty()) {
                    identity.token = live;
                }
                {
                    // Stored before the callback, so that a token refresh the game asks for in
                    // response finds this identity. The lock is taken only after the server has
                    // answered, so a sign-out isn't blocked during the transfer.
                    std::lock_guard lock(identityMutex_);
                    googlePlus_ = identity;
                }
                callBackSuccessGplusLogin(identity.token, identity.id, identity.name);
            }
        },
        "gplusLogin");
}

void DesktopHost::gplusSignOut() {
    logEvent("gplusSignOut", {});
    std::lock_guard lock(identityMutex_);
    // With no id left, the next token refresh falls back to the configured identity.
    googlePlus_ = {};
}

void DesktopHost::gplusSendRequest(const std::string&, const std::string&, const std::string&) {
    logEvent("gplusSendRequest", {});
    enqueue(
        [] {
            switch (outcome()) {
            case SocialOutcome::Success:
                callBackSuccessGplusSendRequest();
                break;
            case SocialOutcome::Cancel:
                callBackCancelGplusSendRequest();
                break;
            case SocialOutcome::Failure:
                callBackFailGplusSendRequest("Google+ request failed");
                break;
            }
        },
        "gplusSendRequest");
}

void DesktopHost::interactivePost(const std::string& text, const std::string& pageUrl) {
    // Forwards with an empty recipient; the longer form does the logging, so the call appears
    // once.
    interactivePost(text, pageUrl, "");
}

void DesktopHost::interactivePost(const std::string&, const std::string&, const std::string&) {
    logEvent("interactivePost", {});
    enqueue(
        [] {
            switch (outcome()) {
            case SocialOutcome::Success:
                callBackSuccessPostInteractive();
                break;
            case SocialOutcome::Cancel:
                callBackCancelPostInteractive();
                break;
            case SocialOutcome::Failure:
                callBackfailPostInteractive("Google+ post failed");
                break;
            }
        },
        "interactivePost");
}

void DesktopHost::updateGooglePlusToken() {
    logEvent("updateGooglePlusToken", {});
    enqueue([this] { refreshGooglePlusToken(); }, "updateGooglePlusToken");
}

// Blocks for a whole HTTP request and so is called from queued jobs only. The token counts only
// when the answer's header is 0. An empty text is the callers' one sign of failure; the log line
// tells a refusal from a failed transfer.
std::string DesktopHost::refreshedToken(const Identity& identity) {
    CJsonPtr request(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(request.get(), "gid", identity.id.c_str());
    cJSON_AddStringToObject(request.get(), "g_access_token", identity.token.c_str());
    HttpResult result = httpPost(settings().serverBaseUrl + kGooglePlusRefreshPath,
                                 printCompact(request.get()), limitsFromSettings());
    Envelope answer = result.ok ? readEnvelope(result.body) : Envelope{};
    std::string token = answer.header == 0 ? detailText(answer.detail, "g_access_token") : std::string();
    if (token.empty()) {
        engine::logf("host", "Google+ token refresh failed: %s",
                     result.ok ? "the server refused it" : result.error.c_str());
    }
    return token;
}

void DesktopHost::refreshGooglePlusToken() {
    Identity identity;
    {
        std::lock_guard lock(identityMutex_);
        identity = googlePlus_;
    }
    // Nobody signed in: the configured identity is renewed instead, and on success it is stored as
    // the signed-in one.
    if (identity.id.empty() && !Identity::parse(googlePlusIdentity(), identity)) {
        engine::logLine("host", "Google+ token refresh: no identity signed in");
        return;
    }
    std::string token = refreshedToken(identity);
    // The game isn't told of a failed refresh; the stored identity keeps its earlier token.
    if (token.empty()) {
        return;
    }
    {
        std::lock_guard lock(identityMutex_);
        googlePlus_ = {identity.id, token, identity.name};
    }
    // The qualifier is needed: inside the class the plain name finds the member function without
    // parameters, not the callback.
    host::updateGooglePlusToken(token);
}

void DesktopHost::displayAchievement() {
    logEvent("displayAchievement", {});
}
void DesktopHost::unlockAchievement(const std::string& achievementId) {
    logEvent("unlockAchievement", {achievementId});
}

void DesktopHost::requestProduct(const std::vector<std::string>& productIds) {
    logEvent("requestProduct", productIds);
    enqueue(
        [productIds] {
            // Only Failure fails here; with Cancel the list is still delivered.
            if (outcome() == SocialOutcome::Failure) {
                callBackFailRequestProducts();
                return;
            }
            // The desktop store prices every product by its place in the list.
            CJsonPtr list(cJSON_CreateArray(), cJSON_Delete);
            for (std::size_t i = 0; i < productIds.size(); ++i) {
                cJSON* product = cJSON_CreateObject();
                // Counts from one: the first product costs 120, the third 360. An empty request
                // gives an empty list.
                int price = 120 * static_cast<int>(i + 1);
                cJSON_AddStringToObject(product, "productId", productIds[i].c_str());
                cJSON_AddStringToObject(product, "price", ("JPY " + std::to_string(price)).c_str());
                cJSON_AddNumberToObject(product, "numericPrice", price);
                // The list takes ownership of the product, so only the list is freed.
                cJSON_AddItemToArray(list.get(), product);
            }
            callBackSuccessRequestProducts(printCompact(list.get()));
        },
        "requestProduct");
}

void DesktopHost::addPaymentProduct(const std::string& userId, const std::string& productId, float price,
                                    const std::string& registrationUrl) {
    logEvent("addPaymentProduct", {kMasked, productId, std::to_string(price)});
    enqueue(
        [userId, productId, price, registrationUrl] {
            // Cancel and Failure both end in the fail callback, before anything is sent to the
            // server.
            if (outcome() != SocialOutcome::Success) {
                callBackFailPayProduct();
                return;
            }
            // The store has taken the payment; the purchase is registered with the game server.
            CJsonPtr request(cJSON_CreateObject(), cJSON_Delete);
            cJSON_AddStringToObject(request.get(), "uid", userId.c_str());
            cJSON_AddStringToObject(request.get(), "product_id", productId.c_str());
            cJSON_AddStringToObject(request.get(), "price", std::to_string(price).c_str());
            // Unique per purchase: the server refuses to grant a receipt twice.
            static std::atomic<long> purchases{0};
            // The time keeps runs of the program apart, as the counter starts again at 1 with
            // each; the counter separates purchases made within the same millisecond.
            std::string receipt = "desktop-" + std::to_string(engine::Clock::nowMilliseconds()) + "-" +
                                  std::to_string(++purchases) + "-" + productId;
            cJSON_AddStringToObject(request.get(), "receipt", receipt.c_str());
            HttpResult result = httpPost(registrationUrl, printCompact(request.get()), limitsFromSettings());
            Envelope answer = result.ok ? readEnvelope(result.body) : Envelope{};
            // Read before the header is judged, because both the success and the maintenance
            // callback pass the number on.
            int pearls = engine::textToInt(detailText(answer.detail, "pearl"));
            if (answer.header == 0) {
                callBackSuccessPayProduct(pearls);
            } else if (answer.header == -2000) {
                callBackMaintenancePayProduct(pearls);
            } else {
                callBackFailPayProduct();
            }
        },
        "addPaymentProduct");
}

void DesktopHost::setBillingMessage(const std::string&, const std::string&, const std::string&) {
    logEvent("setBillingMessage", {});
}

void DesktopHost::showBanner() {
    logEvent("showBanner", {});
}
void DesktopHost::hideBanner() {
    logEvent("hideBanner", {});
}

void DesktopHost::showInterstitial() {
    logEvent("showInterstitial", {});
    // The simulated interstitial is received, shown and dismissed at once.
    enqueue(
        [] {
            callBackInterstitialReceived();
            callBackInterstitialDismiss();
        },
        "showInterstitial");
}

void DesktopHost::showFinishScreen() {
    logEvent("showFinishScreen", {});
    // The desktop has no exit screen of its own: the game shows its exit confirmation.
    enqueue([] { callBackErrorShowFullScreen(); }, "showFinishScreen");
}

void DesktopHost::showReward(const std::string&, const std::string& extra) {
    logEvent("showReward", {kMasked, extra});
    // Completes whatever the simulated outcome is.
    enqueue([] { callBackShowRewardCompleted(); }, "showReward");
}

void DesktopHost::setPlusButtonVisible(bool visible) {
    logEvent("setPlusButtonVisible", {visible ? "true" : "false"});
}
void DesktopHost::openChat(const std::string&) {
    logEvent("openChat", {kMasked});
}
void DesktopHost::sendView(const std::string& name) {
    logEvent("sendView", {name});
}
void DesktopHost::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                            std::optional<long long> value) {
    // An absent value is logged as the text "null", which keeps it apart from a value of 0.
    logEvent("sendEvent", {category, action, label, value ? std::to_string(*value) : "null"});
}
void DesktopHost::sendException(const std::string& description, std::optional<bool> fatal) {
    // Three cases are kept apart: "true", "false", and "null" when the caller didn't say.
    logEvent("sendException", {description, fatal ? (*fatal ? "true" : "false") : "null"});
}
void DesktopHost::setUserDimension(const std::string& dimension) {
    logEvent("setUserDimension", {dimension});
}

} // namespace host::desktop
