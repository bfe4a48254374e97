#include "engine/backend/SdlRenderer.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A texture left without pixels (an image that could not be loaded) is drawn in this colour.
constexpr SDL_Color kMissingColor{255, 0, 255, 255};
// Textures nothing else holds are let go every so many frames.
constexpr int kSweepFrames = 60;

SDL_BlendMode sdlBlendMode(BlendFunc blend) {
    switch (blend.mode) {
    case BlendFunc::Mode::Additive: return SDL_BLENDMODE_ADD;
    case BlendFunc::Mode::DestinationColor: return SDL_BLENDMODE_MUL;
    case BlendFunc::Mode::Opaque: return SDL_BLENDMODE_NONE;
    case BlendFunc::Mode::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Color sdlColor(const Color4B& color) { return {color.r, color.g, color.b, color.a}; }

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

std::shared_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, int pixelsWide, int pixelsHigh, float scale) {
    std::shared_ptr<SdlRenderer> renderer(new SdlRenderer());
    renderer->window_ = window;
    renderer->pixelsWide_ = std::max(1, pixelsWide);
    renderer->pixelsHigh_ = std::max(1, pixelsHigh);
    renderer->scale_ = scale > 0 ? scale : 1;
    renderer->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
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
        logf("render", "cannot make the offscreen renderer (%dx%d): %s", pixelsWide_, pixelsHigh_, SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::releaseTextures() {
    for (auto& [key, uploaded] : textures_) {
        SDL_DestroyTexture(uploaded.sdl);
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
    windowFrame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pixelsWide_, pixelsHigh_);
    if (!windowFrame_) {
        logf("render", "cannot make the window's frame (%dx%d): %s", pixelsWide_, pixelsHigh_, SDL_GetError());
        return;
    }
    SDL_SetTextureScaleMode(windowFrame_, scale_ == std::floor(scale_) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

void SdlRenderer::setScale(float scale) {
    scale_ = scale > 0 ? scale : 1;
    if (windowFrame_) {
        SDL_SetTextureScaleMode(windowFrame_, scale_ == std::floor(scale_) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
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
    lastDrawSeconds_ = double(SDL_GetPerformanceCounter() - frameStartCounter_) / double(SDL_GetPerformanceFrequency());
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
            SDL_DestroyTexture(it->second.sdl);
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
        SDL_DestroyTexture(found->second.sdl);
        textures_.erase(found);
    }
    SDL_Texture* sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pixels->width, pixels->height);
    if (!sdl) {
        logf("render", "cannot upload %s (%dx%d): %s", texture->getName().c_str(), pixels->width, pixels->height, SDL_GetError());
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

void SdlRenderer::drawQuad(const Texture2D* texture, const Quad& quad, BlendFunc blend) {
    if (!renderer_) {
        return;
    }
    SDL_Texture* sdl = texture ? textureFor(texture) : nullptr;
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = {quad.corners[i].x, quad.corners[i].y};
        vertices[i].color = texture && !sdl ? SDL_Color{kMissingColor.r, kMissingColor.g, kMissingColor.b, quad.colors[i].a}
                                            : sdlColor(quad.colors[i]);
        vertices[i].tex_coord = {quad.texCoords[i].x, quad.texCoords[i].y};
    }
    // Corners run bottom left, bottom right, top left, top right: two triangles share the diagonal.
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    SDL_BlendMode mode = sdlBlendMode(blend);
    if (sdl) {
        SDL_SetTextureBlendMode(sdl, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
    // A flat quad goes through the geometry path too; SDL then blends with the draw blend mode.
    if (SDL_RenderGeometry(renderer_, sdl, vertices, 4, kIndices, 6) == 0) {
        ++quadsThisFrame_;
    }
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
    SDL_Texture* sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, pixels->width, pixels->height);
    if (!sdl) {
        logf("render", "cannot make a render target (%dx%d): %s", pixels->width, pixels->height, SDL_GetError());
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
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->rgba.data(), pixels->width * 4);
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
        SDL_ConvertPixels(pixelsWide_, pixelsHigh_, surface_->format->format, surface_->pixels, surface_->pitch,
                          SDL_PIXELFORMAT_RGBA32, pixels->rgba.data(), pixelsWide_ * 4);
    } else {
        SDL_Texture* current = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, windowFrame_);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->rgba.data(), pixelsWide_ * 4);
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
