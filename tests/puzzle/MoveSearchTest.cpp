// The move search and the line checks against brute force: swap every adjacent pair and scan the
// whole board. Boards without any move are rare among settled boards, so they are made on purpose
// by walking a line-free board downhill in its number of moves.

#include "engine/base/Random.h"
#include "puzzle/DecisionBlock.h"
#include "puzzle/PuzzleBoard2.h"
#include "tools/sim/SimSession.h"
#include "tests/puzzle/Boards.h"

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

bool searchSays(const Table& t) {
    engine::Random::seed(3);
    auto board = tk::puzzle::PuzzleBoard2::create();
    board->setSoundSink([](const std::string&) {});
    std::array<std::array<bool, 7>, 7> hyper{};
    board->loadBoard(t, hyper);
    return board->sarchVanishedBlosk();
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
        if (bruteMoves(t) != 0) continue;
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
    while (bruteMoves(moveless_board) != 0) moveless_board = moveless(random);
    moveless_board[3][3] = tk::puzzle::Rundog;
    engine::Random::seed(1);
    auto board = tk::puzzle::PuzzleBoard2::create();
    std::array<std::array<bool, 7>, 7> hyper{};
    board->loadBoard(moveless_board, hyper);
    EXPECT_TRUE(board->sarchVanishedBlosk());
    EXPECT_TRUE(board->hintCandidates().empty());
}

TEST(LineCheck, GeneratedTableCheckAgreesWithBruteForce) {
    std::mt19937 random(4);
    for (int i = 0; i < 5000; ++i) {
        Table t{};
        for (auto& row : t)
            for (int& v : row) v = static_cast<int>(random() % 10);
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
            for (int c = 0; c < 7; ++c) roulettes += board->blockAt(c, r)->type == tk::puzzle::Roulette;
        ASSERT_EQ(roulettes, 3) << seed;
    }
}

} // namespace
