#pragma once
// The desktop program's command line.

#include <optional>
#include <string>
#include <vector>

namespace tk::desktop {

struct DesktopOptions {
    enum class Mode { Automatic, Window, Offscreen };

    Mode mode = Mode::Automatic;
    // The phone's surface in pixels (portrait 640 x 960 unless --size).
    int width = 640;
    int height = 960;
    // Window pixels per phone pixel; 0 fits the screen.
    float scale = 0;
    // Offscreen runs: game seconds to run (60 frames a second); none runs until the game ends.
    std::optional<double> runSeconds;
    std::string screenshotFile;
    double screenshotEverySeconds = 0;
    std::string screenshotFolder;
    bool overlay = false;
    std::string recordFile;
    std::string replayFile;
    std::string dataFolder;
    std::optional<long> seed;
    // The board alone (the puzzle's development scene), with its own seed and items.
    bool board = false;
    std::optional<long> boardSeed;
    std::string boardItems;
    // The screen kit's gallery, from this page on (the menu key shows the next one).
    bool gallery = false;
    int galleryPage = 0;
    // One screen alone, by its name in the screen table, after signing in as the identity (a
    // development identity of the server's seed world, or "guest"); no identity: no sign-in.
    std::string screen;
    std::string identity;
    // The screen atlas: every screen in both orientations and every language, into this folder,
    // against the development server (`serverProgram`, else the one built beside the program).
    std::string atlasFolder;
    std::string serverProgram;
    // With the screenshot: a line "tumblekit: text: ..." for each text that does not fit.
    bool textReport = false;
    // The explorer: headless from the title for this many game minutes or taps, with the server
    // made unreachable through the middle third of the run when asked.
    bool explore = false;
    double exploreMinutes = 10;
    int exploreTaps = 0;
    bool serverDown = false;
    // The game plays one versus round by itself from the --screen it opens (desktop/AutoPlay.h);
    // on the opponent selection it picks the friend named by `opponent`.
    bool autoplay = false;
    std::string opponent;
    bool help = false;

    bool offscreenAsked() const {
        return mode == Mode::Offscreen || explore || autoplay || !screenshotFile.empty() ||
               !screenshotFolder.empty();
    }
};

// Parses the program's arguments (without the program name). Returns an error text, or "" on
// success.
std::string parseDesktopOptions(const std::vector<std::string>& arguments, DesktopOptions& options);

// The help text, with the names of the screens registered so far.
std::string desktopUsage();

} // namespace tk::desktop
