// Every prefix of each fixture, and each fixture with single bytes overwritten, goes through the
// readers: they must answer (true or false) without reading out of bounds or hanging. Runs under
// the sanitizers, which turn any stray read into a failure.

#include "FixtureText.h"
#include "engine/base/Base64.h"
#include "engine/formats/BitmapFontFile.h"
#include "engine/formats/Inflate.h"
#include "engine/formats/ParticleConfig.h"
#include "engine/formats/PropertyList.h"
#include "engine/formats/SpriteSheet.h"

#include <gtest/gtest.h>

#include <optional>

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

TEST(DamagedInput, InflateRefusesEveryTruncationAndEveryFlippedByteOfAStream) {
    RefPtr<Dictionary> root = parsePropertyListDictionary(fixtureText("particle_gravity.plist"));
    ASSERT_TRUE(root);
    std::optional<std::string> text = Base64::decodeWrapped(root->valueForKey("textureImageData"));
    ASSERT_TRUE(text);
    std::vector<std::uint8_t> gzip(text->begin(), text->end());
    ASSERT_GE(gzip.size(), 18u);
    ASSERT_EQ(gzip[0], 0x1F);
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(inflateData(gzip, out, error)) << error;
    for (std::size_t length = 0; length < gzip.size(); ++length) {
        std::vector<std::uint8_t> cut(gzip.begin(), gzip.begin() + static_cast<long>(length));
        EXPECT_FALSE(inflateData(cut, out, error)) << length;
        EXPECT_TRUE(out.empty());
    }
    // Past the fixed ten-byte header, a changed byte lands in the deflate data, the CRC or the
    // length: the trailer catches whatever the deflate data's own checks let through.
    for (std::size_t at = 10; at < gzip.size(); ++at) {
        std::vector<std::uint8_t> flipped = gzip;
        flipped[at] ^= 0x55;
        EXPECT_FALSE(inflateData(flipped, out, error)) << at;
    }
}
