/*
 * Finds straight runs of three or more blocks of one normal colour and has the board vanish them.
 * A block that arrives by a swap is judged and vanished at once, while landed columns first gather
 * their runs in foundCells_, which deleteAllDropBlocks turns into groups and empties. Blocks
 * caught by a hyper explosion or by fever widening go to deferred_ and wait there for
 * vanishAllSpBlock. Both lists hold plain pointers between calls, so a listed block must stay
 * alive until its list is used up or cleared.
 */
#include "puzzle/DecisionBlock.h"

#include "puzzle/PuzzleBoard2.h"

#include <algorithm>

namespace tk::puzzle {

namespace {

// Orders by column, then by row from the bottom; two entries for the same block compare as equal
// and so end up side by side.
bool byCell(const PuzzleBlock2* a, const PuzzleBlock2* b) {
    return a->column != b->column ? a->column < b->column : a->row < b->row;
}

// Sorts by cell and drops repeats, so the order never depends on where blocks live in memory.
void sortUnique(std::vector<PuzzleBlock2*>& blocks) {
    // std::unique only drops equal neighbours, so the sort has to come first.
    std::stable_sort(blocks.begin(), blocks.end(), byCell);
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
}

} // namespace

void DecisionBlock::clear() {
    foundCells_.clear();
    deferred_.clear();
}

// Checks each column, then each row, on bare types before any blocks exist. An entry of
// kColorCount or above breaks a run and cannot form one: 2, 2, special, 2 holds no line.
bool DecisionBlock::isMach3Block(const TypeTable& types) {
    auto scan = [](auto entryAt) {
        int start = entryAt(0);
        int length = 1;
        for (int i = 1; i < kBoardSize; ++i) {
            int entry = entryAt(i);
            if (entry < kColorCount && entry == start) {
                ++length;
            } else {
                // A run is judged when a different entry ends it: in 1, 1, 1, 4 the length is 3 on
                // reaching the 4.
                if (length >= 3 && start < kColorCount) {
                    return true;
                }
                start = entry;
                length = 1;
            }
        }
        // A run that reaches the last cell has no later entry to end it, so it is judged here.
        return length >= 3 && start < kColorCount;
    };
    for (int column = 0; column < kBoardSize; ++column) {
        if (scan([&](int row) { return types[row][column]; })) {
            return true;
        }
    }
    for (int row = 0; row < kBoardSize; ++row) {
        if (scan([&](int column) { return types[row][column]; })) {
            return true;
        }
    }
    return false;
}

PuzzleBlock2* DecisionBlock::cell(int column, int row) const {
    return board_.blockAt(column, row);
}

// The common test for whether a block may join a line or be caught by an effect. It reads the
// block's own column and row, so the pointer must still be valid; null and off-board blocks are
// refused.
bool DecisionBlock::isCanVanish(const PuzzleBlock2* block, bool allowFlicking) const {
    if (block == nullptr || !isOnBoard(block->column, block->row)) {
        return false;
    }
    // The board must still hold this very block in its cell. A pointer kept in a list fails here
    // once its cell is empty or holds another block.
    const PuzzleBlock2* inCell = cell(block->column, block->row);
    if (inCell != block || !inCell->isNormal()) {
        return false;
    }
    return inCell->state == BlockState::Idle || (allowFlicking && inCell->state == BlockState::Flicking);
}

bool DecisionBlock::vanishableAt(int column, int row, bool allowFlicking) const {
    return isCanVanish(cell(column, row), allowFlicking);
}

// Counts the equal neighbours around the arriving block, which is itself checked only for being a
// normal colour, not for its state. The result is 0 or at least 3, and a block shared by a
// horizontal and a vertical line counts once.
int DecisionBlock::sarchDeleteBlock(DIRECTION direction, PuzzleBlock2* block) {
    if (block == nullptr || !block->isNormal()) {
        return 0;
    }
    int type = block->type;
    // Walks outward from the cell next to the block and stops at the edge, at a block that cannot
    // vanish or at another colour. The arriving block is not part of the result.
    auto arm = [&](int columnStep, int rowStep) {
        std::vector<PuzzleBlock2*> blocks;
        int column = block->column + columnStep;
        int row = block->row + rowStep;
        while (isOnBoard(column, row) && vanishableAt(column, row, false) &&
               cell(column, row)->type == type) {
            blocks.push_back(cell(column, row));
            column += columnStep;
            row += rowStep;
        }
        return blocks;
    };
    // The side the block came from is skipped: a move LEFT leaves out the right arm, a move UP the
    // lower one. All four arms are gathered before anything vanishes, so the horizontal line
    // cannot alter what the vertical one finds.
    std::vector<PuzzleBlock2*> right = direction == LEFT ? std::vector<PuzzleBlock2*>{} : arm(1, 0);
    std::vector<PuzzleBlock2*> left = direction == RIGHT ? std::vector<PuzzleBlock2*>{} : arm(-1, 0);
    std::vector<PuzzleBlock2*> up = direction == DOWN ? std::vector<PuzzleBlock2*>{} : arm(0, 1);
    std::vector<PuzzleBlock2*> down = direction == UP ? std::vector<PuzzleBlock2*>{} : arm(0, -1);
    bool fever = board_.isFever();
    engine::Vec2 popup = block->position;
    int horizontal = 0;
    int vertical = 0;
    // Two neighbours and the block itself make three. The block is left standing until both
    // directions are handled, because it may belong to both lines.
    if (right.size() + left.size() >= 2) {
        float minX = 1e9f;
        float maxX = -1e9f;
        for (auto* arms : {&right, &left}) {
            for (PuzzleBlock2* member : *arms) {
                minX = std::min(minX, member->position.x);
                maxX = std::max(maxX, member->position.x);
                if (member->hyper) {
                    vanishHyper(member);
                }
                if (fever) {
                    vanishTopAndBttom(member, true);
                }
                board_.vanishBlock(member);
            }
        }
        // The score label goes midway between the outermost arm blocks; a vertical line, handled
        // next, replaces this position.
        popup = {(minX + maxX) / 2, block->position.y};
        horizontal = static_cast<int>(right.size() + left.size()) + 1;
    }
    if (up.size() + down.size() >= 2) {
        float maxY = -1e9f;
        for (auto* arms : {&up, &down}) {
            for (PuzzleBlock2* member : *arms) {
                maxY = std::max(maxY, member->position.y);
                if (member->hyper) {
                    vanishHyper(member);
                }
                if (fever) {
                    vanishLeftAndRight(member, true);
                }
                board_.vanishBlock(member);
            }
        }
        popup = {block->position.x, maxY};
        vertical = static_cast<int>(up.size() + down.size()) + 1;
    }
    // With two neighbours across and two upright this gives 3 + 3 - 1 = 5, which asks for a
    // roulette block although neither line is longer than three.
    int count = horizontal + vertical - (horizontal > 0 && vertical > 0 ? 1 : 0);
    if (count > 0) {
        board_.showScore(popup, count);
        if (block->hyper) {
            vanishHyper(block);
        }
        if (fever) {
            // Fever widens at right angles to the line: a horizontal one takes the cells above and
            // below, a vertical one those to the left and right.
            if (horizontal > 0) {
                vanishTopAndBttom(block, true);
            }
            if (vertical > 0) {
                vanishLeftAndRight(block, true);
            }
        }
        board_.vanishBlock(block);
        if (count == 4) {
            board_.requestHyper();
        } else if (count >= 5) {
            board_.requestRoulette();
        }
    }
    return count;
}

// Announces the explosion and passes the up to eight surrounding blocks to checkVanish; in a
// corner only three are on the board. The hyper block itself is left to the caller to vanish or
// defer.
void DecisionBlock::vanishHyper(PuzzleBlock2* hyper) {
    static const int kNeighbours[8][2] = {{0, 1}, {0, -1}, {1, 0},  {-1, 0},
                                          {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    board_.emit(BoardEventKind::Explosion, hyper->column, hyper->row);
    for (const auto& step : kNeighbours) {
        int column = hyper->column + step[0];
        int row = hyper->row + step[1];
        if (isOnBoard(column, row)) {
            checkVanish(cell(column, row));
        }
    }
}

// Defers a block hit by an explosion, a flicking one included, and sets off its own explosion
// first if it is hyper. The same block may be deferred several times; vanishAllSpBlock removes the
// repeats.
void DecisionBlock::checkVanish(PuzzleBlock2* block) {
    if (!isCanVanish(block, true)) {
        return;
    }
    if (block->hyper) {
        // The flag must be cleared before the recursion: two adjacent hyper blocks lie in each
        // other's range and would otherwise call each other without end.
        block->hyper = false;
        vanishHyper(block);
    }
    deferred_.push_back(block);
}

// Defers the two side neighbours instead of vanishing them, whatever their colour. A hyper
// neighbour explodes at once, so its surroundings join the same deferred list.
void DecisionBlock::vanishLeftAndRight(PuzzleBlock2* block, bool allowFlicking) {
    for (int step : {1, -1}) {
        PuzzleBlock2* neighbour = cell(block->column + step, block->row);
        if (isOnBoard(block->column + step, block->row) && isCanVanish(neighbour, allowFlicking)) {
            if (neighbour->hyper) {
                vanishHyper(neighbour);
            }
            deferred_.push_back(neighbour);
        }
    }
}

void DecisionBlock::vanishTopAndBttom(PuzzleBlock2* block, bool allowFlicking) {
    for (int step : {1, -1}) {
        PuzzleBlock2* neighbour = cell(block->column, block->row + step);
        if (isOnBoard(block->column, block->row + step) && isCanVanish(neighbour, allowFlicking)) {
            if (neighbour->hyper) {
                vanishHyper(neighbour);
            }
            deferred_.push_back(neighbour);
        }
    }
}

// Vanishes what explosions and fever have deferred, in cell order, and returns how many blocks
// really went, which can be fewer than were listed.
int DecisionBlock::vanishAllSpBlock() {
    if (deferred_.empty()) {
        return 0;
    }
    sortUnique(deferred_);
    int count = 0;
    for (PuzzleBlock2* block : deferred_) {
        // Tested again because a block may have gone with a line of its own since it was deferred.
        if (isCanVanish(block, true)) {
            board_.vanishBlock(block);
            ++count;
        }
    }
    deferred_.clear();
    return count;
}

// Used for vertical runs, hence the widening to the left and right. Unlike after a swap, flicking
// neighbours are left out.
void DecisionBlock::addFound(PuzzleBlock2* block) {
    foundCells_.push_back(block);
    if (board_.isFever()) {
        vanishLeftAndRight(block, false);
    }
}

// Both end rows are included. Cells are added from the bottom up, the order in which
// integratedBlocks recognises a vertical run.
void DecisionBlock::addFoundRun(int column, int fromRow, int toRow) {
    for (int row = fromRow; row <= toRow; ++row) {
        addFound(cell(column, row));
    }
}

// Records the runs made by a landed column without vanishing the runs' blocks; deleteAllDropBlocks
// does that later. A block where two runs cross is recorded twice on purpose, since the shared
// cell is what lets integratedBlocks join them.
void DecisionBlock::didDropSarchDeleteBlock(const DropBlocks& group) {
    if (group.members.empty()) {
        return;
    }
    int column = group.column;
    const PuzzleBlock2* first = group.members.front();
    // Vertical pass: from the first member down to where its run begins, then up the column.
    int start = 0;
    // The landed blocks may complete a run that already lay below them. If the first member is at
    // row 4 and rows 2 and 3 have its colour, start becomes 2. If that member cannot vanish, the
    // scan covers the column from row 0.
    if (isOnBoard(column, first->row) && vanishableAt(column, first->row, false) &&
        cell(column, first->row)->type == first->type) {
        start = first->row;
        while (start - 1 >= 0 && vanishableAt(column, start - 1, false) &&
               cell(column, start - 1)->type == first->type) {
            --start;
        }
    }
    int length = 1;
    for (int row = start + 1; row < kBoardSize; ++row) {
        if (vanishableAt(column, row, false)) {
            // The run's start may be a gap left by an earlier step; the first block that can
            // vanish after it then becomes the new start.
            if (vanishableAt(column, start, false)) {
                if (cell(column, row)->type == cell(column, start)->type) {
                    ++length;
                } else {
                    if (length >= 3) {
                        addFoundRun(column, start, row - 1);
                    }
                    start = row;
                    length = 1;
                }
            } else {
                start = row;
                length = 1;
            }
            // At the top row no further cell will end the run, so it is recorded here, this row
            // included.
            if (row == kBoardSize - 1 && length >= 3) {
                addFoundRun(column, start, row);
                board_.showScore(cell(column, row)->position, length);
            }
        } else {
            // A cell that cannot vanish ends the run just below it and becomes a placeholder start
            // of length 1.
            if (length >= 3) {
                addFoundRun(column, start, row - 1);
                board_.showScore(cell(column, row - 1)->position, length);
            }
            start = row;
            length = 1;
        }
    }
    // Horizontal pass through every row of the column.
    for (int row = 0; row < kBoardSize; ++row) {
        if (!vanishableAt(column, row, false)) {
            continue;
        }
        int type = cell(column, row)->type;
        int right = 0;
        while (isOnBoard(column + right + 1, row) && vanishableAt(column + right + 1, row, false) &&
               cell(column + right + 1, row)->type == type) {
            ++right;
        }
        int left = 0;
        while (isOnBoard(column - left - 1, row) && vanishableAt(column - left - 1, row, false) &&
               cell(column - left - 1, row)->type == type) {
            ++left;
        }
        // The column's own cell makes the third. With right = 2 and left = 1 the four cells from
        // column - 1 to column + 2 are recorded, left to right as integratedBlocks expects.
        if (right + left >= 2) {
            for (int c = column - left; c <= column + right; ++c) {
                PuzzleBlock2* block = cell(c, row);
                foundCells_.push_back(block);
                if (board_.isFever()) {
                    vanishTopAndBttom(block, false);
                }
            }
        }
    }
}

// Relies on each run standing in the list as consecutive cells, going right or up. For one colour,
// (2,0) (2,1) (2,2) (2,2) (3,2) (4,2) splits at the repeated cell into two runs of three, which
// then merge into one group of five.
std::vector<DecisionBlock::Group> DecisionBlock::integratedBlocks(const std::vector<PuzzleBlock2*>& cells,
                                                                  bool removeDuplicates) {
    std::vector<Group> runs;
    size_t index = 0;
    while (index < cells.size()) {
        Group run{cells[index]};
        int axis = -1; // 0 along a row, 1 up a column
        size_t next = index + 1;
        while (next < cells.size()) {
            const PuzzleBlock2* last = run.back();
            const PuzzleBlock2* candidate = cells[next];
            if (candidate->type != last->type) {
                break;
            }
            bool stepRight = candidate->row == last->row && candidate->column == last->column + 1;
            bool stepUp = candidate->column == last->column && candidate->row == last->row + 1;
            // The first step fixes the axis; a later step the other way, a gap or a repeated cell
            // ends the run.
            if (axis == -1 && (stepRight || stepUp)) {
                axis = stepRight ? 0 : 1;
            } else if (!((axis == 0 && stepRight) || (axis == 1 && stepUp))) {
                break;
            }
            run.push_back(cells[next]);
            ++next;
        }
        if (run.size() > 1) {
            runs.push_back(std::move(run));
        }
        index = next;
    }
    // Two columns that land together can each record the same horizontal run; the copies are equal
    // cell by cell.
    if (removeDuplicates) {
        std::vector<Group> unique;
        for (auto& run : runs) {
            if (std::find(unique.begin(), unique.end(), run) == unique.end()) {
                unique.push_back(std::move(run));
            }
        }
        runs = std::move(unique);
    }
    // The search starts over after each merge, because the indices have shifted and the grown run
    // may now touch a further one. Each merge removes one run, so the loop ends.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t first = 0; first < runs.size() && !merged; ++first) {
            for (size_t second = first + 1; second < runs.size() && !merged; ++second) {
                if (runs[first].front()->type != runs[second].front()->type) {
                    continue;
                }
                auto shared = std::find_first_of(runs[second].begin(), runs[second].end(),
                                                 runs[first].begin(), runs[first].end());
                if (shared == runs[second].end()) {
                    continue;
                }
                // The shared block is already in the first run, and the rest are added only if
                // absent, so the group's size counts distinct blocks.
                runs[second].erase(shared);
                for (PuzzleBlock2* block : runs[second]) {
                    if (std::find(runs[first].begin(), runs[first].end(), block) == runs[first].end()) {
                        runs[first].push_back(block);
                    }
                }
                runs.erase(runs.begin() + static_cast<long>(second));
                merged = true;
            }
        }
    }
    return runs;
}

// Vanishes what the landed columns have recorded and returns false if there was nothing. Group
// size decides the reward, so crossing runs count together; blocks deferred by explosions or fever
// add neither to it nor to the vanish count here.
bool DecisionBlock::deleteAllDropBlocks() {
    if (foundCells_.empty()) {
        return false;
    }
    for (const Group& group : integratedBlocks(foundCells_, true)) {
        board_.showScore(group);
        if (group.size() == 4) {
            board_.requestHyper();
        } else if (group.size() >= 5) {
            board_.requestRoulette();
        }
        for (PuzzleBlock2* block : group) {
            if (block->hyper) {
                vanishHyper(block);
            }
            board_.vanishBlock(block);
            board_.vanishCountRef() += 1;
        }
    }
    // Without this the next call would handle the same pointers again.
    foundCells_.clear();
    return true;
}

// Searches the whole board instead of one column and vanishes the lines directly, without fever
// widening or score labels. The result counts distinct blocks in lines, not those that explosions
// defer.
int DecisionBlock::sarchDeleteBlocksAll() {
    std::vector<PuzzleBlock2*> collected;
    auto collectLine = [&](auto at) {
        int start = 0;
        while (start < kBoardSize) {
            PuzzleBlock2* first = at(start);
            int end = start + 1;
            // A cell that cannot vanish leaves end at start + 1, so the scan just moves on by one.
            if (isCanVanish(first, false)) {
                while (end < kBoardSize && isCanVanish(at(end), false) && at(end)->type == first->type) {
                    ++end;
                }
                if (end - start >= 3) {
                    for (int i = start; i < end; ++i) {
                        collected.push_back(at(i));
                    }
                }
            }
            start = end;
        }
    };
    for (int column = 0; column < kBoardSize; ++column) {
        collectLine([&](int row) { return cell(column, row); });
    }
    for (int row = 0; row < kBoardSize; ++row) {
        collectLine([&](int column) { return cell(column, row); });
    }
    for (const Group& group : integratedBlocks(collected, false)) {
        if (group.size() == 4) {
            board_.requestHyper();
        } else if (group.size() >= 5) {
            board_.requestRoulette();
        }
    }
    // Must follow the grouping, which needs the run order and the repeated crossing cells. Two
    // crossing lines of three give six entries, and five blocks remain to vanish once each.
    sortUnique(collected);
    for (PuzzleBlock2* block : collected) {
        if (block->hyper) {
            vanishHyper(block);
        }
        board_.vanishBlock(block);
    }
    return static_cast<int>(collected.size());
}

} // namespace tk::puzzle
