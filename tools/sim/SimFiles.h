#pragma once
// The simulator's text files, read apart from the board that plays them: scenarios (a board, items
// and timed commands), replays ("tumblekit-replay 1", the seed, the items, the inputs and the final
// score), board rows and item lists.

#include "engine/base/Geometry.h"
#include "puzzle/PuzzleTypes.h"

#include <array>
#include <string>
#include <vector>

namespace tk::sim {

enum class TouchKind { Begin, Move, End, TimeStop };
struct TouchInput {
    long frame = 0;
    TouchKind kind = TouchKind::Begin;
    engine::Vec2 point;
};

// "0".."6" colours, "a".."g" hyper colours, "R" roulette, "D" rundog, "S" splash.
bool parseBoardRows(const std::vector<std::string>& rowsTopFirst,
                    std::array<std::array<int, puzzle::kBoardSize>, puzzle::kBoardSize>& types,
                    std::array<std::array<bool, puzzle::kBoardSize>, puzzle::kBoardSize>& hyper,
                    std::string& error);
puzzle::_UsedItem parseItems(const std::string& commaList);
std::string itemsText(const puzzle::_UsedItem& items);

struct Scenario {
    long seed = 1;
    puzzle::_UsedItem items{};
    int remainingSeconds = 60;
    std::vector<std::string> board; // rows top first, empty for a generated board
    std::vector<std::string> commands;
};
bool parseScenario(const std::string& text, Scenario& scenario, std::string& error);

constexpr int kReplayVersion = 1;
struct Replay {
    long seed = 0;
    puzzle::_UsedItem items{};
    std::vector<TouchInput> inputs;
    long score = -1; // -1: no score recorded
};
// Inputs are in frame order, frames from 0 to a bound far beyond any play; a damaged line is
// refused with its number.
bool parseReplay(const std::string& text, Replay& replay, std::string& error);

} // namespace tk::sim
