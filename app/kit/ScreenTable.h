#pragma once
// The named screens of the game, for opening one alone (`tumblekit --screen NAME [--as IDENTITY]`),
// for tests and for pictures. Each screen folder adds its screens at start; the desktop program
// signs in first when asked, through the sign-in the login flow registers, then opens the screen.

#include <functional>
#include <string>
#include <vector>

class ScreenTable {
public:
    struct Entry {
        std::string name;
        // One line for --help.
        std::string summary;
        // Opens the screen: replaces the running scene, sending whatever requests the screen needs
        // first, as the game itself would on its way there.
        std::function<void()> open;
    };

    // A later entry of the same name replaces the earlier one.
    static void add(Entry entry);
    static const Entry* find(const std::string& name);
    // Every entry, by name.
    static std::vector<Entry> entries();

    // Signing in before a screen opens: the identity is a development identity of the server's
    // seed world ("aiko", "grace", "mochi", ...) or "guest" for a new guest. `done` runs once on
    // the main thread, with an empty message on success and the reason otherwise.
    using SignInDone = std::function<void(const std::string& failure)>;
    using SignIn = std::function<void(const std::string& identity, SignInDone done)>;
    static void setSignIn(SignIn signIn);
    // Answers at once with a failure when no sign-in is registered.
    static void signIn(const std::string& identity, SignInDone done);

    // Forgets every entry and the sign-in (tests).
    static void resetForTesting();
};
