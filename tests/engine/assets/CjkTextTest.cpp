#include "engine/render/ImagePixels.h"
#include "engine/render/TrueTypeFont.h"

#include <gtest/gtest.h>

namespace {

engine::ImagePixels drawn(const engine::TrueTypeFont& font, const char* text) {
    engine::ImagePixels pixels(200, 60);
    font.drawLine(text, pixels, 0, 0, {255, 255, 255, 255});
    return pixels;
}

// Without a face for them, every Japanese, Korean or Chinese character would draw as the same
// missing-glyph box; with one, different characters draw differently.
TEST(CjkText, JapaneseKoreanAndChineseCharactersDrawAsRealGlyphs) {
    auto font = engine::TrueTypeFont::open("Thonburi", 24);
    ASSERT_FALSE(font->isFallback()) << "DejaVu is installed by the dev command";
    const struct {
        const char* first;
        const char* second;
    } kPairs[] = {{"日", "本"}, {"한", "국"}, {"你", "好"}};
    for (const auto& pair : kPairs) {
        SCOPED_TRACE(pair.first);
        EXPECT_NE(drawn(*font, pair.first).rgba, drawn(*font, pair.second).rgba);
        EXPECT_GT(font->measureWidth(pair.first), 12.0f);
    }
    // Latin text keeps the main face: a line mixing both is measured as one line of one face.
    EXPECT_GT(font->measureWidth("Score 日本"), font->measureWidth("日本"));
}

} // namespace
