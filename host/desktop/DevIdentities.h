#pragma once
// The development server's seed identities, by first name: what the desktop's simulated sign-in
// offers and what `tumblekit --as NAME` signs in as. Stable: the server seeds exactly these. They
// live in the desktop host alone: the game's library carries no identity.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace host::desktop {

struct DevIdentity {
    std::string_view firstName;
    // 1 Facebook, 2 Google+.
    int network;
    std::string_view socialId;
    std::string_view token;
    std::string_view displayName;

    // "social id:access token:display name", the form of the identity settings.
    std::string settingText() const {
        return std::string(socialId) + ":" + std::string(token) + ":" + std::string(displayName);
    }
};

inline constexpr std::array<DevIdentity, 10> kDevIdentities = {{
    {"aiko", 1, "100001", "fb-dev-token-aiko", "Aiko Tanaka"},
    {"ben", 1, "100002", "fb-dev-token-ben", "Ben Carter"},
    {"chloe", 1, "100003", "fb-dev-token-chloe", "Chloe Martin"},
    {"dmitri", 1, "100004", "fb-dev-token-dmitri", "Dmitri Ivanov"},
    {"elena", 1, "100005", "fb-dev-token-elena", "Elena Rossi"},
    {"farid", 1, "100006", "fb-dev-token-farid", "Farid Haddad"},
    {"grace", 2, "200001", "gp-dev-token-grace", "Grace Lee"},
    {"hugo", 2, "200002", "gp-dev-token-hugo", "Hugo Weber"},
    {"isla", 2, "200003", "gp-dev-token-isla", "Isla Novak"},
    {"jonas", 2, "200004", "gp-dev-token-jonas", "Jonas Berg"},
}};

// The identity of the first name (any case) on the network (0: either); nullptr when none.
inline const DevIdentity* findDevIdentity(std::string_view firstName, int network = 0) {
    auto same = [firstName, network](const DevIdentity& identity) {
        return (network == 0 || identity.network == network) &&
               identity.firstName.size() == firstName.size() &&
               std::equal(firstName.begin(), firstName.end(), identity.firstName.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    auto found = std::find_if(kDevIdentities.begin(), kDevIdentities.end(), same);
    return found == kDevIdentities.end() ? nullptr : &*found;
}

} // namespace host::desktop
