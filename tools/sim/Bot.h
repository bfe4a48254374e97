#pragma once
// The automatic player: waits a little like a person, then drags a block (touch begin, two moves
// past 10 pixels, end) or taps a special block. Its own generator keeps the board's random stream
// untouched, so a recorded play replays without the bot.

#include "tools/sim/SimSession.h"

#include <random>

namespace tk::sim {

enum class BotKind { Greedy, Random };

class Bot {
public:
    Bot(BotKind kind, unsigned seed, bool hasStopWatch)
        : kind_(kind), random_(seed), hasStopWatch_(hasStopWatch) {}
    // Called before every frame.
    void act(SimSession& session);

private:
    struct Move {
        int column;
        int row;
        puzzle::DIRECTION direction; // NONE: a tap
        int value;
    };
    std::vector<Move> candidates(const puzzle::PuzzleBoard2& board) const;
    void startGesture(const Move& move);

    BotKind kind_;
    std::mt19937 random_;
    int waitFrames_ = -1;
    // The gesture in progress: frames left and its points.
    int gestureStep_ = -1;
    Move gesture_{};
    bool hasStopWatch_;
    bool timeStopAsked_ = false;
};

} // namespace tk::sim
