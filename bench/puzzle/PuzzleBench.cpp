// The cost of the board's logic alone, each figure beside a reference measured in the same run:
// - the move search across 4,096 settled boards and 4,096 boards without a move, cold (one board
//   after another, so the boards' blocks are not in the cache), checked against brute force first;
//   references: a plain array scan that lists every swap, and one that stops at the first move;
// - the line check of a generated table, beside the same scan written out on a plain array;
// - the worst board frame (p99 and max over seeds, never the mean) of a fevered cascade, an
//   all-hyper chain and the reshuffle, against the budget of 1 % of a 60 fps frame;
// - a whole 60-second play by the bot with and without the simulator's per-frame checks.
// Figures go out as counters: "median_ns", "ratio_to_ref", "max_us", "budget_ratio" and so on.

#include "engine/base/Random.h"
#include "puzzle/DecisionBlock.h"
#include "puzzle/PuzzleBoard2.h"
#include "tests/puzzle/Boards.h"
#include "tools/sim/Bot.h"
#include "tools/sim/SimSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

namespace {

using tk::puzzle::DecisionBlock;
using tk::puzzle::kBoardSize;
using tk::puzzle::PuzzleBoard2;
using Table = DecisionBlock::TypeTable;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBoards = 4096;
constexpr double kFrameBudgetMicros = 1e6 / 60.0 / 100.0; // 1 % of a 60 fps frame

std::unique_ptr<PuzzleBoard2> quietBoard() {
    auto board = PuzzleBoard2::create();
    board->setSoundSink([](const std::string&) {});
    return board;
}

Table tableOf(const PuzzleBoard2& board) {
    Table t{};
    for (int row = 0; row < kBoardSize; ++row)
        for (int column = 0; column < kBoardSize; ++column)
            t[row][column] = board.blockAt(column, row)->type;
    return t;
}

struct BoardSet {
    std::vector<std::unique_ptr<PuzzleBoard2>> boards;
    std::vector<Table> tables;
};

// Settled boards as a play starts them, one seed each.
const BoardSet& settledBoards() {
    static BoardSet set = [] {
        BoardSet made;
        for (int i = 0; i < kBoards; ++i) {
            engine::Random::seed(i + 1);
            auto board = quietBoard();
            board->createBoard();
            made.tables.push_back(tableOf(*board));
            made.boards.push_back(std::move(board));
        }
        return made;
    }();
    return set;
}

// Boards without a move: 256 different tables, each loaded into 16 boards of their own.
const BoardSet& movelessBoards() {
    static BoardSet set = [] {
        BoardSet made;
        std::mt19937 random(7);
        std::vector<Table> distinct;
        while (distinct.size() < 256) {
            Table t = tk::test::moveless(random);
            if (tk::test::bruteMoves(t) == 0)
                distinct.push_back(t);
        }
        std::array<std::array<bool, kBoardSize>, kBoardSize> hyper{};
        for (int i = 0; i < kBoards; ++i) {
            engine::Random::seed(i + 1);
            auto board = quietBoard();
            board->loadBoard(distinct[static_cast<size_t>(i) % distinct.size()], hyper);
            made.tables.push_back(distinct[static_cast<size_t>(i) % distinct.size()]);
            made.boards.push_back(std::move(board));
        }
        return made;
    }();
    return set;
}

// References on a plain array of types: every adjacent swap, then a scan through both moved cells.
bool lineThrough(const Table& t, int column, int row) {
    int type = t[row][column];
    int across = 1, down = 1;
    for (int c = column + 1; c < kBoardSize && t[row][c] == type; ++c)
        ++across;
    for (int c = column - 1; c >= 0 && t[row][c] == type; --c)
        ++across;
    for (int r = row + 1; r < kBoardSize && t[r][column] == type; ++r)
        ++down;
    for (int r = row - 1; r >= 0 && t[r][column] == type; --r)
        ++down;
    return across >= 3 || down >= 3;
}

template <bool kStopAtFirst> int arrayScan(Table t, std::vector<std::array<int, 4>>& listed) {
    listed.clear();
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            if (t[row][column] >= tk::puzzle::kColorCount)
                return 1;
            for (int step = 0; step < 2; ++step) {
                int c2 = column + 1 - step, r2 = row + step;
                if (c2 >= kBoardSize || r2 >= kBoardSize)
                    continue;
                std::swap(t[row][column], t[r2][c2]);
                bool line = lineThrough(t, column, row) || lineThrough(t, c2, r2);
                std::swap(t[row][column], t[r2][c2]);
                if (line) {
                    if (kStopAtFirst)
                        return 1;
                    listed.push_back({column, row, c2, r2});
                }
            }
        }
    }
    return static_cast<int>(listed.size());
}

struct Spread {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    Spread s;
    s.median = values[values.size() / 2];
    s.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    s.max = values.back();
    return s;
}

// One timed call per board, the boards taken in order (cold); the median over every board and pass.
template <typename Call> Spread timePerBoard(benchmark::State& state, size_t count, Call call) {
    std::vector<double> nanos;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            auto start = Clock::now();
            benchmark::DoNotOptimize(call(i));
            nanos.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(nanos.size()));
    return spreadOf(std::move(nanos));
}

// The reference is timed in the same run, interleaved with the measured call, board set by board set.
template <typename Call, typename Reference>
void compare(benchmark::State& state, size_t count, double limitNanos, Call call, Reference reference) {
    std::vector<double> measured, referenced;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            auto start = Clock::now();
            benchmark::DoNotOptimize(call(i));
            auto middle = Clock::now();
            benchmark::DoNotOptimize(reference(i));
            auto end = Clock::now();
            measured.push_back(std::chrono::duration<double, std::nano>(middle - start).count());
            referenced.push_back(std::chrono::duration<double, std::nano>(end - middle).count());
        }
    }
    Spread m = spreadOf(measured), r = spreadOf(referenced);
    state.counters["median_ns"] = m.median;
    state.counters["p99_ns"] = m.p99;
    state.counters["ref_median_ns"] = r.median;
    state.counters["ratio_to_ref"] = m.median / r.median;
    state.counters["limit_ns"] = limitNanos;
    state.counters["limit_ratio"] = m.median / limitNanos;
}

// Checks the search against brute force on every board of the set before timing anything.
bool searchIsExact(benchmark::State& state, const BoardSet& set) {
    for (size_t i = 0; i < set.boards.size(); ++i) {
        bool moves = tk::test::bruteMoves(set.tables[i]) > 0;
        if (set.boards[i]->sarchVanishedBlosk() != moves || set.boards[i]->hasAnyMove() != moves) {
            state.SkipWithError(
                ("move search disagrees with brute force on board " + std::to_string(i)).c_str());
            return false;
        }
    }
    return true;
}

void moveSearch(benchmark::State& state, const BoardSet& set) {
    if (!searchIsExact(state, set))
        return;
    std::vector<std::array<int, 4>> listed;
    listed.reserve(128);
    compare(
        state, set.boards.size(), 1000.0, [&](size_t i) { return set.boards[i]->sarchVanishedBlosk(); },
        [&](size_t i) { return arrayScan<false>(set.tables[i], listed); });
}

void anyMove(benchmark::State& state, const BoardSet& set) {
    if (!searchIsExact(state, set))
        return;
    std::vector<std::array<int, 4>> listed;
    compare(
        state, set.boards.size(), 200.0, [&](size_t i) { return set.boards[i]->hasAnyMove(); },
        [&](size_t i) { return arrayScan<true>(set.tables[i], listed); });
}

void BM_MoveSearchSettled(benchmark::State& state) {
    moveSearch(state, settledBoards());
}
void BM_MoveSearchMoveless(benchmark::State& state) {
    moveSearch(state, movelessBoards());
}
void BM_AnyMoveSettled(benchmark::State& state) {
    anyMove(state, settledBoards());
}
void BM_AnyMoveMoveless(benchmark::State& state) {
    anyMove(state, movelessBoards());
}
BENCHMARK(BM_MoveSearchSettled)->Iterations(5);
BENCHMARK(BM_MoveSearchMoveless)->Iterations(5);
BENCHMARK(BM_AnyMoveSettled)->Iterations(5);
BENCHMARK(BM_AnyMoveMoveless)->Iterations(5);

// The line check of tables drawn as a new board draws them (most hold a line).
void BM_LineCheck(benchmark::State& state) {
    std::vector<Table> tables(kBoards);
    engine::Random::seed(5);
    auto board = quietBoard();
    for (Table& t : tables) {
        board->selector().setComboCount(1);
        for (int column = 0; column < kBoardSize; ++column)
            for (int row = 0; row < kBoardSize; ++row)
                t[row][column] = board->selector().selectBlockType();
    }
    compare(
        state, tables.size(), 200.0, [&](size_t i) { return DecisionBlock::isMach3Block(tables[i]); },
        [&](size_t i) { return tk::test::bruteLine(tables[i]); });
}
BENCHMARK(BM_LineCheck)->Iterations(20);

// Every frame of each seed is timed; the counters are the worst frames over all seeds. Each seed is
// played three times (the same frames, as the board is deterministic) and each frame counts with
// its fastest run, so a frame that the machine interrupted does not pass for a slow frame.
template <typename Setup, typename Frames>
void worstFrame(benchmark::State& state, int seeds, Setup setup, Frames frames,
                const char* usedKind = nullptr,
                std::function<void(tk::sim::SimSession&, int)> beforeFrame = {}) {
    constexpr int kRuns = 3;
    std::vector<double> worstOfSeed;
    long timedFrames = 0;
    std::vector<double> fastest(static_cast<size_t>(frames));
    long used = 0;
    double firstRunWorst = 0; // as one run saw it, interruptions included
    for (auto _ : state) {
        for (int seed = 1; seed <= seeds; ++seed) {
            std::fill(fastest.begin(), fastest.end(), 1e300);
            for (int run = 0; run < kRuns; ++run) {
                auto session = setup(seed);
                for (int frame = 0; frame < frames; ++frame) {
                    if (beforeFrame)
                        beforeFrame(*session, frame);
                    auto start = Clock::now();
                    session->board().updateBoard(kDt);
                    double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
                    fastest[static_cast<size_t>(frame)] = std::min(fastest[static_cast<size_t>(frame)], took);
                    if (run == 0)
                        firstRunWorst = std::max(firstRunWorst, took);
                }
                if (run == 0 && usedKind != nullptr) {
                    auto found = session->counts().used.find(usedKind);
                    used += found != session->counts().used.end() ? found->second : 0;
                }
            }
            timedFrames += frames;
            worstOfSeed.push_back(*std::max_element(fastest.begin(), fastest.end()));
        }
    }
    Spread s = spreadOf(worstOfSeed);
    state.counters["median_worst_us"] = s.median;
    state.counters["p99_us"] = s.p99;
    state.counters["max_us"] = s.max;
    state.counters["one_run_max_us"] = firstRunWorst;
    state.counters["budget_us"] = kFrameBudgetMicros;
    state.counters["budget_ratio"] = s.max / kFrameBudgetMicros;
    state.counters["frames"] = static_cast<double>(timedFrames);
    if (usedKind != nullptr) {
        state.counters[std::string(usedKind) + "_per_seed"] = static_cast<double>(used) / seeds;
    }
}

std::unique_ptr<tk::sim::SimSession> openSession(long seed, const std::vector<std::string>* rows) {
    tk::sim::SimSession::Options options;
    options.seed = seed;
    options.skipOpening = true;
    options.remainingSeconds = 30;
    options.boardRows = rows;
    return std::make_unique<tk::sim::SimSession>(options);
}

// Taps the first idle roulette block standing on the board.
void tapRoulette(tk::sim::SimSession& session) {
    for (int row = 0; row < kBoardSize; ++row)
        for (int column = 0; column < kBoardSize; ++column) {
            const auto* block = session.board().blockAt(column, row);
            if (block != nullptr && block->type == tk::puzzle::Roulette &&
                block->state == tk::puzzle::BlockState::Idle) {
                session.touchBegin({86.0f * column + 43, 86.0f * row + 43});
                session.touchEnd({86.0f * column + 43, 86.0f * row + 43});
                return;
            }
        }
}

// Fever on, three roulette blocks fired one after another in the timed frames: most of the board
// vanishes, falls and refills, again and again.
void BM_WorstFrameFeverCascade(benchmark::State& state) {
    worstFrame(
        state, 500,
        [](int seed) {
            auto session = openSession(seed, nullptr);
            session->board().setRouletteBlock(3);
            session->board().startFeverNow();
            return session;
        },
        120, "roulette",
        [](tk::sim::SimSession& session, int frame) {
            if (frame % 10 == 0)
                tapRoulette(session);
        });
}
BENCHMARK(BM_WorstFrameFeverCascade)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every block hyper, in fever, and one swap that makes a line: explosions chain over the board.
void BM_WorstFrameHyperChain(benchmark::State& state) {
    worstFrame(
        state, 500,
        [](int seed) {
            const Table& t = settledBoards().tables[static_cast<size_t>(seed) % kBoards];
            std::vector<std::string> rows;
            for (int r = kBoardSize - 1; r >= 0; --r) {
                std::string row;
                for (int c = 0; c < kBoardSize; ++c)
                    row += static_cast<char>('a' + t[r][c]);
                rows.push_back(row);
            }
            auto session = openSession(seed, &rows);
            session->board().startFeverNow();
            // The first swap that makes a line, by brute force; the finger lifts after the first frame.
            for (int r = 0; r < kBoardSize; ++r)
                for (int c = 0; c < kBoardSize; ++c)
                    for (int step = 0; step < 2; ++step) {
                        int c2 = c + 1 - step, r2 = r + step;
                        if (c2 >= kBoardSize || r2 >= kBoardSize)
                            continue;
                        Table swapped = t;
                        std::swap(swapped[r][c], swapped[r2][c2]);
                        if (!tk::test::bruteLine(swapped))
                            continue;
                        engine::Vec2 from{86.0f * c + 43, 86.0f * r + 43};
                        session->touchBegin(from);
                        session->touchMove({from.x + 60.0f * (c2 - c), from.y + 60.0f * (r2 - r)});
                        return session;
                    }
            return session;
        },
        180, "hyper",
        [](tk::sim::SimSession& session, int frame) {
            if (frame == 1)
                session.touchEnd({0, 0});
        });
}
BENCHMARK(BM_WorstFrameHyperChain)->Iterations(1)->Unit(benchmark::kMillisecond);

// A board without a move: it drops away and a new one is drawn, for 5,000 seeds.
void BM_WorstFrameReshuffle(benchmark::State& state) {
    static const std::vector<std::string> rows = tk::test::movelessRows(3);
    worstFrame(
        state, 5000, [](int seed) { return openSession(seed, &rows); }, 60);
}
BENCHMARK(BM_WorstFrameReshuffle)->Iterations(1)->Unit(benchmark::kMillisecond);

// A whole timed play: opening, 60 seconds, time up and the closing bonus, played by the bot, with
// and without the simulator's checks after every frame.
double wholePlays(bool checks, long& frames) {
    auto start = Clock::now();
    frames = 0;
    for (long seed = 1; seed <= 20; ++seed) {
        tk::sim::SimSession::Options options;
        options.seed = seed;
        options.checkInvariants = checks;
        tk::sim::SimSession session(options);
        tk::sim::Bot bot(tk::sim::BotKind::Greedy, static_cast<unsigned>(seed), false);
        while (!session.owner().finished() && session.frame() < 60 * 400) {
            bot.act(session);
            session.step();
        }
        frames += session.frame();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 20;
}

void BM_WholePlay(benchmark::State& state) {
    std::vector<double> with, without;
    long frames = 0;
    for (auto _ : state) {
        with.push_back(wholePlays(true, frames));
        without.push_back(wholePlays(false, frames));
    }
    double checked = spreadOf(with).median, bare = spreadOf(without).median;
    state.counters["play_ms"] = checked;
    state.counters["unchecked_play_ms"] = bare;
    state.counters["checks_ms"] = checked - bare;
    state.counters["frames_per_play"] = static_cast<double>(frames) / 20;
}
BENCHMARK(BM_WholePlay)->Iterations(5)->Unit(benchmark::kMillisecond);

// The board's own share of a play: only updateBoard timed, frame by frame.
void BM_WholePlayBoardOnly(benchmark::State& state) {
    std::vector<double> perPlay;
    for (auto _ : state) {
        for (long seed = 1; seed <= 20; ++seed) {
            tk::sim::SimSession::Options options;
            options.seed = seed;
            options.checkInvariants = false;
            tk::sim::SimSession session(options);
            tk::sim::Bot bot(tk::sim::BotKind::Greedy, static_cast<unsigned>(seed), false);
            double board = 0, checks = 0;
            while (!session.owner().finished() && session.frame() < 60 * 400) {
                bot.act(session);
                auto start = Clock::now();
                session.step();
                auto middle = Clock::now();
                session.checkNow();
                auto end = Clock::now();
                board += std::chrono::duration<double, std::milli>(middle - start).count();
                checks += std::chrono::duration<double, std::milli>(end - middle).count();
            }
            perPlay.push_back(board);
            perPlay.push_back(checks);
        }
    }
    double board = 0, checks = 0;
    for (size_t i = 0; i < perPlay.size(); i += 2) {
        board += perPlay[i];
        checks += perPlay[i + 1];
    }
    double plays = static_cast<double>(perPlay.size() / 2);
    state.counters["board_ms"] = board / plays;
    state.counters["checks_ms"] = checks / plays;
    state.counters["checks_to_board"] = checks / board;
}
BENCHMARK(BM_WholePlayBoardOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
