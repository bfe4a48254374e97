/*
 * Builds the program's settings from build-time defaults, environment variables and command-line
 * arguments, then publishes them to all threads. One table of options drives it: each entry pairs
 * a command-line name and an environment name with a function that checks a value and stores it in
 * a Settings object. Those functions return an error text, empty on success, and leave the field
 * as it was when they refuse a value. Sources overwrite one another, so the one applied last wins.
 * A finished object goes to setSettings, after which settings() hands out the newest one as const.
 */
#include "host/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

#ifndef TK_SERVER_BASE_URL
#define TK_SERVER_BASE_URL "http://127.0.0.1:8642/"
#endif
#ifndef TK_DOCUMENT_BASE_URL
// Expands to the server address, so a build that sets only the server macro moves the documents
// too. This link exists at build time only: the server-url option leaves documentBaseUrl alone.
#define TK_DOCUMENT_BASE_URL TK_SERVER_BASE_URL
#endif
// The advertising ids and key come from the build alone (host/CMakeLists.txt); a program built
// without them has none.
#ifndef TK_AD_USER_ID
#define TK_AD_USER_ID ""
#endif
#ifndef TK_AD_APP_ID
#define TK_AD_APP_ID ""
#endif
#ifndef TK_AD_APP_KEY
#define TK_AD_APP_KEY ""
#endif
#ifndef TK_JAVA_PACKAGE
#define TK_JAVA_PACKAGE "com.tumblekit.game"
#endif

namespace host {
namespace {

// Makes a base address ready for a path to be appended: "host" becomes "host/", while "host/" is
// kept. An empty text becomes "/".
std::string withTrailingSlash(std::string_view url) {
    std::string text(url);
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

// Looks at the prefix alone, and case matters: an address with an upper-case scheme is refused.
std::string checkUrl(std::string_view value) {
    if (value.starts_with("https://") || value.starts_with("http://")) {
        return {};
    }
    return "must be an http or https address";
}

std::string parseLong(std::string_view value, long minimum, long& out) {
    long parsed = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // Three ways to fail: no digits or a number too large for long (error), text left over (end),
    // or a value below the minimum. "250ms" parses as 250 but stops before the "m", so it is
    // refused. Since out is written only after this test, a bad value keeps the earlier setting.
    if (error != std::errc() || end != value.data() + value.size() || parsed < minimum) {
        return "must be a whole number of at least " + std::to_string(minimum);
    }
    out = parsed;
    return {};
}

std::string checkAlphabet(std::string_view value) {
    if (value.size() != 10) {
        return "must be ten letters";
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        // find returns the first position of a letter, so a repeat shows up as a mismatch: in
        // "abcadefghi" the "a" at index 3 is found at 0, and the alphabet is refused.
        if (value[i] < 'a' || value[i] > 'z' || value.find(value[i]) != i) {
            return "must be ten distinct lower-case letters";
        }
    }
    return {};
}

std::string checkJavaPackage(std::string_view value) {
    if (value.empty() || value.front() == '.' || value.back() == '.') {
        return "must be a dotted Java package name";
    }
    for (char c : value) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) {
            return "must be a dotted Java package name";
        }
    }
    return {};
}

// The name carries no leading dashes; applyArguments strips them before comparing. Both names are
// views, so they must refer to text that outlives the table, as the string literals below do.
struct Option {
    std::string_view name;
    std::string_view environment;
    std::function<std::string(Settings&, std::string_view)> apply;
};

Option urlOption(std::string_view name, std::string_view environment, std::string Settings::*field,
                 bool slash) {
    // Captures by value because the lambda outlives this call. The member pointer names a field,
    // not an object, so one table entry works on whichever Settings is passed in.
    return {name, environment, [field, slash](Settings& settings, std::string_view value) {
                std::string error = checkUrl(value);
                if (error.empty()) {
                    settings.*field = slash ? withTrailingSlash(value) : std::string(value);
                }
                return error;
            }};
}

// Without a check any text is accepted, including an empty one, so "--store-url=" clears the store
// address.
Option textOption(std::string_view name, std::string_view environment, std::string Settings::*field,
                  std::string (*check)(std::string_view) = nullptr) {
    return {name, environment, [field, check](Settings& settings, std::string_view value) {
                std::string error = check ? check(value) : std::string();
                if (error.empty()) {
                    settings.*field = std::string(value);
                }
                return error;
            }};
}

Option numberOption(std::string_view name, std::string_view environment, long Settings::*field,
                    long minimum) {
    return {name, environment, [field, minimum](Settings& settings, std::string_view value) {
                return parseLong(value, minimum, settings.*field);
            }};
}

// Built once on first use and then shared by every Settings object. Its order is the order in
// which the environment is applied and optionNames lists the names.
const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        urlOption("server-url", "TK_SERVER_BASE_URL", &Settings::serverBaseUrl, true),
        urlOption("document-url", "TK_DOCUMENT_BASE_URL", &Settings::documentBaseUrl, true),
        textOption("store-url", "TK_STORE_URL", &Settings::storeUrl),
        urlOption("share-url", "TK_SHARE_URL", &Settings::shareUrl, false),
        textOption("ad-user-id", "TK_AD_USER_ID", &Settings::adUserId),
        textOption("ad-app-id", "TK_AD_APP_ID", &Settings::adAppId),
        textOption("ad-app-key", "TK_AD_APP_KEY", &Settings::adAppKey),
        textOption("separator-alphabet", "TK_SEPARATOR_ALPHABET", &Settings::separatorAlphabet,
                   checkAlphabet),
        textOption("java-package", "TK_JAVA_PACKAGE", &Settings::javaPackage, checkJavaPackage),
        numberOption("connect-timeout-ms", "TK_CONNECT_TIMEOUT_MS", &Settings::connectTimeoutMs, 1),
        numberOption("request-timeout-ms", "TK_REQUEST_TIMEOUT_MS", &Settings::requestTimeoutMs, 1),
        numberOption("low-speed-time", "TK_LOW_SPEED_TIME", &Settings::lowSpeedTimeSeconds, 1),
        numberOption("max-body-bytes", "TK_MAX_BODY_BYTES", &Settings::maxBodyBytes, 1),
        textOption("ca-file", "TK_CA_FILE", &Settings::caFile),
        textOption("facebook-identity", "TK_FACEBOOK_IDENTITY", &Settings::facebookIdentity),
        textOption("gplus-identity", "TK_GPLUS_IDENTITY", &Settings::googlePlusIdentity),
        {"social-outcome", "TK_SOCIAL_OUTCOME",
         [](Settings& settings, std::string_view value) -> std::string {
             // The match is exact and case-sensitive; any other word returns the error before the
             // field is touched.
             if (value == "success") {
                 settings.socialOutcome = SocialOutcome::Success;
             } else if (value == "cancel") {
                 settings.socialOutcome = SocialOutcome::Cancel;
             } else if (value == "failure") {
                 settings.socialOutcome = SocialOutcome::Failure;
             } else {
                 return "must be success, cancel or failure";
             }
             return {};
         }},
        {"browser", "TK_BROWSER",
         [](Settings& settings, std::string_view value) -> std::string {
             if (value == "open") {
                 settings.browser = BrowserMode::Open;
             } else if (value == "print") {
                 settings.browser = BrowserMode::Print;
             } else {
                 return "must be open or print";
             }
             return {};
         }},
    };
    return table;
}

std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Every settings object ever installed stays alive, so a reference handed out by settings() (to a
// worker thread, say) never dangles when a test installs new ones.
std::vector<std::unique_ptr<const Settings>>& installed() {
    // Seeds the list with the defaults, so back() in settings() always has an element. This runs
    // while the caller holds settingsMutex(), so Settings::defaults() must not call settings().
    // When the vector grows it moves the pointers, not the objects, which keeps earlier references
    // valid.
    static std::vector<std::unique_ptr<const Settings>> all = [] {
        std::vector<std::unique_ptr<const Settings>> first;
        first.push_back(std::make_unique<const Settings>(Settings::defaults()));
        return first;
    }();
    return all;
}

} // namespace

Settings Settings::defaults() {
    Settings settings;
    settings.serverBaseUrl = withTrailingSlash(TK_SERVER_BASE_URL);
    settings.documentBaseUrl = withTrailingSlash(TK_DOCUMENT_BASE_URL);
    settings.javaPackage = TK_JAVA_PACKAGE;
    // Derived once from the package set just above, as shareUrl is from documentBaseUrl, so those
    // two must be assigned first. A later java-package or document-url option does not recompute
    // them; store-url and share-url have to be given as well.
    settings.storeUrl = "market://details?id=" + settings.javaPackage;
    settings.shareUrl = settings.documentBaseUrl + "share/";
    settings.adUserId = TK_AD_USER_ID;
    settings.adAppId = TK_AD_APP_ID;
    settings.adAppKey = TK_AD_APP_KEY;
    settings.separatorAlphabet = "qwhmzkrtvx";
    return settings;
}

std::string Settings::apply(std::string_view name, std::string_view value) {
    for (const Option& option : options()) {
        if (option.name == name) {
            std::string error = option.apply(*this, value);
            // The prefix tells the user which option was refused, as in "--low-speed-time: must be
            // a whole number of at least 1".
            return error.empty() ? error : "--" + std::string(name) + ": " + error;
        }
    }
    return "unknown setting " + std::string(name);
}

std::vector<std::string> Settings::applyEnvironment() {
    std::vector<std::string> errors;
    for (const Option& option : options()) {
        // getenv needs a terminated string, which a view does not promise, hence the copy. An
        // unset variable is skipped, but one set to empty is applied and can fail its check.
        if (const char* value = std::getenv(std::string(option.environment).c_str())) {
            if (std::string error = option.apply(*this, value); !error.empty()) {
                errors.push_back(std::string(option.environment) + ": " + error);
            }
        }
    }
    return errors;
}

// Takes the recognised "--name=value" arguments out of the list and leaves the others in their
// order for the caller. If an option is repeated, the last accepted value stands.
std::vector<std::string> Settings::applyArguments(std::vector<std::string>& arguments) {
    std::vector<std::string> errors;
    std::vector<std::string> rest;
    for (const std::string& argument : arguments) {
        std::string_view text = argument;
        std::size_t equals = text.find('=');
        bool known = false;
        if (text.starts_with("--") && equals != std::string_view::npos) {
            // The leading dashes guarantee that equals is at least 2, so the subtraction cannot
            // wrap. For "--max-body-bytes=4096" equals is 16 and the name is the 14 characters
            // from index 2. Only the first "=" splits, so a value may contain more of them.
            std::string_view name = text.substr(2, equals - 2);
            known = std::any_of(options().begin(), options().end(),
                                [&](const Option& option) { return option.name == name; });
            if (known) {
                if (std::string error = apply(name, text.substr(equals + 1)); !error.empty()) {
                    errors.push_back(error);
                }
            }
        }
        // A known option with a bad value is still removed: it is reported in errors, not passed
        // on as an unknown argument.
        if (!known) {
            rest.push_back(argument);
        }
    }
    arguments = std::move(rest);
    return errors;
}

std::vector<std::string_view> Settings::optionNames() {
    std::vector<std::string_view> names;
    for (const Option& option : options()) {
        names.push_back(option.name);
    }
    return names;
}

const Settings& settings() {
    std::lock_guard lock(settingsMutex());
    return *installed().back();
}

// Appends instead of replacing: later settings() calls see the new object, while a reference
// obtained earlier keeps showing the old values.
void setSettings(Settings settings) {
    std::lock_guard lock(settingsMutex());
    installed().push_back(std::make_unique<const Settings>(std::move(settings)));
}

} // namespace host
