// tumblekit-sim: headless plays, scenarios and replays of the puzzle board.

#include "tools/sim/BoardScene.h"
#include "tools/sim/SimRunner.h"

#include "engine/backend/FrameCapture.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The art pack's pictures and the board's sheets, as the loading screen would have them, and an
// offscreen frame of the portrait phone.
std::unique_ptr<engine::FrameCapture> startFrameCapture() {
    // The two folders go in first because the sheets below are named without a path and are looked
    // up through them.
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(TK_SOURCE_ASSETS_DIR);
    files->addSearchPath(TK_GENERATED_ASSETS_DIR);
    for (const char* sheet : {"Blocks.plist", "popEffects.plist", "GameBackTextures.plist",
                              "GameFlontTexture.plist", "GamePouseTexture.plist"}) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    // May come back null where no offscreen drawing is possible, so the caller must check before
    // using it. The size is the one the help text promises for --frames.
    return engine::FrameCapture::create(640, 960);
}

// The whole text is one printf format whose single conversion is the closing %s, so a percent sign
// added to the help has to be doubled.
void printHelp() {
    std::printf(
        "Usage:\n"
        "  tumblekit-sim play --seed S --plays N [--items n1,n2,n3,r1,r2] [--bot greedy|random] [--record "
        "FILE]\n"
        "      N whole timed plays by an automatic player; prints one JSON object with the score\n"
        "      distribution, moves, combos, fevers, specials made and used, and broken invariants.\n"
        "      --record writes the first play's inputs and seed to FILE; --first-play I starts at play I.\n"
        "  tumblekit-sim scenario FILE [--frames DIR [--frame-step N]]\n"
        "      runs a scenario; prints one JSON line per event and the final board.\n"
        "      --frames writes the board's picture after every N-th frame (default 1) to\n"
        "      DIR/frame-NNNNN.png (640 x 960, the art pack's pictures).\n"
        "  tumblekit-sim replay FILE [--log]   (or: tumblekit-sim --replay FILE)\n"
        "      plays a recorded play again and checks that it reaches the recorded score;\n"
        "      --log prints its events as a scenario does.\n"
        "  tumblekit-sim --help\n\n%s\n",
        tk::sim::scenarioFormatHelp());
}

// Accepts the text only when all of it is one number: "12" passes, while "", "12x" and " 12" fail.
// A failed call may still have changed value, since "12x" stores 12 before the trailing x is
// noticed, so callers must go by the result and not by value.
bool parseLong(const char* text, long& value) {
    const char* end = text + std::strlen(text);
    auto [stop, problem] = std::from_chars(text, end, value);
    return problem == std::errc() && stop == end && stop != text;
}

} // namespace

// Exit status is 2 for a command line that can't be used, 1 for a run that failed and 0 for
// success. Asking for help succeeds, but giving no command prints the same help and returns 2.
int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    std::string command = argv[1];
    if (command == "play") {
        tk::sim::PlayOptions options;
        // Options are read in pairs: the body steps over the value and the loop over the flag.
        // With "--seed 5 --plays 3", i goes from 2 to 4.
        for (int i = 2; i < argc; ++i) {
            std::string flag = argv[i];
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            long number = 0;
            // This comes before the flag's name is looked at, so an unknown flag in last place is
            // also told that it needs a value.
            if (value == nullptr) {
                std::fprintf(stderr, "tumblekit-sim: %s needs a value\n", flag.c_str());
                return 2;
            }
            ++i;
            // Parsing is part of each condition, so a bad number matches no branch and ends in the
            // final else: "--seed 5x" is reported as a bad option. --plays must be at least 1,
            // while --first-play may be 0.
            if (flag == "--seed" && parseLong(value, number)) {
                options.seed = number;
            } else if (flag == "--plays" && parseLong(value, number) && number > 0) {
                options.plays = static_cast<int>(number);
            } else if (flag == "--items") {
                options.items = tk::sim::parseItems(value);
            } else if (flag == "--bot" &&
                       (std::strcmp(value, "greedy") == 0 || std::strcmp(value, "random") == 0)) {
                // The condition has already limited value to the two names, so whatever isn't
                // greedy here is random.
                options.bot =
                    std::strcmp(value, "greedy") == 0 ? tk::sim::BotKind::Greedy : tk::sim::BotKind::Random;
            } else if (flag == "--first-play" && parseLong(value, number) && number >= 0) {
                options.firstPlay = static_cast<int>(number);
            } else if (flag == "--record") {
                options.recordPath = value;
            } else {
                std::fprintf(stderr, "tumblekit-sim: bad option %s %s (see --help)\n", flag.c_str(), value);
                return 2;
            }
        }
        int broken = 0;
        std::string error;
        std::string report = tk::sim::runPlays(options, broken, error);
        if (!error.empty()) {
            std::fprintf(stderr, "tumblekit-sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", report.c_str());
        // Broken invariants still leave a full report on stdout; just the exit status tells a
        // calling script about them.
        return broken == 0 ? 0 : 1;
    }
    if (command == "scenario" && argc >= 3) {
        std::string framesFolder;
        long frameStep = 1;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
                framesFolder = argv[++i];
            } else if (std::strcmp(argv[i], "--frame-step") == 0 && i + 1 < argc) {
                if (!parseLong(argv[++i], frameStep)) {
                    frameStep = 0; // "2x" or "" is refused below, not read as 2 or 0 frames
                }
            } else {
                std::fprintf(stderr, "tumblekit-sim: scenario: unknown option %s (see --help)\n", argv[i]);
                return 2;
            }
        }
        // Checked before any work starts, and also when --frames is absent. The hook below divides
        // by frameStep, so zero must not get past this point.
        if (frameStep < 1) {
            std::fprintf(stderr, "tumblekit-sim: --frame-step takes a whole number from 1\n");
            return 2;
        }
        // Opened before the frames folder is made, so a mistyped scenario path leaves no new
        // folder behind.
        std::ifstream file(argv[2]);
        if (!file) {
            std::fprintf(stderr, "tumblekit-sim: cannot read %s\n", argv[2]);
            return 1;
        }
        std::stringstream text;
        text << file.rdbuf();
        tk::sim::Scenario scenario;
        std::string error;
        tk::sim::FrameHook hook;
        std::unique_ptr<engine::FrameCapture> capture;
        bool framesWritten = true;
        // Without --frames, hook stays as default-constructed and is handed to runScenario like
        // that, so a plain run needs no drawing support.
        if (!framesFolder.empty()) {
            if (!engine::FileUtils::getInstance()->createDirectory(framesFolder)) {
                std::fprintf(stderr, "tumblekit-sim: cannot make the folder %s\n", framesFolder.c_str());
                return 1;
            }
            capture = startFrameCapture();
            if (!capture) {
                std::fprintf(stderr, "tumblekit-sim: cannot draw offscreen here\n");
                return 1;
            }
            // The lambda holds references to frameStep, framesFolder, capture and framesWritten.
            // They are locals of this branch and must stay declared outside the inner block,
            // because the hook is used by runScenario after that block has ended.
            hook = tk::sim::makeFrameRenderer([&](engine::Scene& scene, long frame) {
                // With a step of 3, frame 6 is written and frame 7 is skipped.
                if (frame % frameStep != 0) {
                    return;
                }
                char name[32];
                // Five digits are a minimum width that keeps files in order by name: frame 42
                // becomes /frame-00042.png, and frame 123456 simply takes six digits.
                std::snprintf(name, sizeof name, "/frame-%05ld.png", frame);
                // The write stands before the && so that it still happens after an earlier
                // failure. One failed frame keeps framesWritten false to the end.
                framesWritten = capture->write(scene, framesFolder + name) && framesWritten;
            });
        }
        // The scenario runs only if it parsed, and both steps report through the same error
        // string, so one message serves either failure.
        if (!tk::sim::parseScenario(text.str(), scenario, error) ||
            !tk::sim::runScenario(
                scenario, [](const std::string& line) { std::printf("%s\n", line.c_str()); }, error, hook)) {
            std::fprintf(stderr, "tumblekit-sim: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        // Reported after the run, so the events have been printed in full even when pictures are
        // lacking.
        if (!framesWritten) {
            std::fprintf(stderr, "tumblekit-sim: some frames could not be written to %s\n",
                         framesFolder.c_str());
            return 1;
        }
        return 0;
    }
    if ((command == "replay" || command == "--replay") &&
        (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--log") == 0))) {
        std::string report;
        std::string error;
        // Both sides of the choice are spelled out as std::function because a lambda and an empty
        // function have no common type for ?: to pick. Without --log the callback is empty.
        bool ok = tk::sim::replayFile(
            argv[2], report, error,
            argc == 4 ? std::function<void(const std::string&)>(
                            [](const std::string& line) { std::printf("%s\n", line.c_str()); })
                      : std::function<void(const std::string&)>());
        // Printed before the result is looked at, so a failed replay still shows whatever report
        // it produced.
        if (!report.empty()) {
            std::printf("%s\n", report.c_str());
        }
        if (!ok) {
            std::fprintf(stderr, "tumblekit-sim: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "tumblekit-sim: unknown command (see --help)\n");
    return 2;
}
