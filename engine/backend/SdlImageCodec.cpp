/*
 * Decodes image bytes into RGBA pixels and encodes pixels as PNG through SDL_image, handed out as
 * one shared pair of functions. Decoding goes from a memory stream to a surface, checks its size,
 * converts it to RGBA and copies the rows out. Encoding gives SDL_image a stream whose callbacks
 * append to the caller's vector, which they reach through data1.
 */
#include "engine/backend/SdlBackend.h"
#include "engine/render/ImagePixels.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

namespace engine {

namespace {

std::shared_ptr<ImagePixels> decodeWithSdl(const std::vector<std::uint8_t>& bytes, std::string& error) {
    // The loaders are set up once, whichever thread decodes first.
    static std::once_flag loadersReady;
    std::call_once(loadersReady, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) {
        error = SDL_GetError();
        return nullptr;
    }
    // The 1 makes SDL_image close the stream on success and on failure, so no path below closes
    // it.
    SDL_Surface* loaded = IMG_Load_RW(stream, 1);
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    // Checked before the conversion allocates a second surface of the same size.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxImageEdge || loaded->h > kMaxImageEdge) {
        error = "image of " + std::to_string(loaded->w) + " x " + std::to_string(loaded->h) + " refused";
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on any processor.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        error = SDL_GetError();
        return nullptr;
    }
    auto pixels = std::make_shared<ImagePixels>(converted->w, converted->h);
    SDL_LockSurface(converted);
    const auto* source = static_cast<const std::uint8_t*>(converted->pixels);
    std::size_t rowBytes = std::size_t(converted->w) * 4;
    for (int y = 0; y < converted->h; ++y) {
        // Source rows start pitch bytes apart, which may exceed width * 4, so each row is copied
        // separately.
        std::memcpy(pixels->pixel(0, y), source + std::size_t(y) * converted->pitch, rowBytes);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return pixels;
}

Sint64 growingSize(SDL_RWops* context) {
    return static_cast<Sint64>(
        static_cast<std::vector<std::uint8_t>*>(context->hidden.unknown.data1)->size());
}

size_t growingWrite(SDL_RWops* context, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context->hidden.unknown.data1);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    // SDL expects the number of items written, not of bytes.
    return count;
}

Sint64 growingSeek(SDL_RWops* context, Sint64 offset, int whence) {
    // The PNG writer only asks where it is.
    if (offset == 0 && whence == RW_SEEK_CUR) {
        // Writes only append, so the position is the size.
        return growingSize(context);
    }
    return -1;
}

int growingClose(SDL_RWops* context) {
    // Frees the stream alone; the vector belongs to the caller.
    SDL_FreeRW(context);
    return 0;
}

bool encodeWithSdl(const ImagePixels& pixels, std::vector<std::uint8_t>& bytes) {
    // The surface borrows the pixels without copying them, and freeing it leaves them alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                           pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return false;
    }
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) {
        SDL_FreeSurface(surface);
        return false;
    }
    stream->size = growingSize;
    stream->seek = growingSeek;
    stream->read = nullptr;
    stream->write = growingWrite;
    stream->close = growingClose;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &bytes;
    // The 1 closes the stream through growingClose, so it must not be touched afterwards.
    bool ok = IMG_SavePNG_RW(surface, stream, 1) == 0;
    SDL_FreeSurface(surface);
    return ok && !bytes.empty();
}

} // namespace

const ImageCodec& sdlImageCodec() {
    static const ImageCodec codec{decodeWithSdl, encodeWithSdl};
    return codec;
}

} // namespace engine
