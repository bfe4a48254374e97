/*
 * Checks how labels measure, wrap, align and draw text with TrueType and bitmap fonts. Layout is
 * read through getContentSize and getLines. Drawing is checked either on the pixels of the label's
 * own text texture or on the quads that a RecordingRenderer collects. TrueType expectations are
 * mostly relations between labels, because they depend on the real metrics of the face, while the
 * bitmap font's known advances allow exact numbers. The last tests cover fonts that can't be read,
 * where a label must still have a size and show something.
 */
#include "engine/scene/Label.h"
#include "AssetFixture.h"
#include "engine/render/TrueTypeFont.h"

using namespace engine;
using tktest::AssetTest;
using tktest::LogCapture;
using tktest::RecordingRenderer;

TEST(FontAliases, GameFontNamesMapToTheInstalledFaces) {
    struct Case {
        const char* name;
        const char* file;
    };
    // Bold is recognised with or without a hyphen and in either case. An unknown name gets the
    // regular face, and an unknown name with Bold in it gets the bold one, even when it looks like
    // a file name.
    const Case kCases[] = {
        {"Thonburi", "DejaVuSans.ttf"},
        {"Helvetica", "DejaVuSans.ttf"},
        {"Thonburi-Bold", "DejaVuSans-Bold.ttf"},
        {"Helvetica-bold", "DejaVuSans-Bold.ttf"},
        {"ArialRoundedMTBold", "DejaVuSans-Bold.ttf"},
        {"Some Unknown Face", "DejaVuSans.ttf"},
        {"missing-Bold.ttf", "DejaVuSans-Bold.ttf"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string file = TrueTypeFont::resolveFontFile(c.name);
        // The sizes are unsigned, so a result shorter than the expected name would wrap the
        // subtraction below and make substr throw.
        ASSERT_GE(file.size(), std::string(c.file).size());
        // Only the end is compared, so the fonts may be installed in any folder.
        EXPECT_EQ(file.substr(file.size() - std::string(c.file).size()), c.file);
        EXPECT_FALSE(TrueTypeFont::open(c.name, 27)->isFallback());
    }
}

TEST_F(AssetTest, TrueTypeLabelsAreMeasuredForReal) {
    RefPtr<Label> narrow = Label::createWithTTF("iiii", "Thonburi", 27);
    RefPtr<Label> wide = Label::createWithTTF("WWWW", "Thonburi", 27);
    RefPtr<Label> bold = Label::createWithTTF("WWWW", "Thonburi-Bold", 27);
    RefPtr<Label> big = Label::createWithTTF("WWWW", "Thonburi", 54);
    EXPECT_GT(narrow->getContentSize().width, 0);
    // Both strings have four characters, so a fixed advance would make them equally wide. A ratio
    // above two shows that the glyphs' own advances are used.
    EXPECT_GT(wide->getContentSize().width, 2 * narrow->getContentSize().width);
    EXPECT_GT(bold->getContentSize().width, wide->getContentSize().width);
    // Going from 27 to 54 doubles the width only roughly, since glyph advances may be rounded. The
    // tolerance of 4 allows one unit for each of the four glyphs.
    EXPECT_NEAR(big->getContentSize().width, 2 * wide->getContentSize().width, 4);
    EXPECT_EQ(wide->getContentSize().height, wide->getLineHeight());
    EXPECT_EQ(wide->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // The widest line sets the width, here the W line, and each line adds one line height.
    RefPtr<Label> twoLines = Label::createWithTTF("WWWW\niiii", "Thonburi", 27);
    EXPECT_EQ(twoLines->getStringNumLines(), 2);
    EXPECT_EQ(twoLines->getContentSize().width, wide->getContentSize().width);
    EXPECT_EQ(twoLines->getContentSize().height, 2 * wide->getLineHeight());

    // An empty string has no lines at all, not one blank line, so the height drops to zero as
    // well.
    wide->setString("");
    EXPECT_EQ(wide->getContentSize(), Size(0, 0));
    EXPECT_EQ(wide->getStringNumLines(), 0);
}

TEST_F(AssetTest, TrueTypeLabelsWrapAndAlignInsideTheirBox) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const float boxWidth = 200;
    // A height of 0 leaves the box open downwards: the width stays at 200 however short the lines
    // are, and the height follows the number of lines.
    RefPtr<Label> label = Label::createWithTTF(text, "Thonburi", 27, Size(boxWidth, 0));
    ASSERT_GT(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getContentSize().width, boxWidth);
    EXPECT_EQ(label->getContentSize().height, label->getLineHeight() * label->getStringNumLines());
    std::string joined;
    for (const Label::Line& line : label->getLines()) {
        EXPECT_LE(line.width, boxWidth) << line.text;
        EXPECT_EQ(line.x, 0);
        // The space at a break belongs to neither line, so it can't widen a line or shift its
        // start.
        EXPECT_NE(line.text.front(), ' ');
        EXPECT_NE(line.text.back(), ' ');
        // Putting one space back at each break must give the original text, which shows that
        // wrapping loses nothing else.
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, text);

    // A word wider than the box is broken between characters; text without spaces (Japanese)
    // breaks between ideographs.
    for (const std::string& unbroken :
         {std::string(40, 'W'), std::string("\xE3\x83\x9F\xE3\x83\xAB\xE3\x82\xAF"
                                            "\xE3\x82\x92\xE9\x80\x81\xE3\x82\x8B"
                                            "\xE3\x83\x9F\xE3\x83\xAB\xE3\x82\xAF"
                                            "\xE3\x82\x92\xE9\x80\x81\xE3\x82\x8B")}) {
        RefPtr<Label> broken = Label::createWithTTF(unbroken, "Thonburi", 27, Size(100, 0));
        EXPECT_GT(broken->getStringNumLines(), 1);
        std::string rejoined;
        for (const Label::Line& line : broken->getLines()) {
            EXPECT_LE(line.width, 100);
            // These breaks drop no space, so the lines are joined with nothing between them.
            rejoined += line.text;
        }
        EXPECT_EQ(rejoined, unbroken);
    }

    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float x;   // of the single line, as a share of the free width
        float top; // of the line, as a share of the free height (from the bottom)
    };
    const Case kCases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 1},
        {TextHAlignment::Center, TextVAlignment::Center, 0.5f, 0.5f},
        {TextHAlignment::Right, TextVAlignment::Bottom, 1, 0},
    };
    for (const Case& c : kCases) {
        RefPtr<Label> aligned = Label::createWithTTF("Milk", "Thonburi", 27, Size(300, 200), c.h, c.v);
        ASSERT_EQ(aligned->getStringNumLines(), 1);
        const Label::Line& line = aligned->getLines()[0];
        // The free space is what the line leaves of the box, and the shares in the table are
        // multiplied by it.
        float freeWidth = 300 - line.width;
        float freeHeight = 200 - aligned->getLineHeight();
        EXPECT_NEAR(line.x, c.x * freeWidth, 1);
        // The top of the line is measured upwards from the bottom of the box, so a bottom-aligned
        // line has its top at one line height, not at 0. With a share of 1 the sum is line height
        // + (200 - line height) = 200, the top edge of the box.
        EXPECT_NEAR(line.top, aligned->getLineHeight() + c.top * freeHeight, 1);
        EXPECT_EQ(aligned->getContentSize(), Size(300, 200));
    }
}

TEST_F(AssetTest, TrueTypeLabelsRasteriseInTheirTextColourWithAnOutline) {
    RefPtr<Label> label = Label::createWithTTF("Go", "Thonburi-Bold", 40);
    // The text colour is part of the rasterised pixels, so it is set before the texture is asked
    // for.
    label->setTextColor({255, 0, 0, 255});
    Texture2D* texture = label->getTextTexture();
    ASSERT_NE(texture, nullptr);
    auto* pixels = texture->getDataAs<ImagePixels>();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width, static_cast<int>(std::ceil(label->getContentSize().width)));
    int red = 0, other = 0;
    for (int y = 0; y < pixels->height; ++y) {
        for (int x = 0; x < pixels->width; ++x) {
            const std::uint8_t* p = pixels->pixel(x, y);
            // Faint pixels on smoothed glyph edges are left out. Each nearly opaque one adds to
            // one of the two counters, which the conditional below picks.
            if (p[3] > 200) {
                (p[0] == 255 && p[1] == 0 ? red : other)++;
            }
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);

    label->enableOutline({0, 0, 255, 255}, 3);
    // The outline changes the raster, so the texture is fetched again. A width of 3 adds 3 pixels
    // on the left and 3 on the right, 6 in all.
    texture = label->getTextTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), static_cast<int>(std::ceil(label->getContentSize().width)) + 6);
    // The content size is the text's, not the outline's.
    EXPECT_EQ(label->getContentSize().height, label->getLineHeight());

    RecordingRenderer renderer;
    // The node colour tints the quad's corners and leaves the raster alone: the quad below still
    // uses the texture fetched before this call.
    label->setColor({128, 128, 128});
    label->draw(renderer, Transform::identity());
    ASSERT_EQ(renderer.quads.size(), 1u);
    EXPECT_EQ(renderer.quads[0].texture, texture);
    // The quad starts 3 units left of and below the origin, so the text inside the outline stays
    // where it was without one.
    EXPECT_EQ(renderer.quads[0].quad.corners[0], Vec2(-3, -3));
    EXPECT_EQ(renderer.quads[0].quad.colors[0].r, 128);
}

TEST_F(AssetTest, BitmapFontLabelsPlaceGlyphsWithKerningAndAlignment) {
    // The page size matters below, because texture coordinates are pixel positions divided by 64
    // and 32.
    writePng("digits.png", 64, 32);
    RefPtr<Label> label = Label::createWithBMFont("digits.fnt", "10");
    ASSERT_TRUE(label->isBitmapFont());
    // '1' advances 10, kerning 1->0 is -3, '0' advances 12: the pen ends at 19 (beyond the
    // glyph's right edge at 10 - 3 + 1 + 10 = 18).
    EXPECT_EQ(label->getContentSize(), Size(19, 24));

    RecordingRenderer renderer;
    label->draw(renderer, Transform::identity());
    ASSERT_EQ(renderer.quads.size(), 2u);
    const auto& one = renderer.quads[0].quad;
    // '1': x = xoffset 2, top = 24 - yoffset 4 = 20, 6 x 16.
    EXPECT_EQ(one.corners[0], Vec2(2, 4));
    // The glyph spans x from 2 to 2 + 6 = 8 and y from 20 - 16 = 4 to 20; corner 0 is the lower
    // left one and corner 3 the upper right.
    EXPECT_EQ(one.corners[3], Vec2(8, 20));
    EXPECT_FLOAT_EQ(one.texCoords[2].x, 10.0f / 64);
    EXPECT_FLOAT_EQ(one.texCoords[0].y, 16.0f / 32);
    EXPECT_EQ(renderer.quads[1].quad.corners[0], Vec2(10 - 3 + 1, 4));

    // Right alignment in a fixed width, with a glyph the font lacks skipped and a space advancing.
    RefPtr<Label> score = Label::createWithBMFont("digits.fnt", "0x 0", TextHAlignment::Right, 100);
    EXPECT_EQ(score->getContentSize().width, 100);
    ASSERT_EQ(score->getStringNumLines(), 1);
    // The first 0 advances 12, the x adds nothing, the space adds 8 and the last 0 adds 12, which
    // makes 32. Aligned right in 100, the line starts at 68.
    float lineWidth = 12 + 8 + 12;
    EXPECT_EQ(score->getLines()[0].width, lineWidth);
    EXPECT_EQ(score->getLines()[0].x, 100 - lineWidth);
    // Three zeros take 36 of the new width of 50, but both words with their space would need 36 +
    // 8 + 36 = 80. The text therefore breaks at the space, and two lines of 24 make a height of
    // 48.
    score->setDimensions(50, 0);
    score->setString("000 000");
    EXPECT_EQ(score->getStringNumLines(), 2);
    EXPECT_EQ(score->getContentSize().height, 48);
}

TEST_F(AssetTest, BitmapFontGlyphsMustLieInsideTheRealPageImage) {
    writePng("digits.png", 18, 16); // smaller than the font says: ',' at x 20 is outside
    LogCapture log;
    RefPtr<Label> label = Label::createWithBMFont("digits.fnt", "1,0");
    // One glyph outside the image doesn't cost the label its font; the other glyphs are still
    // drawn from it.
    ASSERT_TRUE(label->isBitmapFont());
    RecordingRenderer renderer;
    label->draw(renderer, Transform::identity());
    EXPECT_EQ(renderer.quads.size(), 2u);
    // 44 is the character code of the comma. It is reported once, and the 1 and the 0 give the two
    // quads.
    EXPECT_EQ(log.countContaining("glyph 44"), 1u);
}

TEST_F(AssetTest, AMissingBitmapFontFallsBackToVisibleText) {
    LogCapture log;
    RefPtr<Label> label = Label::createWithBMFont("Fnt_Missing.fnt", "1234");
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isBitmapFont());
    EXPECT_GT(label->getContentSize().width, 0);
    // Asking for the same missing file with another text must not log it again.
    RefPtr<Label> again = Label::createWithBMFont("Fnt_Missing.fnt", "5");
    EXPECT_EQ(log.countContaining("Fnt_Missing.fnt"), 1u);
    RecordingRenderer renderer;
    label->draw(renderer, Transform::identity());
    // The fallback draws the whole text as one quad, where a bitmap font label would give one for
    // each of the four digits.
    EXPECT_EQ(renderer.quads.size(), 1u);
}

TEST_F(AssetTest, AnUnreadableFontFileStillGivesMeasuredVisibleText) {
    writeText("fonts/broken.ttf", "not a font");
    LogCapture log;
    RefPtr<Label> label = Label::createWithTTF("abc", "fonts/broken.ttf", 20);
    // Three characters at 0.6 * 20 = 12 each make 36.
    EXPECT_EQ(label->getContentSize().width, 36); // a fixed advance of 0.6 of the size
    EXPECT_GT(label->getContentSize().height, 0);
    EXPECT_EQ(log.countContaining("broken.ttf"), 1u);
    Texture2D* texture = label->getTextTexture();
    ASSERT_NE(texture, nullptr);
    auto* pixels = texture->getDataAs<ImagePixels>();
    EXPECT_EQ(pixels->pixel(0, 0)[3], 255); // boxes stand in for the glyphs
}
