/*
 * Drives a SimSession frame by frame in three ways and turns the outcome into JSON text. runPlays
 * lets a Bot play whole sessions and adds up their scores, counts and broken invariants,
 * runScenario carries out text commands, and replayFile feeds recorded inputs back in. Input for a
 * frame goes to the session before the step() that plays it. A recording made by runPlays holds
 * the derived seed, items, frame-stamped inputs and score, which is what replayFile takes to
 * repeat the play.
 */
#include "tools/sim/SimRunner.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace tk::sim {

namespace {

// Caps a play that does not finish: at 60 frames a second this is 24000 frames. runPlays counts a
// capped play as a broken invariant, while replayFile just stops there and compares the score
// reached so far.
constexpr float kPlayLimitSeconds = 400.0f;

// Adds the quotes and escapes nothing, so the text must hold no quote, backslash or control
// character if the JSON is to stay valid.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Writes the kinds in a fixed order, with 0 for one that was not counted, so reports of different
// runs have the same keys. The names must match those SimSession counts under.
std::string countsObject(const std::map<std::string, int>& counts) {
    std::string text = "{";
    bool first = true;
    for (const char* kind : {"hyper", "roulette", "rundog", "splash"}) {
        auto found = counts.find(kind);
        if (!first) {
            text += ',';
        }
        text += quoted(kind);
        text += ':';
        text += std::to_string(found == counts.end() ? 0 : found->second);
        first = false;
    }
    return text + "}";
}

const char* touchName(TouchKind kind) {
    switch (kind) {
    case TouchKind::Begin:
        return "begin";
    case TouchKind::Move:
        return "move";
    case TouchKind::End:
        return "end";
    case TouchKind::TimeStop:
        return "timestop";
    }
    return "?";
}

// Nine significant digits let any float be read back as exactly the same value, so a replayed
// touch has the coordinates of the recorded one.
std::string formatFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

} // namespace

// Seed 1 gives 1000003, 1000004 and so on, and seed 2 starts at 2000006, so neighbouring seeds
// share no values while the index stays below 1000003. The index is the play's absolute number:
// play 57 of seed 1 gets 1000060 whether it runs alone or within a long run.
long playSeed(long seed, int index) {
    return seed * 1000003L + index;
}

// A new session and bot are made for each play, and just the totals carry over. With plays at 0
// the loop is skipped and the report shows zeros. Returns an empty string, with error set, when
// the replay cannot be written.
std::string runPlays(const PlayOptions& options, int& brokenInvariants, std::string& error) {
    std::vector<std::uint32_t> scores;
    PlayCounts total;
    brokenInvariants = 0;
    std::vector<std::string> examples;
    for (int index = options.firstPlay; index < options.firstPlay + options.plays; ++index) {
        SimSession::Options sessionOptions;
        sessionOptions.seed = playSeed(options.seed, index);
        sessionOptions.items = options.items;
        SimSession session(sessionOptions);
        std::vector<TouchInput> inputs;
        // Records the first play of this run, which is play firstPlay and not always play 0. The
        // recorder stores into inputs by reference, so inputs has to stay alive while the session
        // takes touches.
        bool recording = index == options.firstPlay && !options.recordPath.empty();
        if (recording) {
            session.setInputRecorder([&](const TouchInput& input) { inputs.push_back(input); });
        }
        Bot bot(options.bot, static_cast<unsigned>(sessionOptions.seed), options.items.r2 != 0);
        long limit = static_cast<long>(kPlayLimitSeconds * 60);
        while (!session.owner().finished() && session.frame() < limit) {
            bot.act(session);
            session.step();
        }
        if (!session.owner().finished()) {
            ++brokenInvariants;
            examples.push_back("play " + std::to_string(index) + " never ended");
        }
        brokenInvariants += session.brokenCount();
        // The count above takes in all breaks, but their texts are added only while there are
        // fewer than ten examples. The play number can be passed as firstPlay to run that play
        // alone.
        for (const std::string& what : session.brokenInvariants()) {
            if (examples.size() < 10) {
                examples.push_back("play " + std::to_string(index) + ", " + what);
            }
        }
        scores.push_back(session.owner().score());
        const PlayCounts& counts = session.counts();
        total.moves += counts.moves;
        total.comboSteps += counts.comboSteps;
        total.largestCombo = std::max(total.largestCombo, counts.largestCombo);
        total.fevers += counts.fevers;
        total.reshuffles += counts.reshuffles;
        for (const auto& [kind, count] : counts.made)
            total.made[kind] += count;
        for (const auto& [kind, count] : counts.used)
            total.used[kind] += count;
        if (recording) {
            std::ofstream file(options.recordPath);
            if (!file) {
                error = "cannot write the replay file " + options.recordPath;
                return "";
            }
            file << "tumblekit-replay " << kReplayVersion << "\n";
            // The derived seed is written, not the base seed, because replayFile hands it to the
            // session as it stands. An empty item set becomes '-' so that the line keeps a second
            // word.
            file << "seed " << sessionOptions.seed << "\n";
            file << "items " << (itemsText(options.items).empty() ? "-" : itemsText(options.items)) << "\n";
            for (const TouchInput& input : inputs) {
                file << "input " << input.frame << " " << touchName(input.kind) << " "
                     << formatFloat(input.point.x) << " " << formatFloat(input.point.y) << "\n";
            }
            file << "score " << session.owner().score() << "\n";
        }
    }
    std::vector<std::uint32_t> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (std::uint32_t score : scores)
        sum += score;
    // Picks the score at the nearest rank instead of interpolating, so the result is a score some
    // play really had. With 10 plays, 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth lowest, and 0.1 gives
    // 1.4, cut to index 1. The empty case returns 0u because both returns must deduce the same
    // type.
    auto at = [&](double fraction) {
        if (sorted.empty())
            return 0u;
        size_t index = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[index];
    };
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.1f", scores.empty() ? 0.0 : sum / static_cast<double>(scores.size()));
    std::string report = "{";
    report += "\"seed\":" + std::to_string(options.seed) + ",\"plays\":" + std::to_string(options.plays);
    report += ",\"bot\":" + quoted(options.bot == BotKind::Greedy ? "greedy" : "random");
    report += ",\"items\":" + quoted(itemsText(options.items));
    report += ",\"score\":{\"min\":" + std::to_string(sorted.empty() ? 0 : sorted.front()) +
              ",\"p10\":" + std::to_string(at(0.1)) + ",\"median\":" + std::to_string(at(0.5)) +
              ",\"p90\":" + std::to_string(at(0.9)) +
              ",\"max\":" + std::to_string(sorted.empty() ? 0 : sorted.back()) + ",\"mean\":" + mean + "}";
    report += ",\"moves\":" + std::to_string(total.moves);
    report += ",\"combos\":" + std::to_string(total.comboSteps);
    report += ",\"largestCombo\":" + std::to_string(total.largestCombo);
    report += ",\"fevers\":" + std::to_string(total.fevers);
    report += ",\"reshuffles\":" + std::to_string(total.reshuffles);
    report += ",\"specialsMade\":" + countsObject(total.made);
    report += ",\"specialsUsed\":" + countsObject(total.used);
    report += ",\"brokenInvariants\":" + std::to_string(brokenInvariants);
    if (!examples.empty()) {
        report += ",\"brokenExamples\":[";
        for (size_t i = 0; i < examples.size(); ++i) {
            if (i > 0) {
                report += ',';
            }
            report += quoted(examples[i]);
        }
        report += "]";
    }
    report += "}";
    return report;
}

const char* scenarioFormatHelp() {
    return R"(Scenario file (one command a line; '#' starts a comment):
  seed N            seed of the random generator (default 1)
  items LIST        comma-joined item ids: n1 n2 n3 n4 r1 r2
  time N            play seconds left at the start (default 60); the clock runs
  board             followed by 7 lines, the top row first, 7 cells each:
                      0..6  Blue Brown Pink Yellow Green White Hotpink
                      a..g  the same colours as hyper blocks
                      R D S roulette, rundog, splash
                    without a board one is generated from the seed
  run T             run T seconds (frames of 1/60 s)
  drag C R DIR      drag the block at column C, row R (0,0 bottom left) up|down|left|right:
                    touch begin, two moves past 10 pixels, one frame, touch end
  tap C R           touch begin and end on a cell (activates a special block)
  touch begin|move|end X Y   a raw touch in board coordinates
  timestop          the stop-watch button
  timeup            the clock jumps to zero at the next frame
  fever             fever starts now, as after the fifth combo step
The runner prints one JSON line per event (vanish, popup, request, made, explosion, roulette,
dogs, repaint, reshuffle, combo, combo-label, fever, score, state, swap, swap-back, sound, owner,
invariant) and a last line with the final board (rows top first) and score.)";
}

// Touches reach the board at once, while time passes only in run and drag. A bad command ends the
// scenario there: lines already sent to out stay, and the final line is not written. out must hold
// a function, since the final line calls it untested.
bool runScenario(const Scenario& scenario, const std::function<void(const std::string&)>& out,
                 std::string& error, const FrameHook& hook) {
    SimSession::Options options;
    options.seed = scenario.seed;
    options.items = scenario.items;
    options.skipOpening = true;
    options.boardRows = scenario.board.empty() ? nullptr : &scenario.board;
    options.remainingSeconds = scenario.remainingSeconds;
    SimSession session(options);
    session.setLogSink(out);
    auto step = [&] {
        session.step();
        if (hook) {
            hook(session);
        }
    };
    for (const std::string& command : scenario.commands) {
        std::istringstream words(command);
        int number = 0;
        std::string word;
        // A command carries the number of its source line in front, as in "12 drag 3 3 up", so
        // that fail can name the line.
        words >> number >> word;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (word == "run") {
            float seconds = 0;
            if (!(words >> seconds) || seconds < 0)
                return fail("run needs seconds");
            // Rounds to the nearest whole frame: 0.1 s gives 6 frames, and 0.005 s gives 0.3 +
            // 0.5, cut to none.
            long frames = static_cast<long>(seconds * 60.0f + 0.5f);
            for (long i = 0; i < frames; ++i)
                step();
        } else if (word == "drag" || word == "tap") {
            int column = -1;
            int row = -1;
            std::string direction;
            words >> column >> row;
            if (!puzzle::isOnBoard(column, row))
                return fail(word + " needs a column and a row 0..6");
            engine::Vec2 centre{puzzle::cellCentre(column), puzzle::cellCentre(row)};
            if (word == "tap") {
                session.touchBegin(centre);
                session.touchEnd(centre);
                continue;
            }
            words >> direction;
            engine::Vec2 unit;
            if (direction == "up")
                unit = {0, 1};
            else if (direction == "down")
                unit = {0, -1};
            else if (direction == "right")
                unit = {1, 0};
            else if (direction == "left")
                unit = {-1, 0};
            else
                return fail("drag needs a direction up, down, left or right");
            // The moves end 6 and 26 pixels from the centre, the first short of the 10 pixels the
            // help text names and the second past them. The frame before the touch ends lets the
            // board update with the finger still down.
            session.touchBegin(centre);
            session.touchMove(centre + unit * 6.0f);
            session.touchMove(centre + unit * 26.0f);
            step();
            session.touchEnd(centre + unit * 26.0f);
        } else if (word == "touch") {
            std::string phase;
            float x = 0;
            float y = 0;
            if (!(words >> phase >> x >> y))
                return fail("touch needs begin|move|end X Y");
            if (phase == "begin")
                session.touchBegin({x, y});
            else if (phase == "move")
                session.touchMove({x, y});
            else if (phase == "end")
                session.touchEnd({x, y});
            else
                return fail("touch needs begin, move or end");
        } else if (word == "timestop") {
            session.requestTimeStop();
        } else if (word == "timeup") {
            session.owner().forceTimeUp();
        } else if (word == "fever") {
            session.board().startFeverNow();
        }
    }
    std::string rows;
    for (const std::string& row : boardRows(session.board())) {
        if (!rows.empty()) {
            rows += ',';
        }
        rows += quoted(row);
    }
    out("{\"frame\":" + std::to_string(session.frame()) + ",\"event\":\"final\",\"state\":\"" +
        puzzle::boardStateName(session.board().boardState()) +
        "\",\"score\":" + std::to_string(session.owner().score()) +
        ",\"combo\":" + std::to_string(session.board().comboCount()) +
        ",\"brokenInvariants\":" + std::to_string(session.brokenCount()) + ",\"board\":[" + rows + "]}");
    return true;
}

// Neither this nor runPlays sets skipOpening, so both go through the same opening and the recorded
// frame numbers fit. The report is filled in even when the scores differ; broken invariants appear
// in it but do not make the replay fail.
bool replayFile(const std::string& path, std::string& report, std::string& error,
                const std::function<void(const std::string&)>& log) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the replay file " + path;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Replay replay;
    if (!parseReplay(text, replay, error)) {
        error = path + ": " + error;
        return false;
    }
    SimSession::Options options;
    options.seed = replay.seed;
    options.items = replay.items;
    const std::vector<TouchInput>& inputs = replay.inputs;
    long expected = replay.score;
    SimSession session(options);
    if (log) {
        session.setLogSink(log);
    }
    size_t next = 0;
    long limit = static_cast<long>(kPlayLimitSeconds * 60);
    while (!session.owner().finished() && session.frame() < limit) {
        // Feeds in the inputs of the coming frame before stepping it, just as runPlays lets the
        // bot act and then steps. Inputs must be sorted by frame: one whose frame has gone by is
        // never matched and holds back those after it.
        while (next < inputs.size() && inputs[next].frame == session.frame()) {
            const TouchInput& input = inputs[next++];
            switch (input.kind) {
            case TouchKind::Begin:
                session.touchBegin(input.point);
                break;
            case TouchKind::Move:
                session.touchMove(input.point);
                break;
            case TouchKind::End:
                session.touchEnd(input.point);
                break;
            case TouchKind::TimeStop:
                session.requestTimeStop();
                break;
            }
        }
        session.step();
    }
    // A negative recorded score matches whatever the replay scores.
    bool matches = expected < 0 || static_cast<long>(session.owner().score()) == expected;
    report = "{\"seed\":" + std::to_string(options.seed) +
             ",\"score\":" + std::to_string(session.owner().score()) +
             ",\"recordedScore\":" + std::to_string(expected) +
             ",\"matches\":" + (matches ? "true" : "false") +
             ",\"frames\":" + std::to_string(session.frame()) +
             ",\"brokenInvariants\":" + std::to_string(session.brokenCount()) + "}";
    if (!matches) {
        error = "the replay scored " + std::to_string(session.owner().score()) + ", the recording " +
                std::to_string(expected);
        return false;
    }
    return true;
}

} // namespace tk::sim
