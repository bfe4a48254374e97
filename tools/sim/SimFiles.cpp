/*
 * Reads the simulator's scenario and replay texts into plain structs and converts board rows and
 * item lists. The parsers go line by line, stop at the first error, return false and leave a
 * message, with the line number once they are past a replay's header. A scenario's timed commands
 * are kept as text and not checked beyond their first word, while a replay's inputs are fully
 * decoded.
 */
#include "tools/sim/SimFiles.h"

#include <sstream>

namespace tk::sim {

using puzzle::kBoardSize;

// The text has the top row first while row 0 is the bottom one, so the first line fills row 6 and
// the last fills row 0. Row numbers in errors count from 1 at the top. After a failure the arrays
// may be partly filled.
bool parseBoardRows(const std::vector<std::string>& rowsTopFirst,
                    std::array<std::array<int, kBoardSize>, kBoardSize>& types,
                    std::array<std::array<bool, kBoardSize>, kBoardSize>& hyper, std::string& error) {
    if (rowsTopFirst.size() != kBoardSize) {
        error = "a board has 7 rows, found " + std::to_string(rowsTopFirst.size());
        return false;
    }
    for (int index = 0; index < kBoardSize; ++index) {
        const std::string& text = rowsTopFirst[static_cast<size_t>(index)];
        int row = kBoardSize - 1 - index;
        if (text.size() != kBoardSize) {
            error = "board row " + std::to_string(index + 1) + " must have 7 cells: \"" + text + "\"";
            return false;
        }
        for (int column = 0; column < kBoardSize; ++column) {
            char c = text[static_cast<size_t>(column)];
            // Cleared for each cell, so that arrays used before carry no old marks over.
            hyper[row][column] = false;
            // Case matters: '3' is colour 3, 'd' is the same colour as a hyper block, and 'D' is
            // the rundog.
            if (c >= '0' && c <= '6') {
                types[row][column] = c - '0';
            } else if (c >= 'a' && c <= 'g') {
                types[row][column] = c - 'a';
                hyper[row][column] = true;
            } else if (c == 'R') {
                types[row][column] = puzzle::Roulette;
            } else if (c == 'D') {
                types[row][column] = puzzle::Rundog;
            } else if (c == 'S') {
                types[row][column] = puzzle::Splash;
            } else {
                error = std::string("unknown cell '") + c + "' in board row " + std::to_string(index + 1);
                return false;
            }
        }
    }
    return true;
}

// Ids must match exactly, without blanks around them; others are passed over without an error. An
// empty list gives no items.
puzzle::_UsedItem parseItems(const std::string& commaList) {
    puzzle::_UsedItem items{};
    std::stringstream stream(commaList);
    std::string id;
    while (std::getline(stream, id, ',')) {
        if (id == "n1")
            items.n1 = 1;
        else if (id == "n2")
            items.n2 = 1;
        else if (id == "n3")
            items.n3 = 1;
        else if (id == "n4")
            items.n4 = 1;
        else if (id == "r1")
            items.r1 = 1;
        else if (id == "r2")
            items.r2 = 1;
    }
    return items;
}

// Writes the ids in a fixed order whatever order they were read in: "r1,n2" comes back as "n2,r1".
// With no items the text is empty.
std::string itemsText(const puzzle::_UsedItem& items) {
    std::string text;
    auto add = [&](bool on, const char* id) {
        if (on) {
            if (!text.empty()) {
                text += ',';
            }
            text += id;
        }
    };
    add(items.n1, "n1");
    add(items.n2, "n2");
    add(items.n3, "n3");
    add(items.n4, "n4");
    add(items.r1, "r1");
    add(items.r2, "r2");
    return text;
}

// Fills the scenario as it reads and does not reset it first: settings that the text leaves out
// keep the caller's values, commands are added to those present, and a failure leaves the part
// read so far.
bool parseScenario(const std::string& text, Scenario& scenario, std::string& error) {
    std::istringstream stream(text);
    std::string line;
    int number = 0;
    bool commandsStarted = false;
    while (std::getline(stream, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            continue;
        }
        // Returns false so that a caller can refuse the line in one statement. It refers to number
        // itself, so after a board block it names the last line read there.
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (word == "seed" || word == "items" || word == "time" || word == "board") {
            if (commandsStarted) {
                return fail("'" + word + "' must come before the first timed command");
            }
        }
        if (word == "seed") {
            if (!(words >> scenario.seed))
                return fail("seed needs a number");
        } else if (word == "items") {
            std::string list;
            words >> list;
            scenario.items = parseItems(list);
        } else if (word == "time") {
            if (!(words >> scenario.remainingSeconds) || scenario.remainingSeconds < 0) {
                return fail("time needs a number of seconds");
            }
        } else if (word == "board") {
            scenario.board.clear();
            // The count is tested before the read, so no line after the seventh row is lost. Blank
            // lines are skipped and only the first word counts, which lets a remark follow a row;
            // a line that starts with '#' would be taken as a row and refused. If the text ends
            // early, parseBoardRows reports the missing rows.
            while (scenario.board.size() < 7 && std::getline(stream, line)) {
                ++number;
                std::istringstream cells(line);
                std::string row;
                if (cells >> row) {
                    scenario.board.push_back(row);
                }
            }
            // The decoded cells are thrown away. This pass only finds a bad board while its line
            // number is known; the scenario keeps the rows as text.
            std::array<std::array<int, 7>, 7> types{};
            std::array<std::array<bool, 7>, 7> hyper{};
            std::string boardError;
            if (!parseBoardRows(scenario.board, types, hyper, boardError)) {
                return fail(boardError);
            }
        } else if (word == "run" || word == "drag" || word == "tap" || word == "touch" ||
                   word == "timestop" || word == "timeup" || word == "fever") {
            commandsStarted = true;
            scenario.commands.push_back(std::to_string(number) + " " + line);
        } else {
            return fail("unknown command '" + word + "'");
        }
    }
    return true;
}

// Needs the header on the first line and then takes its entries in any order, except that inputs
// must follow each other in time. Words it does not know are passed over, unlike in parseScenario.
bool parseReplay(const std::string& text, Replay& replay, std::string& error) {
    // Ten minutes of frames at 60 a second, far beyond the longest play.
    constexpr long kLastFrame = 60L * 60 * 10;
    // Starts from the defaults, so nothing of an earlier replay remains and a text without a score
    // leaves -1.
    replay = Replay{};
    std::istringstream lines(text);
    std::string line;
    std::string magic;
    int version = 0;
    if (!std::getline(lines, line) || !(std::istringstream(line) >> magic >> version) ||
        magic != "tumblekit-replay") {
        error = "not a replay file (it must start with \"tumblekit-replay " + std::to_string(kReplayVersion) +
                "\")";
        return false;
    }
    // Kept apart from the check above, so that a true replay of another format gets a message that
    // says so.
    if (version != kReplayVersion) {
        error = "a replay of format " + std::to_string(version) + "; this simulator plays format " +
                std::to_string(kReplayVersion) + " only";
        return false;
    }
    int number = 1;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            continue;
        }
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (word == "seed") {
            if (!(words >> replay.seed)) {
                return fail("seed needs a number");
            }
        } else if (word == "items") {
            std::string list;
            words >> list;
            // A lone "-" stands for no items, which leaves the line with a readable second word.
            replay.items = parseItems(list == "-" ? "" : list);
        } else if (word == "input") {
            TouchInput input;
            std::string kind;
            // Every kind needs both coordinates, the time stop too, as in "input 120 timestop 0
            // 0".
            if (!(words >> input.frame >> kind >> input.point.x >> input.point.y)) {
                return fail("damaged input line");
            }
            // The last frame allowed is 36000. Several inputs may share a frame: after one at 120,
            // another at 120 is taken and one at 119 is refused.
            if (input.frame < 0 || input.frame > kLastFrame ||
                (!replay.inputs.empty() && input.frame < replay.inputs.back().frame)) {
                return fail("input frames run from 0 to " + std::to_string(kLastFrame) + ", in order");
            }
            if (kind == "begin") {
                input.kind = TouchKind::Begin;
            } else if (kind == "move") {
                input.kind = TouchKind::Move;
            } else if (kind == "end") {
                input.kind = TouchKind::End;
            } else if (kind == "timestop") {
                input.kind = TouchKind::TimeStop;
            } else {
                // Cut to 20 characters so that a damaged file cannot swell the message.
                return fail("unknown input \"" + kind.substr(0, 20) + "\"");
            }
            replay.inputs.push_back(input);
        } else if (word == "score") {
            if (!(words >> replay.score)) {
                return fail("score needs a number");
            }
        }
    }
    return true;
}

} // namespace tk::sim
