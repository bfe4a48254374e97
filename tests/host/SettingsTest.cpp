/*
 * Checks where settings come from and how a change is accepted: build defaults first, then the
 * environment, then the command line. Most tests work on their own copy, and only the last one
 * replaces the settings installed for the process.
 */
#include "host/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The expected values are macros passed in by the build, so the test follows whatever the build
// was configured with.
TEST(Settings, DefaultsComeFromTheBuild) {
    host::Settings settings = host::Settings::defaults();
    EXPECT_EQ(settings.serverBaseUrl, TK_EXPECTED_SERVER_BASE_URL);
    EXPECT_EQ(settings.javaPackage, TK_EXPECTED_JAVA_PACKAGE);
    EXPECT_EQ(settings.serverBaseUrl.back(), '/');
    EXPECT_EQ(settings.documentBaseUrl.back(), '/');
    EXPECT_EQ(settings.separatorAlphabet.size(), 10u);
    EXPECT_EQ(settings.adUserId, TK_EXPECTED_AD_USER_ID);
    EXPECT_EQ(settings.adAppId, TK_EXPECTED_AD_APP_ID);
    EXPECT_EQ(settings.adAppKey, TK_EXPECTED_AD_APP_KEY);
    // The desktop's development identities and their tokens are the desktop host's alone.
    EXPECT_EQ(settings.facebookIdentity, "");
    EXPECT_EQ(settings.googlePlusIdentity, "");
}

// Applies both sources to one object, so the later one wins: the server address from the
// environment is replaced by the one from --server-url.
TEST(Settings, CommandLineOverridesTheEnvironmentAndLeavesOtherArgumentsAlone) {
    setenv("TK_SERVER_BASE_URL", "http://127.0.0.1:9000", 1);
    setenv("TK_REQUEST_TIMEOUT_MS", "750", 1);
    host::Settings settings = host::Settings::defaults();
    EXPECT_TRUE(settings.applyEnvironment().empty());
    // Cleared as soon as it has been read, so later tests don't see it.
    unsetenv("TK_SERVER_BASE_URL");
    unsetenv("TK_REQUEST_TIMEOUT_MS");
    EXPECT_EQ(settings.serverBaseUrl, "http://127.0.0.1:9000/") << "base URLs end with a slash";
    EXPECT_EQ(settings.requestTimeoutMs, 750);

    std::vector<std::string> arguments = {"--data-dir=/tmp/x", "--server-url=https://game.example/api/",
                                          "--social-outcome=cancel", "--headless"};
    EXPECT_TRUE(settings.applyArguments(arguments).empty());
    // Recognised arguments are taken out of the list. The others stay in their order for whoever
    // reads the list next.
    EXPECT_EQ(arguments, (std::vector<std::string>{"--data-dir=/tmp/x", "--headless"}));
    EXPECT_EQ(settings.serverBaseUrl, "https://game.example/api/");
    EXPECT_EQ(settings.socialOutcome, host::SocialOutcome::Cancel);
}

// The alphabet needs ten different lower-case letters, so the rows try eleven characters, a
// repeated a and capitals. "12s" shows that a number followed by other text isn't accepted in
// part.
TEST(Settings, BadValuesAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        const char* value;
    } kCases[] = {
        {"server-url", "ftp://x/"},
        {"server-url", "127.0.0.1"},
        {"separator-alphabet", "abcdefghij0"},
        {"separator-alphabet", "aacdefghij"},
        {"separator-alphabet", "ABCDEFGHIJ"},
        {"java-package", "com/evil;"},
        {"request-timeout-ms", "0"},
        {"request-timeout-ms", "12s"},
        {"social-outcome", "maybe"},
        {"no-such-setting", "1"},
    };
    for (const Case& c : kCases) {
        // Starts afresh for each row, so one row can't hide the effect of another.
        host::Settings settings = host::Settings::defaults();
        const host::Settings before = settings;
        // apply returns an error text, and an empty one means the value was accepted.
        EXPECT_NE(settings.apply(c.name, c.value), "") << c.name << "=" << c.value;
        EXPECT_EQ(settings.serverBaseUrl, before.serverBaseUrl);
        EXPECT_EQ(settings.separatorAlphabet, before.separatorAlphabet);
        EXPECT_EQ(settings.javaPackage, before.javaPackage);
        EXPECT_EQ(settings.requestTimeoutMs, before.requestTimeoutMs);
    }
}

// Callers may hold on to the reference from settings(), so setSettings must not destroy or free
// the object it replaces.
TEST(Settings, InstalledSettingsStayValidAfterReplacement) {
    const host::Settings& first = host::settings();
    host::Settings changed = host::Settings::defaults();
    changed.maxBodyBytes = 1234;
    host::setSettings(changed);
    EXPECT_EQ(host::settings().maxBodyBytes, 1234);
    EXPECT_FALSE(first.serverBaseUrl.empty()) << "a reference taken earlier still reads";
    host::setSettings(host::Settings::defaults());
}
