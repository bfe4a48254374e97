#pragma once
// The pixels of a decoded image, kept with its Texture2D (as its TextureData) so that a renderer
// that draws for real can upload them when it first meets the texture. Rows run top to bottom,
// four bytes per pixel in the order R, G, B, A, not premultiplied. A texture without ImagePixels
// is an image that could not be loaded: renderers draw it as a flat placeholder.

#include "engine/scene/Texture2D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ImagePixels : public TextureData {
public:
    ImagePixels() = default;
    ImagePixels(int width, int height)
        : width(width), height(height), rgba(std::size_t(width) * height * 4) {}

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // Bumped whenever the pixels change after creation (render targets), so renderers re-upload.
    std::uint64_t revision = 0;

    std::uint8_t* pixel(int x, int y) { return rgba.data() + (std::size_t(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }
};

// The largest image edge the engine accepts; bigger images are refused as damaged.
inline constexpr int kMaxImageEdge = 8192;

// Decodes an image (PNG, JPEG, ...) from its file bytes with the installed codec. Safe on any
// thread. Returns null, with `error` set, for damaged or oversized data. The size the header
// declares is checked before the codec sees the data. Without a codec (the engine alone, with no
// display) an image of a readable PNG, JPEG, GIF or BMP header loads as a transparent image of
// the size it declares: layout and logic see every picture's real size, nothing draws.
std::shared_ptr<ImagePixels> decodeImage(const std::vector<std::uint8_t>& bytes, std::string& error);

// Encodes pixels as PNG file bytes (screenshots, render textures, tests' fixtures). False without
// a codec.
bool encodePng(const ImagePixels& pixels, std::vector<std::uint8_t>& bytes);
// Writes pixels as a PNG file at a full path, atomically.
bool savePng(const ImagePixels& pixels, const std::string& path);

// What decodes and encodes image files. The backend installs one before the program's first
// frame (before any worker decodes); null puts back the decoder-less default.
struct ImageCodec {
    // Decodes bytes whose header passed the size check; null with `error` set when damaged.
    std::shared_ptr<ImagePixels> (*decode)(const std::vector<std::uint8_t>& bytes, std::string& error);
    bool (*encodePng)(const ImagePixels& pixels, std::vector<std::uint8_t>& bytes);
};
void setImageCodec(const ImageCodec* codec);
bool hasImageCodec();

// A texture over pixels decoded elsewhere.
RefPtr<Texture2D> textureFromPixels(const std::string& name, std::shared_ptr<ImagePixels> pixels);

} // namespace engine
