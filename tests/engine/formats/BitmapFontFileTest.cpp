#include "engine/formats/BitmapFontFile.h"
#include "FixtureText.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::formats;

TEST(BitmapFontFile, ReadsEveryTagAndDropsGlyphsOutsideTheirPage) {
    BitmapFontFile font;
    std::string error;
    ASSERT_TRUE(parseBitmapFontFile(fixtureText("font.fnt"), font, error)) << error;
    EXPECT_EQ(font.face, "Brown Num");
    EXPECT_EQ(font.size, 32);
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.paddingUp, 1);
    EXPECT_EQ(font.paddingLeft, 4);
    EXPECT_EQ(font.spacingHorizontal, 1);
    EXPECT_EQ(font.lineHeight, 36);
    EXPECT_EQ(font.base, 29);
    EXPECT_EQ(font.scaleW, 64);
    EXPECT_EQ(font.scaleH, 32);
    EXPECT_EQ(font.pages.at(0), "font page.png");

    const BitmapFontGlyph* zero = font.glyph('0');
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->rect, Rect(0, 0, 10, 20));
    EXPECT_EQ(zero->xOffset, 1);
    EXPECT_EQ(zero->yOffset, 4);
    EXPECT_EQ(zero->xAdvance, 12);
    ASSERT_NE(font.glyph(','), nullptr);
    EXPECT_FLOAT_EQ(font.glyph(',')->xAdvance, 5.5f);
    ASSERT_NE(font.glyph(' '), nullptr);
    // A missing key is defaulted: '4' has no height and stays, empty.
    ASSERT_NE(font.glyph('4'), nullptr);
    EXPECT_EQ(font.glyph('4')->rect.size.height, 0);
    // '2' runs past scaleW, '3' names a page that does not exist.
    EXPECT_EQ(font.glyph('2'), nullptr);
    EXPECT_EQ(font.glyph('3'), nullptr);
    EXPECT_EQ(font.warnings.size(), 2u);

    EXPECT_EQ(font.kerning('0', '1'), -2);
    EXPECT_EQ(font.kerning('1', '0'), 0);
}

TEST(BitmapFontFile, RefusesFontsWithoutPagesGlyphsOrWithEscapingPageFiles) {
    const std::string glyph = "char id=65 x=0 y=0 width=4 height=4 xadvance=5\n";
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    const Case kCases[] = {
        {"plain", "common lineHeight=10 scaleW=8 scaleH=8\npage id=0 file=\"a.png\"\n" + glyph, true},
        {"common after chars", glyph + "page id=0 file=a.png\ncommon lineHeight=10 scaleW=8 scaleH=8\n",
         true},
        {"sub folder", "page id=0 file=\"pages/a.png\"\n" + glyph, true},
        {"windows line ends", "page id=0 file=\"a.png\"\r\n" + glyph.substr(0, glyph.size() - 1) + "\r\n",
         true},
        {"no page", "common lineHeight=10\n" + glyph, false},
        {"no glyph", "page id=0 file=a.png\n", false},
        {"parent folder", "page id=0 file=\"../secret.png\"\n" + glyph, false},
        {"nested parent", "page id=0 file=\"pages/../../x.png\"\n" + glyph, false},
        {"absolute", "page id=0 file=\"/etc/passwd\"\n" + glyph, false},
        {"backslash", "page id=0 file=\"..\\x.png\"\n" + glyph, false},
        {"empty", "", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BitmapFontFile font;
        std::string error;
        EXPECT_EQ(parseBitmapFontFile(c.text, font, error), c.ok) << error;
        if (c.ok) {
            EXPECT_NE(font.glyph('A'), nullptr);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}
