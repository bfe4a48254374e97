/*
 * Gives the host interface its fallback behaviour and keeps the one installed host. Each
 * operation's body passes its own name to logMissing and has no other effect, so a derived host
 * overrides just what it can do and the rest stay callable. Game code reaches the host through
 * bridge(), which reads a shared pointer that setHost replaces, both under one mutex. That pointer
 * starts as a plain HostBridge and is never null, so callers need no check.
 */
#include "host/HostBridge.h"

#include "engine/base/Log.h"

#include <mutex>

namespace host {

void HostBridge::logMissing(const char* methodName) {
    engine::logf("host", "Failed to find static method of %s", methodName);
}

// Nothing here answers the call: neither connection callback fires, so a receiver recorded as
// pending for this transmission stays in its slot.
void HostBridge::postServer(const std::string&, const std::string&, const std::string&) {
    logMissing("postServer");
}

// The empty string is the only sign a caller gets that the host lacks the method; the country and
// language getters below behave the same way.
std::string HostBridge::getDeviceInfo() {
    logMissing("getDeviceInfo");
    return {};
}

std::string HostBridge::getCountryCode() {
    logMissing("getCountryCode");
    return {};
}

std::string HostBridge::getLanguageCode() {
    logMissing("getLanguageCode");
    return {};
}

void HostBridge::launchUrl(const std::string&) {
    logMissing("launchUrl");
}

void HostBridge::addWebView(const std::string&, float) {
    logMissing("addWebView");
}

void HostBridge::closeWebView() {
    logMissing("closeWebView");
}

void HostBridge::downloadImage(const std::string&, const std::string&) {
    logMissing("downloadImage");
}

void HostBridge::fbLogin() {
    logMissing("fbLogin");
}

void HostBridge::fbLogout() {
    logMissing("fbLogout");
}

void HostBridge::sendFbRequest(const std::string&, const std::string&, const std::string&) {
    logMissing("sendFbRequest");
}

void HostBridge::postWall(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&) {
    logMissing("postWall");
}

void HostBridge::gplusLogin() {
    logMissing("gplusLogin");
}

void HostBridge::gplusSignOut() {
    logMissing("gplusSignOut");
}

void HostBridge::gplusSendRequest(const std::string&, const std::string&, const std::string&) {
    logMissing("gplusSendRequest");
}

void HostBridge::interactivePost(const std::string&, const std::string&) {
    logMissing("interactivePost");
}

// Both overloads log the same name, so the log line does not tell whether a recipient was given.
void HostBridge::interactivePost(const std::string&, const std::string&, const std::string&) {
    logMissing("interactivePost");
}

void HostBridge::updateGooglePlusToken() {
    logMissing("updateGooglePlusToken");
}

void HostBridge::displayAchievement() {
    logMissing("displayAchievement");
}

void HostBridge::unlockAchievement(const std::string&) {
    logMissing("unlockAchievement");
}

void HostBridge::requestProduct(const std::vector<std::string>&) {
    logMissing("requestProduct");
}

void HostBridge::addPaymentProduct(const std::string&, const std::string&, float, const std::string&) {
    logMissing("addPaymentProduct");
}

void HostBridge::setBillingMessage(const std::string&, const std::string&, const std::string&) {
    logMissing("setBillingMessage");
}

void HostBridge::showBanner() {
    logMissing("showBanner");
}

void HostBridge::hideBanner() {
    logMissing("hideBanner");
}

void HostBridge::showInterstitial() {
    logMissing("showInterstitial");
}

void HostBridge::showFinishScreen() {
    logMissing("showFinishScreen");
}

void HostBridge::showReward(const std::string&, const std::string&) {
    logMissing("showReward");
}

void HostBridge::setPlusButtonVisible(bool) {
    logMissing("setPlusButtonVisible");
}

void HostBridge::openChat(const std::string&) {
    logMissing("openChat");
}

void HostBridge::sendView(const std::string&) {
    logMissing("sendView");
}

void HostBridge::sendEvent(const std::string&, const std::string&, const std::string&,
                           std::optional<long long>) {
    logMissing("sendEvent");
}

void HostBridge::sendException(const std::string&, std::optional<bool>) {
    logMissing("sendException");
}

void HostBridge::setUserDimension(const std::string&) {
    logMissing("setUserDimension");
}

namespace {

// A function-local static is built on first use, under the language's own guard, so the mutex is
// ready even if another file's static initialiser asks for the host.
std::mutex& hostMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns the pointer itself by reference so that setHost can assign through it. Callers hold
// hostMutex() while they touch it.
std::shared_ptr<HostBridge>& installedHost() {
    static std::shared_ptr<HostBridge> host = std::make_shared<HostBridge>();
    return host;
}

} // namespace

// The lock covers only the pointer lookup. Calls made through the returned reference run outside
// it, so a host method may itself call bridge() without blocking on this non-recursive mutex.
HostBridge& bridge() {
    std::lock_guard lock(hostMutex());
    return *installedHost();
}

void setHost(std::shared_ptr<HostBridge> host) {
    std::lock_guard lock(hostMutex());
    // The assignment releases the previous host while the mutex is held. If this was its last
    // owner, its destructor runs here, and must therefore not call bridge() or setHost().
    installedHost() = host ? std::move(host) : std::make_shared<HostBridge>();
}

} // namespace host
