/*
 * Paints floating-point RGBA pixels in memory and turns them into 8-bit surfaces and PNG files.
 * The shape functions work out how much of a pixel a shape covers and hand that to blend, which
 * lays the colour over what is there, so later calls lie on top of earlier ones. Text takes a
 * longer way: drawTextBox picks a size and line breaks, drawText shrinks and renders a line
 * through SDL_ttf, and drawSurface tints the letters into blend. Coordinates start at the top left
 * with y pointing down.
 */
#include "tools/assetgen/Canvas.h"

#include "engine/scene/LabelLineBreaker.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace tk::assetgen {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Signed distance from a point to the edge of a rounded rectangle: negative inside, 0 on the edge,
// positive outside. The hypot term measures around the corners and the min term gives the depth
// inside. For a 10 by 10 box at the origin with radius 2, the centre gives qx = qy = -3, so 0 - 3
// - 2 = -5.
float roundedRectDistance(float px, float py, float x, float y, float w, float h, float radius) {
    radius = std::min(radius, std::min(w, h) / 2);
    float cx = x + w / 2, cy = y + h / 2;
    float qx = std::abs(px - cx) - (w / 2 - radius);
    float qy = std::abs(py - cy) - (h / 2 - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

} // namespace

Rgba Rgba::shade(float amount) const {
    Rgba target = amount >= 0 ? Rgba{1, 1, 1, a} : Rgba{0, 0, 0, a};
    return mix(*this, target, std::abs(amount));
}

Rgba Rgba::mix(const Rgba& from, const Rgba& to, float t) {
    // Clamping keeps the result between the two colours; callers rely on it when a pixel centre
    // lies just outside the range of a gradient.
    t = clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// Faces are opened and closed through the font library's one shared instance, which must not do
// that from two threads at once; drawing with faces already open is per face.
std::mutex& fontLibraryMutex() {
    // A local static is built at the first call, once even with several threads, so the mutex is
    // ready whenever a font set needs it.
    static std::mutex mutex;
    return mutex;
}

// Closes the faces handed out by at(), so no pointer from it may be used afterwards. Entries can
// be null, because at() also stores failed attempts. The set has to go before TTF_Quit is called.
FontSet::~FontSet() {
    std::lock_guard lock(fontLibraryMutex());
    for (auto& [size, font] : fonts_) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
}

// Opens a face once per size and keeps it. A failed open is kept as null too and is not tried
// again. The lock covers the font library but not the lookup above it, so one FontSet must not be
// used by two threads at once.
TTF_Font* FontSet::at(int size) {
    auto found = fonts_.find(size);
    if (found != fonts_.end()) {
        return found->second;
    }
    std::lock_guard lock(fontLibraryMutex());
    TTF_Font* font = TTF_OpenFont(path_.c_str(), size);
    fonts_[size] = font;
    return font;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * height, {0, 0, 0, 0}) {}

// Lays a colour over one pixel, with coverage scaling its alpha. Pixels outside the canvas are
// ignored, so callers need not clip. Opaque red at coverage 0.5 over opaque blue gives half red,
// half blue, alpha 1.
void Canvas::blend(int x, int y, const Rgba& color, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    float srcA = clamp01(color.a * coverage);
    if (srcA <= 0) {
        return;
    }
    Rgba& dst = at(x, y);
    float outA = srcA + dst.a * (1 - srcA);
    if (outA <= 0) {
        dst = {0, 0, 0, 0};
        return;
    }
    // Stored colours are not multiplied by their alpha, hence the division. Half-covering red on
    // an empty pixel gives 1 * 0.5 / 0.5 = 1, full red at alpha 0.5; without it the edge would
    // turn dark.
    dst.r = (color.r * srcA + dst.r * dst.a * (1 - srcA)) / outA;
    dst.g = (color.g * srcA + dst.g * dst.a * (1 - srcA)) / outA;
    dst.b = (color.b * srcA + dst.b * dst.a * (1 - srcA)) / outA;
    dst.a = outA;
}

// Fills whatever shape the distance function describes, negative meaning inside. The bounds have
// to enclose the shape, as pixels beyond them are not visited. The colour function is asked just
// for pixels that are touched.
void Canvas::fillShape(const std::function<float(float, float)>& distance,
                       const std::function<Rgba(float, float)>& color, const Bounds& bounds) {
    int x0 = std::max(0, int(std::floor(bounds.x0)) - 1),
        x1 = std::min(width_, int(std::ceil(bounds.x1)) + 2);
    int y0 = std::max(0, int(std::floor(bounds.y0)) - 1),
        y1 = std::min(height_, int(std::ceil(bounds.y1)) + 2);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // A pixel centre on the edge is half covered, one half a pixel inside fully, one half
            // a pixel outside not at all. That gives a soft edge one pixel wide.
            float coverage = clamp01(0.5f - distance(px, py));
            if (coverage > 0) {
                blend(x, y, color(px, py), coverage);
            }
        }
    }
}

void Canvas::fillRoundedRect(float x, float y, float w, float h, float radius, const Rgba& top,
                             const Rgba& bottom) {
    radius = std::min(radius, std::min(w, h) / 2);
    int x0 = std::max(0, int(std::floor(x)) - 1), x1 = std::min(width_, int(std::ceil(x + w)) + 1);
    int y0 = std::max(0, int(std::floor(y)) - 1), y1 = std::min(height_, int(std::ceil(y + h)) + 1);
    for (int row = y0; row < y1; ++row) {
        float py = row + 0.5f;
        // One colour per row, from top to bottom. The max avoids a division by zero for a flat
        // rectangle.
        Rgba color = Rgba::mix(top, bottom, (py - y) / std::max(h, 1.0f));
        // Between the corners the sides are straight: pixels two away from them are fully inside.
        bool straight = py > y + radius + 1 && py < y + h - radius - 1;
        for (int column = x0; column < x1; ++column) {
            float px = column + 0.5f;
            // A shortcut for the inner pixels: their coverage would come out as 1 anyway, so the
            // distance is not worked out.
            if (straight && px > x + 1.5f && px < x + w - 1.5f) {
                blend(column, row, color, 1);
                continue;
            }
            float coverage = clamp01(0.5f - roundedRectDistance(px, py, x, y, w, h, radius));
            if (coverage > 0) {
                blend(column, row, color, coverage);
            }
        }
    }
}

void Canvas::strokeRoundedRect(float x, float y, float w, float h, float radius, float thickness,
                               const Rgba& color) {
    radius = std::min(radius, std::min(w, h) / 2);
    int x0 = std::max(0, int(std::floor(x)) - 1), x1 = std::min(width_, int(std::ceil(x + w)) + 1);
    int y0 = std::max(0, int(std::floor(y)) - 1), y1 = std::min(height_, int(std::ceil(y + h)) + 1);
    // Rows closer than this to the top or bottom may touch a corner or a horizontal band, so they
    // are worked out pixel by pixel.
    float reach = std::max(radius, thickness) + 2;
    for (int row = y0; row < y1; ++row) {
        float py = row + 0.5f;
        bool straight = py > y + reach && py < y + h - reach;
        for (int column = x0; column < x1; ++column) {
            float px = column + 0.5f;
            // Between the corners only the bands along the two sides can be touched.
            if (straight && px > x + thickness + 2 && px < x + w - thickness - 2) {
                // Jumps over the empty middle to just before the right band; the loop's ++ does
                // the last step. With x = 0, w = 100 and thickness 4 it goes from column 6 to 93
                // and continues at 94. The max keeps it from moving backwards.
                column = std::max(column, int(x + w - thickness - 2) - 1);
                continue;
            }
            float d = roundedRectDistance(px, py, x, y, w, h, radius);
            // The stroke lies wholly inside the outline, from d = -thickness to d = 0. At
            // thickness 4, d = -2 is the middle and fully covered, while d = 0 and d = -4 are half
            // covered.
            float coverage = clamp01(0.5f - (std::abs(d + thickness / 2) - thickness / 2));
            if (coverage > 0) {
                blend(column, row, color, coverage);
            }
        }
    }
}

void Canvas::fillCircle(float cx, float cy, float radius, const Rgba& color) {
    fillShape([=](float px, float py) { return std::hypot(px - cx, py - cy) - radius; },
              [=](float, float) { return color; }, {cx - radius, cy - radius, cx + radius, cy + radius});
}

// Unlike the stroke of a rounded rectangle, the ring is centred on its radius: radius 10 and
// thickness 4 cover 8 to 12. The bounds are therefore taken from the outer edge.
void Canvas::fillRing(float cx, float cy, float radius, float thickness, const Rgba& color) {
    float outer = radius + thickness / 2;
    fillShape(
        [=](float px, float py) { return std::abs(std::hypot(px - cx, py - cy) - radius) - thickness / 2; },
        [=](float, float) { return color; }, {cx - outer, cy - outer, cx + outer, cy + outer});
}

void Canvas::fillGlow(float cx, float cy, float radius, const Rgba& color) {
    int x0 = std::max(0, int(cx - radius) - 1), x1 = std::min(width_, int(cx + radius) + 2);
    int y0 = std::max(0, int(cy - radius) - 1), y1 = std::min(height_, int(cy + radius) + 2);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1) {
                // The square makes the light fade quickly: halfway out a quarter is left. It
                // reaches 0 at the rim, so no edge smoothing is needed.
                float falloff = (1 - d) * (1 - d);
                blend(x, y, color, falloff);
            }
        }
    }
}

// Fills by the even-odd rule, so an area the outline encloses twice stays empty. Fewer than three
// points draw nothing.
void Canvas::fillPolygon(const std::vector<std::pair<float, float>>& points, const Rgba& color) {
    if (points.size() < 3) {
        return;
    }
    float minY = points[0].second, maxY = minY, minX = points[0].first, maxX = minX;
    for (auto [px, py] : points) {
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(width_ - 1, int(std::ceil(maxX)));
    int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(height_ - 1, int(std::ceil(maxY)));
    auto inside = [&](float px, float py) {
        bool in = false;
        // j trails i and starts at the last point, so the closing edge is tested too. The first
        // condition is false for level edges, which keeps the division by yj - yi away from zero.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            auto [xi, yi] = points[i];
            auto [xj, yj] = points[j];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) {
                in = !in;
            }
        }
        return in;
    };
    // Edges are smoothed by 4 by 4 sample points in a pixel: 8 hits of 16 give a coverage of 0.5.
    constexpr int kSamples = 4;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
                }
            }
            if (hits) {
                blend(x, y, color, float(hits) / (kSamples * kSamples));
            }
        }
    }
}

void Canvas::fillVerticalGradient(const Rgba& top, const Rgba& bottom) {
    for (int y = 0; y < height_; ++y) {
        // Dividing by height - 1 gives the last row exactly the bottom colour; the max covers a
        // canvas one row high. The rows are blended, so translucent colours let the earlier
        // picture show through.
        Rgba row = Rgba::mix(top, bottom, float(y) / std::max(1, height_ - 1));
        for (int x = 0; x < width_; ++x) {
            blend(x, y, row, 1);
        }
    }
}

namespace {

// One stretch of a line drawn in one face.
struct TextRun {
    // Belongs to a FontSet and is not closed here. It is null when the main face could not be
    // opened, which measureRuns reports as a failure.
    TTF_Font* font = nullptr;
    std::string text;
};

// The line cut into runs: each character in the main face when it has it, else in the fallback.
std::vector<TextRun> runsOf(Fonts& fonts, bool bold, const std::string& text, int size) {
    TTF_Font* main = (bold ? fonts.bold : fonts.regular).at(size);
    // The order is the order of preference when both fallbacks have a character.
    TTF_Font* fallbacks[] = {fonts.fallback.at(size), fonts.hangulFallback.at(size)};
    for (TTF_Font* fallback : fallbacks) {
        if (fallback) {
            // The fallbacks have no separate bold face, so bold is set as a style. It is set in
            // both directions because the cached face keeps the style of the last call.
            TTF_SetFontStyle(fallback, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        }
    }
    std::vector<TextRun> runs;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        char32_t code = engine::decodeUtf8At(text, at, length);
        TTF_Font* font = main;
        // A character that no fallback has stays with the main face.
        if (main && !TTF_GlyphIsProvided32(main, Uint32(code))) {
            for (TTF_Font* fallback : fallbacks) {
                if (fallback && TTF_GlyphIsProvided32(fallback, Uint32(code))) {
                    font = fallback;
                    break;
                }
            }
        }
        // Neighbouring characters of the same face share a run, so a line in one face is rendered
        // in one piece.
        if (runs.empty() || runs.back().font != font) {
            runs.push_back({font, ""});
        }
        runs.back().text += text.substr(at, length);
        at += length;
    }
    return runs;
}

struct LineSize {
    int width = 0;
    int height = 0;
    int ascent = 0;
    bool ok = true;
};

// Adds up the widths and takes the tallest height and ascent, so that runs in different faces can
// share a baseline. At the first face that is missing or cannot be measured it stops with ok =
// false and a partial width.
LineSize measureRuns(const std::vector<TextRun>& runs) {
    LineSize size;
    for (const TextRun& run : runs) {
        int w = 0, h = 0;
        if (!run.font || TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) != 0) {
            size.ok = false;
            return size;
        }
        size.width += w;
        size.height = std::max(size.height, TTF_FontHeight(run.font));
        size.ascent = std::max(size.ascent, TTF_FontAscent(run.font));
    }
    return size;
}

} // namespace

// The width without an outline; callers add twice the outline themselves. A failed measurement is
// not reported here, the result is then the width reached so far.
int Canvas::measureText(Fonts& fonts, bool bold, const std::string& text, int size) {
    return measureRuns(runsOf(fonts, bold, text, size)).width;
}

// Draws one line centred on (cx, cy), making the letters smaller until the width fits. It returns
// false when a face is missing or rendering fails, and what was drawn before that stays on the
// canvas.
bool Canvas::drawText(Fonts& fonts, bool bold, const std::string& text, float cx, float cy, int size,
                      float maxWidth, const Rgba& color, const Rgba& outlineColor) {
    if (text.empty()) {
        return true;
    }
    // Noted before drawing, so the text is on record even when text drawing is switched off.
    drawnText_.push_back(text);
    int outline = 0;
    std::vector<TextRun> runs;
    LineSize measured;
    // Shrinks by about a tenth at a time: 30, 27, 25, 23 and on down to 6. If nothing fits, the
    // last size tried is drawn although it is too wide.
    for (; size >= 6; size -= std::max(1, size / 10)) {
        outline = outlineColor.a > 0 ? std::max(1, size / 12) : 0;
        runs = runsOf(fonts, bold, text, size);
        measured = measureRuns(runs);
        if (!measured.ok) {
            return false;
        }
        if (measured.width + 2 * outline <= maxWidth) {
            break;
        }
    }
    // Comes after the measuring, so a missing face is still reported with drawing switched off.
    if (!textEnabled_) {
        return true;
    }
    int left = int(std::lround(cx - measured.width / 2.0f));
    int top = int(std::lround(cy - measured.height / 2.0f));
    SDL_Color white{255, 255, 255, 255};
    // Passes: the shadow (the outlined shape, moved), the outline, the letters.
    int firstPass = shadow_.a > 0 ? 0 : outline > 0 ? 1 : 2;
    // All runs finish one pass before the next begins; otherwise the outline of a run would cover
    // the last letter of the run before it.
    for (int pass = firstPass; pass < 3; ++pass) {
        int pen = left;
        int dx = pass == 0 ? int(std::lround(shadowX_)) : 0, dy = pass == 0 ? int(std::lround(shadowY_)) : 0;
        for (const TextRun& run : runs) {
            // Moves a run with a smaller ascent down, so that all faces stand on one baseline.
            int runTop = top + measured.ascent - TTF_FontAscent(run.font);
            int grow = pass < 2 ? outline : 0;
            TTF_SetFontOutline(run.font, grow);
            SDL_Surface* surface = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white);
            // The face is shared through the cache, and a leftover outline would make later
            // measurements too wide.
            TTF_SetFontOutline(run.font, 0);
            if (!surface) {
                return false;
            }
            // The outline widens the surface on all sides, so it starts that much further left and
            // up and stays centred behind the letters.
            drawSurface(surface, pen - grow + dx, runTop - grow + dy,
                        pass == 0   ? shadow_
                        : pass == 1 ? outlineColor
                                    : color);
            SDL_FreeSurface(surface);
            // The pen moves on by the plain width without outline, the same in all passes, which
            // keeps them on top of each other.
            int w = 0, h = 0;
            TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h);
            pen += w;
        }
    }
    return true;
}

bool Canvas::drawTextBox(Fonts& fonts, bool bold, const std::string& text, float cx, float cy, int size,
                         float maxWidth, float maxHeight, const Rgba& color, const Rgba& outlineColor) {
    if (text.empty()) {
        return true;
    }
    auto linesAt = [&](int s) {
        int outline = outlineColor.a > 0 ? std::max(1, s / 12) : 0;
        return engine::breakTextIntoLines(text, maxWidth - 2 * outline, [&](std::string_view part) {
            return float(measureText(fonts, bold, std::string(part), s));
        });
    };
    auto lineHeight = [](int s) { return s * 1.18f; };
    // The largest size whose lines fit the box, on one line (unless the text breaks itself) and
    // broken by the box's width.
    int oneLine = 0, broken = 0;
    std::vector<std::string> brokenLines;
    bool breaksItself = text.find('\n') != std::string::npos;
    // Tries sizes downwards until both layouts have one; the first size that fits is the largest
    // tried.
    for (int s = size; s >= 6 && (!oneLine || !broken); s -= std::max(1, s / 12)) {
        int outline = outlineColor.a > 0 ? std::max(1, s / 12) : 0;
        if (!oneLine && !breaksItself && measureText(fonts, bold, text, s) + 2 * outline <= maxWidth &&
            lineHeight(s) <= maxHeight) {
            oneLine = s;
        }
        if (!broken) {
            std::vector<std::string> lines = linesAt(s);
            bool fits = lineHeight(s) * float(lines.size()) <= maxHeight;
            // A size at which some word would have to be broken inside does not fit either.
            for (std::size_t start = 0; fits && start <= text.size();) {
                // Goes through the text paragraph by paragraph; without a further line break the
                // end is the end of the text.
                std::size_t end = std::min(text.find('\n', start), text.size());
                for (std::string_view piece :
                     engine::splitAtLineBreaks(std::string_view(text).substr(start, end - start))) {
                    // A space at the end of a piece may hang over the edge of a line, so it does
                    // not count towards the width.
                    while (!piece.empty() && piece.back() == ' ')
                        piece.remove_suffix(1);
                    fits = fits && measureText(fonts, bold, std::string(piece), s) + 2 * outline <= maxWidth;
                }
                start = end + 1;
            }
            for (const std::string& line : lines) {
                fits = fits && measureText(fonts, bold, line, s) + 2 * outline <= maxWidth;
            }
            if (fits) {
                broken = s;
                brokenLines = lines;
            }
        }
    }
    // One line reads best; more lines only when they give clearly larger letters, and much larger
    // for words written without spaces, which break inside a word.
    bool spaced = text.find(' ') != std::string::npos;
    // Broken lines must be more than 5/4 as large, or 10/6 without spaces. With spaces, 20 on one
    // line against 25 broken gives 100 >= 100 and stays on one line; against 26 it breaks.
    if (oneLine && (brokenLines.size() <= 1 || oneLine * (spaced ? 5 : 10) >= broken * (spaced ? 4 : 6))) {
        return drawText(fonts, bold, text, cx, cy, oneLine, maxWidth, color, outlineColor);
    }
    // Neither layout fits even at the smallest size: the text is set at 6 and may run out of the
    // box.
    if (!broken) {
        broken = 6;
        brokenLines = linesAt(broken);
    }
    float height = lineHeight(broken);
    float first = cy - height * float(brokenLines.size() - 1) / 2;
    bool ok = true;
    for (std::size_t i = 0; i < brokenLines.size(); ++i) {
        // The call stands before "&& ok", so the remaining lines are still drawn after one has
        // failed.
        ok = drawText(fonts, bold, brokenLines[i], cx, first + height * float(i), broken, maxWidth, color,
                      outlineColor) &&
             ok;
    }
    return ok;
}

// Blends a rendered surface in, multiplied by the tint; white letters thus take the tint's colour.
// The letter's own alpha serves as coverage. If the conversion to RGBA fails, nothing is drawn and
// the caller is not told.
void Canvas::drawSurface(SDL_Surface* surface, int x, int y, const Rgba& tint) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        return;
    }
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        // Rows are found by the pitch, which can be larger than width * 4.
        const Uint8* line = static_cast<const Uint8*>(rgba->pixels) + row * rgba->pitch;
        for (int column = 0; column < rgba->w; ++column) {
            const Uint8* p = line + column * 4;
            if (p[3] == 0) {
                continue;
            }
            Rgba color{p[0] / 255.f * tint.r, p[1] / 255.f * tint.g, p[2] / 255.f * tint.b, tint.a};
            blend(x + column, y + row, color, p[3] / 255.f);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

// Replaces pixels instead of blending, so transparent ones in the source erase what was here.
// Parts that fall outside are cut off.
void Canvas::copyFrom(const Canvas& source, int x, int y) {
    for (int row = 0; row < source.height_; ++row) {
        for (int column = 0; column < source.width_; ++column) {
            int tx = x + column, ty = y + row;
            if (tx >= 0 && ty >= 0 && tx < width_ && ty < height_) {
                at(tx, ty) = source.at(column, row);
            }
        }
    }
}

// The caller has to free the surface. The result is null when SDL cannot create it.
SDL_Surface* Canvas::toSurface() const {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < height_; ++y) {
        Uint8* line = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = at(x, y);
            Uint8* out = line + x * 4;
            // Rounds to the nearest step instead of cutting off: 0.5 * 255 = 127.5 becomes 128.
            out[0] = Uint8(std::lround(clamp01(p.r) * 255));
            out[1] = Uint8(std::lround(clamp01(p.g) * 255));
            out[2] = Uint8(std::lround(clamp01(p.b) * 255));
            out[3] = Uint8(std::lround(clamp01(p.a) * 255));
        }
    }
    SDL_UnlockSurface(surface);
    return surface;
}

bool Canvas::savePng(const std::string& path) const {
    if (!makeParentFolders(path)) {
        return false;
    }
    SDL_Surface* surface = toSurface();
    if (!surface) {
        return false;
    }
    // IMG_SavePNG returns 0 on success. The surface is freed in either case.
    bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

// A bare file name has no folder to make and counts as success, and so does a folder that already
// exists. Errors come back through the error code, not as exceptions.
bool makeParentFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) {
        return true;
    }
    std::filesystem::create_directories(parent, error);
    return !error;
}

} // namespace tk::assetgen
