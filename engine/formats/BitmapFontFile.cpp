/*
 * Turns a bitmap font description in text, XML or binary form into a BitmapFontFile.
 * parseBitmapFontFile picks a reader from the first bytes, and each reader breaks its input into a
 * tag and key/value pairs that it hands to one FontBuilder, so defaults, ranges and path rules
 * live in a single place. The builder writes most values straight into the font but holds glyphs
 * back until finish(), which must run after the last tag. Unusable single entries are dropped,
 * many with a warning, while a bad page path or a broken container stops the parse with an error.
 */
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
// Page ids run from 0 to 63; take() drops a page outside that range with a warning.
constexpr int kMaxPages = 64;

// The key is a view into the line being read, or a string literal in the binary reader, so it must
// not outlive that text. The value is an owned copy because the XML reader rewrites it when it
// unescapes entities.
struct Pair {
    std::string_view key;
    std::string value;
};

// Splits "tag key=value key="quoted value" ..." into the tag and its pairs.
std::string_view splitLine(std::string_view line, std::vector<Pair>& pairs) {
    // The caller's vector is reused from line to line, so the pairs of the previous line must go
    // first.
    pairs.clear();
    std::size_t at = 0;
    // Counting '\r' as a blank keeps the last value of a CRLF line free of a trailing carriage
    // return.
    auto blank = [&](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (at < line.size() && blank(line[at])) {
        ++at;
    }
    std::size_t tagStart = at;
    while (at < line.size() && !blank(line[at])) {
        ++at;
    }
    // For "char id=65 x=3" the tag is "char", and the loop below adds id "65" and x "3". An empty
    // line gives an empty tag, which take() ignores.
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
        // The scan stopped at a blank or at the end, so no '=' touches this word. The position has
        // already moved past the word, so going round again cannot loop forever.
        if (at >= line.size() || line[at] != '=') {
            continue; // a bare word: ignored
        }
        ++at;
        std::string value;
        // Quotes let a value hold blanks, as in face="Open Sans". They are not part of the stored
        // value.
        if (at < line.size() && line[at] == '"') {
            ++at;
            std::size_t end = line.find('"', at);
            if (end == std::string_view::npos) {
                // A quote that is never closed takes the rest of the line as its value.
                end = line.size();
            }
            value = std::string(line.substr(at, end - at));
            // Steps over the closing quote, or stays at the end of the line when there was none.
            at = end < line.size() ? end + 1 : end;
        } else {
            std::size_t valueStart = at;
            while (at < line.size() && !blank(line[at])) {
                ++at;
            }
            value = std::string(line.substr(valueStart, at - valueStart));
        }
        // A stray '=' with no key before it still has its value consumed above, but nothing is
        // stored for it.
        if (!key.empty()) {
            pairs.push_back({key, std::move(value)});
        }
    }
    return tag;
}

// Returns the first match, so when a key is repeated on one line the earlier value wins. The
// pointer refers into the vector and goes stale once the pairs are cleared or added to.
const std::string* find(const std::vector<Pair>& pairs, std::string_view key) {
    for (const Pair& pair : pairs) {
        if (pair.key == key) {
            return &pair.value;
        }
    }
    return nullptr;
}

// The fallback covers both a missing key and a number that is not finite, so no infinity or NaN
// from the file reaches the glyph geometry.
float real(const std::vector<Pair>& pairs, std::string_view key, float fallback = 0) {
    const std::string* value = find(pairs, key);
    if (!value) {
        return fallback;
    }
    double number = textToDouble(*value);
    return std::isfinite(number) ? static_cast<float>(number) : fallback;
}

// Here the fallback stands for a missing key only; a value that is present gets whatever
// textToInt64 makes of it. Callers check the range on the long long before they narrow it.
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
    // Entries the text lacks leave out[] untouched, so callers fill the array with defaults first:
    // "1,2" read into four zeros gives 1, 2, 0, 0. Entries beyond count are ignored.
    for (int i = 0; i < count && !rest.empty(); ++i) {
        std::size_t comma = rest.find(',');
        out[i] = textToInt(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
}

} // namespace

bool isContainedRelativePath(std::string_view name) {
    // Backslash and colon are refused on every platform, because Windows reads them as a separator
    // and a drive mark. A zero byte is refused because C file functions would end the name there.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t at = 0;
    // The bound includes the end itself, so the empty segment after a trailing slash is looked at
    // like the others and ends the loop.
    while (at <= name.size()) {
        std::size_t slash = name.find('/', at);
        std::string_view segment = name.substr(at, slash == std::string_view::npos ? name.npos : slash - at);
        // Only a whole segment counts: "img/../a.png" is refused, while "a..b.png" passes.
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

namespace {

// Takes the font's tags one at a time, whichever form they came in, then checks the whole.
class FontBuilder {
public:
    FontBuilder(BitmapFontFile& font, std::string& error) : font_(font), error_(error) {}

    // False (with the error set) when the font may not be used at all.
    bool take(std::string_view tag, const std::vector<Pair>& pairs, const std::string& where);
    bool finish();

private:
    BitmapFontFile& font_;
    std::string& error_;
    // Glyphs in file order, waiting for finish() to check them against the page size and the page
    // list.
    std::vector<BitmapFontGlyph> glyphs_;
};

bool FontBuilder::take(std::string_view tag, const std::vector<Pair>& pairs, const std::string& where) {
    BitmapFontFile& font = font_;
    if (tag == "info") {
        if (const std::string* face = find(pairs, "face")) {
            font.face = *face;
        }
        // A size written as a negative number is stored by its magnitude, so -32 becomes 32.
        font.size = std::fabs(real(pairs, "size"));
        font.bold = integer(pairs, "bold") != 0;
        font.italic = integer(pairs, "italic") != 0;
        // The four numbers come in the order up, right, down, left, and a font without the key
        // gets zeros.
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
        // The line height just read is the default for the base, so it has to be read first.
        font.base = real(pairs, "base", font.lineHeight);
        font.scaleW = static_cast<int>(integer(pairs, "scaleW"));
        font.scaleH = static_cast<int>(integer(pairs, "scaleH"));
        font.pageCount = static_cast<int>(integer(pairs, "pages", 1));
        font.packed = integer(pairs, "packed") != 0;
        // A channel value outside 0 to 4 is read as 0, the same as a missing key.
        auto channel = [&](std::string_view key) {
            long long value = integer(pairs, key);
            return value >= 0 && value <= 4 ? static_cast<int>(value) : 0;
        };
        font.alphaChannel = channel("alphaChnl");
        font.redChannel = channel("redChnl");
        font.greenChannel = channel("greenChnl");
        font.blueChannel = channel("blueChnl");
    } else if (tag == "page") {
        // A page without an id counts as page 0. When two pages share an id, the later file name
        // replaces the earlier one.
        long long id = integer(pairs, "id");
        const std::string* file = find(pairs, "file");
        if (!file || file->empty() || id < 0 || id >= kMaxPages) {
            // Returning true drops this page only and lets the parse go on; if no other page turns
            // up, finish() refuses the font.
            font.warnings.push_back(where + ": page without a usable id or file");
            return true;
        }
        // Unlike the other page faults, a path that leaves the font's folder rejects the whole
        // font.
        if (!isContainedRelativePath(*file)) {
            error_ = formatText("%s: page file \"%s\" lies outside the font's folder", where.c_str(),
                                file->c_str());
            return false;
        }
        font.pages[static_cast<int>(id)] = *file;
    } else if (tag == "char") {
        // The default of -1 makes a char without an id fail the range check below instead of
        // becoming glyph 0. The check also comes before the cast, so no large id wraps into a
        // valid one.
        long long id = integer(pairs, "id", -1);
        if (id < 0 || id > kMaxGlyphId) {
            font.warnings.push_back(where + ": glyph id out of range");
            return true;
        }
        BitmapFontGlyph glyph;
        glyph.id = static_cast<std::uint32_t>(id);
        glyph.rect = Rect(real(pairs, "x"), real(pairs, "y"), real(pairs, "width"), real(pairs, "height"));
        glyph.xOffset = real(pairs, "xoffset");
        glyph.yOffset = real(pairs, "yoffset");
        glyph.xAdvance = real(pairs, "xadvance");
        glyph.page = static_cast<int>(integer(pairs, "page"));
        // The comparison lets one glyph more than the cap wait here, 65537 in all. That extra one
        // lets finish() notice that a font with only distinct, usable glyphs ran over, while the
        // list stays bounded.
        if (glyphs_.size() <= kMaxGlyphs) {
            glyphs_.push_back(glyph);
        }
    } else if (tag == "kerning") {
        long long first = integer(pairs, "first", -1);
        long long second = integer(pairs, "second", -1);
        if (first < 0 || second < 0 || first > kMaxGlyphId || second > kMaxGlyphId) {
            // Kerning pairs with a missing or out-of-range id are skipped without a warning.
            return true;
        }
        // Once the table is full, later pairs are ignored, including ones that would replace an
        // existing amount.
        if (font.kernings.size() < kMaxKernings) {
            // The key is built by the same function that kerning() looks up with. The order of the
            // two ids matters: 65 then 86 is a different entry from 86 then 65.
            font.kernings[BitmapFontFile::kerningKey(static_cast<std::uint32_t>(first),
                                                     static_cast<std::uint32_t>(second))] =
                real(pairs, "amount");
        }
    }
    // "chars", "kernings" (counts) and unknown tags carry nothing we need.
    return true;
}

// Runs the checks that need the whole font. The messages it sets carry no form name;
// parseBitmapFontFile puts that in front for the binary and XML forms.
bool FontBuilder::finish() {
    BitmapFontFile& font = font_;
    if (font.pages.empty()) {
        error_ = "no page";
        return false;
    }
    // A font without a usable line height borrows its nominal size, or ends up with 0 when that is
    // missing too.
    if (font.lineHeight <= 0) {
        font.lineHeight = font.size > 0 ? font.size : 0;
    }
    // Glyphs are checked once the page size is known: "common" may come after "char" lines.
    for (const BitmapFontGlyph& glyph : glyphs_) {
        const Rect& r = glyph.rect;
        // A scale of 0 or less means the page size is unknown, and that edge is then not tested.
        // With scaleW 256, a glyph at x 250 that is 10 wide ends at 260 and is dropped. Zero width
        // or height is allowed, as a space may have no pixels.
        bool insidePage = r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0 &&
                          (font.scaleW <= 0 || r.getMaxX() <= font.scaleW) &&
                          (font.scaleH <= 0 || r.getMaxY() <= font.scaleH);
        if (!insidePage || font.pages.count(glyph.page) == 0) {
            font.warnings.push_back(formatText("glyph %u lies outside its page", glyph.id));
            continue;
        }
        // Tested before the insert, so the map never grows past the cap.
        if (font.glyphs.size() >= kMaxGlyphs) {
            font.warnings.push_back("too many glyphs; the rest are dropped");
            break;
        }
        // A later glyph with the same id replaces the earlier one.
        font.glyphs[glyph.id] = glyph;
    }
    // Dropped glyphs only add warnings, so a font can lose all of them and must be refused here.
    if (font.glyphs.empty()) {
        error_ = "no usable glyph";
        return false;
    }
    return true;
}

// Feeds the builder one line at a time, with lines numbered from 1 for its messages. The last line
// needs no newline at its end.
bool readTextForm(std::string_view text, FontBuilder& builder) {
    std::vector<Pair> pairs;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? text.npos : end - at);
        // Moves on before the line is parsed; without a newline it jumps to the end of the text,
        // which ends the loop.
        at = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        std::string_view tag = splitLine(line, pairs);
        if (!builder.take(tag, pairs, formatText("line %d", lineNumber))) {
            return false;
        }
    }
    return true;
}

// The XML form: <info .../>, <common .../>, <pages><page .../></pages>, <chars><char .../></chars>
// and <kernings><kerning .../></kernings>, each element's attributes read as the text form's pairs.
std::string xmlUnescaped(std::string_view text) {
    // A single pass, so text that has been produced is never unescaped again: "&amp;lt;" becomes
    // "&lt;" and not "<".
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out.push_back(text[i]);
            continue;
        }
        static const std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.substr(i, entity.size()) == entity) {
                out.push_back(c);
                // One less than the entity's length, because the loop's own ++i adds the last
                // step.
                i += entity.size() - 1;
                known = true;
                break;
            }
        }
        // Any other entity, a numeric reference for example, stays in the output as written.
        if (!known) {
            out.push_back('&');
        }
    }
    return out;
}

// Scans from one '<' to the next '>' and ignores nesting. Containers such as <chars> reach the
// builder as unknown tags and do nothing there.
bool readXmlForm(std::string_view text, FontBuilder& builder, std::string& error) {
    std::vector<Pair> pairs;
    int element = 0;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        // Comments are handled before elements because they may contain '>' or whole tags, which
        // must not be read as part of the font.
        if (text.substr(at, 4) == "<!--") {
            std::size_t end = text.find("-->", at);
            if (end == std::string_view::npos) {
                error = "XML form: a comment does not end";
                return false;
            }
            at = end + 3;
            continue;
        }
        std::size_t end = text.find('>', at);
        if (end == std::string_view::npos) {
            error = "XML form: an element does not end";
            return false;
        }
        std::string_view inside = text.substr(at + 1, end - at - 1);
        at = end + 1;
        // Skips the XML declaration, closing tags and <!...> declarations, none of which holds
        // font data.
        if (inside.empty() || inside[0] == '?' || inside[0] == '/' || inside[0] == '!') {
            continue;
        }
        // Without this, "<info/>" would give the tag "info/", which the builder does not know.
        if (inside.back() == '/') {
            inside.remove_suffix(1);
        }
        ++element;
        // Attributes are key="value" as in the text form, whose reader takes the same quoting.
        std::string_view tag = splitLine(inside, pairs);
        // Unescaping waits until the line is split, so a &quot; inside a value cannot end that
        // value early.
        for (Pair& pair : pairs) {
            pair.value = xmlUnescaped(pair.value);
        }
        if (!builder.take(
                tag, pairs,
                formatText("element %d <%.*s>", element, static_cast<int>(tag.size()), tag.data()))) {
            return false;
        }
    }
    return true;
}

// The binary form, version 3: "BMF", the version, then blocks of a type byte, a 32-bit
// little-endian size and the block's bytes.
class Bytes {
public:
    Bytes(std::string_view data) : data_(data) {}
    std::size_t size() const { return data_.size(); }
    // Goes through unsigned char so that a byte such as 0xFF reads as 255 where plain char is
    // signed.
    unsigned u8(std::size_t at) const { return static_cast<unsigned char>(data_[at]); }
    unsigned u16(std::size_t at) const { return u8(at) | (u8(at + 1) << 8); }
    // Reinterprets the 16 bits as signed: 0xFFFE gives -2, as offsets and kerning amounts need.
    int s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (std::uint32_t(u16(at + 2)) << 16); }

private:
    std::string_view data_;
};

// Turns the fixed records back into the text form's keys and values, so the builder applies the
// same rules to them. The caller has already matched the first three bytes.
bool readBinaryForm(std::string_view data, FontBuilder& builder, std::string& error) {
    if (data.size() < 4 || static_cast<unsigned char>(data[3]) != 3) {
        error = data.size() < 4 ? "binary form: no version"
                                : formatText("binary form version %u; only version 3 is read",
                                             static_cast<unsigned>(static_cast<unsigned char>(data[3])));
        return false;
    }
    std::vector<Pair> pairs;
    // Takes a long long so that a 32-bit unsigned id stays positive: 0xFFFFFFFF is passed on as
    // 4294967295 and fails the builder's range check.
    auto add = [&](std::string_view key, long long value) { pairs.push_back({key, std::to_string(value)}); };
    std::size_t at = 4;
    while (at < data.size()) {
        if (at + 5 > data.size()) {
            error = "binary form: a block header is cut short";
            return false;
        }
        unsigned type = static_cast<unsigned char>(data[at]);
        std::uint32_t length = Bytes(data).u32(at + 1);
        at += 5;
        // Compares with what is left instead of adding to the position, so a huge length cannot
        // overflow. The header check above guarantees that the position is not past the end.
        if (length > data.size() - at) {
            error = formatText("binary form: block %u is cut short", type);
            return false;
        }
        Bytes block(data.substr(at, length));
        std::string where = formatText("block %u", type);
        // The position moves past the block before it is decoded, so unknown types and blocks that
        // are too short are simply skipped. Code below that needs the raw bytes goes back by
        // length.
        at += length;
        if (type == 1 && block.size() >= 14) {
            pairs.clear();
            add("size", block.s16(0));
            // Bit 2 of the flag byte is italic and bit 3 is bold, so 0x08 means bold only.
            add("italic", (block.u8(2) >> 2) & 1);
            add("bold", (block.u8(2) >> 3) & 1);
            pairs.push_back(
                {"padding", formatText("%u,%u,%u,%u", block.u8(7), block.u8(8), block.u8(9), block.u8(10))});
            pairs.push_back({"spacing", formatText("%u,%u", block.u8(11), block.u8(12))});
            // The face name fills the block after its 14 fixed bytes, up to the first zero or to
            // the end of the block.
            std::string_view name = data.substr(at - length + 14, length - 14);
            pairs.push_back({"face", std::string(name.substr(0, name.find('\0')))});
            if (!builder.take("info", pairs, where)) {
                return false;
            }
        } else if (type == 2 && block.size() >= 15) {
            pairs.clear();
            add("lineHeight", block.u16(0));
            add("base", block.u16(2));
            add("scaleW", block.u16(4));
            add("scaleH", block.u16(6));
            add("pages", block.u16(8));
            add("packed", (block.u8(10) >> 7) & 1);
            add("alphaChnl", block.u8(11));
            add("redChnl", block.u8(12));
            add("greenChnl", block.u8(13));
            add("blueChnl", block.u8(14));
            if (!builder.take("common", pairs, where)) {
                return false;
            }
        } else if (type == 3) {
            // Zero-terminated names, one per page in page order.
            std::string_view names = data.substr(at - length, length);
            long long id = 0;
            while (!names.empty()) {
                std::size_t zero = names.find('\0');
                pairs.clear();
                // The id advances even for an empty name, which the builder drops with a warning,
                // so later names keep their page numbers: "a.png", zero, "b.png", zero gives pages
                // 0 and 1.
                add("id", id++);
                pairs.push_back({"file", std::string(names.substr(0, zero))});
                if (!builder.take("page", pairs, where)) {
                    return false;
                }
                // A last name without its zero is still used, and then the loop ends.
                names = zero == std::string_view::npos ? std::string_view() : names.substr(zero + 1);
            }
        } else if (type == 4) {
            // Records are 20 bytes each, and leftover bytes too few for a whole record are
            // ignored: a 50-byte block holds two glyphs.
            for (std::size_t glyph = 0; glyph + 20 <= block.size(); glyph += 20) {
                pairs.clear();
                add("id", block.u32(glyph));
                add("x", block.u16(glyph + 4));
                add("y", block.u16(glyph + 6));
                add("width", block.u16(glyph + 8));
                add("height", block.u16(glyph + 10));
                add("xoffset", block.s16(glyph + 12));
                add("yoffset", block.s16(glyph + 14));
                add("xadvance", block.s16(glyph + 16));
                add("page", block.u8(glyph + 18));
                // The result can be ignored because the builder never stops the parse on a char
                // tag, and the same goes for kerning below.
                builder.take("char", pairs, where);
            }
        } else if (type == 5) {
            // Kerning records are 10 bytes: two 32-bit ids and a signed 16-bit amount.
            for (std::size_t pair = 0; pair + 10 <= block.size(); pair += 10) {
                pairs.clear();
                add("first", block.u32(pair));
                add("second", block.u32(pair + 4));
                add("amount", block.s16(pair + 8));
                builder.take("kerning", pairs, where);
            }
        }
    }
    return true;
}

} // namespace

bool parseBitmapFontFile(std::string_view text, BitmapFontFile& font, std::string& error) {
    // Starts from an empty font, so nothing of an earlier parse survives. On failure the font may
    // be left partly filled.
    font = BitmapFontFile{};
    error.clear();
    // The builder and the readers share this one error string, so a message set in take() reaches
    // the caller even though the readers only return false.
    FontBuilder builder(font, error);
    if (text.substr(0, 3) == "BMF") {
        if (!readBinaryForm(text, builder, error)) {
            return false;
        }
        if (!builder.finish()) {
            error = "binary form: " + error;
            return false;
        }
        return true;
    }
    // A UTF-8 byte order mark would otherwise hide the '<' from the test below, or stick to the
    // first tag of the text form.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::size_t first = text.find_first_not_of(" \t\r\n");
    // Anything that does not begin with '<' is read as text, so empty input ends in finish() with
    // "no page".
    if (first != std::string_view::npos && text[first] == '<') {
        if (!readXmlForm(text, builder, error)) {
            return false;
        }
        if (!builder.finish()) {
            error = "XML form: " + error;
            return false;
        }
        return true;
    }
    return readTextForm(text, builder) && builder.finish();
}

} // namespace engine::formats
