#include "engine/backend/SdlRenderer.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// A texture left without pixels (an image that could not be loaded) is drawn in this colour.
constexpr SDL_Color kMissingColor{255, 0, 255, 255};
// Textures nothing else holds are let go every so many frames.
constexpr int kSweepFrames = 60;

SDL_BlendMode sdlBlendMode(BlendFunc blend) {
    switch (blend.mode) {
    case BlendFunc::Mode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendFunc::Mode::DestinationColor:
        return SDL_BLENDMODE_MUL;
    case BlendFunc::Mode::Opaque:
        return SDL_BLENDMODE_NONE;
    case BlendFunc::Mode::Alpha:
        break;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Color sdlColor(const Color4B& color) {
    return {color.r, color.g, color.b, color.a};
}

// SDL's multiply takes the source colour as it stands: source times destination plus destination
// times (1 - source alpha), so a half-faded white picture would brighten what lies below. Weighted
// by its alpha first, the colour multiplies as the blend means (white leaves the destination as
// it is, at any opacity). The quad's colour is weighted by its opacity here; each texel's colour
// by the texel's own alpha in the texture's weighted copy (weightedTextureFor).
Color4B colorForBlend(const Color4B& color, BlendFunc blend) {
    if (blend.mode != BlendFunc::Mode::DestinationColor) {
        return color;
    }
    auto weighted = [&](std::uint8_t channel) { return std::uint8_t((channel * color.a + 127) / 255); };
    return {weighted(color.r), weighted(color.g), weighted(color.b), color.a};
}

} // namespace

std::shared_ptr<SdlRenderer> SdlRenderer::createOffscreen(int pixelsWide, int pixelsHigh) {
    std::shared_ptr<SdlRenderer> renderer(new SdlRenderer());
    renderer->pixelsWide_ = std::max(1, pixelsWide);
    renderer->pixelsHigh_ = std::max(1, pixelsHigh);
    if (!renderer->makeOffscreenTarget()) {
        return nullptr;
    }
    return renderer;
}

std::shared_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, int pixelsWide, int pixelsHigh,
                                                          float scale) {
    std::shared_ptr<SdlRenderer> renderer(new SdlRenderer());
    renderer->window_ = window;
    renderer->pixelsWide_ = std::max(1, pixelsWide);
    renderer->pixelsHigh_ = std::max(1, pixelsHigh);
    renderer->scale_ = scale > 0 ? scale : 1;
    renderer->renderer_ = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer->renderer_) {
        renderer->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer->renderer_) {
        logf("render", "cannot make a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    renderer->setFrameSize(pixelsWide, pixelsHigh);
    if (!renderer->windowFrame_) {
        return nullptr;
    }
    return renderer;
}

SdlRenderer::~SdlRenderer() {
    releaseTextures();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

bool SdlRenderer::makeOffscreenTarget() {
    releaseTextures();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, pixelsWide_, pixelsHigh_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) {
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    if (!renderer_) {
        logf("render", "cannot make the offscreen renderer (%dx%d): %s", pixelsWide_, pixelsHigh_,
             SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::destroy(Uploaded& uploaded) {
    if (uploaded.sdl) {
        SDL_DestroyTexture(uploaded.sdl);
        uploaded.sdl = nullptr;
    }
    if (uploaded.weighted) {
        SDL_DestroyTexture(uploaded.weighted);
        uploaded.weighted = nullptr;
    }
}

void SdlRenderer::releaseTextures() {
    for (auto& [key, uploaded] : textures_) {
        destroy(uploaded);
    }
    textures_.clear();
    for (Target& target : targets_) {
        SDL_DestroyTexture(target.sdl);
    }
    targets_.clear();
    if (windowFrame_) {
        SDL_DestroyTexture(windowFrame_);
        windowFrame_ = nullptr;
    }
}

void SdlRenderer::setFrameSize(int pixelsWide, int pixelsHigh) {
    pixelsWide = std::max(1, pixelsWide);
    pixelsHigh = std::max(1, pixelsHigh);
    bool sameSize = pixelsWide == pixelsWide_ && pixelsHigh == pixelsHigh_;
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    if (isOffscreen()) {
        if (!sameSize || !renderer_) {
            makeOffscreenTarget();
        }
        return;
    }
    if (windowFrame_ && sameSize) {
        return;
    }
    if (windowFrame_) {
        SDL_DestroyTexture(windowFrame_);
    }
    windowFrame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     pixelsWide_, pixelsHigh_);
    if (!windowFrame_) {
        logf("render", "cannot make the window's frame (%dx%d): %s", pixelsWide_, pixelsHigh_,
             SDL_GetError());
        return;
    }
    SDL_SetTextureScaleMode(windowFrame_,
                            scale_ == std::floor(scale_) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

void SdlRenderer::setScale(float scale) {
    scale_ = scale > 0 ? scale : 1;
    if (windowFrame_) {
        SDL_SetTextureScaleMode(windowFrame_,
                                scale_ == std::floor(scale_) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
}

void SdlRenderer::beginFrame(Color4B clearColor) {
    quadsThisFrame_ = 0;
    frameStartCounter_ = SDL_GetPerformanceCounter();
    if (!renderer_) {
        return;
    }
    if (windowFrame_) {
        SDL_SetRenderTarget(renderer_, windowFrame_);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::endFrame() {
    if (!renderer_) {
        return;
    }
    // Targets left open by a node that forgot end() are closed here.
    while (!targets_.empty()) {
        endRenderTarget();
    }
    if (overlay_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        overlay_(*this);
    }
    quadsLastFrame_ = quadsThisFrame_;
    lastDrawSeconds_ =
        double(SDL_GetPerformanceCounter() - frameStartCounter_) / double(SDL_GetPerformanceFrequency());
    if (windowFrame_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        int windowWide = 0, windowHigh = 0;
        SDL_GetRendererOutputSize(renderer_, &windowWide, &windowHigh);
        SDL_Rect destination{0, 0, windowWide, windowHigh};
        SDL_RenderCopy(renderer_, windowFrame_, nullptr, &destination);
        SDL_RenderPresent(renderer_);
    }
    if (++framesSinceSweep_ >= kSweepFrames) {
        framesSinceSweep_ = 0;
        dropUnusedTextures();
    }
}

void SdlRenderer::dropUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Only this cache holds it: nothing can draw it again.
        if (it->second.texture->referenceCount() == 1) {
            destroy(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Texture* SdlRenderer::textureFor(const Texture2D* texture) {
    const auto* pixels = dynamic_cast<const ImagePixels*>(texture->getData());
    if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
        pixels->rgba.size() < std::size_t(pixels->width) * pixels->height * 4) {
        return nullptr;
    }
    auto found = textures_.find(texture);
    if (found != textures_.end() && found->second.pixels == pixels) {
        Uploaded& uploaded = found->second;
        if (uploaded.revision != pixels->revision) {
            int wide = 0, high = 0;
            SDL_QueryTexture(uploaded.sdl, nullptr, nullptr, &wide, &high);
            if (wide == pixels->width && high == pixels->height) {
                SDL_UpdateTexture(uploaded.sdl, nullptr, pixels->rgba.data(), pixels->width * 4);
                uploaded.revision = pixels->revision;
                return uploaded.sdl;
            }
        } else {
            return uploaded.sdl;
        }
    }
    if (found != textures_.end()) {
        destroy(found->second);
        textures_.erase(found);
    }
    SDL_Texture* sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         pixels->width, pixels->height);
    if (!sdl) {
        logf("render", "cannot upload %s (%dx%d): %s", texture->getName().c_str(), pixels->width,
             pixels->height, SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(sdl, nullptr, pixels->rgba.data(), pixels->width * 4);
    SDL_SetTextureScaleMode(sdl, texture->isSmooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    Uploaded uploaded;
    uploaded.texture = RefPtr<Texture2D>(const_cast<Texture2D*>(texture));
    uploaded.sdl = sdl;
    uploaded.revision = pixels->revision;
    uploaded.pixels = pixels;
    textures_.emplace(texture, std::move(uploaded));
    return sdl;
}

SDL_Texture* SdlRenderer::weightedTextureFor(const Texture2D* texture) {
    auto found = textures_.find(texture);
    if (found == textures_.end() || !found->second.sdl || !found->second.pixels) {
        return nullptr;
    }
    Uploaded& uploaded = found->second;
    const ImagePixels& pixels = *uploaded.pixels;
    if (uploaded.weighted && uploaded.weightedRevision == pixels.revision) {
        return uploaded.weighted;
    }
    std::vector<std::uint8_t> weighted(pixels.rgba.begin(),
                                       pixels.rgba.begin() + std::size_t(pixels.width) * pixels.height * 4);
    for (std::size_t at = 0; at < weighted.size(); at += 4) {
        const unsigned alpha = weighted[at + 3];
        for (std::size_t channel = at; channel < at + 3; ++channel) {
            weighted[channel] = std::uint8_t((weighted[channel] * alpha + 127) / 255);
        }
    }
    if (uploaded.weighted) {
        int wide = 0, high = 0;
        SDL_QueryTexture(uploaded.weighted, nullptr, nullptr, &wide, &high);
        if (wide != pixels.width || high != pixels.height) {
            SDL_DestroyTexture(uploaded.weighted);
            uploaded.weighted = nullptr;
        }
    }
    if (!uploaded.weighted) {
        uploaded.weighted = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                              pixels.width, pixels.height);
        if (!uploaded.weighted) {
            logf("render", "cannot upload the multiply copy of %s: %s", texture->getName().c_str(),
                 SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(uploaded.weighted,
                                texture->isSmooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(uploaded.weighted, nullptr, weighted.data(), pixels.width * 4);
    uploaded.weightedRevision = pixels.revision;
    return uploaded.weighted;
}

namespace {

// A quad that is a rectangle (of any rotation) showing an upright region of its texture, in one
// colour, can go through SDL's blitter, which is several times faster than its triangle
// rasteriser in software. Returns false for quads that need the triangles (skewed, rotated
// frames, per-corner colours).
struct RectangleQuad {
    SDL_FRect destination{};
    SDL_Rect source{};
    double degrees = 0;
    int flip = SDL_FLIP_NONE;
};

bool sameColor(const Quad& quad) {
    return quad.colors[0] == quad.colors[1] && quad.colors[0] == quad.colors[2] &&
           quad.colors[0] == quad.colors[3];
}

bool asRectangle(const Quad& quad, int textureWide, int textureHigh, RectangleQuad& out) {
    constexpr float kTolerance = 0.01f;
    // Image x axis (bottom left to bottom right) and image y axis downwards (top left to bottom left).
    Vec2 across{quad.corners[1].x - quad.corners[0].x, quad.corners[1].y - quad.corners[0].y};
    Vec2 down{quad.corners[0].x - quad.corners[2].x, quad.corners[0].y - quad.corners[2].y};
    float width = std::hypot(across.x, across.y);
    float height = std::hypot(down.x, down.y);
    if (width < kTolerance || height < kTolerance) {
        return false;
    }
    if (std::abs(across.x * down.x + across.y * down.y) > kTolerance * width * height) {
        return false; // skewed
    }
    bool mirrored = across.x * down.y - across.y * down.x < 0;
    // The texture region: corners must be those of an upright rectangle of the texture.
    const Vec2* uv = quad.texCoords;
    if (std::abs(uv[0].x - uv[2].x) > 1e-6f || std::abs(uv[1].x - uv[3].x) > 1e-6f ||
        std::abs(uv[0].y - uv[1].y) > 1e-6f || std::abs(uv[2].y - uv[3].y) > 1e-6f) {
        return false;
    }
    bool flipX = uv[1].x < uv[0].x;
    bool flipY = uv[0].y < uv[2].y;
    float u0 = std::min(uv[0].x, uv[1].x) * textureWide, u1 = std::max(uv[0].x, uv[1].x) * textureWide;
    float v0 = std::min(uv[0].y, uv[2].y) * textureHigh, v1 = std::max(uv[0].y, uv[2].y) * textureHigh;
    out.source = {int(std::lround(u0)), int(std::lround(v0)), int(std::lround(u1 - u0)),
                  int(std::lround(v1 - v0))};
    if (out.source.w <= 0 || out.source.h <= 0) {
        return false;
    }
    // A mirrored rectangle (cross product below zero) is the upright one flipped horizontally,
    // then turned so that its flipped x axis runs along `across`.
    if (mirrored) {
        flipX = !flipX;
        across = {-across.x, -across.y};
    }
    out.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    out.degrees = std::atan2(across.y, across.x) * 180.0 / 3.14159265358979;
    float centreX = (quad.corners[0].x + quad.corners[3].x) / 2;
    float centreY = (quad.corners[0].y + quad.corners[3].y) / 2;
    out.destination = {centreX - width / 2, centreY - height / 2, width, height};
    return true;
}

} // namespace

void SdlRenderer::drawQuad(const Texture2D* texture, const Quad& quad, BlendFunc blend) {
    if (!renderer_) {
        return;
    }
    SDL_Texture* sdl = texture ? textureFor(texture) : nullptr;
    SDL_BlendMode mode = sdlBlendMode(blend);
    if (sdl && sameColor(quad) && drawQuadDirect(texture, quad, blend)) {
        ++quadsThisFrame_;
        return;
    }
    // SDL multiplies by the texel's colour as it stands: its weighted copy makes a transparent
    // texel leave the destination as it was.
    if (sdl && blend.mode == BlendFunc::Mode::DestinationColor) {
        if (SDL_Texture* weighted = weightedTextureFor(texture)) {
            sdl = weighted;
        }
    }
    if (sameColor(quad)) {
        const Color4B color = colorForBlend(quad.colors[0], blend);
        if (sdl) {
            int wide = 0, high = 0;
            SDL_QueryTexture(sdl, nullptr, nullptr, &wide, &high);
            RectangleQuad rectangle;
            if (asRectangle(quad, wide, high, rectangle)) {
                SDL_SetTextureBlendMode(sdl, mode);
                SDL_SetTextureColorMod(sdl, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(sdl, color.a);
                if (SDL_RenderCopyExF(renderer_, sdl, &rectangle.source, &rectangle.destination,
                                      rectangle.degrees, nullptr, SDL_RendererFlip(rectangle.flip)) == 0) {
                    ++quadsThisFrame_;
                }
                return;
            }
        } else if (!texture) {
            // An upright flat rectangle is a plain fill.
            const Vec2* c = quad.corners;
            bool upright = c[0].x == c[2].x && c[1].x == c[3].x && c[0].y == c[1].y && c[2].y == c[3].y;
            if (upright) {
                SDL_FRect rect{std::min(c[0].x, c[1].x), std::min(c[0].y, c[2].y), std::abs(c[1].x - c[0].x),
                               std::abs(c[0].y - c[2].y)};
                SDL_SetRenderDrawBlendMode(renderer_, mode);
                SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
                if (SDL_RenderFillRectF(renderer_, &rect) == 0) {
                    ++quadsThisFrame_;
                }
                return;
            }
        }
    }
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = {quad.corners[i].x, quad.corners[i].y};
        vertices[i].color =
            texture && !sdl ? SDL_Color{kMissingColor.r, kMissingColor.g, kMissingColor.b, quad.colors[i].a}
                            : sdlColor(colorForBlend(quad.colors[i], blend));
        vertices[i].tex_coord = {quad.texCoords[i].x, quad.texCoords[i].y};
    }
    // Corners run bottom left, bottom right, top left, top right: two triangles share the diagonal.
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    if (sdl) {
        SDL_SetTextureBlendMode(sdl, mode);
        SDL_SetTextureColorMod(sdl, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdl, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
    if (SDL_RenderGeometry(renderer_, sdl, vertices, 4, kIndices, 6) == 0) {
        ++quadsThisFrame_;
    }
}

namespace {

// x / 255, rounded, for x in 0..255 * 255.
inline std::uint32_t divide255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// What the direct blitter needs of one quad: texel coordinates in 16.16 fixed point at the first
// pixel of a row and their steps along the row, the texel rectangle they are kept inside, the tint.
struct AffineSource {
    const std::uint32_t* texels = nullptr; // as frame pixels, 0xAARRGGBB
    int stride = 0;                        // texels per row
    int uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    std::int32_t uStep = 0, vStep = 0;
    std::uint32_t tintR = 255, tintG = 255, tintB = 255, tintA = 255;
};

// Two 8-bit lanes at once (bits 0-7 and 16-23), each x / 255 rounded, for lanes up to 255 * 255.
inline std::uint32_t divide255Pair(std::uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// One row span of a turned quad. Every pixel of [first, last) is inside the quad, so the loop has
// no coverage test; the texel clamp only absorbs the rounding at the quad's edges. The alpha and
// additive blends work on two channels at a time (red with blue, green with alpha); a transparent
// texel is skipped and an opaque one stored as it is.
template <BlendFunc::Mode kMode, bool kTinted>
void blitSpan(std::uint32_t* row, int first, int last, std::int32_t u, std::int32_t v,
              const AffineSource& source) {
    for (int x = first; x < last; ++x, u += source.uStep, v += source.vStep) {
        int tx = std::clamp(int(u >> 16), source.uMin, source.uMax);
        int ty = std::clamp(int(v >> 16), source.vMin, source.vMax);
        std::uint32_t pixel = source.texels[std::size_t(ty) * source.stride + tx];
        if constexpr (kMode == BlendFunc::Mode::Alpha || kMode == BlendFunc::Mode::Additive) {
            std::uint32_t a = source.tintA == 255 ? pixel >> 24 : divide255((pixel >> 24) * source.tintA);
            if (a == 0) {
                continue;
            }
            if constexpr (kTinted) {
                std::uint32_t redBlue = divide255Pair(((pixel >> 16) & 0xFFu) * source.tintR << 16 |
                                                      (pixel & 0xFFu) * source.tintB);
                std::uint32_t green = divide255(((pixel >> 8) & 0xFFu) * source.tintG);
                pixel = (pixel & 0xFF000000u) | redBlue | green << 8;
            }
            std::uint32_t destination = row[x];
            if constexpr (kMode == BlendFunc::Mode::Alpha) {
                if (a == 255) {
                    row[x] = pixel | 0xFF000000u;
                    continue;
                }
                // Red and blue in one lane pair; green and alpha in the other, where the source's
                // alpha lane counts as 255 so that the result's alpha is a + da (255 - a) / 255.
                std::uint32_t keep = 255 - a;
                std::uint32_t redBlue =
                    divide255Pair((pixel & 0x00FF00FFu) * a + (destination & 0x00FF00FFu) * keep);
                std::uint32_t alphaGreen = divide255Pair((0x00FF0000u | ((pixel >> 8) & 0xFFu)) * a +
                                                         ((destination >> 8) & 0x00FF00FFu) * keep);
                row[x] = redBlue | alphaGreen << 8;
            } else {
                std::uint32_t added =
                    divide255Pair((pixel & 0x00FF00FFu) * a) | divide255Pair(((pixel >> 8) & 0xFFu) * a) << 8;
                // Per-channel saturating add of the three colour bytes; alpha stays.
                std::uint32_t r = std::min(255u, ((destination >> 16) & 0xFF) + ((added >> 16) & 0xFF));
                std::uint32_t g = std::min(255u, ((destination >> 8) & 0xFF) + ((added >> 8) & 0xFF));
                std::uint32_t b = std::min(255u, (destination & 0xFF) + (added & 0xFF));
                row[x] = (destination & 0xFF000000u) | r << 16 | g << 8 | b;
            }
            continue;
        }
        std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF, a = pixel >> 24;
        if constexpr (kTinted) {
            r = divide255(r * source.tintR), g = divide255(g * source.tintG), b = divide255(b * source.tintB);
        }
        a = divide255(a * source.tintA);
        std::uint32_t destination = row[x];
        std::uint32_t dr = (destination >> 16) & 0xFF, dg = (destination >> 8) & 0xFF,
                      db = destination & 0xFF;
        std::uint32_t da = destination >> 24;
        if constexpr (kMode == BlendFunc::Mode::Alpha) {
            std::uint32_t keep = 255 - a;
            dr = divide255(r * a + dr * keep), dg = divide255(g * a + dg * keep),
            db = divide255(b * a + db * keep);
            da = a + divide255(da * keep);
        } else if constexpr (kMode == BlendFunc::Mode::Additive) {
            dr = std::min(255u, dr + divide255(r * a)), dg = std::min(255u, dg + divide255(g * a)),
            db = std::min(255u, db + divide255(b * a));
        } else if constexpr (kMode == BlendFunc::Mode::DestinationColor) {
            // The destination times the source colour weighted by its alpha, plus what the alpha
            // leaves: a transparent texel leaves the destination as it was.
            std::uint32_t keep = 255 - a;
            dr = divide255(dr * (divide255(r * a) + keep)), dg = divide255(dg * (divide255(g * a) + keep)),
            db = divide255(db * (divide255(b * a) + keep));
        } else {
            dr = r, dg = g, db = b, da = a;
        }
        row[x] = da << 24 | dr << 16 | dg << 8 | db;
    }
}

using SpanBlitter = void (*)(std::uint32_t*, int, int, std::int32_t, std::int32_t, const AffineSource&);

#if defined(__SSE2__)
// x / 255 rounded in each 16-bit lane, for lanes up to 255 * 255: the same rounding as divide255.
inline __m128i divide255Lanes(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels widened to 16-bit lanes (blue, green, red, alpha each), blended as blitSpan<Alpha>
// blends them: the texel tinted, its alpha times the opacity, and the result's alpha a + da (1 - a).
inline __m128i blendTwo(__m128i texels, __m128i destination, __m128i tint, __m128i opacity, __m128i alphaLane,
                        bool tinted) {
    if (tinted) {
        texels = divide255Lanes(_mm_mullo_epi16(texels, tint));
    }
    __m128i alpha =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(texels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    alpha = divide255Lanes(_mm_mullo_epi16(alpha, opacity));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    texels = _mm_or_si128(texels, alphaLane);
    return divide255Lanes(_mm_add_epi16(_mm_mullo_epi16(texels, alpha), _mm_mullo_epi16(destination, keep)));
}

// Four texels blended onto four frame pixels as blitSpan<Alpha> blends them: four opaque texels at
// full opacity are stored (tinted), four transparent ones leave the pixels as they are.
template <bool kTinted> class FourPixelBlend {
public:
    explicit FourPixelBlend(const AffineSource& source)
        : tint_(_mm_setr_epi16(short(source.tintB), short(source.tintG), short(source.tintR), 255,
                               short(source.tintB), short(source.tintG), short(source.tintR), 255)),
          opacity_(_mm_set1_epi16(short(source.tintA))), fullOpacity_(source.tintA == 255) {}

    void operator()(__m128i from, std::uint32_t* pixels) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
        const __m128i alphas = _mm_and_si128(from, opaque);
        auto* to = reinterpret_cast<__m128i*>(pixels);
        if (fullOpacity_ && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, opaque)) == 0xFFFF) {
            if (kTinted) {
                const __m128i low = divide255Lanes(_mm_mullo_epi16(_mm_unpacklo_epi8(from, zero), tint_));
                const __m128i high = divide255Lanes(_mm_mullo_epi16(_mm_unpackhi_epi8(from, zero), tint_));
                from = _mm_packus_epi16(low, high);
            }
            _mm_storeu_si128(to, from);
            return;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) {
            return;
        }
        const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
        const __m128i destination = _mm_loadu_si128(to);
        const __m128i low = blendTwo(_mm_unpacklo_epi8(from, zero), _mm_unpacklo_epi8(destination, zero),
                                     tint_, opacity_, alphaLane, kTinted);
        const __m128i high = blendTwo(_mm_unpackhi_epi8(from, zero), _mm_unpackhi_epi8(destination, zero),
                                      tint_, opacity_, alphaLane, kTinted);
        _mm_storeu_si128(to, _mm_packus_epi16(low, high));
    }

private:
    __m128i tint_;
    __m128i opacity_;
    bool fullOpacity_;
};
#endif

// A turned, mirrored or skewed quad, alpha blended: the texels are fetched one by one (clamped as
// blitSpan clamps them) and blended four at a time. The same pixels as blitSpan<Alpha>.
template <bool kTinted>
void blitTurnedAlpha(std::uint32_t* row, int first, int last, std::int32_t u, std::int32_t v,
                     const AffineSource& source) {
    int x = first;
#if defined(__SSE2__)
    const FourPixelBlend<kTinted> blend(source);
    auto texel = [&](std::int32_t tu, std::int32_t tv) {
        int tx = std::clamp(int(tu >> 16), source.uMin, source.uMax);
        int ty = std::clamp(int(tv >> 16), source.vMin, source.vMax);
        return int(source.texels[std::size_t(ty) * source.stride + tx]);
    };
    for (; x + 4 <= last; x += 4) {
        const __m128i from = _mm_setr_epi32(texel(u, v), texel(u + source.uStep, v + source.vStep),
                                            texel(u + 2 * source.uStep, v + 2 * source.vStep),
                                            texel(u + 3 * source.uStep, v + 3 * source.vStep));
        blend(from, row + x);
        u += 4 * source.uStep;
        v += 4 * source.vStep;
    }
#endif
    if (x < last) {
        blitSpan<BlendFunc::Mode::Alpha, kTinted>(row, x, last, u, v, source);
    }
}

// An upright quad, alpha blended: each row reads texels along one texel row, left to right, so four
// pixels go at a time (straight from the texel row when the quad is at the texture's own size).
// The same pixels as blitSpan<Alpha>.
template <bool kTinted>
void blitUprightAlpha(std::uint32_t* row, int first, int last, std::int32_t u, std::int32_t v,
                      const AffineSource& source) {
    const int ty = int(v >> 16);
    if (ty < source.vMin || ty > source.vMax || source.uStep <= 0) {
        blitSpan<BlendFunc::Mode::Alpha, kTinted>(row, first, last, u, v, source);
        return;
    }
    // Pixels whose texel lies outside the region (rounding at the quad's edges) take the clamping
    // loop; the run between them reads its texels as they are.
    const std::int32_t step = source.uStep;
    auto uAt = [&](int x) { return u + std::int32_t(x - first) * step; };
    int straightFirst = first;
    while (straightFirst < last && int(uAt(straightFirst) >> 16) < source.uMin) {
        ++straightFirst;
    }
    int straightLast = last;
    while (straightLast > straightFirst && int(uAt(straightLast - 1) >> 16) > source.uMax) {
        --straightLast;
    }
    if (first < straightFirst) {
        blitSpan<BlendFunc::Mode::Alpha, kTinted>(row, first, straightFirst, u, v, source);
    }
    if (straightLast < last) {
        blitSpan<BlendFunc::Mode::Alpha, kTinted>(row, straightLast, last, uAt(straightLast), v, source);
    }
    int x = straightFirst;
#if defined(__SSE2__)
    const std::uint32_t* line = source.texels + std::size_t(ty) * source.stride;
    const bool unscaled = step == 65536;
    const int offset =
        int(uAt(straightFirst) >> 16) - straightFirst; // unscaled: pixel x shows line[x + offset]
    const FourPixelBlend<kTinted> blend(source);
    std::int32_t at = uAt(straightFirst);
    for (; x + 4 <= straightLast; x += 4, at += 4 * step) {
        const __m128i from =
            unscaled ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + (x + offset)))
                     : _mm_setr_epi32(int(line[at >> 16]), int(line[(at + step) >> 16]),
                                      int(line[(at + 2 * step) >> 16]), int(line[(at + 3 * step) >> 16]));
        blend(from, row + x);
    }
#endif
    if (x < straightLast) {
        blitSpan<BlendFunc::Mode::Alpha, kTinted>(row, x, straightLast, uAt(x), v, source);
    }
}

template <bool kTinted> SpanBlitter spanBlitterFor(BlendFunc::Mode mode) {
    switch (mode) {
    case BlendFunc::Mode::Additive:
        return blitSpan<BlendFunc::Mode::Additive, kTinted>;
    case BlendFunc::Mode::DestinationColor:
        return blitSpan<BlendFunc::Mode::DestinationColor, kTinted>;
    case BlendFunc::Mode::Opaque:
        return blitSpan<BlendFunc::Mode::Opaque, kTinted>;
    case BlendFunc::Mode::Alpha:
        break;
    }
    return blitSpan<BlendFunc::Mode::Alpha, kTinted>;
}

// Narrows [first, last) to the pixels x where value + step * (x - origin) lies in [0, 1).
void narrowToUnit(double value, double step, int origin, int& first, int& last) {
    if (step == 0) {
        if (value < 0 || value >= 1) {
            last = first;
        }
        return;
    }
    double enter = origin - value / step, leave = origin + (1 - value) / step;
    if (step > 0) {
        // value + step * (x - origin) >= 0 from `enter` on, and < 1 before `leave`.
        first = std::max(first, int(std::ceil(enter)));
        last = std::min(last, int(std::ceil(leave)));
    } else {
        // Decreasing: >= 0 up to `enter`, < 1 after `leave`.
        first = std::max(first, int(std::floor(leave)) + 1);
        last = std::min(last, int(std::floor(enter)) + 1);
    }
}

} // namespace

const SdlRenderer::FrameTexels& SdlRenderer::frameTexelsFor(const Texture2D* texture,
                                                            const ImagePixels& image) {
    FrameTexels& texels = textures_[texture].frameTexels;
    if (texels.source == &image && texels.revision == image.revision && !texels.pixels.empty()) {
        return texels;
    }
    // Rows a few cache lines longer than the image: turned quads read down the columns of an atlas,
    // and rows a power of two apart would all fall into the same cache sets.
    texels.stride = image.width + 16;
    texels.pixels.assign(std::size_t(texels.stride) * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* from = image.pixel(0, y);
        std::uint32_t* to = texels.pixels.data() + std::size_t(y) * texels.stride;
        for (int x = 0; x < image.width; ++x, from += 4) {
            to[x] = std::uint32_t(from[3]) << 24 | std::uint32_t(from[0]) << 16 |
                    std::uint32_t(from[1]) << 8 | std::uint32_t(from[2]);
        }
    }
    texels.source = &image;
    texels.revision = image.revision;
    return texels;
}

bool SdlRenderer::drawQuadDirect(const Texture2D* texture, const Quad& quad, BlendFunc blend) {
    if (!surface_ || !targets_.empty() || surface_->format->format != SDL_PIXELFORMAT_ARGB8888) {
        return false;
    }
    const auto* image = dynamic_cast<const ImagePixels*>(texture->getData());
    if (!image) {
        return false;
    }
    const Vec2* c = quad.corners;
    // Upright alpha-blended quads are drawn here, four pixels at a time, plain, faded or tinted (SDL
    // takes faded and tinted ones through its generic per-pixel blitter); so is the multiply blend,
    // which SDL does not weight by alpha per texel. Upright additive and opaque quads in their own
    // colours go to SDL's blitter.
    bool upright = c[0].x == c[2].x && c[1].x == c[3].x && c[0].y == c[1].y && c[2].y == c[3].y &&
                   c[1].x > c[0].x && c[0].y > c[2].y && quad.texCoords[1].x > quad.texCoords[0].x &&
                   quad.texCoords[0].y > quad.texCoords[2].y;
    const Color4B& plain = quad.colors[0];
    bool ownColours = plain.r == 255 && plain.g == 255 && plain.b == 255 && plain.a == 255;
    if (upright && ownColours &&
        (blend.mode == BlendFunc::Mode::Additive || blend.mode == BlendFunc::Mode::Opaque)) {
        return false;
    }
    // A parallelogram from the top left corner: P(s, t) = c2 + s (c3 - c2) + t (c0 - c2).
    const double e1x = double(c[3].x) - c[2].x, e1y = double(c[3].y) - c[2].y;
    const double e2x = double(c[0].x) - c[2].x, e2y = double(c[0].y) - c[2].y;
    if (std::abs(c[1].x - (c[0].x + e1x)) > 0.05 || std::abs(c[1].y - (c[0].y + e1y)) > 0.05) {
        return false;
    }
    const double det = e1x * e2y - e1y * e2x;
    if (std::abs(det) < 1e-3) {
        return true; // nothing to see
    }
    const Color4B& tint = quad.colors[0];
    if (tint.a == 0 && blend.mode != BlendFunc::Mode::Opaque) {
        return true;
    }
    SDL_RenderFlush(renderer_);
    // The pixel box of the quad, inside the frame and the clip.
    Rect bounds = quad.bounds();
    float minX = std::max(0.0f, bounds.getMinX()), maxX = std::min(float(pixelsWide_), bounds.getMaxX());
    float minY = std::max(0.0f, bounds.getMinY()), maxY = std::min(float(pixelsHigh_), bounds.getMaxY());
    if (const Rect* clip = currentClip()) {
        minX = std::max(minX, std::floor(clip->getMinX() + 0.5f));
        maxX = std::min(maxX, std::floor(clip->getMaxX() + 0.5f));
        minY = std::max(minY, std::floor(clip->getMinY() + 0.5f));
        maxY = std::min(maxY, std::floor(clip->getMaxY() + 0.5f));
    }
    const int x0 = int(std::floor(minX)), x1 = int(std::ceil(maxX));
    const int y0 = int(std::floor(minY)), y1 = int(std::ceil(maxY));
    if (x0 >= x1 || y0 >= y1) {
        return true;
    }
    // (s, t) of a pixel centre and their steps along a row and down a column.
    const double dsdx = e2y / det, dtdx = -e1y / det;
    const double dsdy = -e2x / det, dtdy = e1x / det;
    // Texel coordinates (texels, not 0..1) as functions of (s, t).
    const Vec2* uv = quad.texCoords;
    const double W = image->width, H = image->height;
    const double u0 = uv[2].x * W, uS = (double(uv[3].x) - uv[2].x) * W, uT = (double(uv[0].x) - uv[2].x) * W;
    const double v0 = uv[2].y * H, vS = (double(uv[3].y) - uv[2].y) * H, vT = (double(uv[0].y) - uv[2].y) * H;
    constexpr double kFixed = 65536.0;

    AffineSource source;
    const FrameTexels& texels = frameTexelsFor(texture, *image);
    source.texels = texels.pixels.data();
    source.stride = texels.stride;
    auto [uLow, uHigh] = std::minmax({uv[0].x, uv[1].x, uv[2].x, uv[3].x});
    auto [vLow, vHigh] = std::minmax({uv[0].y, uv[1].y, uv[2].y, uv[3].y});
    source.uMin = std::clamp(int(std::floor(uLow * W + 1e-3)), 0, image->width - 1);
    source.uMax = std::clamp(int(std::ceil(uHigh * W - 1e-3)) - 1, source.uMin, image->width - 1);
    source.vMin = std::clamp(int(std::floor(vLow * H + 1e-3)), 0, image->height - 1);
    source.vMax = std::clamp(int(std::ceil(vHigh * H - 1e-3)) - 1, source.vMin, image->height - 1);
    source.uStep = std::int32_t(std::llround((dsdx * uS + dtdx * uT) * kFixed));
    source.vStep = std::int32_t(std::llround((dsdx * vS + dtdx * vT) * kFixed));
    source.tintR = tint.r, source.tintG = tint.g, source.tintB = tint.b, source.tintA = tint.a;
    bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
    SpanBlitter blit = tinted ? spanBlitterFor<true>(blend.mode) : spanBlitterFor<false>(blend.mode);
    // Upright: each row reads along one texel row.
    if (upright && blend.mode == BlendFunc::Mode::Alpha && source.uStep > 0 && source.vStep == 0) {
        blit = tinted ? blitUprightAlpha<true> : blitUprightAlpha<false>;
    } else if (blend.mode == BlendFunc::Mode::Alpha) {
        blit = tinted ? blitTurnedAlpha<true> : blitTurnedAlpha<false>;
    }

    // (s, t) at the centre of pixel (x0, y0).
    const double startDx = x0 + 0.5 - c[2].x, startDy = y0 + 0.5 - c[2].y;
    double rowS = (startDx * e2y - startDy * e2x) / det;
    double rowT = (e1x * startDy - e1y * startDx) / det;
    auto* rows = static_cast<std::uint8_t*>(surface_->pixels);
    for (int y = y0; y < y1; ++y, rowS += dsdy, rowT += dtdy) {
        int first = x0, last = x1;
        narrowToUnit(rowS, dsdx, x0, first, last);
        narrowToUnit(rowT, dtdx, x0, first, last);
        if (first >= last) {
            continue;
        }
        double s = rowS + dsdx * (first - x0), t = rowT + dtdx * (first - x0);
        auto u = std::int32_t(std::llround((u0 + s * uS + t * uT) * kFixed));
        auto v = std::int32_t(std::llround((v0 + s * vS + t * vT) * kFixed));
        blit(reinterpret_cast<std::uint32_t*>(rows + std::size_t(y) * surface_->pitch), first, last, u, v,
             source);
    }
    return true;
}

void SdlRenderer::applyClip(const Rect* clip) {
    if (!renderer_) {
        return;
    }
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    int left = int(std::floor(clip->getMinX() + 0.5f)), top = int(std::floor(clip->getMinY() + 0.5f));
    int right = int(std::floor(clip->getMaxX() + 0.5f)), bottom = int(std::floor(clip->getMaxY() + 0.5f));
    // An empty clip would mean "no clip" to SDL: clip to a pixel outside the frame instead.
    SDL_Rect rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    if (rect.w == 0 || rect.h == 0) {
        rect = {-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(renderer_, &rect);
}

bool SdlRenderer::beginRenderTarget(Texture2D& target, std::optional<Color4B> clearColor) {
    auto* pixels = target.getDataAs<ImagePixels>();
    if (!renderer_ || !pixels || pixels->width <= 0 || pixels->height <= 0) {
        return false;
    }
    SDL_Texture* sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                         pixels->width, pixels->height);
    if (!sdl) {
        logf("render", "cannot make a render target (%dx%d): %s", pixels->width, pixels->height,
             SDL_GetError());
        return false;
    }
    // The target starts from the texture's own pixels (cleared or drawn before).
    SDL_UpdateTexture(sdl, nullptr, pixels->rgba.data(), pixels->width * 4);
    if (SDL_SetRenderTarget(renderer_, sdl) != 0) {
        logf("render", "cannot draw into a render target: %s", SDL_GetError());
        SDL_DestroyTexture(sdl);
        SDL_SetRenderTarget(renderer_, targets_.empty() ? windowFrame_ : targets_.back().sdl);
        return false;
    }
    targets_.push_back({&target, sdl});
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (clearColor) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clearColor->r, clearColor->g, clearColor->b, clearColor->a);
        SDL_RenderClear(renderer_);
    }
    return true;
}

void SdlRenderer::endRenderTarget() {
    if (targets_.empty() || !renderer_) {
        return;
    }
    Target target = targets_.back();
    targets_.pop_back();
    if (auto* pixels = target.texture->getDataAs<ImagePixels>()) {
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->rgba.data(),
                             pixels->width * 4);
        pixels->revision++;
    }
    SDL_DestroyTexture(target.sdl);
    SDL_SetRenderTarget(renderer_, targets_.empty() ? windowFrame_ : targets_.back().sdl);
    applyClip(currentClip());
}

std::shared_ptr<ImagePixels> SdlRenderer::readFrame() const {
    if (!renderer_) {
        return nullptr;
    }
    auto pixels = std::make_shared<ImagePixels>(pixelsWide_, pixelsHigh_);
    if (surface_) {
        SDL_ConvertPixels(pixelsWide_, pixelsHigh_, surface_->format->format, surface_->pixels,
                          surface_->pitch, SDL_PIXELFORMAT_RGBA32, pixels->rgba.data(), pixelsWide_ * 4);
    } else {
        SDL_Texture* current = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, windowFrame_);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->rgba.data(),
                             pixelsWide_ * 4);
        SDL_SetRenderTarget(renderer_, current);
    }
    // The frame is opaque whatever the clear colour's alpha was.
    for (std::size_t at = 3; at < pixels->rgba.size(); at += 4) {
        pixels->rgba[at] = 255;
    }
    return pixels;
}

bool SdlRenderer::saveFrame(const std::string& path) const {
    std::shared_ptr<ImagePixels> frame = readFrame();
    if (!frame || !savePng(*frame, path)) {
        logf("render", "cannot write the screenshot %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace engine
