/*
 * Checks the reading of particle emitters from property lists and the inflating of the compressed
 * image data they may embed. The emitter tests go from fixture text through the property list
 * parser to a config, then compare its fields and warnings. The inflate tests work on hand-built
 * streams, so each damaged one differs from a good one in a known place. In both readers a refusal
 * comes with an error text, and a refused stream leaves the output empty.
 */
#include "engine/formats/ParticleConfig.h"
#include "FixtureText.h"
#include "engine/formats/Inflate.h"
#include "engine/formats/PropertyList.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::formats;

namespace {

// EXPECT is used because ASSERT returns without a value and cannot stand in a function that
// returns one. After a failed parse the test goes on with a default config.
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
    // The embedded text must pass through both Base64 and gzip to equal the payload file.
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
    // The fixture asks for more particles than the cap; that is reported as a warning and does not
    // refuse the emitter.
    EXPECT_EQ(config.warnings.size(), 1u);
}

TEST(ParticleConfig, RefusesDictionariesThatDescribeNoEmitter) {
    // The three rows have no particle count, a count of zero, and an emitter type outside the
    // known ones.
    for (const char* xml :
         {"<plist><dict/></plist>", "<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>",
          "<plist><dict><key>maxParticles</key><integer>5</integer>"
          "<key>emitterType</key><integer>4</integer></dict></plist>"}) {
        SCOPED_TRACE(xml);
        RefPtr<Dictionary> root = parsePropertyListDictionary(xml);
        // The XML itself must parse, so that the refusal below comes from the config reader.
        ASSERT_TRUE(root);
        ParticleConfig config;
        std::string error;
        EXPECT_FALSE(readParticleConfig(*root, config, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Inflate, DecodesZlibGzipAndRawStreamsAndRefusesDamagedOnes) {
    using Bytes = std::vector<std::uint8_t>;
    // "hi hi hi": zlib with fixed Huffman codes and a back reference, then stored in each of
    // the three wrappings.
    const Bytes zlib = {0x78, 0x9C, 0xCB, 0xC8, 0x54, 0xC8, 0x00, 0x21, 0x00, 0x0C, 0x2C, 0x02, 0xB4};
    // A stored block gives its length low byte first, 3 0, then the same bits inverted, FC FF,
    // then the bytes themselves.
    const Bytes storedZlib = {0x78, 0x01, 0x01, 3, 0, 0xFC, 0xFF, 'a', 'b', 'c', 0x02, 0x4D, 0x01, 0x27};
    const Bytes raw = {0x01, 3, 0, 0xFC, 0xFF, 'a', 'b', 'c'};
    // Ten header bytes and eight of stored block put the CRC at index 18 and the length at 22, the
    // places the damaged cases below overwrite.
    const Bytes gzip = {0x1F, 0x8B, 8,   0,   0,   0,    0,    0,    0,    3, 0x01, 3, 0,
                        0xFC, 0xFF, 'a', 'b', 'c', 0xC2, 0x41, 0x24, 0x35, 3, 0,    0, 0};
    struct Good {
        const char* name;
        Bytes bytes;
        const char* text;
    };
    const Good kGood[] = {{"zlib", zlib, "hi hi hi"},
                          {"stored zlib", storedZlib, "abc"},
                          {"raw", raw, "abc"},
                          {"gzip", gzip, "abc"}};
    std::vector<std::uint8_t> out;
    std::string error;
    for (const auto& c : kGood) {
        ASSERT_TRUE(inflateData(c.bytes, out, error)) << c.name << ": " << error;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.text) << c.name;
    }

    // The stream is taken by value, so the good one stays intact for the next case.
    auto with = [](Bytes bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    Bytes trailing = zlib;
    trailing.push_back(0);
    struct Bad {
        const char* name;
        Bytes bytes;
    };
    // Each row breaks one rule. In "shorter than it says" the length 9 and its inverse F6 agree,
    // but one byte follows. The byte 0x07 sets the final bit and block type 11, which deflate
    // reserves.
    const Bad kBad[] = {
        {"Adler trailer flipped", with(zlib, zlib.size() - 1, 0xB5)},
        {"CRC trailer flipped", with(gzip, 18, 0xC3)},
        {"gzip length wrong", with(gzip, 22, 4)},
        {"zlib without its trailer", Bytes(zlib.begin(), zlib.end() - 4)},
        {"gzip without its trailer", Bytes(gzip.begin(), gzip.end() - 8)},
        {"bytes after the stream", trailing},
        {"stored length check wrong", with(raw, 4, 0xFE)},
        {"shorter than it says", {0x01, 9, 0, 0xF6, 0xFF, 'a'}},
        {"reserved block type", {0x07}},
        {"gzip header only", {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}},
        {"nothing", {}},
    };
    for (const auto& c : kBad) {
        // Filled beforehand, so the check below shows that a refusal clears old output.
        out = {1, 2, 3};
        EXPECT_FALSE(inflateData(c.bytes, out, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    // The output cap holds even for a valid stream; exactly the cap is allowed.
    EXPECT_FALSE(inflateData(zlib, out, error, 7));
    EXPECT_EQ(error, "inflated data too large");
    // "hi hi hi" is 8 bytes, so a cap of 7 is one short and 8 just fits.
    EXPECT_TRUE(inflateData(zlib, out, error, 8)) << error;
}

// A raw deflate stream in fixed Huffman codes: one zero literal, then `repeats` copies of
// 258 bytes from one back, then the end of the block: 13 bits for every 258 bytes out.
std::vector<std::uint8_t> zeroBomb(int repeats) {
    std::vector<std::uint8_t> bytes;
    // Starting at 8 makes the first bit append a byte.
    int used = 8;
    auto bit = [&](unsigned b) {
        if (used == 8) {
            bytes.push_back(0);
            used = 0;
        }
        // Each byte fills from its lowest bit upwards, the order deflate reads in.
        bytes.back() = static_cast<std::uint8_t>(bytes.back() | (b << used++));
    };
    auto code = [&](unsigned value, int length) { // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i) {
            bit((value >> i) & 1);
        }
    };
    bit(1); // final block
    bit(1); // fixed codes (type 01, low bit first)
    bit(0);
    code(0x30, 8); // literal 0
    for (int i = 0; i < repeats; ++i) {
        // The fixed codes for lengths 257 and up are split by size; 0xC5 stands for symbol 285,
        // length 258, which takes no extra bits. Distance 1 overlaps the output being written, so
        // the single zero is repeated.
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    code(0, 7); // end of block
    return bytes;
}

TEST(Inflate, ABombStopsAtTheCap) {
    // 4000 copies at 13 bits, with 18 bits around them, make 6503 bytes that inflate to 1032001.
    std::vector<std::uint8_t> bomb = zeroBomb(4000);
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(inflateData(bomb, out, error)) << error;
    EXPECT_EQ(out.size(), 4000u * 258 + 1);
    // After 387 copies the output holds 99847 bytes, so the next copy would pass the cap. The
    // decoder has to stop there and discard what it has written.
    EXPECT_FALSE(inflateData(bomb, out, error, 100000));
    EXPECT_EQ(error, "inflated data too large");
    EXPECT_TRUE(out.empty());
}
