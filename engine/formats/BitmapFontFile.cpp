#include "engine/formats/BitmapFontFile.h"

#include "engine/base/Log.h"
#include "engine/base/Value.h"

#include <cmath>

namespace engine::formats {

namespace {

// A cap on glyph ids and counts, so that a hostile file cannot make the font enormous.
constexpr std::uint32_t kMaxGlyphId = 0x10FFFF;
constexpr std::size_t kMaxGlyphs = 65536;
constexpr std::size_t kMaxKernings = 1 << 20;
constexpr int kMaxPages = 64;

struct Pair {
    std::string_view key;
    std::string value;
};

// Splits "tag key=value key="quoted value" ..." into the tag and its pairs.
std::string_view splitLine(std::string_view line, std::vector<Pair>& pairs) {
    pairs.clear();
    std::size_t at = 0;
    auto blank = [&](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (at < line.size() && blank(line[at])) {
        ++at;
    }
    std::size_t tagStart = at;
    while (at < line.size() && !blank(line[at])) {
        ++at;
    }
    std::string_view tag = line.substr(tagStart, at - tagStart);
    while (at < line.size()) {
        while (at < line.size() && blank(line[at])) {
            ++at;
        }
        std::size_t keyStart = at;
        while (at < line.size() && line[at] != '=' && !blank(line[at])) {
            ++at;
        }
        std::string_view key = line.substr(keyStart, at - keyStart);
        if (at >= line.size() || line[at] != '=') {
            continue; // a bare word: ignored
        }
        ++at;
        std::string value;
        if (at < line.size() && line[at] == '"') {
            ++at;
            std::size_t end = line.find('"', at);
            if (end == std::string_view::npos) {
                end = line.size();
            }
            value = std::string(line.substr(at, end - at));
            at = end < line.size() ? end + 1 : end;
        } else {
            std::size_t valueStart = at;
            while (at < line.size() && !blank(line[at])) {
                ++at;
            }
            value = std::string(line.substr(valueStart, at - valueStart));
        }
        if (!key.empty()) {
            pairs.push_back({key, std::move(value)});
        }
    }
    return tag;
}

const std::string* find(const std::vector<Pair>& pairs, std::string_view key) {
    for (const Pair& pair : pairs) {
        if (pair.key == key) {
            return &pair.value;
        }
    }
    return nullptr;
}

float real(const std::vector<Pair>& pairs, std::string_view key, float fallback = 0) {
    const std::string* value = find(pairs, key);
    if (!value) {
        return fallback;
    }
    double number = textToDouble(*value);
    return std::isfinite(number) ? static_cast<float>(number) : fallback;
}

long long integer(const std::vector<Pair>& pairs, std::string_view key, long long fallback = 0) {
    const std::string* value = find(pairs, key);
    return value ? textToInt64(*value) : fallback;
}

// "a,b,c,d" into up to four ints.
void list(const std::vector<Pair>& pairs, std::string_view key, int* out, int count) {
    const std::string* value = find(pairs, key);
    if (!value) {
        return;
    }
    std::string_view rest = *value;
    for (int i = 0; i < count && !rest.empty(); ++i) {
        std::size_t comma = rest.find(',');
        out[i] = textToInt(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
}

} // namespace

bool isContainedRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t at = 0;
    while (at <= name.size()) {
        std::size_t slash = name.find('/', at);
        std::string_view segment = name.substr(at, slash == std::string_view::npos ? name.npos : slash - at);
        if (segment == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        at = slash + 1;
    }
    return true;
}

bool parseBitmapFontFile(std::string_view text, BitmapFontFile& font, std::string& error) {
    font = BitmapFontFile{};
    std::vector<Pair> pairs;
    std::vector<BitmapFontGlyph> glyphs;
    int lineNumber = 0;
    std::size_t at = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        at = 3;
    }
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? text.npos : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        std::string_view tag = splitLine(line, pairs);
        if (tag == "info") {
            if (const std::string* face = find(pairs, "face")) {
                font.face = *face;
            }
            font.size = std::fabs(real(pairs, "size"));
            font.bold = integer(pairs, "bold") != 0;
            font.italic = integer(pairs, "italic") != 0;
            int padding[4] = {0, 0, 0, 0};
            list(pairs, "padding", padding, 4);
            font.paddingUp = padding[0];
            font.paddingRight = padding[1];
            font.paddingDown = padding[2];
            font.paddingLeft = padding[3];
            int spacing[2] = {0, 0};
            list(pairs, "spacing", spacing, 2);
            font.spacingHorizontal = spacing[0];
            font.spacingVertical = spacing[1];
        } else if (tag == "common") {
            font.lineHeight = real(pairs, "lineHeight");
            font.base = real(pairs, "base", font.lineHeight);
            font.scaleW = static_cast<int>(integer(pairs, "scaleW"));
            font.scaleH = static_cast<int>(integer(pairs, "scaleH"));
            font.pageCount = static_cast<int>(integer(pairs, "pages", 1));
        } else if (tag == "page") {
            long long id = integer(pairs, "id");
            const std::string* file = find(pairs, "file");
            if (!file || file->empty() || id < 0 || id >= kMaxPages) {
                font.warnings.push_back(formatText("line %d: page without a usable id or file", lineNumber));
                continue;
            }
            if (!isContainedRelativePath(*file)) {
                error = formatText("line %d: page file \"%s\" lies outside the font's folder", lineNumber,
                                   file->c_str());
                return false;
            }
            font.pages[static_cast<int>(id)] = *file;
        } else if (tag == "char") {
            long long id = integer(pairs, "id", -1);
            if (id < 0 || id > kMaxGlyphId) {
                font.warnings.push_back(formatText("line %d: glyph id out of range", lineNumber));
                continue;
            }
            BitmapFontGlyph glyph;
            glyph.id = static_cast<std::uint32_t>(id);
            glyph.rect =
                Rect(real(pairs, "x"), real(pairs, "y"), real(pairs, "width"), real(pairs, "height"));
            glyph.xOffset = real(pairs, "xoffset");
            glyph.yOffset = real(pairs, "yoffset");
            glyph.xAdvance = real(pairs, "xadvance");
            glyph.page = static_cast<int>(integer(pairs, "page"));
            glyphs.push_back(glyph);
        } else if (tag == "kerning") {
            long long first = integer(pairs, "first", -1);
            long long second = integer(pairs, "second", -1);
            if (first < 0 || second < 0 || first > kMaxGlyphId || second > kMaxGlyphId) {
                continue;
            }
            if (font.kernings.size() < kMaxKernings) {
                font.kernings[BitmapFontFile::kerningKey(static_cast<std::uint32_t>(first),
                                                         static_cast<std::uint32_t>(second))] =
                    real(pairs, "amount");
            }
        }
        // "chars", "kernings" (counts) and unknown tags carry nothing we need.
    }
    if (font.pages.empty()) {
        error = "no page";
        return false;
    }
    if (font.lineHeight <= 0) {
        font.lineHeight = font.size > 0 ? font.size : 0;
    }
    // Glyphs are checked once the page size is known: "common" may come after "char" lines.
    for (const BitmapFontGlyph& glyph : glyphs) {
        const Rect& r = glyph.rect;
        bool insidePage = r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0 &&
                          (font.scaleW <= 0 || r.getMaxX() <= font.scaleW) &&
                          (font.scaleH <= 0 || r.getMaxY() <= font.scaleH);
        if (!insidePage || font.pages.count(glyph.page) == 0) {
            font.warnings.push_back(formatText("glyph %u lies outside its page", glyph.id));
            continue;
        }
        if (font.glyphs.size() >= kMaxGlyphs) {
            font.warnings.push_back("too many glyphs; the rest are dropped");
            break;
        }
        font.glyphs[glyph.id] = glyph;
    }
    if (font.glyphs.empty()) {
        error = "no usable glyph";
        return false;
    }
    return true;
}

} // namespace engine::formats
