#pragma once
// Base64 with the standard alphabet: the stored account's texts (strict) and the images that
// artists' files embed (wrapped text).

#include <optional>
#include <string>
#include <string_view>

namespace engine::Base64 {

std::string encode(std::string_view bytes);
// Strict: the length must be a multiple of four, padding only at the end, no other characters.
// Nothing when the text is not Base64.
std::optional<std::string> decode(std::string_view text);
// Text as files carry it: blanks and line breaks anywhere are skipped and the closing padding
// may be left out; otherwise as strict as `decode` (same alphabet, padding only at the end).
std::optional<std::string> decodeWrapped(std::string_view text);

} // namespace engine::Base64
