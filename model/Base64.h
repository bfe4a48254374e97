#pragma once
// Base64 with the standard alphabet and "=" padding, as the stored account keeps its texts.

#include <optional>
#include <string>
#include <string_view>

namespace Base64 {

std::string encode(std::string_view bytes);
// Strict: the length must be a multiple of four, padding only at the end, no other characters.
// Nothing when the text is not Base64.
std::optional<std::string> decode(std::string_view text);

} // namespace Base64
