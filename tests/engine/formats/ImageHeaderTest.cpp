#include "engine/formats/ImageHeader.h"
#include "engine/render/ImagePixels.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::formats;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG signature and IHDR chunk declaring the size, and nothing after it.
Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

} // namespace

TEST(ImageHeader, ReadsTheDeclaredSizeOfEachFormat) {
    ImagePixels pixels(5, 3);
    Bytes png;
    ASSERT_TRUE(encodePng(pixels, png));
    // A JPEG: start of image, an APP0 segment of 16 bytes, a fill byte, then a baseline frame of
    // 600 high and 800 wide.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0,    16,   'J',  'F', 'I', 'F', 0,    1,    1,    0,    0, 1,
                  0,    1,    0,    0,    0xFF, 0xFF, 0xC0, 0,   17,  8,   0x02, 0x58, 0x03, 0x20, 3};
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xF0, 0x00};
    Bytes bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    bmp[18] = 0x10; // 16 wide
    bmp[22] = 0xF8; // -8: eight rows, top down
    bmp[23] = bmp[24] = bmp[25] = 0xFF;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* format;
        long long width, height;
    };
    const Case kCases[] = {{"png", png, "PNG", 5, 3},
                           {"huge png", pngHeader(16000, 16000), "PNG", 16000, 16000},
                           {"jpeg", jpeg, "JPEG", 800, 600},
                           {"gif", gif, "GIF", 320, 240},
                           {"bmp", bmp, "BMP", 16, 8}};
    for (const Case& c : kCases) {
        ImageHeader header;
        ASSERT_TRUE(readImageHeader(c.bytes.data(), c.bytes.size(), header)) << c.name;
        EXPECT_EQ(header.format, c.format) << c.name;
        EXPECT_EQ(header.width, c.width) << c.name;
        EXPECT_EQ(header.height, c.height) << c.name;
    }
    const Bytes kUnread[] = {{},
                             Bytes(png.begin(), png.begin() + 20),
                             {0xFF, 0xD8, 0xFF, 0xDA, 0, 2},       // scan before any frame
                             {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF}, // a segment running off the end
                             {'G', 'I', 'F', '8', '7'},
                             {'<', 'h', 't', 'm', 'l', '>'}};
    for (const Bytes& bytes : kUnread) {
        ImageHeader header;
        EXPECT_FALSE(readImageHeader(bytes.data(), bytes.size(), header));
    }
}

TEST(ImageHeader, DecodingRefusesAnOversizedImageByItsHeader) {
    for (auto [width, height] : {std::pair{16000u, 16000u}, {8193u, 1u}, {1u, 0x80000000u}, {0u, 5u}}) {
        std::string error;
        EXPECT_EQ(decodeImage(pngHeader(width, height), error), nullptr);
        EXPECT_EQ(error, "PNG image of " + std::to_string(width) + " x " + std::to_string(height) +
                             " refused (at most 8192 pixels a side)");
    }
    // At the edge the header passes and the decoder has its say (here: no image data follows).
    std::string error;
    EXPECT_EQ(decodeImage(pngHeader(8192, 8192), error), nullptr);
    EXPECT_EQ(error.find("refused"), std::string::npos) << error;
}
