#include "puzzle/BoardLayout.h"

#include "puzzle/PuzzleTypes.h"

#include <algorithm>

namespace tk::puzzle {

namespace {

// The fever trails are this thick (their tiles' short side).
constexpr float kTrailThickness = 44;

} // namespace

BoardLayout boardLayoutFor(const engine::Size& window, const engine::Size& scoreBoardSize) {
    BoardLayout layout;
    const float board = kBoardPixels;
    layout.landscape = window.width >= window.height;
    if (!layout.landscape) {
        layout.board = {(window.width - board) / 2, (window.height - board) / 2 - 60};
        layout.scoreBoard = {(window.width - scoreBoardSize.width) / 2, layout.board.y + board + 20};
        layout.combo = {window.width / 2 + 120, layout.board.y + board + 10};
        layout.trails = {engine::Vec2(0, layout.board.y - kTrailThickness),
                         engine::Vec2(0, layout.board.y + board)};
        layout.trailLength = window.width;
    } else {
        // The whole board fits the height with an even margin; the same margin keeps it off the
        // right edge, and what is left on the left is the column of the score board.
        float margin = (window.height - board) / 2;
        layout.board = {window.width - board - margin, margin};
        float column = layout.board.x;
        layout.scoreBoard = {(column - scoreBoardSize.width) / 2, window.height * 0.62f};
        // The combo label is right-aligned in 256 units around its position: it ends before the board.
        layout.combo = {std::min(column / 2 + 60, column - 130), layout.scoreBoard.y - 40};
        // The right trail keeps inside the window, over the board's edge where the margin is thin.
        float right = std::min(layout.board.x + board, window.width - kTrailThickness);
        layout.trails = {engine::Vec2(layout.board.x - kTrailThickness, 0), engine::Vec2(right, 0)};
        layout.trailsRunUpward = true;
        layout.trailLength = window.height;
    }
    layout.backdrop = layout.board + engine::Vec2(board / 2, board / 2);
    return layout;
}

} // namespace tk::puzzle
