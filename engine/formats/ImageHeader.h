#pragma once
// The size an encoded image declares in its header, read without decoding it, so an image too
// large to accept is refused before its pixels are allocated.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::formats {

struct ImageHeader {
    // "PNG", "JPEG", "GIF" or "BMP".
    std::string format;
    long long width = 0;
    long long height = 0;
};

// True with the header filled when the bytes begin as a PNG, JPEG, GIF or BMP file whose size can
// be read; false for any other data (a damaged or unknown image is the decoder's to refuse).
bool readImageHeader(const std::uint8_t* data, std::size_t size, ImageHeader& header);

} // namespace engine::formats
