#pragma once
// Where a label's text may break, and the greedy wrap that uses it.
//
// A line may break after a run of spaces (English, Korean and every language that spaces its
// words) and between two characters of the scripts that do not (Japanese kana, Chinese and
// Japanese ideographs, full-width forms), except before closing punctuation and small kana
// ("。", "、", "」", "）", "！", "ッ" ...: they stay at the end of the line they close) and after
// opening brackets ("「", "（" ...: they stay with what they open). Hangul breaks at spaces only. A
// piece wider than the whole line is broken between characters rather than overflowing. "\n"
// always breaks; spaces at a break are dropped.

#include "engine/base/Utf8.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The width of a run of text on one line, in the caller's unit.
using TextMeasure = std::function<float(std::string_view)>;

// The pieces of one line of text between the places it may break (each keeps the spaces that end
// it); a piece wider than the box is the only thing ever broken by force.
std::vector<std::string_view> splitAtLineBreaks(std::string_view paragraph);

// The lines of `text` no wider than maxWidth (maxWidth <= 0: break at "\n" only). A carriage
// return before "\n" is dropped.
std::vector<std::string> breakTextIntoLines(std::string_view text, float maxWidth,
                                            const TextMeasure& measure);

} // namespace engine
