/*
 * Checks that one parser reads bitmap fonts in text, XML and binary form into the same structure.
 * The text form is covered by a fixture file and by small inline fonts. The XML and binary forms
 * describe one font twice, so a single set of expectations serves both. Refusals are checked for
 * page files outside the font's folder, for fonts without pages or glyphs, and for cut or
 * unsupported input. The parser reports through its return value, an error text and the font's
 * warnings.
 */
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
    // The two warnings match the two glyphs dropped above; a damaged glyph does not refuse the
    // whole font.
    EXPECT_EQ(font.warnings.size(), 2u);

    // Kerning belongs to an ordered pair: '0' before '1' moves by -2, while the reverse has no
    // entry and gives 0.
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
    // Tags may come in any order and the common tag may be absent, but at least one page and one
    // glyph are needed. A page file may sit in a sub folder; a parent step is refused even after a
    // folder name, as in "pages/../../x.png", and so are absolute paths and backslashes.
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
            // Glyph 65 is 'A'. Looking it up catches a font that is accepted with its glyph lost.
            EXPECT_NE(font.glyph('A'), nullptr);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

namespace {

// The binary form of a small font: "BMF" 3, then info, common, pages, chars and kerning blocks.
std::string binaryFont(std::uint8_t version = 3, bool cutLastBlock = false) {
    std::string bytes = std::string("BMF") + static_cast<char>(version);
    // Numbers are written low byte first, and the mask keeps eight bits, so 0xFFFE becomes the
    // bytes FE FF, which read back as a signed -2.
    auto u8 = [](std::string& to, unsigned v) { to.push_back(static_cast<char>(v & 0xFF)); };
    auto u16 = [&](std::string& to, unsigned v) {
        u8(to, v);
        u8(to, v >> 8);
    };
    auto u32 = [&](std::string& to, std::uint32_t v) {
        u16(to, v & 0xFFFF);
        u16(to, v >> 16);
    };
    // The size written counts the body alone, without the five bytes of type and size before it.
    auto block = [&](unsigned type, const std::string& body) {
        u8(bytes, type);
        u32(bytes, static_cast<std::uint32_t>(body.size()));
        bytes += body;
    };
    std::string info;
    u16(info, 24);                                    // size
    u8(info, 1 << 3);                                 // bold
    u8(info, 0);                                      // charset
    u16(info, 100);                                   // stretchH
    u8(info, 1);                                      // aa
    for (unsigned p : {1u, 2u, 3u, 4u, 1u, 1u, 0u}) { // padding, spacing, outline
        u8(info, p);
    }
    // The explicit length keeps the closing zero in the string; without it the constructor would
    // stop before that byte.
    info += std::string("Tiny\0", 5);
    block(1, info);
    std::string common;
    for (unsigned v : {30u, 25u, 64u, 32u, 1u}) { // lineHeight, base, scaleW, scaleH, pages
        u16(common, v);
    }
    for (unsigned v : {0u, 1u, 0u, 0u, 0u}) { // bits, alpha, red, green, blue
        u8(common, v);
    }
    block(2, common);
    block(3, std::string("tiny.png\0", 9));
    std::string chars;
    // Each glyph record takes 20 bytes: 4 for the id, 14 for seven 16-bit fields, and one each for
    // page and channel. Glyph 66 starts at x 10, beside the 8 wide glyph 65.
    for (auto [id, x] : {std::pair{65u, 0u}, {66u, 10u}}) {
        u32(chars, id);
        for (unsigned v : {x, 0u, 8u, 12u}) { // x, y, width, height
            u16(chars, v);
        }
        u16(chars, 1);
        u16(chars, 0xFFFE); // yoffset -2
        u16(chars, 9);
        u8(chars, 0);
        u8(chars, 15);
    }
    block(4, chars);
    std::string kerning;
    u32(kerning, 65);
    u32(kerning, 66);
    u16(kerning, 0xFFFF); // -1
    block(5, kerning);
    if (cutLastBlock) {
        // The kerning body is 10 bytes, two ids and an amount. Cutting 3 leaves 7 while the block
        // still declares 10, so the reader must notice the shortage.
        bytes.resize(bytes.size() - 3);
    }
    return bytes;
}

} // namespace

TEST(BitmapFontFile, ReadsTheXmlAndBinaryFormsAsTheTextForm) {
    // The numbers repeat those in binaryFont and must change together with them. The commented-out
    // page names a parent folder, so a reader that did not skip comments would refuse this font or
    // count a second page.
    const std::string xml = R"(<?xml version="1.0"?>
<font>
  <info face="Tiny &amp; Co" size="24" bold="1" padding="1,2,3,4" spacing="1,1"/>
  <common lineHeight="30" base="25" scaleW="64" scaleH="32" pages="1" packed="0" alphaChnl="1" redChnl="0" greenChnl="0" blueChnl="0"/>
  <pages>
    <page id="0" file="tiny.png" />
  </pages>
  <!-- <page id="1" file="../commented.png"/> -->
  <chars count="2">
    <char id="65" x="0" y="0" width="8" height="12" xoffset="1" yoffset="-2" xadvance="9" page="0" chnl="15" />
    <char id="66" x="10" y="0" width="8" height="12" xoffset="1" yoffset="-2" xadvance="9" page="0" chnl="15" />
  </chars>
  <kernings count="1"><kerning first="65" second="66" amount="-1" /></kernings>
</font>
)";
    struct Case {
        const char* name;
        std::string bytes;
        const char* face;
    };
    // The faces differ on purpose: the XML one also shows that an entity is decoded, "&amp;" to
    // "&".
    const Case kCases[] = {{"xml", xml, "Tiny & Co"}, {"binary", binaryFont(), "Tiny"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BitmapFontFile font;
        std::string error;
        ASSERT_TRUE(parseBitmapFontFile(c.bytes, font, error)) << error;
        EXPECT_EQ(font.face, c.face);
        EXPECT_EQ(font.size, 24);
        EXPECT_TRUE(font.bold);
        // Left is the last of the four padding numbers 1, 2, 3, 4.
        EXPECT_EQ(font.paddingLeft, 4);
        EXPECT_EQ(font.lineHeight, 30);
        EXPECT_EQ(font.base, 25);
        EXPECT_EQ(font.scaleW, 64);
        ASSERT_EQ(font.pages.size(), 1u);
        EXPECT_EQ(font.pages.at(0), "tiny.png");
        ASSERT_NE(font.glyph('B'), nullptr);
        EXPECT_EQ(font.glyph('B')->rect, Rect(10, 0, 8, 12));
        // The binary form stores this as 0xFFFE, so an unsigned read would give 65534.
        EXPECT_EQ(font.glyph('B')->yOffset, -2);
        EXPECT_EQ(font.glyph('B')->xAdvance, 9);
        EXPECT_EQ(font.kerning('A', 'B'), -1);
        EXPECT_EQ(font.alphaChannel, 1);
        // Alpha channel value 1 with 0 for red, green and blue is the setting that counts as a
        // glyph in colour.
        EXPECT_TRUE(font.glyphInColour());
    }
}

TEST(BitmapFontFile, RefusalsInTheXmlAndBinaryFormsNameTheForm) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Messages are compared whole, so rewording one in the parser breaks its row. Elements are
    // counted from 1 in document order: font, pages, then page is element 3. The last row has a
    // valid header with no blocks after it, and so fails for want of a page.
    const Case kCases[] = {
        {"xml without pages", R"(<font><chars><char id="65" width="4" height="4"/></chars></font>)",
         "XML form: no page"},
        {"xml cut inside an element", R"(<font><pages><page id="0" file="a.png")",
         "XML form: an element does not end"},
        {"xml escaping page",
         R"(<font><pages><page id="0" file="../a.png"/></pages><chars><char id="65"/></chars></font>)",
         "element 3 <page>: page file \"../a.png\" lies outside the font's folder"},
        {"binary version 2", binaryFont(2), "binary form version 2; only version 3 is read"},
        {"binary cut short", binaryFont(3, true), "binary form: block 5 is cut short"},
        {"binary header only", "BMF\3", "binary form: no page"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BitmapFontFile font;
        std::string error;
        EXPECT_FALSE(parseBitmapFontFile(c.bytes, font, error));
        EXPECT_EQ(error, c.error);
    }
}
