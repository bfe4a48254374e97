/*
 * Stands between the engine and a replaceable image codec, turning encoded bytes into pixels,
 * pixels into PNG files and pixels into textures. Size limits are enforced here, both before and
 * after the codec runs, so they hold for whichever codec is installed.
 */
#include "engine/render/ImagePixels.h"

#include "engine/formats/ImageHeader.h"
#include "engine/runtime/FileUtils.h"

#include <atomic>
#include <limits>

namespace engine {

namespace {

// Only the pointer is kept, so the codec must outlive its use here. Being atomic, it can be
// replaced while other threads load it.
std::atomic<const ImageCodec*> installedCodec{nullptr};

} // namespace

void setImageCodec(const ImageCodec* codec) {
    installedCodec.store(codec);
}

bool hasImageCodec() {
    return installedCodec.load() != nullptr;
}

std::shared_ptr<ImagePixels> decodeImage(const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no data";
        return nullptr;
    }
    // The size the header declares is checked first: a small file can declare pixels that would
    // take a gigabyte to decode.
    formats::ImageHeader header;
    const bool headerRead = formats::readImageHeader(bytes.data(), bytes.size(), header);
    // An unreadable header is not an error yet, as the codec may know formats that the header
    // reader does not.
    if (headerRead && (header.width <= 0 || header.height <= 0 || header.width > kMaxImageEdge ||
                       header.height > kMaxImageEdge)) {
        error = header.format + " image of " + std::to_string(header.width) + " x " +
                std::to_string(header.height) + " refused (at most " + std::to_string(kMaxImageEdge) +
                " pixels a side)";
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "image data too large";
        return nullptr;
    }
    const ImageCodec* codec = installedCodec.load();
    if (!codec) {
        if (!headerRead) {
            error = "not a PNG, JPEG, GIF or BMP image";
            return nullptr;
        }
        // Without a codec the result has the size the header declares, but the file's pixels are
        // not decoded.
        return std::make_shared<ImagePixels>(header.width, header.height);
    }
    std::shared_ptr<ImagePixels> pixels = codec->decode(bytes, error);
    // Checked again on the real result, because the header may have been unreadable or may
    // disagree with what was decoded.
    if (pixels && (pixels->width <= 0 || pixels->height <= 0 || pixels->width > kMaxImageEdge ||
                   pixels->height > kMaxImageEdge)) {
        error =
            "image of " + std::to_string(pixels->width) + " x " + std::to_string(pixels->height) + " refused";
        return nullptr;
    }
    return pixels;
}

bool encodePng(const ImagePixels& pixels, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const ImageCodec* codec = installedCodec.load();
    // The buffer must hold four bytes per pixel, so 2 x 3 pixels need at least 24.
    if (!codec || pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() < std::size_t(pixels.width) * pixels.height * 4) {
        return false;
    }
    return codec->encodePng(pixels, bytes) && !bytes.empty();
}

bool savePng(const ImagePixels& pixels, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    return encodePng(pixels, bytes) && FileUtils::getInstance()->writeDataToFile(bytes, path);
}

RefPtr<Texture2D> textureFromPixels(const std::string& name, std::shared_ptr<ImagePixels> pixels) {
    if (!pixels) {
        return {};
    }
    // Copied out before the call, since arguments are evaluated in no fixed order and the move
    // could empty the pointer first.
    int width = pixels->width;
    int height = pixels->height;
    return Texture2D::create(name, width, height, std::move(pixels));
}

} // namespace engine
