#pragma once
// A small raster canvas for drawing the art pack: straight-alpha RGBA floats, shapes with
// anti-aliased edges (coverage from signed distances), gradients, and text through SDL_ttf in the
// main face with a fallback face for the characters it lacks (Japanese, Korean, Chinese).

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

// The faces the pack's text is drawn in: the regular and bold faces, and the fallbacks for what
// they lack: kana and ideographs, then Hangul (drawn emboldened where bold is asked for).
struct Fonts {
    FontSet regular;
    FontSet bold;
    FontSet fallback;
    FontSet hangulFallback;
};

// A bounding box for a shape: pixels outside it are not visited.
struct Bounds {
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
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
                   const std::function<Rgba(float x, float y)>& color, const Bounds& bounds = {});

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

    // Draws one line of text centred at (cx, cy), shrunk until it fits maxWidth; with an outline
    // when outlineColor has alpha. Returns false when the font cannot render.
    bool drawText(Fonts& fonts, bool bold, const std::string& text, float cx, float cy, int size,
                  float maxWidth, const Rgba& color, const Rgba& outlineColor = {0, 0, 0, 0});
    // Draws text (it may hold "\n") centred in a box, as large as it fits up to `size`: on one
    // line, or broken into lines by the languages' rules when that gives larger letters.
    bool drawTextBox(Fonts& fonts, bool bold, const std::string& text, float cx, float cy, int size,
                     float maxWidth, float maxHeight, const Rgba& color,
                     const Rgba& outlineColor = {0, 0, 0, 0});
    // The width of one line of text at a size, in pixels.
    static int measureText(Fonts& fonts, bool bold, const std::string& text, int size);

    // Every line of text drawn so far, in order. With text switched off nothing is drawn (the
    // lines are still recorded), so a picture can be compared with its own text-free rendering.
    const std::vector<std::string>& drawnText() const { return drawnText_; }
    void setTextEnabled(bool enabled) { textEnabled_ = enabled; }
    // A drop shadow under the text drawn from now on (a colour without alpha: none).
    void setTextShadow(float dx, float dy, const Rgba& color) {
        shadowX_ = dx, shadowY_ = dy, shadow_ = color;
    }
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
    std::vector<std::string> drawnText_;
    bool textEnabled_ = true;
    float shadowX_ = 0, shadowY_ = 0;
    Rgba shadow_{0, 0, 0, 0};
};

// Creates the folders of a path's parent (like mkdir -p). Returns false on failure.
bool makeParentFolders(const std::string& path);

} // namespace tk::assetgen
