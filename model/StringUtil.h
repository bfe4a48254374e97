#pragma once
// Text helpers the screens share: numbers with thousands separators, seconds as minutes:seconds,
// replacing and splitting, and the nickname emoji test.

#include "engine/base/Value.h"

#include <string>
#include <string_view>
#include <vector>

class StringUtil {
public:
    static std::string intToString(long long number);
    // Digits grouped by three from the right with ","; a leading "-" for negative numbers.
    static std::string intToCommaSeparateString(long long number);
    // "MM:SS" with at least two digits each: 59 -> "00:59", 3665 -> "61:05". Negative seconds read 0.
    static std::string convertSecToTime(long long seconds);
    // Replaces every occurrence of from, left to right, continuing after each inserted text.
    // Nothing changes when text or from is empty or from equals to.
    static void string_replace(std::string& text, const std::string& from, const std::string& to);
    static std::string string_replace(std::string_view text, const std::string& from, const std::string& to);
    // The pieces between separators, empty pieces included, without a trailing empty piece.
    static std::vector<std::string> split(std::string_view text, char separator);
    static engine::RefPtr<engine::Array> splitToArray(std::string_view text, char separator);
    // True when the text holds a character the nickname may not carry (symbols, dingbats, combining
    // marks, anything outside the basic plane), judged on its UTF-16 code units. Text that is not
    // valid UTF-8 cannot be judged and counts as holding one.
    static bool hasEmoji(std::string_view utf8Text);
};
