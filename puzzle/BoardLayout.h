#pragma once
// Where the board's own layers stand on a screen of a given size, upright or turned: the board
// layer (602 x 602, placed by its lower left corner), its backdrop, the score board, the combo
// label and the fever trails. Upright, the board sits a little below the middle with the score
// board above it and the trails along its top and bottom edges; turned, the board stands whole at
// the right edge with the score board and the combo label in the column to its left and the trails
// running up its two sides. A screen calls boardLayoutFor again when the device turns and moves
// its layers there; the layers keep no position of their own.

#include "engine/base/Geometry.h"

#include <array>

namespace tk::puzzle {

struct BoardLayout {
    bool landscape = false;
    engine::Vec2 board;      // lower left corner of the board layer
    engine::Vec2 backdrop;   // centre of the backdrop picture behind the board
    engine::Vec2 scoreBoard; // lower left corner of the score board layer
    engine::Vec2 combo;      // position of the combo layer
    // The two fever trails: lower left corners, and whether they run upward (turned) or across.
    std::array<engine::Vec2, 2> trails;
    bool trailsRunUpward = false;
    float trailLength = 0;
};

// The layout for a window (design units); landscape when the window is at least as wide as high.
// scoreBoardSize is the score board layer's content size.
BoardLayout boardLayoutFor(const engine::Size& window, const engine::Size& scoreBoardSize);

} // namespace tk::puzzle
