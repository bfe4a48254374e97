// Frame cost of the offscreen renderer: a full screen of moving sprites and labels, drawn through
// the Director as a game frame is.
#include "engine/backend/SdlRenderer.h"
#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/testing/Stage.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_OffscreenFrameSpritesAndLabels(benchmark::State& state) {
    const int spriteCount = int(state.range(0));
    const int labelCount = int(state.range(1));
    // 0 upright, 1 turned, 2 turned, tinted and half faded (the renderer's own blitter, both loops).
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
        if (look >= 1)
            sprite->setRotation(float(i * 7 % 360 + 1));
        if (look == 2) {
            sprite->setColor({255, 200, 160});
            sprite->setOpacity(128);
        }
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
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < spriteCount; ++i) {
            float t = float(frame + i * 13);
            sprites[i]->setPosition(320 + 300 * std::sin(t * 0.01f + i),
                                    480 + 460 * std::cos(t * 0.013f + i * 0.5f));
        }
        stage.step();
    }
    state.counters["quads"] = renderer->quadsLastFrame();
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_OffscreenFrameSpritesAndLabels)
    ->ArgNames({"sprites", "labels", "look"})
    ->Args({500, 50, 0})
    ->Args({500, 50, 1})
    ->Args({500, 50, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
