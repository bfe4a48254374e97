#include "engine/formats/ParticleConfig.h"
#include "FixtureText.h"
#include "engine/formats/Inflate.h"
#include "engine/formats/PropertyList.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::formats;

namespace {

ParticleConfig readFixture(const std::string& name) {
    RefPtr<Dictionary> root = parsePropertyListDictionary(fixtureText(name));
    EXPECT_TRUE(root);
    ParticleConfig config;
    std::string error;
    if (root) {
        EXPECT_TRUE(readParticleConfig(*root, config, error)) << error;
    }
    return config;
}

} // namespace

TEST(ParticleConfig, GravityEmitterWithEmbeddedImageData) {
    ParticleConfig config = readFixture("particle_gravity.plist");
    EXPECT_EQ(config.mode, EmitterMode::Gravity);
    EXPECT_EQ(config.maxParticles, 50);
    EXPECT_EQ(config.duration, -1);
    EXPECT_FLOAT_EQ(config.lifespan, 0.5f);
    EXPECT_EQ(config.lifespanVariance, 0);     // <integer></integer>
    EXPECT_EQ(config.radialAcceleration, 0);   // <integer/>
    EXPECT_FLOAT_EQ(config.emissionRate, 100); // maxParticles / lifespan
    EXPECT_FLOAT_EQ(config.gravity.y, -200.5f);
    EXPECT_EQ(config.angle, 90);
    EXPECT_EQ(config.speed, 120);
    EXPECT_EQ(config.finishSize, -1);
    EXPECT_EQ(config.startColor, (Color4F{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(config.finishColor.a, 0);
    EXPECT_EQ(config.blendSource, 770);
    EXPECT_EQ(config.blendDestination, 1);
    EXPECT_EQ(config.textureFileName, "spark.png");
    // The fixture's data is a gzip stream with dynamic Huffman blocks.
    std::string payload = fixtureText("payload.txt");
    EXPECT_EQ(std::string(config.textureImageBytes.begin(), config.textureImageBytes.end()), payload);
    EXPECT_TRUE(config.warnings.empty());
}

TEST(ParticleConfig, RadiusEmitterIsCappedAndAdditive) {
    ParticleConfig config = readFixture("particle_radius.plist");
    EXPECT_EQ(config.mode, EmitterMode::Radius);
    EXPECT_EQ(config.maxParticles, kMaxParticles);
    EXPECT_EQ(config.maxRadius, 100);
    EXPECT_EQ(config.minRadius, 10);
    EXPECT_EQ(config.rotatePerSecond, 180);
    EXPECT_EQ(config.blendDestination, 1);
    EXPECT_TRUE(config.textureImageBytes.empty());
    EXPECT_EQ(config.warnings.size(), 1u);
}

TEST(ParticleConfig, RefusesDictionariesThatDescribeNoEmitter) {
    for (const char* xml :
         {"<plist><dict/></plist>", "<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>",
          "<plist><dict><key>maxParticles</key><integer>5</integer>"
          "<key>emitterType</key><integer>4</integer></dict></plist>"}) {
        SCOPED_TRACE(xml);
        RefPtr<Dictionary> root = parsePropertyListDictionary(xml);
        ASSERT_TRUE(root);
        ParticleConfig config;
        std::string error;
        EXPECT_FALSE(readParticleConfig(*root, config, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Inflate, DecodesZlibAndStoredStreamsAndRefusesDamagedOnes) {
    std::vector<std::uint8_t> compressed;
    std::vector<std::uint8_t> out;
    std::string error;
    // zlib, fixed Huffman codes with a back reference.
    ASSERT_TRUE(decodeBase64("eNrLyFTIACEADCwCtA==", compressed));
    ASSERT_TRUE(inflateData(compressed, out, error)) << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), "hi hi hi");
    // Raw stored block.
    std::vector<std::uint8_t> stored = {0x01, 3, 0, 0xFC, 0xFF, 'a', 'b', 'c'};
    ASSERT_TRUE(inflateData(stored, out, error)) << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), "abc");

    std::vector<std::vector<std::uint8_t>> damaged = {
        {0x01, 3, 0, 0xFC, 0xFE, 'a', 'b', 'c'}, // length check wrong
        {0x01, 9, 0, 0xF6, 0xFF, 'a'},           // shorter than it says
        {0x07},                                  // reserved block type
        {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3},    // gzip header only
        {},
    };
    for (const auto& bytes : damaged) {
        EXPECT_FALSE(inflateData(bytes, out, error));
    }
    // The output cap holds even for a valid stream.
    ASSERT_TRUE(decodeBase64("eNrLyFTIACEADCwCtA==", compressed));
    EXPECT_FALSE(inflateData(compressed, out, error, 4));

    EXPECT_TRUE(decodeBase64("aGVs\nbG8", compressed));
    EXPECT_EQ(std::string(compressed.begin(), compressed.end()), "hello");
    EXPECT_FALSE(decodeBase64("aGVs*bG8=", compressed));
    EXPECT_FALSE(decodeBase64("aG=Vs", compressed));
}
