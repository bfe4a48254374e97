/*
 * Checks what the engine hands to the renderer when nodes are drawn: corner positions, texture
 * coordinates, colours, order and clipping. The fixture runs a scene on a test stage whose
 * renderer records quads; a test adds nodes, calls stage.step() and reads renderer->drawn(). Nodes
 * are placed in design units with y up while recorded corners are frame pixels with y down, so
 * design (x, y) becomes (x / 2, 480 - y / 2). Quad arrays run bottom left, bottom right, top left,
 * top right.
 */
#include "engine/render/Renderer.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/RecordingRenderer.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace engine;

namespace {

using engine::testing::RecordingRenderer;

// Both checks are non-fatal and report a line inside this helper, so the printed values are what
// tells one corner from another.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Members are initialised in declaration order before the constructor body, so the renderer, scene
// and texture exist when the body uses them. The stage comes first and is therefore destroyed
// last, after the fixture's own references are released.
struct DrawFixture : ::testing::Test {
    DrawFixture() {
        // A frame half the design size: every design point maps to half a pixel.
        RefPtr<GLView> view = GLView::createWithFrameSize(320, 480);
        // 320 / 640 and 480 / 960 are both 0.5, so ShowAll fits exactly and no border shifts the
        // expected pixels.
        view->setDesignResolutionSize(640, 960, ResolutionPolicy::ShowAll);
        stage.director().setOpenGLView(view);
        stage.director().setRenderer(renderer);
        stage.run(scene);
    }

    engine::testing::Stage stage;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    RefPtr<Scene> scene = Scene::create();
    // The tests derive texture coordinates from this size: pixels divided by 200 across and by 100
    // down.
    RefPtr<Texture2D> texture = Texture2D::create("atlas.png", 200, 100);
};

} // namespace

TEST_F(DrawFixture, SpriteQuadLandsInFramePixelsWithItsTextureRectangle) {
    RefPtr<Sprite> sprite = Sprite::createWithTexture(texture, Rect(100, 0, 100, 50));
    sprite->setPosition(320, 480);
    sprite->setOpacity(200);
    sprite->setColor({255, 128, 0});
    sprite->setBlendFunc(BlendFunc::kAdditive);
    scene->addChild(sprite);
    stage.step();

    // Fatal on purpose: indexing an empty recording below would be undefined.
    ASSERT_EQ(renderer->drawn().size(), 1u);
    const auto& drawn = renderer->drawn()[0];
    EXPECT_EQ(drawn.texture, texture.get());
    EXPECT_EQ(renderer->drawnWith("atlas.png").size(), 1u);
    EXPECT_EQ(drawn.blend, BlendFunc::kAdditive);
    // Design (270, 455)-(370, 505) -> pixels x 135..185, y from the top 240 - 12.5 .. 240 + 12.5.
    expectNear(drawn.quad.corners[0], {135, 252.5f});
    expectNear(drawn.quad.corners[3], {185, 227.5f});
    // u runs from 100 / 200 to 200 / 200 and v from 0 / 100 to 50 / 100. Since v grows downwards,
    // the bottom left corner takes the larger v.
    expectNear(drawn.quad.texCoords[0], {0.5f, 0.5f});
    expectNear(drawn.quad.texCoords[3], {1.0f, 0.0f});
    // Opacity arrives as the alpha value and does not scale red, green or blue.
    EXPECT_EQ(drawn.quad.colors[0], (Color4B{255, 128, 0, 200}));
}

TEST_F(DrawFixture, TrimmedFrameKeepsItsOriginalSizeAndDrawsAtItsOffset) {
    // The 20 x 10 image sits in a 40 x 30 original: left = (40 - 20) / 2 + 5 = 15, bottom = (30 -
    // 10) / 2 - 2 = 8.
    RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, Rect(0, 0, 20, 10), false, {5, -2}, {40, 30});
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(sprite->getContentSize(), (Size{40, 30}));
    // With the anchor in the corner, node space starts at the design origin, pixel (0, 480), so
    // (15, 8) lands 7.5 across and 4 up.
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    stage.step();
    ASSERT_EQ(renderer->drawn().size(), 1u);
    // Node space (15, 8)-(35, 18): centred in 40 x 30 and moved by the offset.
    expectNear(renderer->drawn()[0].quad.corners[0], {7.5f, 480 - 4});
    expectNear(renderer->drawn()[0].quad.corners[3], {17.5f, 480 - 9});
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
}

TEST_F(DrawFixture, RotatedFrameSamplesTheTurnedRegion) {
    // Stored turned clockwise: a 20 x 10 image covers 10 x 20 of the atlas at (50, 0).
    RefPtr<Sprite> sprite =
        Sprite::createWithSpriteFrame(SpriteFrame::create(texture, Rect(50, 0, 20, 10), true, {}, {20, 10}));
    // The turn affects only how the atlas is sampled; the node keeps the upright 20 x 10 size.
    EXPECT_EQ(sprite->getContentSize(), (Size{20, 10}));
    scene->addChild(sprite);
    stage.step();
    ASSERT_EQ(renderer->drawn().size(), 1u);
    // These three corners also fix the direction of the turn: a region stored counterclockwise
    // would put the image's bottom left at the region's bottom right.
    const Quad& quad = renderer->drawn()[0].quad;
    expectNear(quad.texCoords[0], {50 / 200.0f, 0});           // image bottom left: region top left
    expectNear(quad.texCoords[2], {60 / 200.0f, 0});           // image top left: region top right
    expectNear(quad.texCoords[3], {60 / 200.0f, 20 / 100.0f}); // image top right: region bottom right
}

TEST_F(DrawFixture, MissingImagesAndFramesBecomeVisiblePlaceholders) {
    RefPtr<Sprite> fromFile = Sprite::create("no-such-image.png");
    RefPtr<Sprite> fromFrame = Sprite::createWithSpriteFrameName("no-such-frame.png");
    // The loop borrows raw pointers; fromFile and fromFrame hold the references until the test
    // ends.
    for (Sprite* sprite : {fromFile.get(), fromFrame.get()}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isPlaceholder());
        EXPECT_EQ(sprite->getContentSize(), Sprite::kPlaceholderSize);
        scene->addChild(sprite);
    }
    stage.step();
    ASSERT_EQ(renderer->drawn().size(), 2u);
    for (const auto& drawn : renderer->drawn()) {
        EXPECT_EQ(drawn.texture, nullptr);
        EXPECT_EQ(drawn.quad.colors[0], Sprite::kPlaceholderColor);
    }
}

// Red serves as each layer's label. Children are added as z 1, -1, 0, so insertion order cannot
// pass for drawing order. Labels 5 and 6 are missing because hiding a node hides its subtree, and
// 7 because its alpha is 0.
TEST_F(DrawFixture, DrawingOrderFollowsZWithTheParentBetweenNegativeAndPositiveChildren) {
    RefPtr<LayerColor> parent = LayerColor::create({1, 0, 0, 255}, 10, 10);
    parent->addChild(LayerColor::create({2, 0, 0, 255}, 10, 10), 1);
    parent->addChild(LayerColor::create({3, 0, 0, 255}, 10, 10), -1);
    parent->addChild(LayerColor::create({4, 0, 0, 255}, 10, 10), 0);
    RefPtr<Node> hidden = LayerColor::create({5, 0, 0, 255}, 10, 10);
    hidden->addChild(LayerColor::create({6, 0, 0, 255}, 10, 10));
    hidden->setVisible(false);
    parent->addChild(hidden, 2);
    RefPtr<Node> transparent = LayerColor::create({7, 0, 0, 0}, 10, 10);
    parent->addChild(transparent, 3);
    scene->addChild(parent);
    stage.step();

    std::vector<int> order;
    for (const auto& drawn : renderer->drawn()) {
        order.push_back(drawn.quad.colors[0].r);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 2}));
}

TEST_F(DrawFixture, SpritesWhollyOutsideTheClipAreSkipped) {
    RefPtr<Sprite> inside = Sprite::createWithTexture(texture, Rect(0, 0, 10, 10));
    RefPtr<Sprite> outside = Sprite::createWithTexture(texture, Rect(0, 0, 10, 10));
    // Design y 900 is pixel y 480 - 450 = 30, inside the clip's 0 to 100; design y 100 is pixel y
    // 430, far below it.
    inside->setPosition(100, 900);
    outside->setPosition(100, 100);
    scene->addChild(inside);
    scene->addChild(outside);
    renderer->pushClip({0, 0, 320, 100});
    stage.step();
    renderer->popClip();
    ASSERT_EQ(renderer->drawn().size(), 1u);
    EXPECT_EQ(renderer->drawn()[0].clip, (Rect{0, 0, 320, 100}));
    // Two quads rather than three: the recording covers the latest frame only, and with the clip
    // popped both sprites are drawn.
    stage.step();
    EXPECT_EQ(renderer->drawn().size(), 2u);
}

// Red goes from 0 to 200, so a corner's red shows how far along the direction it lies: on the
// diagonal the bottom left has 0, the top right 200 and the other two sit halfway at 100.
TEST_F(DrawFixture, AGradientRunsFromItsStartColourToItsEndColourAlongItsDirection) {
    struct Case {
        Vec2 direction;
        // Red of the corners bottom left, bottom right, top left, top right.
        int red[4];
    };
    const Case cases[] = {
        {{0, -1}, {200, 200, 0, 0}},  // downwards: start at the top
        {{1, 0}, {0, 200, 0, 200}},   // to the right: start at the left
        {{1, 1}, {0, 100, 100, 200}}, // diagonal
    };
    for (const Case& c : cases) {
        RefPtr<LayerGradient> gradient = LayerGradient::create({0, 0, 0, 255}, {200, 0, 0, 128}, c.direction);
        // Drops the previous case's gradient, so that one quad is drawn per case.
        scene->removeAllChildren();
        scene->addChild(gradient);
        stage.step();
        ASSERT_EQ(renderer->drawn().size(), 1u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(renderer->drawn()[0].quad.colors[i].r, c.red[i], 1) << i;
        }
    }
    // No size was given to create(), and the top right corner still reaches the frame's edge: the
    // layer fills the stage.
    expectNear(renderer->drawn()[0].quad.corners[3], {320, 0});
}

TEST_F(DrawFixture, ASpriteFromAnImageFileTakesTheImagesSizeThroughTheCaches) {
    // A 3 x 2 red PNG, written where the asset lookup finds it.
    const std::vector<std::uint8_t> png = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d,
        0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
        0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0,
        0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    FileUtils* files = FileUtils::getInstance();
    ASSERT_TRUE(files->writeDataToFile(png, "art/red.png"));
    // Must precede Sprite::create(): the file lies in art/ but is asked for as plain "red.png",
    // and an image that is not found gives a placeholder.
    files->addSearchPath(stage.writablePath() + "art/");

    RefPtr<Sprite> sprite = Sprite::create("red.png");
    EXPECT_FALSE(sprite->isPlaceholder());
    EXPECT_EQ(sprite->getContentSize(), (Size{3, 2}));
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 3);
    scene->addChild(sprite);
    stage.step();
    ASSERT_EQ(renderer->drawn().size(), 1u);
    EXPECT_EQ(renderer->drawn()[0].texture, sprite->getTexture());
}
