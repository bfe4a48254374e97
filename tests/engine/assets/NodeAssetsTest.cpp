/*
 * Checks the nodes that draw from image files: nine-slice sprites, sprite batches, render textures
 * and particle systems. The helpers build a particle file in memory, including an image that is
 * compressed and then written as text inside it. Tests that need frames create a Stage, then call
 * useAssetFolders, and run a scene before they advance time. What was drawn is read from a
 * RecordingRenderer, and particle state directly from the system.
 */
#include "AssetFixture.h"
#include "engine/base/Base64.h"
#include "engine/base/Random.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/testing/Stage.h"

using namespace engine;
using tktest::AssetTest;
using tktest::LogCapture;
using tktest::RecordingRenderer;

namespace {

// The encoder takes a string, so the bytes are copied into one first; zero bytes survive because
// the length comes from the iterators.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    return Base64::encode(std::string(bytes.begin(), bytes.end()));
}

// Computes the checksum that the gzip trailer needs, one bit at a time and without a table, which
// is fast enough for test images. Empty input gives 0, the inverse of the starting value.
std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

// A gzip member holding the bytes in stored deflate blocks.
std::vector<std::uint8_t> gzipStored(const std::vector<std::uint8_t>& bytes) {
    // A fixed ten-byte gzip header. It announces no optional fields, so the first deflate block
    // follows directly.
    std::vector<std::uint8_t> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets the one final block that a deflate
    // stream must have.
    do {
        // A stored block holds its length in 16 bits, so longer input is split: 70000 bytes become
        // blocks of 65535 and 4465.
        std::size_t length = std::min<std::size_t>(65535, bytes.size() - at);
        bool last = at + length == bytes.size();
        // Only the lowest bit is ever set, to mark the last block; the remaining zero bits mean
        // stored data and padding.
        out.push_back(last ? 1 : 0);
        // The length goes out low byte first, followed by its complement in the same order. A
        // length of 300, or 0x012C, is written as 2C 01 D3 FE.
        out.push_back(length & 0xFF);
        out.push_back(length >> 8);
        out.push_back(~length & 0xFF);
        out.push_back((~length >> 8) & 0xFF);
        out.insert(out.end(), bytes.begin() + at, bytes.begin() + at + length);
        at += length;
    } while (at < bytes.size());
    // The trailer is the checksum and then the uncompressed size, in this order, each as four
    // bytes with the lowest first.
    for (std::uint32_t word : {crc32(bytes), static_cast<std::uint32_t>(bytes.size())}) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    return out;
}

// Builds a small particle file with white particles, a cap of 50 and a lifespan of 0.5 s, which
// gives 50 / 0.5 = 100 births a second. The extra text goes in unescaped just before the
// dictionary closes, so it must consist of whole key and value pairs. It may repeat a key from
// above: the trail test does so to get a longer lifespan.
std::string particlePlist(const std::string& extraKeys) {
    return "<plist><dict><key>maxParticles</key><integer>50</integer>"
           "<key>particleLifespan</key><real>0.5</real><key>startParticleSize</key><real>8</real>"
           "<key>startColorAlpha</key><real>1</real><key>startColorRed</key><real>1</real>"
           "<key>startColorGreen</key><real>1</real><key>startColorBlue</key><real>1</real>" +
           extraKeys + "</dict></plist>";
}

} // namespace

TEST_F(AssetTest, Scale9SpriteKeepsCornersAndStretchesTheMiddle) {
    writePng("box.png", 30, 30);
    // The rectangle is the part that stretches; in a 30 x 30 image it leaves a border 10 pixels
    // wide on each side.
    RefPtr<Scale9Sprite> box = Scale9Sprite::create("box.png", Rect(10, 10, 10, 10));
    EXPECT_EQ(box->getContentSize(), Size(30, 30));
    box->setPreferredSize(Size(100, 50));
    EXPECT_EQ(box->getContentSize(), Size(100, 50));
    ASSERT_EQ(box->getChildrenCount(), 9u);
    // A slice's position is its lower left corner in the node, while its texture rectangle counts
    // from the top of the image. For the middle slice the scales are (100 - 20) / 10 = 8 across
    // and (50 - 20) / 10 = 3 up.
    struct Expected {
        Vec2 position;
        float scaleX, scaleY;
        Rect textureRect;
    };
    // Row-major from the top left; node space has y up.
    const Expected kSlices[9] = {
        {{0, 40}, 1, 1, {0, 0, 10, 10}},    {{10, 40}, 8, 1, {10, 0, 10, 10}},
        {{90, 40}, 1, 1, {20, 0, 10, 10}},  {{0, 10}, 1, 3, {0, 10, 10, 10}},
        {{10, 10}, 8, 3, {10, 10, 10, 10}}, {{90, 10}, 1, 3, {20, 10, 10, 10}},
        {{0, 0}, 1, 1, {0, 20, 10, 10}},    {{10, 0}, 8, 1, {10, 20, 10, 10}},
        {{90, 0}, 1, 1, {20, 20, 10, 10}},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        auto* slice = dynamic_cast<Sprite*>(box->getChildren()[i].get());
        ASSERT_NE(slice, nullptr);
        EXPECT_EQ(slice->getPosition(), kSlices[i].position);
        EXPECT_FLOAT_EQ(slice->getScaleX(), kSlices[i].scaleX);
        EXPECT_FLOAT_EQ(slice->getScaleY(), kSlices[i].scaleY);
        EXPECT_EQ(slice->getTextureRect(), kSlices[i].textureRect);
    }

    // Smaller than its corners: they shrink together and the middle vanishes.
    box->setPreferredSize(Size(10, 10));
    auto* topLeft = dynamic_cast<Sprite*>(box->getChildren()[0].get());
    // Two corners of 10 need 20 but only 10 is there, so they are scaled by 10 / 20 = 0.5. The top
    // left one is then 5 high and sits at y = 10 - 5 = 5.
    EXPECT_FLOAT_EQ(topLeft->getScaleX(), 0.5f);
    EXPECT_EQ(topLeft->getPosition(), Vec2(0, 5));
    EXPECT_FALSE(box->getChildren()[4]->isVisible());

    box->setOpacity(100);
    // Opacity set on the box reaches its slices, even the middle one that is hidden at this size.
    EXPECT_EQ(box->getChildren()[4]->getDisplayedOpacity(), 100);
}

TEST_F(AssetTest, Scale9SpriteSlicesRotatedFramesAndStandsInForMissingImages) {
    writePng("sheets/ui.png", 128, 64);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/ui.plist"));
    // Icon_Turned is 40 x 20, stored turned at (64, 0): its top left corner lies at the region's top right.
    RefPtr<Scale9Sprite> turned =
        Scale9Sprite::createWithSpriteFrameName("Icon_Turned.png", Rect(10, 5, 20, 10));
    EXPECT_EQ(turned->getContentSize(), Size(40, 20));
    auto* topLeft = dynamic_cast<Sprite*>(turned->getChildren()[0].get());
    ASSERT_NE(topLeft, nullptr);
    EXPECT_TRUE(topLeft->isTextureRectRotated());
    // Turned, the frame covers 20 x 40 pixels of the sheet, so its right edge is at 64 + 20 = 84.
    // The 10 x 5 corner slice is 5 pixels wide there and starts at 84 - 5 = 79. The rectangle
    // itself keeps the unturned size of 10 x 5.
    EXPECT_EQ(topLeft->getTextureRect(), Rect(79, 0, 10, 5));

    LogCapture log;
    RefPtr<Scale9Sprite> missing = Scale9Sprite::create("Background_NameBox.png", Rect(10, 10, 4, 4));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isPlaceholder());
    // The placeholder must follow the preferred size too, so that a layout keeps its shape without
    // the image. Its single child is scaled to fill the width.
    missing->setPreferredSize(Size(350, 54));
    EXPECT_EQ(missing->getContentSize(), Size(350, 54));
    Node* stand = missing->getChildren().at(0).get();
    EXPECT_FLOAT_EQ(stand->getContentSize().width * stand->getScaleX(), 350);
    EXPECT_GE(log.countContaining("Background_NameBox.png"), 1u);

    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("sheets/ui.png");
    ASSERT_NE(batch->getTexture(), nullptr);
    EXPECT_EQ(batch->getTexture()->getPixelsWide(), 128);
}

TEST_F(AssetTest, RenderTextureClearsDrawsNodesIntoItselfAndSaves) {
    engine::testing::Stage stage;
    useAssetFolders();
    auto renderer = std::make_shared<RecordingRenderer>();
    stage.director().setRenderer(renderer);
    RefPtr<RenderTexture> target = RenderTexture::create(20, 10);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->getContentSize(), Size(20, 10));
    EXPECT_EQ(target->getSprite()->getContentSize(), Size(20, 10));
    // A target without any area is refused with a null pointer.
    EXPECT_FALSE(RenderTexture::create(0, 10));

    RefPtr<Sprite> dot = Sprite::createWithTexture(target->getTexture(), Rect(0, 0, 2, 2));
    dot->setPosition(5, 3);
    target->beginWithClear(1, 0, 0, 1);
    target->drawNode(dot);
    target->end();
    ASSERT_EQ(renderer->targets.size(), 2u);
    // Beginning makes the texture the render target and ending puts the null target back, so later
    // drawing no longer lands in the texture.
    EXPECT_EQ(renderer->targets[0], target->getTexture());
    EXPECT_EQ(renderer->targets[1], nullptr);
    ASSERT_EQ(renderer->quads.size(), 1u);
    // The dot's centre (5, 3), y up in a 10-pixel-high texture, is pixel row 7.
    const Quad& quad = renderer->quads[0].quad;
    // The 2 x 2 dot spans x 4 to 6 and y 2 to 4. Flipped in a height of 10, its lower edge becomes
    // row 10 - 2 = 8 and its upper edge row 10 - 4 = 6.
    EXPECT_EQ(quad.corners[0], Vec2(4, 8));
    EXPECT_EQ(quad.corners[3], Vec2(6, 6));

    // Outside begin/end nothing is drawn.
    target->drawNode(dot);
    EXPECT_EQ(renderer->quads.size(), 1u);

    ASSERT_TRUE(target->saveToFile("stroke.png"));
    std::vector<std::uint8_t> bytes =
        FileUtils::getInstance()->getDataFromFile(FileUtils::getInstance()->getWritablePath() + "stroke.png");
    std::string error;
    auto saved = decodeImage(bytes, error);
    ASSERT_NE(saved, nullptr) << error;
    EXPECT_EQ(saved->width, 20);
    // The last pixel is far from the dot, so it must hold the red of the clear.
    EXPECT_EQ(saved->pixel(19, 9)[0], 255);
    EXPECT_EQ(saved->pixel(19, 9)[1], 0);
}

TEST_F(AssetTest, ParticleSystemEmitsUpToItsCapWithAnEmbeddedTexture) {
    // The width of 4 is what identifies this image again once it has been through the particle
    // file.
    ImagePixels spark(4, 4);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodePng(spark, png));
    // The file name refers to an image that was never written, so a texture can only come from the
    // embedded data.
    writeText("spark.plist",
              particlePlist("<key>gravityy</key><real>-100</real><key>speed</key><real>0</real>"
                            "<key>textureFileName</key><string>not_shipped.png</string>"
                            "<key>textureImageData</key><string>" +
                            base64(gzipStored(png)) + "</string>"));
    engine::testing::Stage stage;
    useAssetFolders();
    auto renderer = std::make_shared<RecordingRenderer>();
    stage.director().setRenderer(renderer);
    RefPtr<Scene> scene = Scene::create();
    RefPtr<ParticleSystem> system = ParticleSystem::create("spark.plist");
    ASSERT_TRUE(system);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4);
    scene->addChild(system);
    stage.run(scene);

    Random::seed(42);
    // The next number is noted and the seed set again, so the same number must still come up after
    // the particles have run. A system that drew from the shared sequence would move it on.
    long expected = Random::next();
    Random::seed(42);
    stage.advance(0.25);
    // 100 a second (50 / 0.5 s): about 25 after a quarter second, never more than 50.
    EXPECT_NEAR(static_cast<double>(system->getParticleCount()), 25, 2);
    stage.advance(1.0);
    EXPECT_LE(system->getParticleCount(), 50u);
    // After 1.25 s births and deaths balance: 100 a second living 0.5 s each keep about 50 alive,
    // a little fewer while new ones are due.
    EXPECT_GE(system->getParticleCount(), 45u);
    // Particles fall under gravity; the game's random sequence is untouched by them.
    for (const ParticleSystem::Particle& particle : system->particles()) {
        EXPECT_LE(particle.position.y, 0);
    }
    EXPECT_EQ(Random::next(), expected);
    // Quads of the earlier frames are dropped, so the next step alone is counted, with one quad
    // for each particle.
    renderer->quads.clear();
    stage.step();
    EXPECT_EQ(renderer->quads.size(), system->getParticleCount());
    EXPECT_EQ(renderer->quads.at(0).texture, system->getTexture());
}

TEST_F(AssetTest, ParticleSystemFinishesAndRemovesItself) {
    writeText("ring.plist",
              particlePlist("<key>emitterType</key><integer>1</integer>"
                            "<key>maxRadius</key><real>100</real><key>minRadius</key><real>0</real>"
                            "<key>duration</key><real>0.5</real><key>blendAdditive</key><true/>"));
    LogCapture log;
    engine::testing::Stage stage;
    useAssetFolders();
    RefPtr<Scene> scene = Scene::create();
    RefPtr<ParticleSystem> system = ParticleSystem::create("ring.plist");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getTexture(), nullptr); // drawn as squares
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::kAdditive);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    stage.run(scene);
    stage.step();
    stage.step();
    // The first particle is read next, so there must be at least one; otherwise the index would be
    // out of range.
    ASSERT_GT(system->getParticleCount(), 0u);
    // Radius mode: born on the circle of radius 100, drawn in towards the centre.
    float firstRadius = system->particles()[0].position.length();
    // The steps so far have already drawn the particle in a little, hence the wide tolerance.
    EXPECT_NEAR(firstRadius, 100, 10);
    // This is short enough for the first particle to stay alive within its 0.5 s, so both radii
    // belong to the same one.
    stage.advance(0.2);
    EXPECT_LT(system->particles()[0].position.length(), firstRadius);

    // More than the 0.5 s of emission has now passed, but the last particles born still have time
    // to live, so the node stays in the scene.
    stage.advance(0.4);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParent(), scene.get());
    // By now the last particles have died as well, and only then does the node leave its parent.
    // The test's own reference keeps it alive to be asked.
    stage.advance(0.6);
    EXPECT_EQ(system->getParent(), nullptr);

    EXPECT_FALSE(ParticleSystem::create("missing.plist"));
    // A cap of zero can't give a usable system, so the file is refused and logged once under its
    // name.
    writeText("bad.plist", "<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>");
    EXPECT_FALSE(ParticleSystem::create("bad.plist"));
    EXPECT_EQ(log.countContaining("bad.plist"), 1u);
}

TEST_F(AssetTest, FreeParticlesStayWhereTheyWereBornWhenTheEmitterMoves) {
    // The lifespan of 5 replaces the helper's 0.5, so particles outlive the whole test and are
    // born at 50 / 5 = 10 a second.
    writeText("trail.plist", particlePlist("<key>particleLifespan</key><real>5</real>"));
    engine::testing::Stage stage;
    useAssetFolders();
    RefPtr<Scene> scene = Scene::create();
    RefPtr<ParticleSystem> trail = ParticleSystem::create("trail.plist");
    ASSERT_TRUE(trail);
    EXPECT_EQ(trail->getPositionType(), ParticleSystem::PositionType::Free);
    trail->setPosition(100, 100);
    scene->addChild(trail);
    stage.run(scene);
    stage.advance(0.5); // 10 a second
    ASSERT_GT(trail->getParticleCount(), 0u);
    // A copy, so the same birth data is used for all the comparisons below.
    const ParticleSystem::Particle first = trail->particles()[0];
    Vec2 bornAt = trail->drawnPosition(first);

    trail->setPosition(300, 100);
    // The emitter moves 200 to the right, so the position inside it moves 200 to the left and the
    // particle stays put in the scene.
    EXPECT_FLOAT_EQ(trail->drawnPosition(first).x, bornAt.x - 200);
    trail->setPositionType(ParticleSystem::PositionType::Relative);
    // A relative particle is drawn at its stored position and so travels with the emitter.
    EXPECT_FLOAT_EQ(trail->drawnPosition(first).x, first.position.x);
}
