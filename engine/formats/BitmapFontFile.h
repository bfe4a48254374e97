#pragma once
// Bitmap fonts in the three BMFont forms: text (one tag per line: info, common, page, chars, char,
// kernings, kerning, followed by key=value pairs), XML (the same tags as elements, the pairs as
// attributes) and binary (version 3). Unknown tags and keys are ignored, missing keys take their
// defaults, and glyphs that do not lie inside an existing page are dropped.

#include "engine/base/Geometry.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::formats {

struct BitmapFontGlyph {
    std::uint32_t id = 0;
    Rect rect; // in the page image, pixels, y down
    float xOffset = 0;
    float yOffset = 0; // from the top of the line to the glyph's top
    float xAdvance = 0;
    int page = 0;
};

struct BitmapFontFile {
    // info
    std::string face;
    float size = 0;
    bool bold = false;
    bool italic = false;
    int paddingUp = 0, paddingRight = 0, paddingDown = 0, paddingLeft = 0;
    int spacingHorizontal = 0, spacingVertical = 0;
    // common
    float lineHeight = 0;
    float base = 0;
    int scaleW = 0;
    int scaleH = 0;
    int pageCount = 0;
    // What each channel of the page images holds: 0 the glyph, 1 its outline, 2 both, 3 zero,
    // 4 one. Packed fonts keep a glyph in one channel each (not drawn as such here).
    bool packed = false;
    int alphaChannel = 0;
    int redChannel = 0;
    int greenChannel = 0;
    int blueChannel = 0;

    // Whether the pages carry the glyph in their colour rather than their alpha (an 8-bit
    // greyscale page: alpha "outline", "zero" or "one", the colours the glyph), so a page's
    // coverage must be taken from its colour.
    bool glyphInColour() const {
        return !packed && (alphaChannel == 1 || alphaChannel == 3 || alphaChannel == 4) &&
               (redChannel == 0 || redChannel == 2);
    }
    // page id -> file name as written (relative to the .fnt)
    std::map<int, std::string> pages;
    std::unordered_map<std::uint32_t, BitmapFontGlyph> glyphs;
    std::unordered_map<std::uint64_t, float> kernings;
    // Lines and glyphs that were dropped, for the caller to log.
    std::vector<std::string> warnings;

    const BitmapFontGlyph* glyph(std::uint32_t id) const {
        auto found = glyphs.find(id);
        return found == glyphs.end() ? nullptr : &found->second;
    }
    float kerning(std::uint32_t first, std::uint32_t second) const {
        auto found = kernings.find(kerningKey(first, second));
        return found == kernings.end() ? 0.0f : found->second;
    }
    static std::uint64_t kerningKey(std::uint32_t first, std::uint32_t second) {
        return (static_cast<std::uint64_t>(first) << 32) | second;
    }
};

// Returns false, with `error` set, when the file has no page, no glyph, or a page file name that
// is not a plain relative name (absolute, or climbing out with ".."), which the font may not use;
// an error in the XML or binary form names the form.
bool parseBitmapFontFile(std::string_view text, BitmapFontFile& font, std::string& error);

// True for a relative file name that stays below its folder: not absolute, no ".." segment, no
// backslash or drive letter.
bool isContainedRelativePath(std::string_view name);

} // namespace engine::formats
