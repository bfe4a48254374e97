#pragma once
// The simulator's three jobs: whole timed plays by the bot, scenarios from a text file, and the
// replay of a recorded play.

#include "tools/sim/Bot.h"
#include "tools/sim/SimFiles.h"
#include "tools/sim/SimSession.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace tk::sim {

struct PlayOptions {
    long seed = 1;
    int plays = 1;
    puzzle::_UsedItem items{};
    BotKind bot = BotKind::Greedy;
    std::string recordPath; // records the first play
    int firstPlay = 0;      // index of the first play (to look at one play of a long run)
};

// Runs the plays and returns the report, one JSON object. Each play seeds the generator from the
// seed and its index.
std::string runPlays(const PlayOptions& options, int& brokenInvariants, std::string& error);
long playSeed(long seed, int index);

// Called after every frame of a scenario (rendering frames to files, for one).
using FrameHook = std::function<void(SimSession&)>;

// Runs a scenario, writing one JSON line per event to out. Returns false (with error) on a bad command.
bool runScenario(const Scenario& scenario, const std::function<void(const std::string&)>& out,
                 std::string& error, const FrameHook& hook = {});

// Plays a replay file (SimFiles.h) and reports whether it scored as recorded.
bool replayFile(const std::string& path, std::string& report, std::string& error,
                const std::function<void(const std::string&)>& log = {});

const char* scenarioFormatHelp();

} // namespace tk::sim
