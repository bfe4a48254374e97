#pragma once
// Decoding of the embedded images particle files carry: base64 text of a gzip (or zlib) stream.
// A small, bounds-checked inflate (RFC 1951) so the engine needs no compression library.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::formats {

// Base64 (standard alphabet; blanks and line breaks skipped, padding optional). False on any
// other character.
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

// Inflates a gzip member, a zlib stream or raw deflate data (recognised by its header). Output
// beyond `maxOutput` bytes is refused. False, with `error` set, on damaged data.
bool inflateData(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, std::string& error,
                 std::size_t maxOutput = 64u << 20);

} // namespace engine::formats
