#include "tools/assetgen/Canvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tk::assetgen {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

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
    t = clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

FontSet::~FontSet() {
    for (auto& [size, font] : fonts_) {
        TTF_CloseFont(font);
    }
}

TTF_Font* FontSet::at(int size) {
    auto found = fonts_.find(size);
    if (found != fonts_.end()) {
        return found->second;
    }
    TTF_Font* font = TTF_OpenFont(path_.c_str(), size);
    fonts_[size] = font;
    return font;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * height, {0, 0, 0, 0}) {}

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
    dst.r = (color.r * srcA + dst.r * dst.a * (1 - srcA)) / outA;
    dst.g = (color.g * srcA + dst.g * dst.a * (1 - srcA)) / outA;
    dst.b = (color.b * srcA + dst.b * dst.a * (1 - srcA)) / outA;
    dst.a = outA;
}

void Canvas::fillShape(const std::function<float(float, float)>& distance,
                       const std::function<Rgba(float, float)>& color) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float coverage = clamp01(0.5f - distance(px, py));
            if (coverage > 0) {
                blend(x, y, color(px, py), coverage);
            }
        }
    }
}

void Canvas::fillRoundedRect(float x, float y, float w, float h, float radius, const Rgba& top,
                             const Rgba& bottom) {
    fillShape([=](float px, float py) { return roundedRectDistance(px, py, x, y, w, h, radius); },
              [=](float, float py) { return Rgba::mix(top, bottom, (py - y) / std::max(h, 1.0f)); });
}

void Canvas::strokeRoundedRect(float x, float y, float w, float h, float radius, float thickness,
                               const Rgba& color) {
    fillShape(
        [=](float px, float py) {
            float d = roundedRectDistance(px, py, x, y, w, h, radius);
            return std::abs(d + thickness / 2) - thickness / 2;
        },
        [=](float, float) { return color; });
}

void Canvas::fillCircle(float cx, float cy, float radius, const Rgba& color) {
    fillShape([=](float px, float py) { return std::hypot(px - cx, py - cy) - radius; },
              [=](float, float) { return color; });
}

void Canvas::fillRing(float cx, float cy, float radius, float thickness, const Rgba& color) {
    fillShape(
        [=](float px, float py) { return std::abs(std::hypot(px - cx, py - cy) - radius) - thickness / 2; },
        [=](float, float) { return color; });
}

void Canvas::fillGlow(float cx, float cy, float radius, const Rgba& color) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1) {
                float falloff = (1 - d) * (1 - d);
                blend(x, y, color, falloff);
            }
        }
    }
}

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
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            auto [xi, yi] = points[i];
            auto [xj, yj] = points[j];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) {
                in = !in;
            }
        }
        return in;
    };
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
        Rgba row = Rgba::mix(top, bottom, float(y) / std::max(1, height_ - 1));
        for (int x = 0; x < width_; ++x) {
            blend(x, y, row, 1);
        }
    }
}

bool Canvas::drawText(FontSet& fonts, const std::string& text, float cx, float cy, int size, float maxWidth,
                      const Rgba& color, const Rgba& outlineColor) {
    if (text.empty()) {
        return true;
    }
    int outline = outlineColor.a > 0 ? std::max(1, size / 12) : 0;
    TTF_Font* font = nullptr;
    int textWidth = 0, textHeight = 0;
    for (; size >= 6; size -= std::max(1, size / 10)) {
        font = fonts.at(size);
        if (!font || TTF_SizeUTF8(font, text.c_str(), &textWidth, &textHeight) != 0) {
            return false;
        }
        if (textWidth + 2 * outline <= maxWidth) {
            break;
        }
    }
    if (!font) {
        return false;
    }
    SDL_Color white{255, 255, 255, 255};
    if (outline > 0) {
        TTF_SetFontOutline(font, outline);
        SDL_Surface* back = TTF_RenderUTF8_Blended(font, text.c_str(), white);
        TTF_SetFontOutline(font, 0);
        if (back) {
            drawSurface(back, int(std::lround(cx - back->w / 2.0f)), int(std::lround(cy - back->h / 2.0f)),
                        outlineColor);
            SDL_FreeSurface(back);
        }
    }
    SDL_Surface* front = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (!front) {
        return false;
    }
    drawSurface(front, int(std::lround(cx - front->w / 2.0f)), int(std::lround(cy - front->h / 2.0f)), color);
    SDL_FreeSurface(front);
    return true;
}

void Canvas::drawSurface(SDL_Surface* surface, int x, int y, const Rgba& tint) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        return;
    }
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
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
    bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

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
