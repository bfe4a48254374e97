/*
 * Stands in for the real host in tests: each host operation turns its arguments into texts and
 * hands them to record, which logs the call and runs the next scripted answer on the calling
 * thread. Getters then read their text from a separate table. The log, the scripts, the answers
 * and the missing marks share one mutex, which is released before a scripted answer runs. Scripts,
 * answers and missing marks must be set before the call they are meant to affect.
 */
#include "host/testing/FakeHost.h"

#include "host/Callbacks.h"

#include <sstream>

namespace host::testing {
namespace {

// Uses the stream's default format of six significant digits without trailing zeros, so 1.0f is
// recorded as "1" and 0.5f as "0.5". Tests must compare against that form.
std::string text(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string text(bool value) {
    return value ? "true" : "false";
}

} // namespace

// Answers queue up per method and are used first in, first out, one per call. Scripting two
// answers therefore serves the next two calls.
void FakeHost::script(const std::string& method, Answer answer) {
    std::lock_guard lock(mutex_);
    scripts_[method].push_back(std::move(answer));
}

void FakeHost::scriptServerAnswer(std::string body) {
    // The callback runs inside postServer, before it returns to the caller, so code under test
    // sees its answer synchronously.
    script("postServer", [body = std::move(body)](const HostCall&) { callBackSuccessConnection(body); });
}

void FakeHost::scriptServerFailure(std::string errorText) {
    script("postServer", [text = std::move(errorText)](const HostCall&) { callBackFeildConnection(text); });
}

// Unlike a scripted answer, this text is not used up: it serves each later call until it is
// replaced.
void FakeHost::setAnswer(const std::string& method, std::string value) {
    std::lock_guard lock(mutex_);
    answers_[method] = std::move(value);
}

// The mark stays for the life of the object; clearCalls does not remove it.
void FakeHost::setMissing(const std::string& method) {
    std::lock_guard lock(mutex_);
    missing_[method] = true;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<HostCall> FakeHost::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<HostCall> FakeHost::callsOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<HostCall> found;
    for (const HostCall& call : calls_) {
        if (call.method == method) {
            found.push_back(call);
        }
    }
    return found;
}

// Empties only the log. Scripted answers still queued, getter texts and missing marks stay in
// force.
void FakeHost::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// The call is logged before the missing check, so a test can see attempts on a missing method too.
// A missing method returns early and leaves its scripted answers in the queue.
bool FakeHost::record(const char* method, std::vector<std::string> arguments) {
    HostCall call{method, std::move(arguments)};
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        if (missing_.count(method)) {
            logMissing(method);
            return false;
        }
        auto script = scripts_.find(method);
        if (script != scripts_.end() && !script->second.empty()) {
            // The answer is moved out and popped while the lock is held, so two threads calling
            // the same method cannot both take it.
            answer = std::move(script->second.front());
            script->second.pop_front();
        }
    }
    // The answer runs without the lock: it may call back into the host.
    if (answer) {
        answer(call);
    }
    return true;
}

// Takes the lock anew after record has released it. A scripted answer of a getter may therefore
// call setAnswer and change what that same call returns. A method with no text set gives an empty
// string.
std::string FakeHost::answerOf(const char* method) {
    std::lock_guard lock(mutex_);
    auto found = answers_.find(method);
    return found == answers_.end() ? std::string() : found->second;
}

void FakeHost::postServer(const std::string& baseUrl, const std::string& path, const std::string& body) {
    record("postServer", {baseUrl, path, body});
}
std::string FakeHost::getDeviceInfo() {
    return record("getDeviceInfo", {}) ? answerOf("getDeviceInfo") : std::string();
}
std::string FakeHost::getCountryCode() {
    return record("getCountryCode", {}) ? answerOf("getCountryCode") : std::string();
}
std::string FakeHost::getLanguageCode() {
    return record("getLanguageCode", {}) ? answerOf("getLanguageCode") : std::string();
}
void FakeHost::launchUrl(const std::string& url) {
    record("launchUrl", {url});
}
void FakeHost::addWebView(const std::string& url, float offset) {
    record("addWebView", {url, text(offset)});
}
void FakeHost::closeWebView() {
    record("closeWebView", {});
}
void FakeHost::downloadImage(const std::string& url, const std::string& filePath) {
    record("downloadImage", {url, filePath});
}
void FakeHost::fbLogin() {
    record("fbLogin", {});
}
void FakeHost::fbLogout() {
    record("fbLogout", {});
}
void FakeHost::sendFbRequest(const std::string& to, const std::string& title, const std::string& message) {
    record("sendFbRequest", {to, title, message});
}
void FakeHost::postWall(const std::string& name, const std::string& description,
                        const std::string& pictureUrl, const std::string& caption, const std::string& link) {
    record("postWall", {name, description, pictureUrl, caption, link});
}
void FakeHost::gplusLogin() {
    record("gplusLogin", {});
}
void FakeHost::gplusSignOut() {
    record("gplusSignOut", {});
}
void FakeHost::gplusSendRequest(const std::string& to, const std::string& title, const std::string& message) {
    record("gplusSendRequest", {to, title, message});
}
void FakeHost::interactivePost(const std::string& text, const std::string& pageUrl) {
    record("interactivePost", {text, pageUrl});
}
// Both overloads are logged under one name and share its scripts and missing mark; only the number
// of arguments, two or three, tells them apart.
void FakeHost::interactivePost(const std::string& text, const std::string& pageUrl,
                               const std::string& recipientId) {
    record("interactivePost", {text, pageUrl, recipientId});
}
void FakeHost::updateGooglePlusToken() {
    record("updateGooglePlusToken", {});
}
void FakeHost::displayAchievement() {
    record("displayAchievement", {});
}
void FakeHost::unlockAchievement(const std::string& achievementId) {
    record("unlockAchievement", {achievementId});
}
void FakeHost::requestProduct(const std::vector<std::string>& productIds) {
    // Each product id becomes an argument of its own, so an empty list is recorded as a call
    // without arguments.
    record("requestProduct", productIds);
}
void FakeHost::addPaymentProduct(const std::string& userId, const std::string& productId, float price,
                                 const std::string& registrationUrl) {
    record("addPaymentProduct", {userId, productId, text(price), registrationUrl});
}
void FakeHost::setBillingMessage(const std::string& first, const std::string& second,
                                 const std::string& third) {
    record("setBillingMessage", {first, second, third});
}
void FakeHost::showBanner() {
    record("showBanner", {});
}
void FakeHost::hideBanner() {
    record("hideBanner", {});
}
void FakeHost::showInterstitial() {
    record("showInterstitial", {});
}
void FakeHost::showFinishScreen() {
    record("showFinishScreen", {});
}
void FakeHost::showReward(const std::string& userId, const std::string& extra) {
    record("showReward", {userId, extra});
}
void FakeHost::setPlusButtonVisible(bool visible) {
    record("setPlusButtonVisible", {text(visible)});
}
void FakeHost::openChat(const std::string& userId) {
    record("openChat", {userId});
}
void FakeHost::sendView(const std::string& name) {
    record("sendView", {name});
}
void FakeHost::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                         std::optional<long long> value) {
    // An absent value is logged as "null", which keeps it apart from a value of 0, logged as "0".
    record("sendEvent", {category, action, label, value ? std::to_string(*value) : std::string("null")});
}
void FakeHost::sendException(const std::string& description, std::optional<bool> fatal) {
    // Three outcomes stay distinct: "true", "false" and, when nothing was given, "null".
    record("sendException", {description, fatal ? text(*fatal) : std::string("null")});
}
void FakeHost::setUserDimension(const std::string& dimension) {
    record("setUserDimension", {dimension});
}

} // namespace host::testing
