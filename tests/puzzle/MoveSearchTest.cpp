// The move search and the line checks against brute force: swap every adjacent pair and scan the
// whole board. Boards without any move are rare among settled boards, so they are made on purpose
// by walking a line-free board downhill in its number of moves.

#include "engine/base/Random.h"
#include "puzzle/DecisionBlock.h"
#include "puzzle/PuzzleBoard2.h"
#include "tests/puzzle/Boards.h"
#include "tools/sim/SimSession.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using tk::puzzle::DecisionBlock;
using tk::puzzle::kBoardSize;
using Table = DecisionBlock::TypeTable;

using tk::test::bruteLine;
using tk::test::bruteMoves;
using tk::test::moveless;
using tk::test::randomTable;

// The hint list as the board has always listed it, written out plainly with bounds checks: for each
// block (column, row) and direction up, down, right, left, a pair of the same type slides on, or a
// lone block moves one step.
using Hint = std::vector<tk::puzzle::Cell>;
std::vector<Hint> referenceHints(const Table& t) {
    auto at = [&](int c, int r) { return tk::puzzle::isOnBoard(c, r) ? t[r][c] : -1; };
    const int steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    std::vector<Hint> hints;
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 7; ++r) {
            int type = t[r][c];
            if (type >= 7)
                continue;
            for (const auto& step : steps) {
                int dc = step[0], dr = step[1];
                bool vertical = dc == 0;
                int nc = c + dc, nr = r + dr;
                if (!tk::puzzle::isOnBoard(nc, nr))
                    continue;
                // From the cell that moves (the neighbour when a pair slides), one step on.
                bool pair = at(nc, nr) == type;
                int fc = pair ? nc : c, fr = pair ? nr : r;
                int destC = fc + dc, destR = fr + dr;
                Hint found;
                if (at(fc + 2 * dc, fr + 2 * dr) == type)
                    found.push_back({fc + 2 * dc, fr + 2 * dr});
                if (tk::puzzle::isOnBoard(destC, destR)) {
                    int sc = vertical ? 1 : 0, sr = vertical ? 0 : 1;
                    if (at(destC + sc, destR + sr) == type)
                        found.push_back({destC + sc, destR + sr});
                    if (at(destC - sc, destR - sr) == type)
                        found.push_back({destC - sc, destR - sr});
                }
                if (pair && !found.empty()) {
                    if (vertical) {
                        found.push_back({c, r});
                        found.push_back({nc, nr});
                    } else {
                        found.push_back({nc, nr});
                        found.push_back({c, r});
                    }
                    hints.push_back(found);
                } else if (!pair && found.size() >= 2) {
                    found.push_back({c, r});
                    hints.push_back(found);
                }
            }
        }
    }
    return hints;
}

std::unique_ptr<tk::puzzle::PuzzleBoard2> loaded(const Table& t) {
    engine::Random::seed(3);
    auto board = tk::puzzle::PuzzleBoard2::create();
    board->setSoundSink([](const std::string&) {});
    std::array<std::array<bool, 7>, 7> hyper{};
    board->loadBoard(t, hyper);
    return board;
}

// The listing search and the existence-only question must agree.
bool searchSays(const Table& t) {
    auto board = loaded(t);
    bool listed = board->sarchVanishedBlosk();
    EXPECT_EQ(board->hasAnyMove(), listed);
    return listed;
}

TEST(MoveSearch, AgreesWithBruteForceOnGeneratedBoards) {
    std::mt19937 random(11);
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        // Few colours give dense boards full of near misses.
        Table t = randomTable(random, 4 + i % 4);
        ASSERT_EQ(searchSays(t), bruteMoves(t) > 0) << "board " << i;
        ++checked;
    }
    EXPECT_EQ(checked, 3000);
}

TEST(MoveSearch, FindsNoMoveOnBoardsWithoutOne) {
    std::mt19937 random(5);
    int moveless_boards = 0;
    for (int i = 0; i < 300; ++i) {
        Table t = moveless(random);
        if (bruteMoves(t) != 0)
            continue;
        ++moveless_boards;
        ASSERT_FALSE(searchSays(t)) << "board " << i;
        // One special block anywhere makes a move.
        t[i % 7][(i / 7) % 7] = tk::puzzle::Roulette + i % 3;
        ASSERT_TRUE(searchSays(t));
    }
    EXPECT_GT(moveless_boards, 200);
}

TEST(MoveSearch, HintCandidatesAreRealMovesAndSpecialsGetNone) {
    std::mt19937 random(9);
    for (int i = 0; i < 200; ++i) {
        Table t = randomTable(random, 5);
        engine::Random::seed(1);
        auto board = tk::puzzle::PuzzleBoard2::create();
        std::array<std::array<bool, 7>, 7> hyper{};
        board->loadBoard(t, hyper);
        for (const auto& candidate : board->hintCandidates()) {
            ASSERT_GE(candidate.size(), 3u);
            for (const auto& cell : candidate) {
                ASSERT_TRUE(tk::puzzle::isOnBoard(cell.column, cell.row));
                ASSERT_EQ(board->blockAt(cell.column, cell.row)->type, t[cell.row][cell.column]);
            }
        }
    }
    Table moveless_board = moveless(random);
    while (bruteMoves(moveless_board) != 0)
        moveless_board = moveless(random);
    moveless_board[3][3] = tk::puzzle::Rundog;
    engine::Random::seed(1);
    auto board = tk::puzzle::PuzzleBoard2::create();
    std::array<std::array<bool, 7>, 7> hyper{};
    board->loadBoard(moveless_board, hyper);
    EXPECT_TRUE(board->sarchVanishedBlosk());
    EXPECT_TRUE(board->hintCandidates().empty());
}

TEST(MoveSearch, ListsTheHintsInTheirOrder) {
    std::mt19937 random(21);
    for (int i = 0; i < 1000; ++i) {
        Table t = randomTable(random, 3 + i % 5);
        if (i % 10 == 0)
            t[i % 7][(i / 7) % 7] = tk::puzzle::Roulette + i % 3;
        auto board = loaded(t);
        board->sarchVanishedBlosk();
        std::vector<Hint> listed;
        for (const auto& candidate : board->hintCandidates())
            listed.emplace_back(candidate.begin(), candidate.end());
        ASSERT_EQ(listed, referenceHints(t)) << "board " << i;
    }
}

TEST(LineCheck, GeneratedTableCheckAgreesWithBruteForce) {
    std::mt19937 random(4);
    for (int i = 0; i < 5000; ++i) {
        Table t{};
        for (auto& row : t)
            for (int& v : row)
                v = static_cast<int>(random() % 10);
        ASSERT_EQ(DecisionBlock::isMach3Block(t), bruteLine(t)) << i;
    }
}

TEST(BoardCreation, NeverShowsALineOrABoardWithoutMove) {
    for (long seed = 1; seed <= 300; ++seed) {
        engine::Random::seed(seed);
        auto board = tk::puzzle::PuzzleBoard2::create();
        board->createBoard();
        ASSERT_FALSE(tk::sim::SimSession::boardHasLine(*board)) << seed;
        ASSERT_TRUE(tk::sim::SimSession::boardHasMove(*board)) << seed;
        board->setRouletteBlock(3);
        int roulettes = 0;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c)
                roulettes += board->blockAt(c, r)->type == tk::puzzle::Roulette;
        ASSERT_EQ(roulettes, 3) << seed;
    }
}

} // namespace
