#pragma once
// Decoding of the embedded images particle files carry: a gzip (or zlib, or raw deflate) stream,
// inflated through zlib with a cap on what it may grow to.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::formats {

// Inflates a gzip member, a zlib stream or raw deflate data (recognised by its header). The
// gzip and zlib trailers are checked; output beyond `maxOutput` bytes and bytes after the end
// of the stream are refused. False, with `error` set, on damaged data.
bool inflateData(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, std::string& error,
                 std::size_t maxOutput = 64u << 20);

} // namespace engine::formats
