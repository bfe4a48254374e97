#pragma once
// A player that plays by itself: every so often it looks for a swap that makes a line and drags it
// across the play screen's board as a finger would (down, two moves, up), one step a frame. It
// gives the touches in design points; whoever runs it delivers them (a test's stage, the desktop
// program's input).

#include "engine/base/Geometry.h"
#include "puzzle/PuzzleTypes.h"

#include <optional>

class GameScene2;
namespace tk::puzzle {
class PuzzleBoard2;
}

class ScriptedPlayer {
public:
    struct Touch {
        enum class Phase { Began, Moved, Ended };
        Phase phase = Phase::Began;
        engine::Vec2 point;
    };

    // This frame's touch on the play screen, if any. A drag once begun is always finished, as a
    // finger is lifted, even when the play stopped meanwhile.
    std::optional<Touch> step(GameScene2& play);
    // Drags finished so far.
    int moves() const { return moves_; }

private:
    bool findMove(const tk::puzzle::PuzzleBoard2& board);

    int moves_ = 0;
    int wait_ = 0;
    int step_ = -1;
    int column_ = 0, row_ = 0;
    tk::puzzle::DIRECTION direction_ = tk::puzzle::UP;
};
