/*
 * Turns the state of the puzzle board into finger touches, at most one per call. Between drags it
 * counts frames, then searches a table of the block types for a neighbour swap that lines up
 * three. The cell and direction found stay in the members, and the next four calls play them back
 * as a drag. The board is only read here, so the caller has to deliver the touches for a block to
 * move.
 */
#include "play/ScriptedPlayer.h"

#include "play/GameScene2.h"
#include "puzzle/PuzzleBlock2.h"
#include "puzzle/PuzzleBoard2.h"
#include "puzzle/PuzzleBoardLayer.h"

#include <utility>

namespace {

// Frames between two drags: a person looks before the next move.
constexpr int kFramesBetweenMoves = 12;

} // namespace

std::optional<ScriptedPlayer::Touch> ScriptedPlayer::step(GameScene2& play) {
    // step_ is -1 between drags and 0 to 3 during one, so a drag that has begun passes this check
    // whatever the play's state.
    if (step_ < 0 && play.state() != PlayState::Playing) {
        return std::nullopt;
    }
    if (step_ >= 0) {
        // Read anew on each frame of the drag, so the touch points follow the board layer if it
        // moves.
        const engine::Vec2 origin = play.boardLayer()->getPosition();
        const engine::Vec2 from =
            origin + engine::Vec2(tk::puzzle::cellCentre(column_), tk::puzzle::cellCentre(row_));
        const engine::Vec2 way(float(tk::puzzle::columnStep(direction_)),
                               float(tk::puzzle::rowStep(direction_)));
        switch (step_++) {
        case 0:
            return Touch{Touch::Phase::Began, from};
        case 1:
            return Touch{Touch::Phase::Moved, from + way * 6.0f};
        case 2:
            return Touch{Touch::Phase::Moved, from + way * 30.0f};
        default:
            step_ = -1;
            ++moves_;
            return Touch{Touch::Phase::Ended, from + way * 30.0f};
        }
    }
    // wait_ returns to zero only once a move is found; until then the board is searched again on
    // every further idle frame.
    if (++wait_ < kFramesBetweenMoves || !findMove(play.board())) {
        return std::nullopt;
    }
    // The finger goes down on the next frame.
    wait_ = 0;
    step_ = 0;
    return std::nullopt;
}

bool ScriptedPlayer::findMove(const tk::puzzle::PuzzleBoard2& board) {
    constexpr int kSize = tk::puzzle::kBoardSize;
    int types[kSize][kSize];
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            const auto* block = board.blockAt(column, row);
            // A block that is not a normal one matches nothing: each gets a type of its own.
            types[row][column] = block && block->isNormal() ? block->type : -1 - column - row * 10;
        }
    }
    // Counts the run through the cell both ways, the cell included. In a row of 2 2 1 2, swapping
    // the last two gives 2 2 2 1, and the run at the third cell is 3.
    auto makesLine = [&](int column, int row) {
        const int type = types[row][column];
        int across = 1, down = 1;
        for (int c = column + 1; c < kSize && types[row][c] == type; ++c)
            ++across;
        for (int c = column - 1; c >= 0 && types[row][c] == type; --c)
            ++across;
        for (int r = row + 1; r < kSize && types[r][column] == type; ++r)
            ++down;
        for (int r = row - 1; r >= 0 && types[r][column] == type; --r)
            ++down;
        return across >= 3 || down >= 3;
    };
    auto movable = [](const tk::puzzle::PuzzleBlock2* block) {
        return block && block->isNormal() && block->state == tk::puzzle::BlockState::Idle && block->canFlick;
    };
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            if (!movable(board.blockAt(column, row))) {
                continue;
            }
            // Two directions are enough: a pair joined by DOWN or LEFT is met from its other
            // block.
            for (auto direction : {tk::puzzle::UP, tk::puzzle::RIGHT}) {
                const int otherColumn = column + tk::puzzle::columnStep(direction);
                const int otherRow = row + tk::puzzle::rowStep(direction);
                // The indexing of types below relies on this check, so blockAt has to give null
                // for a cell off the board.
                if (!movable(board.blockAt(otherColumn, otherRow))) {
                    continue;
                }
                std::swap(types[row][column], types[otherRow][otherColumn]);
                const bool line = makesLine(column, row) || makesLine(otherColumn, otherRow);
                // Swapped back before the result is used, so the next candidate starts from the
                // board as it is.
                std::swap(types[row][column], types[otherRow][otherColumn]);
                if (line) {
                    column_ = column;
                    row_ = row;
                    direction_ = direction;
                    return true;
                }
            }
        }
    }
    return false;
}
