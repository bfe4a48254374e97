// Every prefix of each fixture, and each fixture with single bytes overwritten, goes through the
// readers: they must answer (true or false) without reading out of bounds or hanging. Runs under
// the sanitizers, which turn any stray read into a failure.

#include "FixtureText.h"
#include "engine/formats/BitmapFontFile.h"
#include "engine/formats/Inflate.h"
#include "engine/formats/ParticleConfig.h"
#include "engine/formats/PropertyList.h"
#include "engine/formats/SpriteSheet.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::formats;

namespace {

void readAll(const std::string& text) {
    if (RefPtr<Dictionary> root = parsePropertyListDictionary(text)) {
        SpriteSheet sheet;
        ParticleConfig config;
        std::string error;
        readSpriteSheet(*root, sheet, error);
        readParticleConfig(*root, config, error);
    }
    BitmapFontFile font;
    std::string error;
    parseBitmapFontFile(text, font, error);
}

// Overwrites every `stride`-th byte, one at a time, with characters that matter to the readers.
void readCorrupted(const std::string& text, std::size_t stride) {
    for (std::size_t at = 0; at < text.size(); at += stride) {
        for (char replacement : {'<', '>', '/', '"', '=', '{', '\0', '\xFF'}) {
            std::string damaged = text;
            damaged[at] = replacement;
            readAll(damaged);
        }
    }
}

} // namespace

TEST(DamagedInput, ReadersSurviveTruncatedAndCorruptedFiles) {
    for (const char* name : {"sheet_format2.plist", "sheet_format3.plist", "font.fnt",
                             "particle_gravity.plist", "particle_radius.plist"}) {
        SCOPED_TRACE(name);
        std::string text = fixtureText(name);
        ASSERT_FALSE(text.empty());
        for (std::size_t length = 0; length <= text.size(); length += 9) {
            readAll(text.substr(0, length));
        }
        readCorrupted(text, 17);
    }
}

TEST(DamagedInput, InflateRefusesEveryTruncationOfAStream) {
    RefPtr<Dictionary> root = parsePropertyListDictionary(fixtureText("particle_gravity.plist"));
    ASSERT_TRUE(root);
    std::vector<std::uint8_t> gzip;
    ASSERT_TRUE(decodeBase64(root->valueForKey("textureImageData"), gzip));
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(inflateData(gzip, out, error)) << error;
    // The gzip trailer (8 bytes) is not needed; anything shorter than the deflate data is refused.
    for (std::size_t length = 0; length + 8 < gzip.size(); ++length) {
        std::vector<std::uint8_t> cut(gzip.begin(), gzip.begin() + static_cast<long>(length));
        EXPECT_FALSE(inflateData(cut, out, error)) << length;
    }
    for (std::size_t at = 10; at < gzip.size(); ++at) {
        std::vector<std::uint8_t> flipped = gzip;
        flipped[at] ^= 0x55;
        inflateData(flipped, out, error); // may or may not decode; must not misbehave
    }
}
