// The channel keys of a bitmap font's pages: where the glyph lies in the colour of a page without
// alpha of its own (8-bit greyscale pages), the page is drawn with that colour as its coverage, so
// glyphs show without a box around them.

#include "AssetFixture.h"
#include "engine/render/ImagePixels.h"
#include "engine/scene/BitmapFont.h"

using namespace engine;
using tktest::AssetTest;

namespace {

std::string fontText(int alphaChannel, int redChannel) {
    return "common lineHeight=8 base=6 scaleW=4 scaleH=4 pages=1 packed=0 alphaChnl=" +
           std::to_string(alphaChannel) + " redChnl=" + std::to_string(redChannel) +
           " greenChnl=0 blueChnl=0\npage id=0 file=\"page.png\"\n"
           "char id=65 x=0 y=0 width=4 height=4 xadvance=5 page=0\n";
}

} // namespace

TEST_F(AssetTest, GreyscaleBitmapFontPagesTakeTheirCoverageFromTheirColour) {
    struct Case {
        const char* name;
        int alphaChannel, redChannel;
        std::uint8_t pageAlpha;
        // The drawn pixel (1, 0), whose grey is 200: its alpha and red.
        std::uint8_t alpha, red;
    };
    const Case kCases[] = {
        {"greyscale page, alpha an outline", 1, 0, 255, 200, 255},
        {"greyscale page, alpha one", 4, 0, 255, 200, 255},
        {"glyph in alpha: drawn as it is", 0, 4, 255, 255, 200},
        {"a page with alpha of its own keeps it", 1, 0, 90, 90, 200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        resetCaches();
        useAssetFolders();
        writePng("page.png", 4, 4, [&](int x, int) {
            std::uint8_t grey = x == 1 ? 200 : 0;
            return Color4B{grey, grey, grey, c.pageAlpha};
        });
        writeText("tiny.fnt", fontText(c.alphaChannel, c.redChannel));
        RefPtr<BitmapFont> font = BitmapFont::load("tiny.fnt");
        ASSERT_TRUE(font);
        auto* pixels = dynamic_cast<ImagePixels*>(font->page(0)->getData());
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->pixel(1, 0)[3], c.alpha);
        EXPECT_EQ(pixels->pixel(1, 0)[0], c.red);
        EXPECT_EQ(pixels->pixel(0, 0)[3], c.alpha == 200 ? 0 : c.pageAlpha) << "the black background";
    }
}
