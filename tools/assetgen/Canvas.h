#pragma once
// A small raster canvas for drawing the placeholder art: straight-alpha RGBA floats, shapes with
// anti-aliased edges (coverage from signed distances), gradients, and text through SDL_ttf.

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tk::assetgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;

    static Rgba bytes(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    Rgba withAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Towards white (amount > 0) or black (amount < 0).
    Rgba shade(float amount) const;
    static Rgba mix(const Rgba& from, const Rgba& to, float t);
};

// Loaded fonts by size, for one font file.
class FontSet {
public:
    explicit FontSet(std::string path) : path_(std::move(path)) {}
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The font at a pixel size (null when the file cannot be opened).
    TTF_Font* at(int size);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::map<int, TTF_Font*> fonts_;
};

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

    // Paints `color` over a pixel with a coverage in 0..1.
    void blend(int x, int y, const Rgba& color, float coverage);

    // Fills every pixel where `distance` (signed, pixels, negative inside) is below zero, with a
    // one-pixel soft edge; the colour may vary with the position.
    void fillShape(const std::function<float(float x, float y)>& distance,
                   const std::function<Rgba(float x, float y)>& color);

    void fillRoundedRect(float x, float y, float w, float h, float radius, const Rgba& top,
                         const Rgba& bottom);
    void strokeRoundedRect(float x, float y, float w, float h, float radius, float thickness,
                           const Rgba& color);
    void fillCircle(float cx, float cy, float radius, const Rgba& color);
    void fillRing(float cx, float cy, float radius, float thickness, const Rgba& color);
    // A radial glow: full colour at the centre fading to transparent at the radius.
    void fillGlow(float cx, float cy, float radius, const Rgba& color);
    // A polygon (any simple polygon), 4 x 4 supersampled.
    void fillPolygon(const std::vector<std::pair<float, float>>& points, const Rgba& color);
    void fillVerticalGradient(const Rgba& top, const Rgba& bottom);

    // Draws text centred at (cx, cy), shrunk until it fits maxWidth; with an outline when
    // outlineColor has alpha. Returns false when the font cannot render.
    bool drawText(FontSet& fonts, const std::string& text, float cx, float cy, int size, float maxWidth,
                  const Rgba& color, const Rgba& outlineColor = {0, 0, 0, 0});
    // Composites an SDL surface (any format) with its top-left at (x, y).
    void drawSurface(SDL_Surface* surface, int x, int y, const Rgba& tint = {1, 1, 1, 1});

    // Copies another canvas with its top-left at (x, y) (no blending: atlases).
    void copyFrom(const Canvas& source, int x, int y);

    // An RGBA32 surface of the pixels; the caller frees it.
    SDL_Surface* toSurface() const;
    bool savePng(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Creates the folders of a path's parent (like mkdir -p). Returns false on failure.
bool makeParentFolders(const std::string& path);

} // namespace tk::assetgen
