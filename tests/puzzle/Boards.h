/*
 * Deals 7 by 7 tables of colours and judges them by trying every cell and every swap. Random
 * tables are dealt until one has no line, then altered cell by cell until no swap is left that
 * makes one. Only the table type is taken from DecisionBlock, so the verdicts here do not depend
 * on its search. Row 0 is the bottom row.
 */
#pragma once
// Generated boards for the puzzle tests: random line-free tables, and tables without any move,
// made by changing single cells while that lowers the number of moves.

#include "puzzle/DecisionBlock.h"

#include <random>
#include <string>
#include <vector>

namespace tk::test {

using Table = tk::puzzle::DecisionBlock::TypeTable;

inline bool bruteLine(const Table& t) {
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            int v = t[r][c];
            // Values from 7 up are not plain colours and form no line.
            if (v >= 7)
                continue;
            if (c + 2 < 7 && t[r][c + 1] == v && t[r][c + 2] == v)
                return true;
            if (r + 2 < 7 && t[r + 1][c] == v && t[r + 2][c] == v)
                return true;
        }
    }
    return false;
}

// Adjacent swaps that make a line.
inline int bruteMoves(Table t) {
    int moves = 0;
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            for (int step = 0; step < 2; ++step) {
                // Step 0 pairs the cell with its right neighbour, step 1 with the one above, so
                // each pair is tried once.
                int r2 = r + step, c2 = c + 1 - step;
                if (r2 >= 7 || c2 >= 7)
                    continue;
                std::swap(t[r][c], t[r2][c2]);
                moves += bruteLine(t) ? 1 : 0;
                std::swap(t[r][c], t[r2][c2]);
            }
        }
    }
    return moves;
}

inline Table randomTable(std::mt19937& random, int colors) {
    Table t{};
    do {
        for (auto& row : t)
            for (int& v : row)
                v = static_cast<int>(random() % static_cast<unsigned>(colors));
    } while (bruteLine(t));
    return t;
}

inline Table moveless(std::mt19937& random) {
    Table t = randomTable(random, 7);
    int moves = bruteMoves(t);
    for (int attempt = 0; attempt < 20000 && moves > 0; ++attempt) {
        int r = static_cast<int>(random() % 7), c = static_cast<int>(random() % 7);
        int old = t[r][c];
        t[r][c] = static_cast<int>(random() % 7);
        // A table has 84 swaps, so 1000 is worse than any real count and a change that makes a
        // line is undone.
        int now = bruteLine(t) ? 1000 : bruteMoves(t);
        // Equal counts are accepted too, which lets the search wander on instead of getting stuck.
        if (now <= moves)
            moves = now;
        else
            t[r][c] = old;
    }
    return t;
}

// Rows top first, as a scenario writes them.
inline std::vector<std::string> movelessRows(unsigned seed) {
    std::mt19937 random(seed);
    Table t = moveless(random);
    // The search may give up with moves left; the generator then continues with a fresh table.
    while (bruteMoves(t) != 0)
        t = moveless(random);
    std::vector<std::string> rows;
    for (int r = 6; r >= 0; --r) {
        std::string row;
        for (int c = 0; c < 7; ++c)
            row += static_cast<char>('0' + t[r][c]);
        rows.push_back(row);
    }
    return rows;
}

} // namespace tk::test
