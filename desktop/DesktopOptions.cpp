/*
 * Turns the command line into a filled options structure, or into one sentence that says why it
 * cannot be used. Parsing runs in two passes: a loop reads each argument and checks its value
 * alone, then a series of checks refuses options that do not go together. The second pass waits
 * for the end of the loop, so the order in which options are typed does not matter to it. The
 * first problem found ends the parsing, and the options then hold whatever had been read so far.
 * The usage text is put together here as well, with the list of screens taken from the screen
 * table at the time of the call.
 */
#include "desktop/DesktopOptions.h"

#include "app/kit/ScreenTable.h"
#include "engine/base/Value.h"

#include <charconv>
#include <cmath>

namespace tk::desktop {

namespace {

// Both numbers must fill their side of the first 'x' completely: in "640x1136" the first has to
// stop at index 3 and the second at the end. "640x1136x2" fails because the second number stops at
// the next 'x', and "x480" because there are no digits before it. Width and height may already be
// overwritten when this returns false, so the caller must not use them then.
bool parseSize(const std::string& text, int& width, int& height) {
    auto cross = text.find('x');
    if (cross == std::string::npos) {
        return false;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto first = std::from_chars(begin, begin + cross, width);
    auto second = std::from_chars(begin + cross + 1, end, height);
    return first.ec == std::errc() && first.ptr == begin + cross && second.ec == std::errc() &&
           second.ptr == end && width >= 64 && height >= 64 && width <= 4096 && height <= 4096;
}

// A whole decimal number, read the same under every locale.
bool parseNumber(const std::string& text, double& value) {
    std::size_t used = 0;
    value = engine::leadingDouble(text, used);
    // Comparing the characters used with the length refuses trailing text such as "1.5s", and an
    // empty text fails on zero characters used. The finite check matters because the callers'
    // range tests are written as "too small or too large", which a NaN would pass.
    return used > 0 && used == text.size() && std::isfinite(value);
}

// A minus sign is accepted, a plus sign or leading space is not. A number too large for a long
// comes back as an error from from_chars instead of wrapping, and leaves the value as it was.
bool parseInteger(const std::string& text, long& value) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

// The screens are appended at run time, so a screen added to the table appears in the help without
// a change here.
std::string desktopUsage() {
    std::string usage =
        "usage: tumblekit [options] [--setting=value ...]\n"
        "  --size WxH               the phone's surface (default 640x960; e.g. 640x1136, 480x800, "
        "720x1280)\n"
        "  --scale S                window pixels per phone pixel (default: fit the screen)\n"
        "  --window | --offscreen   force a window, or draw in memory without a display\n"
        "  --screenshot FILE.png    offscreen: write what the screen shows after --after seconds\n"
        "  --screenshot-every S DIR offscreen: write a screenshot every S seconds into DIR\n"
        "  --after SECONDS          offscreen: game seconds to run (60 frames a second)\n"
        "  --overlay                show frames per second, update/draw time and node count (key F2)\n"
        "  --record FILE            write every input with its frame and the random seed\n"
        "  --replay FILE            play a recording back; with --record NEW, record it again: the same\n"
        "                           inputs with this run's answers and picture hashes (a screen changed\n"
        "                           on purpose); the frames its picture lines name go to DATA/pictures\n"
        "  --data-dir DIR           the writable folder (settings, logs, screenshots)\n"
        "  --seed S                 seed the random generator\n"
        "  --board [--seed S] [--items n1,r2,...]  the board alone\n"
        "  --gallery [--page N]     the dialogs and widgets, one page each (menu key: next page;\n"
        "                           a landscape --size or R shows them turned)\n"
        "  --screen NAME [--as ID]  one screen alone, after signing in as ID through the real login\n"
        "                           (a development identity of the server: aiko, ben, chloe, dmitri,\n"
        "                           elena, farid, grace, hugo, isla, jonas; or guest, a new guest)\n"
        "  --atlas DIR              every screen in portrait and landscape and each language, as PNGs\n"
        "                           and an index.html contact sheet in DIR, against a development\n"
        "                           server started on a fresh seed world (--server-program FILE: which)\n"
        "  --text-report            with --screenshot: list the texts that overflow their boxes, run off\n"
        "                           the screen or lack glyphs in their font\n"
        "  --explore [--minutes M] [--taps N] [--seed S] [--server-down]\n"
        "                           headless from the title, tapping the enabled buttons of every screen\n"
        "                           (untapped ones first), back, menu, turns and board moves, for M game\n"
        "                           minutes (default 10) or N taps; prints the screens and buttons reached\n"
        "                           and every problem; the inputs go to --record FILE (default\n"
        "                           explore-inputs.txt in the data folder); --server-down: the server is\n"
        "                           unreachable through the middle third of its walk from the title;\n"
        "                           the second half opens every screen below in turn (signed in as\n"
        "                           aiko) and taps around it\n"
        "  --autoplay [--opponent NAME]\n"
        "                           with --screen: the game plays one versus round by itself, pressing\n"
        "                           what a player presses (on the opponent selection: the friend whose\n"
        "                           name starts with NAME), a scripted player on the play screen; ends\n"
        "                           when the round's result shows, printing the match (exit 0), or with\n"
        "                           the reason: 2 when there is nothing to play, 1 on a failure\n"
        "keys: mouse = touch, Escape/Backspace = back, F1 = menu, R = turn the phone, P = power key "
        "held,\n"
        "      minimise/restore = background/foreground\n";
    std::vector<ScreenTable::Entry> screens = ScreenTable::entries();
    if (screens.empty()) {
        usage += "screens: none in this build\n";
    } else {
        usage += "screens (--screen NAME):\n";
        for (const ScreenTable::Entry& entry : screens) {
            std::string line = "  " + entry.name;
            // Pads to 24 characters, and one more space follows below: "versus-status" makes a
            // line of 15, gets 9 spaces, and its summary starts after 25. A line already 24 or
            // longer still gets one space here, because subtracting from 24 would wrap around in
            // an unsigned size.
            line += std::string(line.size() < 24 ? 24 - line.size() : 1, ' ');
            usage += line + " " + entry.summary + "\n";
        }
    }
    return usage;
}

std::string parseDesktopOptions(const std::vector<std::string>& arguments, DesktopOptions& options) {
    // Start from the defaults, so nothing from an earlier parse into the same structure survives.
    options = {};
    // A flag of its own, because 0 is a valid seed and the value alone cannot tell whether one was
    // given.
    bool seedSeen = false;
    long seedValue = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--record=a=b" gives the name "--record" and the value
        // "a=b". An argument that does not begin with two dashes stays whole.
        if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // Fetches the current option's value, from behind the '=' or else from the next argument.
        // The second case moves the loop's index on, so call it at most once for an option, and
        // before anything that reads the text. The next argument is taken whatever it looks like,
        // which is what lets "--seed -5" work.
        auto value = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--window") {
            options.mode = DesktopOptions::Mode::Window;
        } else if (name == "--offscreen") {
            options.mode = DesktopOptions::Mode::Offscreen;
        } else if (name == "--overlay") {
            options.overlay = true;
        } else if (name == "--board") {
            options.board = true;
        } else if (name == "--gallery") {
            options.gallery = true;
        } else if (name == "--page") {
            long page = 0;
            // The order of the tests counts: the text is filled by the first, the page by the
            // second, and only then can the range be tested. The upper bound also keeps the
            // narrowing to int below exact.
            if (!value(text) || !parseInteger(text, page) || page < 0 || page > 1000) {
                return "--page takes a page number from 0";
            }
            options.galleryPage = int(page);
        } else if (name == "--size") {
            if (!value(text) || !parseSize(text, options.width, options.height)) {
                return "--size takes WxH, each 64..4096 (e.g. 640x1136)";
            }
        } else if (name == "--scale") {
            double scale = 0;
            if (!value(text) || !parseNumber(text, scale) || scale <= 0.05 || scale > 8) {
                return "--scale takes a number above 0.05, at most 8";
            }
            options.scale = float(scale);
        } else if (name == "--after") {
            double seconds = 0;
            if (!value(text) || !parseNumber(text, seconds) || seconds < 0 || seconds > 86400) {
                return "--after takes game seconds (0..86400)";
            }
            options.runSeconds = seconds;
        } else if (name == "--screenshot") {
            // The value goes straight into the options; the empty test catches "--screenshot=",
            // which does supply a value, but an empty one.
            if (!value(options.screenshotFile) || options.screenshotFile.empty()) {
                return "--screenshot takes a file name";
            }
        } else if (name == "--screenshot-every") {
            // This option takes two arguments, so the form with '=' is refused and the value
            // helper is not used. Both must exist before they are read: with the option at index
            // 3, the list needs at least 6 entries. An interval under a sixtieth of a second would
            // be shorter than one frame.
            if (inlineValue || i + 2 >= arguments.size() ||
                !parseNumber(arguments[i + 1], options.screenshotEverySeconds) ||
                options.screenshotEverySeconds < 1.0 / 60) {
                return "--screenshot-every takes SECONDS (at least one frame) and a folder";
            }
            options.screenshotFolder = arguments[i + 2];
            // Skips the seconds and the folder; the loop's own step then moves to the next option.
            i += 2;
        } else if (name == "--record") {
            if (!value(options.recordFile) || options.recordFile.empty()) {
                return "--record takes a file name";
            }
        } else if (name == "--replay") {
            if (!value(options.replayFile) || options.replayFile.empty()) {
                return "--replay takes a file name";
            }
        } else if (name == "--data-dir") {
            if (!value(options.dataFolder) || options.dataFolder.empty()) {
                return "--data-dir takes a folder";
            }
        } else if (name == "--seed") {
            // Kept aside until the loop is over, since --board may still follow and decides where
            // the seed goes.
            if (!value(text) || !parseInteger(text, seedValue)) {
                return "--seed takes a whole number";
            }
            seedSeen = true;
        } else if (name == "--atlas") {
            if (!value(options.atlasFolder) || options.atlasFolder.empty()) {
                return "--atlas takes a folder";
            }
        } else if (name == "--server-program") {
            if (!value(options.serverProgram) || options.serverProgram.empty()) {
                return "--server-program takes the development server's program";
            }
        } else if (name == "--explore") {
            options.explore = true;
        } else if (name == "--minutes") {
            double minutes = 0;
            if (!value(text) || !parseNumber(text, minutes) || minutes <= 0 || minutes > 24 * 60) {
                return "--minutes takes game minutes (more than 0, at most a day)";
            }
            options.exploreMinutes = minutes;
        } else if (name == "--taps") {
            long taps = 0;
            // The upper bound fits an int, so the conversion below loses nothing.
            if (!value(text) || !parseInteger(text, taps) || taps <= 0 || taps > 10000000) {
                return "--taps takes a number of taps (1 to 10000000)";
            }
            options.exploreTaps = int(taps);
        } else if (name == "--server-down") {
            options.serverDown = true;
        } else if (name == "--autoplay") {
            options.autoplay = true;
        } else if (name == "--opponent") {
            if (!value(options.opponent) || options.opponent.empty()) {
                return "--opponent takes the name of the friend to play (its first word will do)";
            }
        } else if (name == "--text-report") {
            options.textReport = true;
        } else if (name == "--screen") {
            if (!value(options.screen) || options.screen.empty()) {
                return "--screen takes a screen name (see --help for the list)";
            }
        } else if (name == "--as") {
            if (!value(options.identity) || options.identity.empty()) {
                return "--as takes an identity (aiko, grace, ... or guest)";
            }
        } else if (name == "--items") {
            // Unlike the other text options, an empty value is accepted here; it leaves the list
            // empty, which the check after the loop treats as no items given. The ids themselves
            // are not checked at this point.
            if (!value(options.boardItems)) {
                return "--items takes a comma-separated list of item ids";
            }
        } else {
            // Reports the argument as typed, with any "=value" part, not the shortened name.
            return "unknown option " + arguments[i] + " (see --help)";
        }
    }
    // Runs after the loop, so "--seed 7 --board" and "--board --seed 7" give the same result: 7 as
    // both the general seed and the board's. Without --board the board's seed keeps its default.
    if (seedSeen) {
        options.seed = seedValue;
        if (options.board) {
            options.boardSeed = seedValue;
        }
    }
    // Only an explicit --window clashes here; leaving the mode alone or giving --offscreen is
    // accepted.
    if (options.explore && (!options.screen.empty() || options.board || options.gallery ||
                            !options.replayFile.empty() || options.mode == DesktopOptions::Mode::Window)) {
        return "--explore starts from the title, headless: drop --screen, --board, --gallery, --replay and "
               "--window";
    }
    if (!options.explore && (options.exploreTaps || options.serverDown)) {
        return "--taps and --server-down go with --explore";
    }
    // Requiring a screen also settles --explore, which the check above already refuses together
    // with one.
    if (options.autoplay && (options.screen.empty() || options.explore || options.board || options.gallery ||
                             !options.replayFile.empty() || !options.atlasFolder.empty())) {
        return "--autoplay plays from the screen it opens: give --screen (e.g. versus-status), without "
               "--explore, --board, --gallery, --replay or --atlas";
    }
    if (!options.opponent.empty() && !options.autoplay) {
        return "--opponent goes with --autoplay";
    }
    if (!options.serverProgram.empty() && options.atlasFolder.empty()) {
        return "--server-program goes with --atlas";
    }
    // --autoplay is missing from this list because its own check above has already refused
    // --atlas.
    if (!options.atlasFolder.empty() && (!options.screen.empty() || options.board || options.gallery ||
                                         !options.recordFile.empty() || !options.replayFile.empty())) {
        return "--atlas takes every screen itself: drop --screen, --board, --gallery, --record and --replay";
    }
    // The first test is needed because both names are empty, and so equal, when neither option is
    // given.
    if (!options.recordFile.empty() && options.recordFile == options.replayFile) {
        return "--record writes over the file --replay reads: record into another file";
    }
    if (!options.boardItems.empty() && !options.board) {
        return "--items goes with --board";
    }
    if (options.gallery && options.board) {
        return "--gallery and --board cannot be used together";
    }
    if (!options.identity.empty() && options.screen.empty()) {
        return "--as goes with --screen";
    }
    if (!options.screen.empty() && (options.board || options.gallery)) {
        return "--screen cannot be used with --board or --gallery";
    }
    // Covers both the single screenshot and the series. A mode left at its default passes, since
    // only a window asked for by name contradicts them.
    if (options.mode == DesktopOptions::Mode::Window &&
        (!options.screenshotFile.empty() || !options.screenshotFolder.empty())) {
        return "screenshots are taken offscreen: drop --window";
    }
    // An empty text is the sign of success; callers have to test for it before they use the
    // options.
    return "";
}

} // namespace tk::desktop
