// Drawing a new board: the fast draw must give exactly what the plain draw gives (every cell through
// selectBlockType, the whole table checked for a line, drawn again while it holds one): the same
// tables, the same generator state and the same last colour afterwards, so a seed replays the same
// play. A statistical check compares the boards of many seeds with plain draws of other seeds.

#include "engine/base/Random.h"
#include "puzzle/DecisionBlock.h"
#include "puzzle/PuzzleBoard2.h"
#include "tests/puzzle/Boards.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tk::puzzle::DecisionBlock;
using tk::puzzle::kBoardSize;
using tk::puzzle::kColorCount;
using Table = DecisionBlock::TypeTable;

std::unique_ptr<tk::puzzle::PuzzleBoard2> quietBoard() {
    auto board = tk::puzzle::PuzzleBoard2::create();
    board->setSoundSink([](const std::string&) {});
    return board;
}

Table plainDraw(tk::puzzle::BlockSelector& selector) {
    Table types{};
    do {
        selector.setComboCount(1);
        for (int column = 0; column < kBoardSize; ++column)
            for (int row = 0; row < kBoardSize; ++row)
                types[row][column] = selector.selectBlockType();
    } while (DecisionBlock::isMach3Block(types));
    return types;
}

struct Drawn {
    Table types;
    std::uint64_t state;
    int lastColor;
};

// Starts from a seed; `warm` draws a few blocks first so the selector has a last colour, `base`
// sets the chance to repeat it, `roulette` leaves a roulette block asked for.
template <typename Draw> Drawn drawWith(long seed, bool warm, float base, bool roulette, Draw draw) {
    engine::Random::seed(seed);
    auto board = quietBoard();
    board->selector().setBaseProbability(base);
    if (warm)
        for (int i = 0; i < 3; ++i)
            board->selector().selectBlockType();
    if (roulette)
        board->requestRoulette();
    Drawn drawn{};
    drawn.types = draw(board->selector());
    drawn.state = engine::Random::state();
    drawn.lastColor = board->selector().lastColor();
    return drawn;
}

TEST(BoardDraw, FastDrawIsThePlainDrawExactly) {
    struct Case {
        bool warm;
        float base;
        bool roulette;
    };
    const Case cases[] = {{false, 0.25f, false},
                          {true, 0.25f, false},
                          {true, 0.3f, false},
                          {true, 0.25f, true},
                          {false, 0.0f, false}};
    for (const Case& c : cases) {
        for (long seed = 1; seed <= 150; ++seed) {
            Drawn fast = drawWith(seed, c.warm, c.base, c.roulette, [](auto& selector) {
                Table t{};
                selector.drawLineFreeTable(t);
                return t;
            });
            Drawn plain = drawWith(seed, c.warm, c.base, c.roulette,
                                   [](auto& selector) { return plainDraw(selector); });
            ASSERT_EQ(fast.types, plain.types) << "seed " << seed << " base " << c.base;
            ASSERT_EQ(fast.state, plain.state) << "seed " << seed << " base " << c.base;
            ASSERT_EQ(fast.lastColor, plain.lastColor) << "seed " << seed << " base " << c.base;
        }
    }
}

// Counts of each colour in each cell, and of equal neighbours up and across, for boards as
// createBoard makes them (fast draw) and for plain draws from other seeds, compared by a chi-square
// test of homogeneity. The seeds are fixed, so the outcome is too.
TEST(BoardDraw, NewBoardsFollowThePlainDrawsDistribution) {
    constexpr int kSamples = 1500;
    auto tally = [](std::vector<double>& counts, const Table& t) {
        for (int row = 0; row < kBoardSize; ++row)
            for (int column = 0; column < kBoardSize; ++column) {
                counts[static_cast<size_t>((row * kBoardSize + column) * kColorCount + t[row][column])] += 1;
            }
        size_t base = kBoardSize * kBoardSize * kColorCount;
        for (int row = 0; row < kBoardSize; ++row)
            for (int column = 0; column < kBoardSize; ++column) {
                if (row + 1 < kBoardSize)
                    counts[base + 2 * static_cast<size_t>(t[row][column] == t[row + 1][column])] += 1;
                if (column + 1 < kBoardSize)
                    counts[base + 1 + 2 * static_cast<size_t>(t[row][column] == t[row][column + 1])] += 1;
            }
    };
    const size_t bins = kBoardSize * kBoardSize * kColorCount + 4;
    std::vector<double> made(bins), plain(bins);
    for (long seed = 1; seed <= kSamples; ++seed) {
        engine::Random::seed(seed);
        auto board = quietBoard();
        board->createBoard();
        Table t{};
        for (int row = 0; row < kBoardSize; ++row)
            for (int column = 0; column < kBoardSize; ++column)
                t[row][column] = board->blockAt(column, row)->type;
        tally(made, t);
        engine::Random::seed(100000 + seed);
        auto other = quietBoard();
        // A new board also needs a move.
        Table drawn = plainDraw(other->selector());
        while (tk::test::bruteMoves(drawn) == 0)
            drawn = plainDraw(other->selector());
        tally(plain, drawn);
    }
    // The four neighbour bins pair up (different / equal, up and across): fold them per cell class.
    double chi = 0;
    int dof = 0;
    for (size_t bin = 0; bin < bins; ++bin) {
        double total = made[bin] + plain[bin];
        if (total == 0)
            continue;
        double expected = total / 2;
        chi += (made[bin] - expected) * (made[bin] - expected) / expected +
               (plain[bin] - expected) * (plain[bin] - expected) / expected;
        ++dof;
    }
    dof -= 1 + kBoardSize * kBoardSize + 1; // one total per cell and per neighbour kind
    // The 0.1 % point of chi-square with this many degrees of freedom, by the normal approximation.
    double limit = dof + 3.09 * std::sqrt(2.0 * dof);
    EXPECT_LT(chi, limit) << "chi-square " << chi << " with " << dof << " degrees of freedom";
    // And the test can see a real difference: boards drawn without the line rule fail it.
    std::vector<double> unruled(bins);
    for (long seed = 1; seed <= kSamples; ++seed) {
        engine::Random::seed(200000 + seed);
        auto board = quietBoard();
        board->selector().setComboCount(1);
        Table t{};
        for (int column = 0; column < kBoardSize; ++column)
            for (int row = 0; row < kBoardSize; ++row)
                t[row][column] = board->selector().selectBlockType();
        tally(unruled, t);
    }
    double unruledChi = 0;
    for (size_t bin = 0; bin < bins; ++bin) {
        double total = unruled[bin] + plain[bin];
        if (total == 0)
            continue;
        double expected = total / 2;
        unruledChi += (unruled[bin] - expected) * (unruled[bin] - expected) / expected +
                      (plain[bin] - expected) * (plain[bin] - expected) / expected;
    }
    EXPECT_GT(unruledChi, limit);
}

} // namespace
