#pragma once
// UTF-8 for the whole client: decoding, counting, cutting, encoding and repairing text, with one
// rule for bytes that are not UTF-8.
//
// Well-formed UTF-8 is what Unicode calls well-formed: no overlong forms (C0 AF for "/"), no
// surrogates (ED A0 80), nothing beyond U+10FFFF (F4 90 80 80, F5..FF). Anything else is read as
// a run of malformed pieces, each the longest start of a valid sequence that the text holds
// there, or a single byte when not even two bytes begin one ("maximal subparts", as Unicode
// recommends): each piece is one character U+FFFD. So "\xC3(" is two characters (U+FFFD, "("),
// "\xE2\x82" before the end is one, "\xC0\xAF" two, "\xED\xA0\x80" three, and a lone
// continuation byte one. Counting, cutting, drawing and converting all follow this rule.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::Utf8 {

constexpr char32_t kReplacement = 0xFFFD;

struct Character {
    char32_t code = kReplacement; // U+FFFD for a malformed piece
    std::size_t length = 0;       // bytes taken from the text, at least 1 inside it
    bool valid = false;           // false for a malformed piece
};

// The character starting at byte `at`; past the end: length 0.
Character decodeAt(std::string_view text, std::size_t at);
// Characters of the text, each malformed piece counting one.
std::size_t countCharacters(std::string_view text);
// Bytes of the first `count` characters (the whole text when it has fewer).
std::size_t bytesOfCharacters(std::string_view text, std::size_t count);
// Where the last character of the text starts (0 for an empty text).
std::size_t lastCharacterStart(std::string_view text);
bool isValid(std::string_view text);
// The text with each malformed piece replaced by U+FFFD.
std::string repaired(std::string_view text);
// Appends the UTF-8 form of a code point; a surrogate or a value beyond U+10FFFF appends U+FFFD.
void append(std::string& out, char32_t code);

} // namespace engine::Utf8

namespace engine {

// The character at `at` (inside the text) with its byte length in `length`; a malformed piece
// reads as U+FFFD (engine::Utf8's rule).
char32_t decodeUtf8At(std::string_view text, std::size_t at, std::size_t& length);

} // namespace engine
