#pragma once
// Decides which blocks vanish: after a swap, after a column has landed and at the end of a time
// stop; widens lines in fever, explodes hyper blocks into the deferred list and asks for hyper and
// roulette blocks after large lines.

#include "puzzle/PuzzleTypes.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tk::puzzle {

class PuzzleBlock2;
class PuzzleBoard2;
struct DropBlocks;

class DecisionBlock {
public:
    explicit DecisionBlock(PuzzleBoard2& board) : board_(board) {}

    using TypeTable = std::array<std::array<int, kBoardSize>, kBoardSize>; // [row][column]
    // True if the table of types holds a line of three or more.
    static bool isMach3Block(const TypeTable& types);

    // B has just arrived in its cell moving in direction D. Returns the number of blocks vanished.
    int sarchDeleteBlock(DIRECTION direction, PuzzleBlock2* block);
    void didDropSarchDeleteBlock(const DropBlocks& group);
    bool deleteAllDropBlocks();
    int sarchDeleteBlocksAll();
    void vanishHyper(PuzzleBlock2* hyper);
    void checkVanish(PuzzleBlock2* block);
    void vanishLeftAndRight(PuzzleBlock2* block, bool allowFlicking);
    void vanishTopAndBttom(PuzzleBlock2* block, bool allowFlicking);
    int vanishAllSpBlock();
    bool isCanVanish(const PuzzleBlock2* block, bool allowFlicking) const;

    bool hasFoundCells() const { return !foundCells_.empty(); }
    std::size_t deferredCount() const { return deferred_.size(); }
    void clear();

    using Group = std::vector<PuzzleBlock2*>;
    // Splits an ordered list of cells into straight runs and merges runs that share a cell.
    static std::vector<Group> integratedBlocks(const std::vector<PuzzleBlock2*>& cells,
                                               bool removeDuplicates);

private:
    PuzzleBlock2* cell(int column, int row) const;
    bool vanishableAt(int column, int row, bool allowFlicking) const;
    void addFound(PuzzleBlock2* block);
    void addFoundRun(int column, int fromRow, int toRow);

    PuzzleBoard2& board_;
    std::vector<PuzzleBlock2*> foundCells_;
    std::vector<PuzzleBlock2*> deferred_;
};

} // namespace tk::puzzle
