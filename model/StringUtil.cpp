/*
 * Turns numbers and times into display text, replaces and splits text, and tests text for symbols.
 * The functions keep no state, so calls may come in any order. The by-value replace runs on the
 * in-place one and the array split wraps the pieces of the vector split, so a change to either
 * base function reaches both forms. The emoji test decodes one UTF-8 character at a time and looks
 * its code up in a table of UTF-16 ranges.
 */
#include "model/StringUtil.h"

#include "engine/base/Utf8.h"

#include <cstdint>

std::string StringUtil::intToString(long long number) {
    return std::to_string(number);
}

std::string StringUtil::intToCommaSeparateString(long long number) {
    // Work on the magnitude as unsigned so the smallest long long has no overflow.
    unsigned long long magnitude =
        number < 0 ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    // Room for the digits, the commas and a sign: -1234567 needs 7 + 2 + 1 = 10 characters, and 7
    // + 7 / 3 + 1 is 10.
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    if (number < 0) {
        grouped.push_back('-');
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come are a multiple of three; i > 0 keeps it
        // off the front, so 123456 gets one only at i = 3.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}

std::string StringUtil::convertSecToTime(long long seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    long long minutes = seconds / 60;
    long long rest = seconds % 60;
    std::string text;
    if (minutes < 10) {
        text.push_back('0');
    }
    text += std::to_string(minutes);
    text.push_back(':');
    if (rest < 10) {
        text.push_back('0');
    }
    text += std::to_string(rest);
    return text;
}

void StringUtil::string_replace(std::string& text, const std::string& from, const std::string& to) {
    // An empty from matches at every position, so the loop below would insert without end.
    if (text.empty() || from.empty() || from == to) {
        return;
    }
    std::string::size_type position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        // Skipping the inserted text keeps a to that contains from from being replaced again: "a"
        // to "aa" turns "aa" into "aaaa" and stops.
        position += to.size();
    }
}

std::string StringUtil::string_replace(std::string_view text, const std::string& from,
                                       const std::string& to) {
    std::string result(text);
    string_replace(result, from, to);
    return result;
}

std::vector<std::string> StringUtil::split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // This bound drops the trailing empty piece: "a,,b," gives "a", "" and "b", then start reaches
    // the size.
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

engine::RefPtr<engine::Array> StringUtil::splitToArray(std::string_view text, char separator) {
    auto array = engine::Array::create();
    for (auto& piece : split(text, separator)) {
        array->addObject(engine::String::create(std::move(piece)));
    }
    return array;
}

namespace {

// Both ends belong to the range, so a single character has first equal to last.
struct CodeUnitRange {
    std::uint16_t first;
    std::uint16_t last;
};

// Blocks of symbols, arrows, dingbats, box drawing, combining marks, private use and surrogates.
constexpr CodeUnitRange kEmojiRanges[] = {
    {0xE001, 0xF8FF}, {0x2800, 0x28FF}, {0x20A0, 0x20CF}, {0x2700, 0x27BF}, {0x2600, 0x26FF},
    {0x2B00, 0x2BFF}, {0x4DC0, 0x4DFF}, {0x2190, 0x21FF}, {0x27F0, 0x27FF}, {0x2900, 0x297F},
    {0x2100, 0x214F}, {0x2200, 0x22FF}, {0x2A00, 0x2AFF}, {0x27C0, 0x27EF}, {0x2980, 0x29FF},
    {0x25A0, 0x25FF}, {0x2500, 0x257F}, {0x2580, 0x259F}, {0x2400, 0x243F}, {0x2440, 0x245F},
    {0x2300, 0x23FF}, {0x20D0, 0x20FF}, {0x0300, 0x036F}, {0x1DC0, 0x1DFF}, {0xFE20, 0xFE2F},
    {0xD800, 0xDFFF}, {0x3200, 0x32FF}, {0x00A9, 0x00A9}, {0x00AE, 0x00AE},
};

bool isEmojiCodeUnit(std::uint32_t unit) {
    for (const auto& range : kEmojiRanges) {
        if (unit >= range.first && unit <= range.last) {
            return true;
        }
    }
    return false;
}

} // namespace

bool StringUtil::hasEmoji(std::string_view utf8Text) {
    for (std::size_t index = 0; index < utf8Text.size();) {
        engine::Utf8::Character character = engine::Utf8::decodeAt(utf8Text, index);
        if (!character.valid) {
            return true;
        }
        // A character outside the basic plane becomes a surrogate pair in UTF-16.
        if (character.code > 0xFFFF || isEmojiCodeUnit(character.code)) {
            return true;
        }
        index += character.length;
    }
    return false;
}
