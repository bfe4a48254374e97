/*
 * Plays a session by itself, sending touches as a player would. Called once a frame, act() either
 * sends the next step of a running gesture or checks that the board can take a move, waits a
 * random number of frames and picks one. The choice comes from candidates(), which scores taps and
 * swaps on a copy of the block types and leaves the board alone.
 */
#include "tools/sim/Bot.h"

#include <algorithm>

namespace tk::sim {

using puzzle::BlockState;
using puzzle::kBoardSize;
using puzzle::PuzzleBlock2;

// Lists taps on idle special blocks and swaps that would give a run of three or more. A swap
// between two normal blocks is found from both sides, for example (2, 3) to the right and (3, 3)
// to the left, and so appears twice.
std::vector<Bot::Move> Bot::candidates(const puzzle::PuzzleBoard2& board) const {
    std::vector<Move> moves;
    int types[kBoardSize][kBoardSize];
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            const PuzzleBlock2* block = board.blockAt(column, row);
            // Cells without a normal block get a negative number of their own, so they match
            // neither a colour nor each other: column 2, row 3 gives -33.
            types[row][column] = block != nullptr && block->isNormal() ? block->type : -1 - column - row * 10;
            // A tap counts 20, well above a plain run of three or four, so the greedy bot prefers
            // it to those.
            if (block != nullptr && block->isSpecial() && block->state == BlockState::Idle) {
                moves.push_back({column, row, puzzle::NONE, 20});
            }
        }
    }
    // Counts equal neighbours both ways from the cell, which itself counts once in each direction,
    // and drops runs under three. Three across and four up give 7; two across and five up give 5.
    auto runLength = [&](int column, int row) {
        int type = types[row][column];
        int horizontal = 1;
        for (int c = column + 1; c < kBoardSize && types[row][c] == type; ++c)
            ++horizontal;
        for (int c = column - 1; c >= 0 && types[row][c] == type; --c)
            ++horizontal;
        int vertical = 1;
        for (int r = row + 1; r < kBoardSize && types[r][column] == type; ++r)
            ++vertical;
        for (int r = row - 1; r >= 0 && types[r][column] == type; --r)
            ++vertical;
        return (horizontal >= 3 ? horizontal : 0) + (vertical >= 3 ? vertical : 0);
    };
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            const PuzzleBlock2* block = board.blockAt(column, row);
            if (block == nullptr || !block->isNormal() || block->state != BlockState::Idle ||
                !block->canFlick) {
                continue;
            }
            for (puzzle::DIRECTION direction : {puzzle::UP, puzzle::DOWN, puzzle::RIGHT, puzzle::LEFT}) {
                int otherColumn = column + puzzle::columnStep(direction);
                int otherRow = row + puzzle::rowStep(direction);
                // At the edge otherColumn or otherRow can be -1 or kBoardSize, and both index
                // types below, so blockAt must answer null for such cells.
                const PuzzleBlock2* other = board.blockAt(otherColumn, otherRow);
                if (other == nullptr || other->state != BlockState::Idle || !other->canFlick ||
                    other->isSpecial()) {
                    continue;
                }
                // Tries the swap in the table only and undoes it right after, so that the next
                // direction starts from the true position. Both cells are scored, as either may
                // complete a run.
                std::swap(types[row][column], types[otherRow][otherColumn]);
                int value = runLength(column, row) + runLength(otherColumn, otherRow);
                std::swap(types[row][column], types[otherRow][otherColumn]);
                if (value > 0) {
                    moves.push_back({column, row, direction, value});
                }
            }
        }
    }
    return moves;
}

// Only arms the gesture; its first touch goes out on the next call of act().
void Bot::startGesture(const Move& move) {
    gesture_ = move;
    gestureStep_ = 0;
}

void Bot::act(SimSession& session) {
    puzzle::PuzzleBoard2& board = session.board();
    SimOwner& owner = session.owner();
    engine::Vec2 centre{puzzle::cellCentre(gesture_.column), puzzle::cellCentre(gesture_.row)};
    // A running gesture comes before all checks of the play state, so a touch once begun also gets
    // its end when time runs out meanwhile. It takes four calls: begin, a move of 6, a move of 26,
    // end; then the step returns to -1.
    if (gestureStep_ >= 0) {
        engine::Vec2 step{static_cast<float>(puzzle::columnStep(gesture_.direction)),
                          static_cast<float>(puzzle::rowStep(gesture_.direction))};
        switch (gestureStep_) {
        case 0:
            session.touchBegin(centre);
            break;
        case 1:
            if (gesture_.direction != puzzle::NONE) {
                session.touchMove(centre + step * 6.0f);
            }
            break;
        case 2:
            if (gesture_.direction != puzzle::NONE) {
                session.touchMove(centre + step * 26.0f);
            }
            break;
        default:
            session.touchEnd(centre + step * 26.0f);
            break;
        }
        gestureStep_ = gestureStep_ >= 3 ? -1 : gestureStep_ + 1;
        return;
    }
    if (owner.playState() != PlayState::Playing || board.timeUp) {
        return;
    }
    bool inTimeStop = board.boardState() == puzzle::BoardState::TheWorld;
    if (board.boardState() != puzzle::BoardState::Main && !inTimeStop) {
        return;
    }
    // While blocks still move, the greedy bot waits and the random one goes on in about one frame
    // of eight. During a time stop this check does not apply.
    if (!inTimeStop && !board.isNoAction()) {
        // A person keeps playing while blocks fall, now and then.
        if (kind_ == BotKind::Greedy || random_() % 8 != 0) {
            return;
        }
    }
    // Below zero means that no wait is drawn yet: 6 to 25 frames for the greedy bot, 0 to 39 for
    // the random one. The count passes at 0 and drops to -1, so a wait of 2 skips two frames, acts
    // on the third and leaves a new wait to be drawn.
    if (waitFrames_ < 0) {
        waitFrames_ = kind_ == BotKind::Greedy ? 6 + static_cast<int>(random_() % 20)
                                               : static_cast<int>(random_() % 40);
        return;
    }
    if (waitFrames_-- > 0) {
        return;
    }
    if (!timeStopAsked_ && hasStopWatch_ && owner.remainingSeconds() <= 30) {
        // Uses the stop watch half way through, when the play has it.
        timeStopAsked_ = true;
        session.requestTimeStop();
        return;
    }
    std::vector<Move> moves = candidates(board);
    if (moves.empty()) {
        return;
    }
    // Picks at random among the moves that share the best value: with 3, 5 and 5 it takes one of
    // the two fives. The random bot ignores the values.
    if (kind_ == BotKind::Greedy) {
        int best = 0;
        for (const Move& move : moves) {
            best = std::max(best, move.value);
        }
        std::vector<Move> top;
        for (const Move& move : moves) {
            if (move.value == best) {
                top.push_back(move);
            }
        }
        startGesture(top[random_() % top.size()]);
    } else {
        startGesture(moves[random_() % moves.size()]);
    }
}

} // namespace tk::sim
