#pragma once
// Cutting UTF-8 text to a number of characters without splitting one.

#include <string>
#include <string_view>

namespace TextLimit {

// The first maxCharacters characters (code points) of the text. Bytes that are not UTF-8 count
// one character each.
std::string cutToCharacters(std::string_view text, std::size_t maxCharacters);
// Replaces the first "%s" with the value; the text is never used as a format.
std::string fillFirstPlaceholder(std::string_view text, std::string_view value);

} // namespace TextLimit
