// Every prefix of each fixture, and each fixture with single bytes overwritten, goes through the
// readers: they must answer without reading out of bounds or hanging (the sanitizers turn any stray
// read into a failure), a cut property list is refused rather than read as a shorter one, and a
// damaged embedded particle image is dropped with a warning, never decoded into other pixels.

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

struct Reading {
    bool propertyList = false;
    std::optional<ParticleConfig> particle; // set when the text reads as an emitter
};

Reading readAll(const std::string& text) {
    Reading reading;
    if (RefPtr<Dictionary> root = parsePropertyListDictionary(text)) {
        reading.propertyList = true;
        SpriteSheet sheet;
        ParticleConfig config;
        std::string error;
        readSpriteSheet(*root, sheet, error);
        if (readParticleConfig(*root, config, error)) {
            reading.particle = std::move(config);
        }
    }
    BitmapFontFile font;
    std::string error;
    parseBitmapFontFile(text, font, error);
    return reading;
}

} // namespace

TEST(DamagedInput, ReadersSurviveTruncatedAndCorruptedFiles) {
    for (const char* name : {"sheet_format2.plist", "sheet_format3.plist", "font.fnt",
                             "particle_gravity.plist", "particle_radius.plist"}) {
        SCOPED_TRACE(name);
        const std::string text = fixtureText(name);
        ASSERT_FALSE(text.empty());
        const bool isPropertyList = readAll(text).propertyList;
        const std::size_t closed = text.rfind("</plist>") + 8;
        for (std::size_t length = 0; length <= text.size(); length += 9) {
            Reading cut = readAll(text.substr(0, length));
            if (isPropertyList && length < closed) {
                EXPECT_FALSE(cut.propertyList) << "cut after " << length << " bytes";
            }
        }

        // Overwrites every 17th byte, one at a time, with characters that matter to the readers.
        const std::optional<ParticleConfig> whole = readAll(text).particle;
        const bool embedsImage = whole && !whole->textureImageBytes.empty();
        int imagesDropped = 0;
        for (std::size_t at = 0; at < text.size(); at += 17) {
            for (char replacement : {'<', '>', '/', '"', '=', '{', '\0', '\xFF'}) {
                std::string damaged = text;
                damaged[at] = replacement;
                Reading reading = readAll(damaged);
                // (A damaged key name leaves an emitter without an embedded image at all.)
                if (!embedsImage || !reading.particle ||
                    damaged.find("<key>textureImageData</key>") == std::string::npos) {
                    continue;
                }
                const std::vector<std::uint8_t>& image = reading.particle->textureImageBytes;
                if (image.empty()) {
                    ++imagesDropped;
                    EXPECT_FALSE(reading.particle->warnings.empty()) << "byte " << at;
                } else {
                    EXPECT_EQ(image, whole->textureImageBytes) << "byte " << at << " made other pixels";
                }
            }
        }
        if (embedsImage) {
            EXPECT_GT(imagesDropped, 100) << "the damage never reached the embedded image";
        }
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
