/*
 * Reads and writes UTF-8 around a single decoder. Counting, cutting, checking and repairing all
 * walk the text by the length decodeAt returns, which is what makes them agree on where a
 * malformed piece ends. That length is at least 1 inside the text, so the walks end; past the end
 * it is 0, so each loop tests the position before decoding.
 */
#include "engine/base/Utf8.h"

namespace engine::Utf8 {

Character decodeAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return {kReplacement, 0, false};
    }
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // The sequence's length and the range its second byte must lie in; the ranges leave out
    // overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4).
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        // The mask strips the length marker from the lead byte and keeps its payload bits.
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {kReplacement, 1, false}; // a continuation byte, C0, C1 or F5..FF
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) {
            return {kReplacement, i, false};
        }
        const unsigned char next = byte(at + i);
        if (next < low || next > high) {
            // Only the i bytes accepted so far are consumed. The refused byte is read again as the
            // start of the next piece, so E2 82 41 gives one U+FFFD of length 2 and then "A".
            return {kReplacement, i, false};
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
        // The narrowed range holds for the second byte alone; without this reset E0 A0 80 would be
        // refused at its third byte.
        low = 0x80;
        high = 0xBF;
    }
    return {code, length, true};
}

std::size_t countCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += decodeAt(text, at).length) {
        ++count;
    }
    return count;
}

std::size_t bytesOfCharacters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
        at += decodeAt(text, at).length;
    }
    return at;
}

std::size_t lastCharacterStart(std::string_view text) {
    // Only a piece's first byte can be other than a continuation byte, so every such byte starts
    // a piece: read forward from the last one.
    std::size_t from = text.empty() ? 0 : text.size() - 1;
    while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) {
        --from;
    }
    std::size_t last = from;
    // The piece found may be followed by stray continuation bytes that are pieces themselves: for
    // 41 80 80 the walk starts at 0 and ends with last at 2.
    for (std::size_t at = from; at < text.size(); at += decodeAt(text, at).length) {
        last = at;
    }
    return last;
}

bool isValid(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        Character character = decodeAt(text, at);
        if (!character.valid) {
            return false;
        }
        at += character.length;
    }
    return true;
}

std::string repaired(std::string_view text) {
    std::string out;
    // A starting size only: a malformed single byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        Character character = decodeAt(text, at);
        if (character.valid) {
            out.append(text, at, character.length);
        } else {
            append(out, kReplacement);
        }
        at += character.length;
    }
    return out;
}

void append(std::string& out, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = kReplacement;
    }
    // The shortest form that fits is chosen, so no overlong form is written. U+00E9 takes two
    // bytes: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace engine::Utf8

namespace engine {

// Drops the valid flag, so a caller cannot tell a malformed piece from a U+FFFD that is really in
// the text.
char32_t decodeUtf8At(std::string_view text, std::size_t at, std::size_t& length) {
    Utf8::Character character = Utf8::decodeAt(text, at);
    length = character.length;
    return character.code;
}

} // namespace engine
