#pragma once
// A scripted player for whole plays on the Stage: it looks for a swap that makes a line and drags
// it across the play screen's board, like a person, now and then.

#include "engine/base/Geometry.h"
#include "engine/testing/Stage.h"
#include "play/GameScene2.h"
#include "puzzle/PuzzleBlock2.h"
#include "puzzle/PuzzleBoard2.h"
#include "puzzle/PuzzleBoardLayer.h"

#include <utility>

namespace playtest {

class ScriptedPlayer {
public:
    void act(engine::testing::Stage& stage, GameScene2& play) {
        const engine::Vec2 origin = play.boardLayer()->getPosition();
        // A drag once begun is always finished, as a finger is lifted.
        if (step_ < 0 && play.state() != PlayState::Playing) {
            return;
        }
        if (step_ >= 0) {
            const engine::Vec2 from =
                origin + engine::Vec2(tk::puzzle::cellCentre(column_), tk::puzzle::cellCentre(row_));
            const engine::Vec2 way(float(tk::puzzle::columnStep(direction_)),
                                   float(tk::puzzle::rowStep(direction_)));
            switch (step_++) {
            case 0:
                stage.touchBegin(from);
                break;
            case 1:
                stage.touchMove(from + way * 6.0f);
                break;
            case 2:
                stage.touchMove(from + way * 30.0f);
                break;
            default:
                stage.touchEnd(from + way * 30.0f);
                step_ = -1;
                ++moves;
            }
            return;
        }
        if (++wait_ < 12 || !findMove(play.board())) {
            return;
        }
        wait_ = 0;
        step_ = 0;
    }
    int moves = 0;

private:
    bool findMove(const tk::puzzle::PuzzleBoard2& board) {
        int types[tk::puzzle::kBoardSize][tk::puzzle::kBoardSize];
        for (int row = 0; row < tk::puzzle::kBoardSize; ++row) {
            for (int column = 0; column < tk::puzzle::kBoardSize; ++column) {
                const auto* block = board.blockAt(column, row);
                types[row][column] = block && block->isNormal() ? block->type : -1 - column - row * 10;
            }
        }
        auto makesLine = [&](int column, int row) {
            const int type = types[row][column];
            int across = 1, down = 1;
            for (int c = column + 1; c < tk::puzzle::kBoardSize && types[row][c] == type; ++c)
                ++across;
            for (int c = column - 1; c >= 0 && types[row][c] == type; --c)
                ++across;
            for (int r = row + 1; r < tk::puzzle::kBoardSize && types[r][column] == type; ++r)
                ++down;
            for (int r = row - 1; r >= 0 && types[r][column] == type; --r)
                ++down;
            return across >= 3 || down >= 3;
        };
        for (int row = 0; row < tk::puzzle::kBoardSize; ++row) {
            for (int column = 0; column < tk::puzzle::kBoardSize; ++column) {
                const auto* block = board.blockAt(column, row);
                if (!block || !block->isNormal() || block->state != tk::puzzle::BlockState::Idle ||
                    !block->canFlick) {
                    continue;
                }
                for (auto direction : {tk::puzzle::UP, tk::puzzle::RIGHT}) {
                    const int otherColumn = column + tk::puzzle::columnStep(direction);
                    const int otherRow = row + tk::puzzle::rowStep(direction);
                    const auto* other = board.blockAt(otherColumn, otherRow);
                    if (!other || !other->isNormal() || other->state != tk::puzzle::BlockState::Idle ||
                        !other->canFlick) {
                        continue;
                    }
                    std::swap(types[row][column], types[otherRow][otherColumn]);
                    const bool line = makesLine(column, row) || makesLine(otherColumn, otherRow);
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

    int wait_ = 0;
    int step_ = -1;
    int column_ = 0, row_ = 0;
    tk::puzzle::DIRECTION direction_ = tk::puzzle::UP;
};

} // namespace playtest
