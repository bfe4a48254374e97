/*
 * Turns a text into display lines: breakTextIntoLines cuts it at newlines, and wrapParagraph
 * either keeps a paragraph whole or feeds the pieces from splitAtLineBreaks to a Wrapper, which
 * packs them greedily. Widths come only from the caller's measure function, so all limits are in
 * the caller's unit. Pieces are views into the caller's text and must not outlive it, while the
 * finished lines are copies. A Wrapper needs its add calls in text order and then finish, which
 * writes out the last line.
 */
#include "engine/scene/LabelLineBreaker.h"

#include <algorithm>

namespace engine {

namespace {

bool isSpace(char32_t code) {
    return code == ' ' || code == '\t';
}

bool isHangul(char32_t code) {
    return (code >= 0x1100 && code <= 0x11FF) || (code >= 0x3130 && code <= 0x318F) ||
           (code >= 0xA960 && code <= 0xA97F) || (code >= 0xAC00 && code <= 0xD7FF) ||
           (code >= 0xFFA0 && code <= 0xFFDC);
}

// Scripts written without spaces between words: a line may break before and after each character.
bool breaksAround(char32_t code) {
    // Tested first because the ranges below overlap Hangul: U+3131 lies within 2E80-9FFF and
    // U+FFA1 within FF00-FFEF, and both would otherwise allow a break inside a word.
    if (isHangul(code)) {
        return false;
    }
    return (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFFEF) ||
           (code >= 0x20000 && code <= 0x3FFFF);
}

bool isIn(char32_t code, std::u32string_view set) {
    return set.find(code) != std::u32string_view::npos;
}

// Closing brackets and quotes, stops and commas, small kana, the prolonged sound and iteration
// marks: never the first character of a line.
bool mayNotStartLine(char32_t code) {
    static constexpr std::u32string_view kClosing =
        U")]}>,.:;!?%\u00BB\u2019\u201D\u2026\u2025\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017"
        U"\u3019\u301F\u3005\u303B\u309B\u309C\u309D\u309E\u30FB\u30FC\u30FD\u30FE\u301C\uFF5E\uFF09\uFF3D"
        U"\uFF5D\uFF0C\uFF0E\uFF1A\uFF1B\uFF01\uFF1F\uFF05\uFF60\uFF61\uFF63\uFF64\uFF65\uFF70"
        // small kana, hiragana then katakana, then the half-width ones
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6"
        U"\uFF67\uFF68\uFF69\uFF6A\uFF6B\uFF6C\uFF6D\uFF6E\uFF6F";
    return isIn(code, kClosing) || (code >= 0x31F0 && code <= 0x31FF);
}

// Opening brackets and quotes: never the last character of a line.
bool mayNotEndLine(char32_t code) {
    static constexpr std::u32string_view kOpening =
        U"([{<\u00AB\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D\uFF08\uFF3B\uFF5B"
        U"\uFF5F\uFF62";
    return isIn(code, kOpening);
}

// After a space only another space forbids the break, so the punctuation rules apply only to
// characters that touch. In "a b" the pair 'a',' ' gives no break and ' ','b' does, so the pieces
// are "a " and "b".
bool mayBreakBetween(char32_t before, char32_t after) {
    if (isSpace(before)) {
        return !isSpace(after);
    }
    if (isSpace(after) || mayNotEndLine(before) || mayNotStartLine(after)) {
        return false;
    }
    return breaksAround(before) || breaksAround(after);
}

// Works on bytes without decoding: in UTF-8 every byte of a multi-byte character is 0x80 or above,
// so none can be taken for a space or tab.
std::string_view trimTrailingSpaces(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view trimLeadingSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

// The pieces are contiguous, so joined in order they give back the paragraph byte for byte. An
// empty paragraph gives no pieces.
std::vector<std::string_view> splitAtLineBreaks(std::string_view paragraph) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    char32_t previous = 0;
    for (std::size_t at = 0; at < paragraph.size();) {
        std::size_t length = 1;
        char32_t code = decodeUtf8At(paragraph, at, length);
        // At the first character there is no previous one yet; without the at > start test an
        // ideograph there would push an empty piece.
        if (at > start && mayBreakBetween(previous, code)) {
            pieces.push_back(paragraph.substr(start, at - start));
            start = at;
        }
        previous = code;
        at += length;
    }
    if (start < paragraph.size()) {
        pieces.push_back(paragraph.substr(start));
    }
    return pieces;
}

namespace {

// The bytes rebuild and measure the text, the code answers the punctuation rules. The view points
// into the piece it was cut from.
struct Character {
    std::string_view bytes;
    char32_t code;
};

std::vector<Character> charactersOf(std::string_view text) {
    std::vector<Character> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        char32_t code = decodeUtf8At(text, at, length);
        characters.push_back({text.substr(at, length), code});
        at += length;
    }
    return characters;
}

// Builds the lines of one paragraph. The line in progress stays in current_, with its trailing
// spaces, and reaches lines_ only through flush. The measure and the list are held by reference
// and must outlive the wrapper.
class Wrapper {
public:
    Wrapper(float maxWidth, const TextMeasure& measure, std::vector<std::string>& lines)
        : maxWidth_(maxWidth), measure_(measure), lines_(lines) {}

    // With a width of 5 and one unit per character, "ab " and "cd " share a line, as "ab cd"
    // measures 5 once trimmed. "efghijk" then flushes that line, is itself too wide, and is cut
    // into "efghi" and a pending "jk".
    void add(std::string_view piece) {
        if (fits(current_ + std::string(piece))) {
            current_ += piece;
            return;
        }
        if (!current_.empty()) {
            flush();
            // A wrapped line does not start with the spaces that ended the previous one.
            piece = trimLeadingSpaces(piece);
        }
        if (fits(std::string(piece))) {
            current_ = std::string(piece);
            return;
        }
        addCharacterByCharacter(piece);
    }

    // The second condition gives the paragraph a line even when nothing was collected, so a
    // paragraph never vanishes from the output.
    void finish() {
        if (!current_.empty() || lines_.size() == firstLine_) {
            flush();
        }
    }

private:
    bool fits(const std::string& text) const { return measure_(trimTrailingSpaces(text)) <= maxWidth_; }

    void flush() {
        lines_.emplace_back(trimTrailingSpaces(current_));
        current_.clear();
    }

    // A piece wider than the line: broken between characters, still keeping closing punctuation
    // off the start of a line when the line can give it its last character.
    void addCharacterByCharacter(std::string_view piece) {
        std::vector<Character> characters = charactersOf(piece);
        std::vector<Character> line;
        auto text = [](const std::vector<Character>& run) {
            std::string joined;
            for (const Character& c : run)
                joined += c.bytes;
            return joined;
        };
        for (const Character& character : characters) {
            std::vector<Character> longer = line;
            longer.push_back(character);
            // The first character of a line is taken even if it is too wide, otherwise a narrow
            // box would never make progress.
            if (line.empty() || fits(text(longer))) {
                line = std::move(longer);
                continue;
            }
            // The next line may not start with closing punctuation nor this one end with an opening
            // bracket: characters move down until neither holds.
            std::vector<Character> carried;
            auto nextStart = [&] { return carried.empty() ? character.code : carried.front().code; };
            // With room for four characters, "abcd!" first fills "abcd"; '!' may not start a line,
            // so 'd' moves down and the lines become "abc" and "d!". At least one character stays
            // on the line, even if a punctuation rule then has to give way.
            while (line.size() > 1 && (mayNotStartLine(nextStart()) || mayNotEndLine(line.back().code))) {
                carried.insert(carried.begin(), line.back());
                line.pop_back();
            }
            current_ = text(line);
            flush();
            line = std::move(carried);
            line.push_back(character);
        }
        // The tail is left pending rather than flushed, so the next piece can still join it on the
        // same line.
        current_ = text(line);
    }

    float maxWidth_;
    const TextMeasure& measure_;
    std::vector<std::string>& lines_;
    // Must stay declared after lines_: members are initialised in declaration order and this one
    // reads the list's size.
    std::size_t firstLine_ = lines_.size();
    std::string current_;
};

void wrapParagraph(std::string_view paragraph, float maxWidth, const TextMeasure& measure,
                   std::vector<std::string>& lines) {
    if (maxWidth <= 0 || measure(trimTrailingSpaces(paragraph)) <= maxWidth) {
        lines.emplace_back(trimTrailingSpaces(paragraph));
        return;
    }
    Wrapper wrapper(maxWidth, measure, lines);
    for (std::string_view piece : splitAtLineBreaks(paragraph)) {
        wrapper.add(piece);
    }
    wrapper.finish();
}

} // namespace

// Each newline separates two paragraphs and each paragraph yields at least one line: "a\n\nb"
// gives "a", "" and "b", and an empty text gives one empty line.
std::vector<std::string> breakTextIntoLines(std::string_view text, float maxWidth,
                                            const TextMeasure& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.remove_suffix(1);
        }
        wrapParagraph(paragraph, maxWidth, measure, lines);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace engine
