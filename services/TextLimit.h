#pragma once
// Cutting UTF-8 text to a number of characters without splitting one.

#include <string>
#include <string_view>

namespace TextLimit {

// The first maxCharacters characters (code points) of the text, bytes unchanged. A malformed piece
// counts one character (engine::Utf8's rule).
std::string cutToCharacters(std::string_view text, std::size_t maxCharacters);
// Replaces the first "%s" with the value; the text is never used as a format.
std::string fillFirstPlaceholder(std::string_view text, std::string_view value);

} // namespace TextLimit
