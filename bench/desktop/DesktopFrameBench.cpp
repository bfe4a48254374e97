// Frame cost of the offscreen renderer, each figure beside a reference measured in the same run:
// a plain full-screen blend loop (640 x 960 pixels blended at half opacity onto a frame, the least
// any renderer pays to cover the screen once). Measured:
// - the play screen (the board inside the timed play's screen) and the board screen as the
//   simulator shows it (background, the board's faded backdrop, the blocks,
//   score board and combo label), plain and in its fever look (the background tinted);
// - a synthetic screen of sprites and labels: upright, tinted, faded, turned, turned tinted faded;
// - start to the title: the desktop program offscreen, from its start through the splash and the
//   loading screen (every image of the art pack) to the first frame of the title.
// Counters: "frame_ms", "blend_loop_ms", "ratio_to_blend_loop", "limit_ms", "start_ms".

#include "app/LoadingScene.h"
#include "app/SplashScene.h"
#include "desktop/DesktopRunner.h"
#include "engine/backend/SdlRenderer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/testing/Stage.h"
#include "puzzle/PuzzleBoard2.h"
#include "tools/sim/BoardScene.h"
#include "tools/sim/SimRunner.h"
#include "tools/sim/SimSession.h"
#if defined(TK_HAVE_PLAY_SCREEN)
#include "model/UserModel.h"
#include "play/GameScene2.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The reference: a plain loop blending a full screen of pixels at half opacity onto the frame.
struct BlendLoop {
    std::vector<std::uint32_t> source = std::vector<std::uint32_t>(640 * 960, 0x80C08040u);
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(640 * 960, 0xFF204060u);
    double run() {
        auto start = Clock::now();
        const std::uint32_t a = 128, keep = 255 - a;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            std::uint32_t s = source[i], d = frame[i];
            std::uint32_t r = (((s >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * keep) / 255;
            std::uint32_t g = (((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * keep) / 255;
            std::uint32_t b = ((s & 0xFF) * a + (d & 0xFF) * keep) / 255;
            frame[i] = 0xFF000000u | r << 16 | g << 8 | b;
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        return millisSince(start);
    }
};

// Each frame is timed, and the blend loop is run between frames, so both see the same machine.
template <typename Frame> void againstBlendLoop(benchmark::State& state, double limitMillis, Frame frame) {
    BlendLoop loop;
    std::vector<double> frames, loops;
    for (auto _ : state) {
        auto start = Clock::now();
        frame();
        frames.push_back(millisSince(start));
        loops.push_back(loop.run());
    }
    double f = median(frames), l = median(loops);
    state.counters["frame_ms"] = f;
    state.counters["blend_loop_ms"] = l;
    state.counters["ratio_to_blend_loop"] = f / l;
    if (limitMillis > 0) {
        state.counters["limit_ms"] = limitMillis;
        state.counters["limit_ratio"] = f / limitMillis;
    }
}

void loadArt() {
    engine::FileUtils::getInstance()->addSearchPath(TK_GENERATED_ASSETS_DIR);
    for (const std::string& image : LoadingScene::imageQueue())
        engine::TextureCache::getInstance()->addImage(image);
    for (const std::string& sheet : LoadingScene::spriteSheets())
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

// The board screen: look 0 as a play shows it, 1 in fever (the background tinted grey).
void BM_BoardScreenFrame(benchmark::State& state) {
    engine::testing::Stage stage;
    loadArt();
    auto renderer = engine::SdlRenderer::createOffscreen(640, 960);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    stage.director().setRenderer(renderer);
    tk::sim::BoardSceneOptions options;
    options.opening = false;
    auto scene = tk::sim::createBoardScene(options);
    stage.run(scene);
    if (state.range(0) == 1) {
        // The fever look: the background (the one picture below the board) tinted as the fever does.
        std::function<void(engine::Node&)> tint = [&](engine::Node& node) {
            for (const auto& child : node.getChildren()) {
                if (auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
                    sprite && child->getZOrder() == -10)
                    sprite->setColor({120, 120, 120});
                tint(*child);
            }
        };
        tint(*scene);
    }
    for (int i = 0; i < 30; ++i)
        stage.step();
    againstBlendLoop(state, 1.5, [&] { stage.step(); });
    state.counters["quads"] = renderer->quadsLastFrame();
}
BENCHMARK(BM_BoardScreenFrame)
    ->ArgName("fever")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

#if defined(TK_HAVE_PLAY_SCREEN)
// The play screen past its opening: the board, the timer, the gauges and the score board.
void BM_PlayScreenFrame(benchmark::State& state) {
    engine::testing::Stage stage;
    loadArt();
    auto renderer = engine::SdlRenderer::createOffscreen(640, 960);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    stage.director().setRenderer(renderer);
    UserModel::getInstance()->reset();
    GameScene2::setSaveHandler([](GameScene2&, const PlayOutcome&) {});
    GameScene2::setSleepDataHandlers([](const PlayOutcome&) {}, [] {});
    auto scene = GameScene2::createScene(PlaySetup{});
    if (!scene) {
        state.SkipWithError("no play screen");
        return;
    }
    stage.run(scene);
    stage.advance(2.5);
    againstBlendLoop(state, 1.5, [&] { stage.step(); });
    state.counters["quads"] = renderer->quadsLastFrame();
    GameScene2::setSaveHandler({});
    GameScene2::setSleepDataHandlers({}, {});
}
BENCHMARK(BM_PlayScreenFrame)->Iterations(300)->Unit(benchmark::kMillisecond);
#endif

// The board screen at its busiest: fever (tinted background, trails), three roulette blocks fired
// one after another over a board of hyper blocks, so bursts, popups, falling and faded blocks fill
// the screen; then swaps. Every frame of the scenario is drawn and timed.
void BM_BusyBoardFrame(benchmark::State& state) {
    engine::testing::Stage stage;
    loadArt();
    auto renderer = engine::SdlRenderer::createOffscreen(640, 960);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    // A settled board, every third block hyper, three roulette blocks.
    engine::Random::seed(11);
    auto board = tk::puzzle::PuzzleBoard2::create();
    board->setSoundSink([](const std::string&) {});
    board->createBoard();
    std::vector<std::string> rows = tk::sim::boardRows(*board);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if ((r * 7 + c) % 3 == 0)
                rows[size_t(r)][size_t(c)] = char('a' + (rows[size_t(r)][size_t(c)] - '0'));
    rows[5][1] = 'R', rows[3][5] = 'R', rows[1][3] = 'R'; // top first: cells (1,1), (5,3), (3,5)
    std::string text = "seed 11\ntime 60\nboard\n";
    for (const std::string& row : rows)
        text += row + "\n";
    // The view is made at the first frame: the fever starts after it, so the view sees it begin.
    text += "run 0.05\nfever\nrun 0.2\ntap 1 1\nrun 0.6\ntap 5 3\nrun 0.6\ntap 3 5\nrun 1.5\n"
            "drag 2 2 right\nrun 0.5\ndrag 4 4 up\nrun 0.5\ndrag 1 5 left\nrun 1\n";
    tk::sim::Scenario scenario;
    std::string parseError;
    if (!tk::sim::parseScenario(text, scenario, parseError)) {
        state.SkipWithError(parseError.c_str());
        return;
    }
    BlendLoop loop;
    std::vector<double> frames, loops;
    for (auto _ : state) {
        std::string error;
        bool ran = tk::sim::runScenario(
            scenario, [](const std::string&) {}, error,
            tk::sim::makeFrameRenderer([&](engine::Scene& scene, long) {
                // Drawn as the Director draws a frame (no read-back of the pixels).
                auto start = Clock::now();
                renderer->beginFrame({0, 0, 0, 255});
                scene.visit(*renderer,
                            engine::Director::getInstance()->getOpenGLView()->getDesignToFrameTransform());
                renderer->endFrame();
                frames.push_back(millisSince(start));
                loops.push_back(loop.run());
            }));
        if (!ran) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    if (frames.empty()) {
        state.SkipWithError("the scenario drew no frame");
        return;
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double f = median(frames), l = median(loops);
    state.counters["frame_ms"] = f;
    state.counters["p90_ms"] = sorted[sorted.size() * 9 / 10];
    state.counters["blend_loop_ms"] = l;
    state.counters["ratio_to_blend_loop"] = f / l;
    state.counters["limit_ms"] = 1.5;
    state.counters["limit_ratio"] = f / 1.5;
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_BusyBoardFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SpritesAndLabelsFrame(benchmark::State& state) {
    const int spriteCount = int(state.range(0));
    const int labelCount = int(state.range(1));
    // 0 upright, 1 upright tinted, 2 upright faded, 3 turned, 4 turned, tinted and half faded.
    const int look = int(state.range(2));
    engine::testing::Stage stage;
    engine::FileUtils::getInstance()->addSearchPath(TK_GENERATED_ASSETS_DIR);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Blocks.plist");
    auto renderer = engine::SdlRenderer::createOffscreen(640, 960);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    stage.director().setRenderer(renderer);
    auto scene = engine::Scene::create();
    std::vector<engine::RefPtr<engine::Sprite>> sprites;
    for (int i = 0; i < spriteCount; ++i) {
        auto sprite =
            engine::Sprite::createWithSpriteFrameName(engine::formatText("Block_%d%d.png", i % 7, i % 7));
        if (look >= 3)
            sprite->setRotation(float(i * 7 % 360 + 1));
        if (look == 1 || look == 4)
            sprite->setColor({255, 200, 160});
        if (look == 2 || look == 4)
            sprite->setOpacity(128);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    std::vector<engine::RefPtr<engine::Label>> labels;
    for (int i = 0; i < labelCount; ++i) {
        auto label = i % 2 ? engine::Label::createWithBMFont("Fnt_BrownNum.fnt", "12,345,678")
                           : engine::Label::createWithTTF("Score 12345", "Thonburi-Bold", 24);
        label->setPosition(float(60 + (i % 5) * 120), float(40 + (i / 5) * 90));
        scene->addChild(label);
        labels.push_back(label);
    }
    stage.run(scene);
    int frame = 0;
    againstBlendLoop(state, 0, [&] {
        ++frame;
        for (int i = 0; i < spriteCount; ++i) {
            float t = float(frame + i * 13);
            sprites[i]->setPosition(320 + 300 * std::sin(t * 0.01f + i),
                                    480 + 460 * std::cos(t * 0.013f + i * 0.5f));
        }
        stage.step();
    });
    state.counters["quads"] = renderer->quadsLastFrame();
}
BENCHMARK(BM_SpritesAndLabelsFrame)
    ->ArgNames({"sprites", "labels", "look"})
    ->Args({500, 50, 0})
    ->Args({500, 50, 1})
    ->Args({500, 50, 2})
    ->Args({500, 50, 3})
    ->Args({500, 50, 4})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// The splash shows for its time and fades, then the loading screen loads the art pack: the frame
// count to the title is fixed (game time is frames), the time it takes is what is measured. The
// first run finds that frame (the splash's frames, then a few for loading and the scene change).
struct StartRun {
    double millis = 0;
    bool titleShown = false;
};

StartRun startRun(int frames) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("tk-bench-start-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "run.txt")
        << "tumblekit-input 1\nseed 4\nclock 1767225600.000000\nsurface 640 960\nend " << frames << "\n";
    tk::desktop::DesktopOptions options;
    options.mode = tk::desktop::DesktopOptions::Mode::Offscreen;
    options.replayFile = (folder / "run.txt").string();
    options.dataFolder = (folder / "data").string();
    StartRun result;
    auto start = Clock::now();
    {
        tk::desktop::DesktopRunner runner(options);
        runner.run();
        result.millis = millisSince(start);
        // The title, or, while no title screen is registered, the loading screen with every image in
        // (it hands over to the title at that frame).
        auto* scene = engine::Director::getInstance()->getRunningScene();
        bool done = scene != nullptr && engine::Director::getInstance()->getNextScene() == nullptr;
        if (scene != nullptr)
            for (const auto& child : scene->getChildren()) {
                if (dynamic_cast<SplashScene*>(child.get()))
                    done = false;
                if (auto* loading = dynamic_cast<LoadingScene*>(child.get()))
                    done = done && loading->getLoadedCount() == loading->getTotalCount();
            }
        result.titleShown = done;
    }
    fs::remove_all(folder);
    return result;
}

void BM_StartToTitle(benchmark::State& state) {
    tk::desktop::registerGameScreens();
    static int frames = 0;
    if (frames == 0) {
        for (int f = int((SplashScene::kShowSeconds + SplashScene::kFadeSeconds) * 60);
             f < 200 && frames == 0; ++f)
            if (startRun(f).titleShown)
                frames = f;
    }
    if (frames == 0) {
        state.SkipWithError("the title never came up");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        StartRun run = startRun(frames);
        if (!run.titleShown) {
            state.SkipWithError("the title was not up by its frame");
            return;
        }
        times.push_back(run.millis);
    }
    state.counters["start_ms"] = median(times);
    state.counters["limit_ms"] = 250;
    state.counters["limit_ratio"] = median(times) / 250;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_StartToTitle)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
