// The play screen's whole frame beside the board's logic alone: the board's update, the screen's
// update (clock, gauges, popups, fever trails, dogs) and the offscreen draw of everything, for an
// idle board and for a fevered cascade. The cascade lays a board of seven one-colour rows
// whenever the board has come to rest, so every frame has blocks vanishing, falling and refilling
// with fever on. "frames_per_second" is the rate of whole frames.

#include "app/LoadingScene.h"
#include "engine/backend/SdlRenderer.h"
#include "engine/base/Random.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/testing/Stage.h"
#include "play/GameScene2.h"
#include "puzzle/PuzzleBoard2.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Seven rows of one colour each: seven lines at once.
void layStripes(tk::puzzle::PuzzleBoard2& board) {
    std::array<std::array<int, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> types{};
    std::array<std::array<bool, tk::puzzle::kBoardSize>, tk::puzzle::kBoardSize> hyper{};
    for (int row = 0; row < tk::puzzle::kBoardSize; ++row) {
        types[row].fill(row % tk::puzzle::kColorCount);
    }
    board.loadBoard(types, hyper);
    if (!board.isFever()) {
        board.startFeverNow();
    }
}

void keepCascading(tk::puzzle::PuzzleBoard2& board) {
    if (board.isNoAction()) {
        layStripes(board);
    }
}

void reportRate(benchmark::State& state) {
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BoardOnly(benchmark::State& state) {
    const bool cascade = state.range(0) != 0;
    engine::Random::seed(1);
    auto board = tk::puzzle::PuzzleBoard2::create();
    board->setSoundSink([](const std::string&) {});
    board->createBoard();
    for (auto _ : state) {
        if (cascade) {
            keepCascading(*board);
        }
        board->updateBoard(kDt);
    }
    reportRate(state);
}
BENCHMARK(BM_BoardOnly)->ArgName("cascade")->Arg(0)->Arg(1);

void BM_PlayScreenFrame(benchmark::State& state) {
    const bool cascade = state.range(0) != 0;
    engine::testing::Stage stage;
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(TK_SOURCE_ASSETS_DIR);
    files->addSearchPath(TK_GENERATED_ASSETS_DIR);
    for (const std::string& image : LoadingScene::imageQueue()) {
        engine::TextureCache::getInstance()->addImage(image);
    }
    for (const std::string& sheet : LoadingScene::spriteSheets()) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    auto renderer = engine::SdlRenderer::createOffscreen(640, 960);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    stage.director().setRenderer(renderer);
    auto scene = GameScene2::createScene(PlaySetup{});
    stage.run(scene);
    auto* screen = dynamic_cast<GameScene2*>(scene->getChildren().front().get());
    stage.advance(2.3);
    // The clock stays still, so the play runs as long as the benchmark does.
    for (auto _ : state) {
        if (cascade) {
            keepCascading(screen->board());
        }
        stage.step();
        engine::Clock::advance(-static_cast<double>(engine::testing::Stage::kFrameSeconds));
    }
    state.counters["quads"] = renderer->quadsLastFrame();
    reportRate(state);
}
BENCHMARK(BM_PlayScreenFrame)->ArgName("cascade")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
