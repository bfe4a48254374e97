#include "server/Avatar.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tk::server {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// Soft colours that the client's dark outlines read well against.
const Rgb kBackgrounds[] = {{0x8f, 0xb8, 0xe8}, {0xf2, 0xa7, 0x7a}, {0x9c, 0xd6, 0x8e}, {0xe8, 0x9c, 0xc4},
                            {0xf0, 0xd0, 0x6a}, {0xb4, 0xa0, 0xe0}, {0x86, 0xd0, 0xc8}, {0xd8, 0xb0, 0x8c}};
const Rgb kFigure = {0xfd, 0xf6, 0xec};
const Rgb kFrame = {0xff, 0xff, 0xff};

std::uint32_t keyHash(const std::string& key) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : key) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    appendBigEndian(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                          static_cast<uInt>(body.size()))));
}

// The colour of one pixel: the disc's background, the head and shoulders, or the white edge, with
// the corners outside the disc white as a photo frame's card would be.
Rgb pixelAt(int x, int y, const Rgb& background) {
    const float centre = (kAvatarSize - 1) / 2.0f;
    float dx = x - centre;
    float dy = y - centre;
    float radius = kAvatarSize / 2.0f;
    float distance2 = dx * dx + dy * dy;
    if (distance2 > radius * radius) {
        return kFrame;
    }
    if (distance2 > (radius - 4) * (radius - 4)) {
        return kFrame;
    }
    // Head: a circle above the centre.
    float headX = dx;
    float headY = y - kAvatarSize * 0.38f;
    float headRadius = kAvatarSize * 0.17f;
    if (headX * headX + headY * headY <= headRadius * headRadius) {
        return kFigure;
    }
    // Shoulders: the top half of a wide ellipse below the head.
    float shoulderX = dx / (kAvatarSize * 0.32f);
    float shoulderY = (y - kAvatarSize * 0.86f) / (kAvatarSize * 0.30f);
    if (shoulderY <= 0.0f && shoulderX * shoulderX + shoulderY * shoulderY <= 1.0f) {
        return kFigure;
    }
    return background;
}

} // namespace

std::string avatarPng(const std::string& key) {
    const Rgb& background = kBackgrounds[keyHash(key) % std::size(kBackgrounds)];
    // Rows of filter type 0 followed by RGB pixels.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(kAvatarSize) * (1 + kAvatarSize * 3));
    for (int y = 0; y < kAvatarSize; ++y) {
        raw.push_back(0);
        for (int x = 0; x < kAvatarSize; ++x) {
            Rgb colour = pixelAt(x, y, background);
            raw.push_back(colour.r);
            raw.push_back(colour.g);
            raw.push_back(colour.b);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, kAvatarSize);
    appendBigEndian(header, kAvatarSize);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

} // namespace tk::server
