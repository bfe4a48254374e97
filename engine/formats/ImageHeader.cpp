#include "engine/formats/ImageHeader.h"

#include <cstring>

namespace engine::formats {
namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t bigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint16_t littleEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::int32_t littleEndian32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                     (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
}

bool readPng(const std::uint8_t* data, std::size_t size, ImageHeader& header) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature, then the first chunk, which must be IHDR: length, type, width, height.
    if (size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        return false;
    }
    header = {"PNG", bigEndian32(data + 16), bigEndian32(data + 20)};
    return true;
}

// The first start-of-frame segment gives the size; every segment before it is skipped by its
// length. Markers without a length (the start of image, restart markers, fill bytes) carry none.
bool readJpeg(const std::uint8_t* data, std::size_t size, ImageHeader& header) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return false;
    }
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) {
            return false;
        }
        std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return false; // image end or scan data before any frame
        }
        std::size_t length = bigEndian16(data + at + 2);
        if (length < 2) {
            return false;
        }
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length, precision, height, width.
            if (length < 7 || at + 9 > size) {
                return false;
            }
            header = {"JPEG", bigEndian16(data + at + 7), bigEndian16(data + at + 5)};
            return true;
        }
        at += 2 + length;
    }
    return false;
}

bool readGif(const std::uint8_t* data, std::size_t size, ImageHeader& header) {
    if (size < 10 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)) {
        return false;
    }
    header = {"GIF", littleEndian16(data + 6), littleEndian16(data + 8)};
    return true;
}

bool readBmp(const std::uint8_t* data, std::size_t size, ImageHeader& header) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    std::int32_t infoSize = littleEndian32(data + 14);
    if (infoSize == 12) { // the old core header: 16-bit sizes
        header = {"BMP", littleEndian16(data + 18), littleEndian16(data + 20)};
        return true;
    }
    if (infoSize < 40) {
        return false;
    }
    long long height = littleEndian32(data + 22);
    header = {"BMP", littleEndian32(data + 18), height < 0 ? -height : height}; // negative: top-down rows
    return true;
}

} // namespace

bool readImageHeader(const std::uint8_t* data, std::size_t size, ImageHeader& header) {
    if (!data) {
        return false;
    }
    return readPng(data, size, header) || readJpeg(data, size, header) || readGif(data, size, header) ||
           readBmp(data, size, header);
}

} // namespace engine::formats
