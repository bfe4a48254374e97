#pragma once
// Usage analytics through the host: screen views, events, exceptions and the user dimension.
// Every text is cleared of the player's access tokens and social ids before it leaves, so an
// analytics line never carries one.

#include <optional>
#include <string>

namespace GAISupport {

class GAIWrapper {
public:
    static void sendView(const std::string& name);
    // The value travels as a boxed long, or none.
    static void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                          std::optional<long long> value = std::nullopt);
    static void sendException(bool fatal, const std::string& description);
    // "Facebook" for network kind 1, "Guest" for any other.
    static void setUserDimension(int snsKind);
};

} // namespace GAISupport
