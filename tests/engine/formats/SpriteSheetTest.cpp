/*
 * Reads sprite sheet descriptions from fixture files and inline XML, and checks the frames that
 * come out. The text first becomes a dictionary through the property list parser, then
 * readSpriteSheet fills a SpriteSheet from it, with fatal problems going to an error string and
 * single bad frames to a list of warnings. The formats differ in their key names and in whether
 * rotation counts, and the tests pin both. The last test checks on its own the arithmetic that
 * derives an offset from a trimmed rectangle.
 */
#include "engine/formats/SpriteSheet.h"
#include "FixtureText.h"
#include "engine/formats/PropertyList.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::formats;

namespace {

// Runs both stages, text to dictionary and dictionary to sheet. The EXPECT checks record a failure
// without leaving the function, so after an error the caller still gets a sheet that may have no
// frames. Callers therefore assert the frame count before they index.
SpriteSheet readFixture(const std::string& name) {
    std::string error;
    RefPtr<Dictionary> root = parsePropertyListDictionary(fixtureText(name), &error);
    EXPECT_TRUE(root) << error;
    SpriteSheet sheet;
    // Needed because the check above does not return: dereferencing a null root would crash the
    // program instead of reporting the parse error.
    if (root) {
        EXPECT_TRUE(readSpriteSheet(*root, sheet, error)) << error;
    }
    return sheet;
}

// Exact name search that returns null when nothing matches. The pointer refers into sheet.frames,
// so it is good only while that sheet lives and its frame list is unchanged.
const SpriteSheetFrame* frameNamed(const SpriteSheet& sheet, const std::string& name) {
    for (const SpriteSheetFrame& frame : sheet.frames) {
        if (frame.name == name) {
            return &frame;
        }
    }
    return nullptr;
}

} // namespace

TEST(SpriteSheet, Format2ReadsRotatedTrimmedFramesAndSkipsBrokenOnes) {
    SpriteSheet sheet = readFixture("sheet_format2.plist");
    EXPECT_EQ(sheet.format, 2);
    EXPECT_EQ(sheet.textureFileName, "sheet.png");
    EXPECT_EQ(sheet.textureSize, Size(512, 256));
    ASSERT_EQ(sheet.frames.size(), 3u);
    EXPECT_EQ(sheet.frames[0].name, "Button_Play.png");
    // One unreadable frame costs a warning that names it, not the sheet: the read still succeeds
    // and the other three frames are kept.
    ASSERT_EQ(sheet.warnings.size(), 1u);
    EXPECT_NE(sheet.warnings[0].find("Broken.png"), std::string::npos);

    const SpriteSheetFrame* trimmed = frameNamed(sheet, "Icon_Trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->rect, Rect(124, 2, 182, 148));
    EXPECT_TRUE(trimmed->rotated);
    EXPECT_EQ(trimmed->offset, Vec2(3, -11));
    EXPECT_EQ(trimmed->originalSize, Size(200, 200));

    // Without an offset key the offset comes from the trimmed rectangle, and agrees with the tool's.
    const SpriteSheetFrame* computed = frameNamed(sheet, "No_Offset_Key.png");
    ASSERT_NE(computed, nullptr);
    EXPECT_EQ(computed->offset, Vec2(3, -11));
    EXPECT_FALSE(computed->rotated);
}

TEST(SpriteSheet, Format3ReadsAliasesAndSpriteKeys) {
    SpriteSheet sheet = readFixture("sheet_format3.plist");
    EXPECT_EQ(sheet.format, 3);
    EXPECT_EQ(sheet.textureFileName, "blocks.png");
    ASSERT_EQ(sheet.frames.size(), 1u);
    const SpriteSheetFrame& frame = sheet.frames[0];
    EXPECT_EQ(frame.rect, Rect(10, 20, 80, 84));
    EXPECT_TRUE(frame.rotated);
    EXPECT_EQ(frame.offset, Vec2(-1.5f, 2));
    EXPECT_EQ(frame.originalSize, Size(86, 86));
    // Aliases stay as extra names on their frame and do not become frames themselves, hence one
    // frame above with two names here.
    EXPECT_EQ(frame.aliases, (std::vector<std::string>{"Block_06_copy.png", "Hint_06.png"}));
}

TEST(SpriteSheet, OlderFormatsAndDefaults) {
    const char* xml = R"(<plist><dict>
      <key>frames</key><dict>
        <key>old.png</key><dict>
          <key>x</key><integer>4</integer><key>y</key><real>8.0</real>
          <key>width</key><integer>16</integer><key>height</key><integer>20</integer>
          <key>offsetX</key><real>1</real><key>offsetY</key><real>-2</real>
          <key>originalWidth</key><integer>18</integer><key>originalHeight</key><integer>24</integer>
        </dict>
      </dict>
    </dict></plist>)";
    RefPtr<Dictionary> root = parsePropertyListDictionary(xml);
    ASSERT_TRUE(root);
    SpriteSheet sheet;
    std::string error;
    ASSERT_TRUE(readSpriteSheet(*root, sheet, error)) << error;
    // With no metadata dictionary the format is taken from the frame's keys; separate x, y, width
    // and height entries mean format 0.
    EXPECT_EQ(sheet.format, 0);
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].rect, Rect(4, 8, 16, 20));
    EXPECT_EQ(sheet.frames[0].offset, Vec2(1, -2));
    EXPECT_EQ(sheet.frames[0].originalSize, Size(18, 24));

    // Format 1 has no rotation even when a "rotated" key is there; a missing source size is the frame's.
    root = parsePropertyListDictionary(R"(<plist><dict><key>frames</key><dict><key>a</key><dict>
        <key>frame</key><string>{{0,0},{5,6}}</string><key>rotated</key><true/></dict></dict>
        <key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict></plist>)");
    ASSERT_TRUE(root);
    ASSERT_TRUE(readSpriteSheet(*root, sheet, error));
    EXPECT_FALSE(sheet.frames.at(0).rotated);
    // The same sheet object is read into again. The earlier call left an original size of 18 x 24
    // in its first frame, so 5 x 6 shows that old frames are replaced.
    EXPECT_EQ(sheet.frames.at(0).originalSize, Size(5, 6));

    // Without metadata the frames' own keys tell the format.
    root = parsePropertyListDictionary(R"(<plist><dict><key>frames</key><dict>
        <key>two</key><dict><key>frame</key><string>{{1,2},{3,4}}</string><key>rotated</key><true/></dict>
        <key>three</key><dict><key>textureRect</key><string>{{5,6},{7,8}}</string></dict>
        </dict></dict></plist>)");
    ASSERT_TRUE(root);
    ASSERT_TRUE(readSpriteSheet(*root, sheet, error));
    // Exactly two frames, although the sheet held one before the call: reading starts from an
    // empty list and does not append.
    ASSERT_EQ(sheet.frames.size(), 2u);
    EXPECT_EQ(sheet.frames[0].rect, Rect(1, 2, 3, 4));
    // The rotated key counts here, unlike in the format 1 sheet above, although both use the
    // "frame" key. The difference is that no metadata declares format 1.
    EXPECT_TRUE(sheet.frames[0].rotated);
    EXPECT_EQ(sheet.frames[1].rect, Rect(5, 6, 7, 8));

    // Two refusals: a dictionary with no "frames" entry, and a declared format number, 9, that the
    // reader does not support. Both must return false and leave a message.
    for (const char* bad : {"<plist><dict/></plist>",
                            "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
                            "<integer>9</integer></dict></dict></plist>"}) {
        root = parsePropertyListDictionary(bad);
        ASSERT_TRUE(root);
        EXPECT_FALSE(readSpriteSheet(*root, sheet, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SpriteSheet, OffsetFromSourceColorRectFollowsTheDocumentedExample) {
    // The offset runs from the centre of the source to the centre of the trimmed rectangle.
    // Across, 12 + 182 / 2 = 103 against 100 gives 3. Down, 37 + 148 / 2 = 111 against 100 gives
    // -11, negative because the rectangle's y grows downwards and the offset's y grows upwards.
    EXPECT_EQ(offsetFromSourceColorRect(Rect(12, 37, 182, 148), Size(200, 200)), Vec2(3, -11));
    // An untrimmed picture has both centres in the same place, so the offset is zero.
    EXPECT_EQ(offsetFromSourceColorRect(Rect(0, 0, 10, 10), Size(10, 10)), Vec2(0, 0));
}
