// The cost of the board's logic alone, in the null mode: one idle frame, one frame of a heavy
// cascade in fever, the move search on a full board, and a whole 60-second play by the bot.
// "frames_per_second" is the rate of board frames the logic alone could run.

#include "engine/base/Random.h"
#include "puzzle/PuzzleBoard2.h"
#include "tools/sim/Bot.h"
#include "tools/sim/SimSession.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<tk::puzzle::PuzzleBoard2> quietBoard(long seed) {
    engine::Random::seed(seed);
    auto board = tk::puzzle::PuzzleBoard2::create();
    board->setSoundSink([](const std::string&) {});
    board->createBoard();
    return board;
}

void BM_IdleFrame(benchmark::State& state) {
    auto board = quietBoard(1);
    for (auto _ : state) {
        board->updateBoard(kDt);
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleFrame);

// Fever on, three roulette blocks fired at once: most of the board vanishes, falls and refills.
void BM_FeverCascadeFrame(benchmark::State& state) {
    long frames = 0;
    long seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        tk::sim::SimSession::Options options;
        options.seed = seed++;
        options.skipOpening = true;
        options.remainingSeconds = 0;
        tk::sim::SimSession session(options);
        session.board().setRouletteBlock(3);
        session.board().startFeverNow();
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 7; ++column)
                if (session.board().blockAt(column, row)->type == tk::puzzle::Roulette) {
                    session.touchBegin({86.0f * column + 43, 86.0f * row + 43});
                    session.touchEnd({86.0f * column + 43, 86.0f * row + 43});
                    session.board().updateBoard(kDt);
                }
        state.ResumeTiming();
        for (int frame = 0; frame < 60; ++frame) {
            session.board().updateBoard(kDt);
        }
        frames += 60;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeverCascadeFrame);

void BM_MoveSearch(benchmark::State& state) {
    auto board = quietBoard(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(board->sarchVanishedBlosk());
    }
}
BENCHMARK(BM_MoveSearch);

// A whole timed play: opening, 60 seconds, time up and the closing bonus, played by the bot.
void BM_WholePlay(benchmark::State& state) {
    long frames = 0;
    long seed = 1;
    for (auto _ : state) {
        tk::sim::SimSession::Options options;
        options.seed = seed;
        tk::sim::SimSession session(options);
        tk::sim::Bot bot(tk::sim::BotKind::Greedy, static_cast<unsigned>(seed++), false);
        while (!session.owner().finished() && session.frame() < 60 * 400) {
            bot.act(session);
            session.step();
        }
        frames += session.frame();
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholePlay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
