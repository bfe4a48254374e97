// Fuzzes the client's UTF-8 module: its pieces cover the text exactly, repairing gives valid text
// with the same characters, cutting never changes the characters before or after the cut, and it
// agrees with the development server's library on which texts are valid and what they hold.
#include "engine/base/Utf8.h"

#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace {

std::u32string decodeAll(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        engine::Utf8::Character character = engine::Utf8::decodeAt(text, at);
        if (character.length < 1 || character.length > 4 || at + character.length > text.size() ||
            (!character.valid && character.code != engine::Utf8::kReplacement)) {
            __builtin_trap();
        }
        out.push_back(character.code);
        at += character.length;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace Utf8 = engine::Utf8;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u32string characters = decodeAll(text);
    const std::size_t count = Utf8::countCharacters(text);
    if (count != characters.size()) {
        __builtin_trap();
    }
    const bool valid = Utf8::isValid(text);
    const std::string repaired = Utf8::repaired(text);
    if (!Utf8::isValid(repaired) || decodeAll(repaired) != characters || valid != (repaired == text)) {
        __builtin_trap();
    }
    // The server's library: the same texts are valid, with the same characters.
    if (valid != utf8::is_valid(text.begin(), text.end())) {
        __builtin_trap();
    }
    if (valid) {
        std::u32string theirs;
        utf8::utf8to32(text.begin(), text.end(), std::back_inserter(theirs));
        if (theirs != characters) {
            __builtin_trap();
        }
    }
    // A cut at a character boundary keeps the characters on both sides.
    const std::size_t keep = count / 2;
    const std::size_t cut = Utf8::bytesOfCharacters(text, keep);
    std::string_view whole(text);
    if (decodeAll(whole.substr(0, cut)) != characters.substr(0, keep) ||
        decodeAll(whole.substr(cut)) != characters.substr(keep) ||
        Utf8::bytesOfCharacters(text, count + 1) != size) {
        __builtin_trap();
    }
    if (!text.empty()) {
        const std::size_t last = Utf8::lastCharacterStart(text);
        if (decodeAll(whole.substr(last)) != characters.substr(count - 1)) {
            __builtin_trap();
        }
    }
    // Encoding: every code point read back as itself, or U+FFFD when it has no UTF-8 form.
    if (size >= 4) {
        const char32_t code =
            static_cast<char32_t>(data[0] | data[1] << 8 | data[2] << 16 | (data[3] & 0x1F) << 24);
        std::string encoded;
        Utf8::append(encoded, code);
        const bool encodable = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (decodeAll(encoded) != std::u32string(1, encodable ? code : Utf8::kReplacement)) {
            __builtin_trap();
        }
    }
    return 0;
}
