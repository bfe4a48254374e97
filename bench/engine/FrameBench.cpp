// The cost of one frame: a scene of sprites each running a few actions, stepped through the
// Director (scheduler, actions, scene change point, visit). The null renderer skips building
// quads; the counting renderer shows what building them adds.

#include "engine/action/Actions.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Stage.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace engine;

namespace {

// Both benchmarks go through frameOfSprites, which builds the scene once, hands it to a Stage of
// its own and times only stage.step(). They differ in nothing but the renderer given to the
// Director: null, or this one, whose drawQuad just counts, so the added time is that of preparing
// quads and handing them over.
class CountingRenderer : public Renderer {
public:
    void drawQuad(const Texture2D*, const Quad&, BlendFunc) override { ++quads; }
    std::size_t quads = 0;
};

RefPtr<Scene> spriteScene(int count) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Texture2D> texture = Texture2D::create("blocks.png", 512, 512);
    RefPtr<Node> board = Node::create();
    scene->addChild(board);
    for (int i = 0; i < count; ++i) {
        // The source rectangle steps through the eight 64-pixel columns of the 512-wide texture
        // and wraps: sprite 9 gets column 1, at x = 64.
        RefPtr<Sprite> sprite =
            Sprite::createWithTexture(texture, Rect(static_cast<float>(i % 8) * 64, 0, 64, 64));
        sprite->setPosition(static_cast<float>(Random::nextInt(640)),
                            static_cast<float>(Random::nextInt(960)));
        board->addChild(sprite, i % 7);
        // The two offsets cancel out (20 - 20 and -10 + 10), so sprites do not wander off, and
        // repeating forever keeps the load steady however many frames are run.
        sprite->runAction(RepeatForever::create(Sequence::create({
            EaseSineInOut::create(MoveBy::create(0.5f, {20, -10})),
            EaseBackOut::create(MoveBy::create(0.5f, {-20, 10})),
        })));
        sprite->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
        sprite->runAction(RepeatForever::create(Sequence::create(
            {FadeTo::create(0.3f, 128), FadeTo::create(0.3f, 255), DelayTime::create(0.1f)})));
    }
    return scene;
}

void frameOfSprites(benchmark::State& state, std::shared_ptr<Renderer> renderer) {
    engine::testing::Stage stage;
    stage.director().setRenderer(renderer);
    stage.run(spriteScene(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        stage.step();
    }
    // Items are sprites, not frames: 100 iterations with 500 sprites count as 50,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameOfSpritesWithActionsNull(benchmark::State& state) {
    frameOfSprites(state, nullptr);
}

void BM_FrameOfSpritesWithActionsBuildingQuads(benchmark::State& state) {
    frameOfSprites(state, std::make_shared<CountingRenderer>());
}

} // namespace

BENCHMARK(BM_FrameOfSpritesWithActionsNull)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfSpritesWithActionsBuildingQuads)->Arg(500)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
