#pragma once
// The renderer of the offscreen and window modes: SDL's 2D renderer. Quads become two textured,
// vertex-coloured triangles (SDL_RenderGeometry), so rotation, skew, tint, opacity and the
// gradient layers' per-corner colours all come out right; blend modes map to SDL's (alpha,
// additive, multiply); clip rectangles to SDL's clip; render textures to SDL target textures whose
// pixels are read back into the RenderTexture's ImagePixels when drawing into it ends.
//
// Offscreen mode draws with the software renderer into a surface in memory: no display, no video
// driver needed, so tests and headless runs see real pixels. Window mode draws into an SDL window
// (see SdlWindow), at a scale: every coordinate stays in frame pixels.
//
// Textures are uploaded the first time a quad uses them and again when their pixels' revision
// changes; the renderer holds each texture it uploaded and lets it go (with its SDL copy) once
// nothing else holds it.

#include "engine/render/ImagePixels.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Draws into memory; null (with the reason logged) when SDL cannot make the renderer.
    static std::shared_ptr<SdlRenderer> createOffscreen(int pixelsWide, int pixelsHigh);
    // Draws into a window, each frame pixel covering `scale` window pixels.
    static std::shared_ptr<SdlRenderer> createForWindow(SDL_Window* window, int pixelsWide, int pixelsHigh,
                                                        float scale);

    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(Color4B clearColor) override;
    void endFrame() override;
    void setFrameSize(int pixelsWide, int pixelsHigh) override;
    void drawQuad(const Texture2D* texture, const Quad& quad, BlendFunc blend) override;
    bool beginRenderTarget(Texture2D& target, std::optional<Color4B> clearColor) override;
    void endRenderTarget() override;

    int pixelsWide() const { return pixelsWide_; }
    int pixelsHigh() const { return pixelsHigh_; }
    // The window mode's scale (frame pixel to window pixel); 1 offscreen.
    void setScale(float scale);
    float scale() const { return scale_; }
    bool isOffscreen() const { return window_ == nullptr; }

    // What the last finished frame shows, as pixels of the frame size.
    std::shared_ptr<ImagePixels> readFrame() const;
    // Writes the last finished frame as PNG (atomically). False, with the reason logged, on failure.
    bool saveFrame(const std::string& path) const;

    // Drawn over every frame, last (the debug overlay); empty for none.
    void setFrameOverlay(std::function<void(SdlRenderer&)> overlay) { overlay_ = std::move(overlay); }
    // Seconds from beginFrame to endFrame of the last frame.
    double lastDrawSeconds() const { return lastDrawSeconds_; }

    // Quads drawn in the last finished frame.
    int quadsLastFrame() const { return quadsLastFrame_; }
    std::size_t uploadedTextureCount() const { return textures_.size(); }

protected:
    void applyClip(const Rect* clip) override;

private:
    SdlRenderer() = default;
    bool makeOffscreenTarget();
    void releaseTextures();
    // The SDL texture for an engine texture, uploaded or refreshed as needed; null when it has
    // no pixels (a missing image).
    SDL_Texture* textureFor(const Texture2D* texture);
    // The multiply blend's copy of an uploaded texture: each texel's colour weighted by its own
    // alpha, made on first use and again when the pixels change; null when it cannot be made.
    SDL_Texture* weightedTextureFor(const Texture2D* texture);
    void dropUnusedTextures();
    // Offscreen only: draws a turned, mirrored or skewed textured quad straight into the frame's
    // pixels, several times faster than SDL's software rotation. False when it does not apply.
    bool drawQuadDirect(const Texture2D* texture, const Quad& quad, BlendFunc blend);

    // A texture's pixels in the frame's format, for the direct blitter.
    struct FrameTexels {
        std::vector<std::uint32_t> pixels;
        int stride = 0;
        const ImagePixels* source = nullptr;
        std::uint64_t revision = 0;
    };
    struct Uploaded {
        RefPtr<Texture2D> texture;
        SDL_Texture* sdl = nullptr;
        std::uint64_t revision = 0;
        const ImagePixels* pixels = nullptr;
        FrameTexels frameTexels;
        SDL_Texture* weighted = nullptr;
        std::uint64_t weightedRevision = 0;
    };
    static void destroy(Uploaded& uploaded);
    // The texture's frame-format copy, made on first use and again when its pixels change.
    const FrameTexels& frameTexelsFor(const Texture2D* texture, const ImagePixels& image);
    struct Target {
        Texture2D* texture = nullptr;
        SDL_Texture* sdl = nullptr;
    };

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr; // offscreen mode's frame
    // Window mode: the frame is drawn into this target texture and copied, scaled, to the window.
    SDL_Texture* windowFrame_ = nullptr;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    float scale_ = 1;
    std::unordered_map<const Texture2D*, Uploaded> textures_;
    std::vector<Target> targets_;
    std::function<void(SdlRenderer&)> overlay_;
    std::uint64_t frameStartCounter_ = 0;
    double lastDrawSeconds_ = 0;
    int quadsThisFrame_ = 0;
    int quadsLastFrame_ = 0;
    int framesSinceSweep_ = 0;
};

} // namespace engine
