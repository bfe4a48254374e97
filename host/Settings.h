#pragma once
// The settings of the build: addresses, advertising ids, the separator alphabet of the stored
// account, the Java package, and the desktop host's transport limits and simulated social outcome.
// Defaults come from the build (CMake cache variables); the program overrides them from its
// environment (TK_... variables) and then its command line (--name=value), in that order.
//
// One settings object, reached through one accessor, set once at start.

#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class SocialOutcome { Success, Cancel, Failure };
enum class BrowserMode { Open, Print };

struct Settings {
    // Addresses. Base URLs always end with "/".
    std::string serverBaseUrl;
    std::string documentBaseUrl;
    std::string storeUrl;
    std::string shareUrl;

    // Advertising configuration handed to the host: two ids of ten upper-case letters and four
    // digits, and a key of fifteen lower-case letters and digits.
    std::string adUserId;
    std::string adAppId;
    std::string adAppKey;

    // Ten distinct lower-case letters, indexed by a decimal digit. Stored accounts are written and
    // read with it, so it must never change between versions that share a store.
    std::string separatorAlphabet;

    // Java package of the host classes, dotted ("com.tumblekit.game").
    std::string javaPackage;

    // Desktop transport limits.
    long connectTimeoutMs = 10000;
    long requestTimeoutMs = 30000;
    // A transfer slower than 1 byte per second for this long fails.
    long lowSpeedTimeSeconds = 15;
    // The largest answer the game receives (a ranking of a few hundred rows) is some hundred
    // kilobytes; a picture is smaller still.
    long maxBodyBytes = 1024 * 1024;
    // A CA bundle file for the server's certificate; empty uses the system's.
    std::string caFile;

    // Desktop simulation of the social networks: which development identity of the server a sign-in
    // yields ("social id:access token:display name"; empty: the desktop host's own development
    // identity, which only the desktop program carries), and whether sign-in, requests and posts
    // succeed, are cancelled or fail.
    std::string facebookIdentity;
    std::string googlePlusIdentity;
    SocialOutcome socialOutcome = SocialOutcome::Success;
    // Open web pages in the browser, or print their address (headless runs).
    BrowserMode browser = BrowserMode::Open;

    // The build's defaults.
    static Settings defaults();

    // Applies one override by its option name (the command-line name without "--"). Returns an
    // empty text on success, otherwise why the value was refused (the setting is unchanged).
    std::string apply(std::string_view name, std::string_view value);
    // Applies every TK_<NAME> variable of the environment that names a setting.
    std::vector<std::string> applyEnvironment();
    // Applies "--name=value" arguments that name a setting and removes them from the list; the
    // other arguments are left for the program. Errors are returned, one text each.
    std::vector<std::string> applyArguments(std::vector<std::string>& arguments);

    // The option names, for the program's help text.
    static std::vector<std::string_view> optionNames();
};

// The settings in force; the build's defaults until setSettings.
const Settings& settings();
void setSettings(Settings settings);

} // namespace host
