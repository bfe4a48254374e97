/*
 * Forwards analytics calls to the host bridge and keeps no state. Texts pass through the user
 * model's redaction first, while the numeric value and the fatal flag go unchanged.
 */
#include "services/GAIWrapper.h"

#include "host/HostBridge.h"
#include "model/UserModel.h"

namespace GAISupport {
namespace {
std::string clean(const std::string& text) {
    return UserModel::getInstance()->redactSecrets(text);
}
} // namespace

void GAIWrapper::sendView(const std::string& name) {
    host::bridge().sendView(clean(name));
}

void GAIWrapper::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                           std::optional<long long> value) {
    host::bridge().sendEvent(clean(category), clean(action), clean(label), value);
}

// The bridge takes these two arguments in the opposite order: description first, then the flag.
void GAIWrapper::sendException(bool fatal, const std::string& description) {
    host::bridge().sendException(clean(description), fatal);
}

void GAIWrapper::setUserDimension(int snsKind) {
    host::bridge().setUserDimension(snsKind == UserModel::kFacebook ? "Facebook" : "Guest");
}

} // namespace GAISupport
