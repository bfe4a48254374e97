// The engine alone, as the phone's tests and a program without a display run it: this program
// links tk_engine and no SDL library. Pictures load as the sizes their headers declare, text is
// measured without a face, and scenes run on the null renderer.

#include "engine/action/ActionIntervals.h"
#include "engine/render/ImagePixels.h"
#include "engine/render/TrueTypeFont.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A real 3 x 2 RGBA PNG (every pixel opaque red).
const std::vector<std::uint8_t> kRedPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d,
    0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0,
    0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Binary mode keeps the bytes free of newline translation, and an existing file of that name is
// overwritten. The stream closes when the function returns, so the contents are flushed before the
// caller loads the path. A failed write is not reported here and would show up as a failed load.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// Scans the process's own memory map on Linux, where a mapped library appears with its path. That
// also catches a library pulled in indirectly by another one. The ASSERT on the stream makes the
// test fail, not pass unread, where the map cannot be opened.
TEST(NullMode, NoSdlLibraryIsLoaded) {
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps);
    std::string line;
    while (std::getline(maps, line)) {
        EXPECT_EQ(line.find("libSDL2"), std::string::npos) << line;
    }
    EXPECT_FALSE(hasImageCodec());
}

TEST(NullMode, PicturesLoadAsTheSizeTheirHeaderDeclaresAndDamagedOnesAreRefused) {
    engine::testing::Stage stage;
    std::vector<std::uint8_t> oversized = kRedPng;
    // The width in a PNG header is a big-endian number in bytes 16 to 19. With the upper two left
    // at zero, 0x23 and 0x28 make 35 * 256 + 40 = 9000.
    oversized[18] = 0x23; // 9000 pixels wide
    oversized[19] = 0x28;
    struct Case {
        const char* file;
        std::vector<std::uint8_t> bytes;
        int width; // 0: refused
        int height;
    };
    // The damaged file carries the full eight-byte PNG signature and then a single byte where the
    // header should be, while the text file fails at the signature already. Each case has its own
    // file name, so a texture cached for one path cannot answer for another.
    const Case kCases[] = {
        {"red.png", kRedPng, 3, 2},
        {"damaged.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 'x'}, 0, 0},
        {"text.png", {'h', 'e', 'l', 'l', 'o'}, 0, 0},
        {"huge.png", oversized, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string path = stage.writablePath() + c.file;
        writeFile(path, c.bytes);
        RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(path);
        // A refused picture comes back as a null texture, and a width of 0 in the table stands for
        // that. ASSERT stops the test if the two disagree.
        ASSERT_EQ(bool(texture), c.width > 0);
        if (texture) {
            EXPECT_EQ(texture->getPixelsWide(), c.width);
            EXPECT_EQ(texture->getPixelsHigh(), c.height);
            RefPtr<Sprite> sprite = Sprite::createWithTexture(texture);
            EXPECT_EQ(sprite->getContentSize().width, float(c.width));
            // Nothing can be encoded again without a codec.
            std::vector<std::uint8_t> encoded;
            EXPECT_FALSE(encodePng(*texture->getDataAs<ImagePixels>(), encoded));
        }
    }
}

TEST(NullMode, TextIsMeasuredWithoutAFaceAndScenesRunOnTheNullRenderer) {
    engine::testing::Stage stage;
    std::shared_ptr<TrueTypeFont> font = TrueTypeFont::open("Helvetica", 20);
    // Opening a font with no file behind it still returns a usable object, so callers can measure
    // text without a null check; isFallback() tells the two situations apart.
    EXPECT_TRUE(font->isFallback());
    EXPECT_EQ(TrueTypeFont::resolveFontFile("Helvetica"), "");
    // Only relations are checked, such as the longer word being wider, so the fallback's estimates
    // can be tuned without touching this test.
    EXPECT_GT(font->measureWidth("Score"), font->measureWidth("Go"));
    EXPECT_GT(font->lineHeight(), 20);

    RefPtr<Scene> scene = Scene::create();
    RefPtr<Label> label = Label::createWithSystemFont("Time up!", "Helvetica", 20);
    scene->addChild(label);
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_GT(label->getContentSize().height, 0);
    // The action is attached before the scene runs. It lasts 0.5 seconds and the stage then
    // advances a full second, so the move is over and must rest exactly on its target, with no
    // overshoot.
    label->runAction(MoveTo::create(0.5f, {100, 40}));
    stage.run(scene);
    stage.advance(1.0);
    EXPECT_EQ(label->getPosition(), Vec2(100, 40));
}
