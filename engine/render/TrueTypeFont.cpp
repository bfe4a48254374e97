/*
 * Opens fonts through the installed library and caches them by resolved file and whole pixel size.
 * When no face can be had, the base class itself serves as the font: it estimates widths from the
 * character count and draws a box outline of that size. The blending helper serves that outline as
 * well as glyph coverage, cutting off what falls outside the buffer. The cache and the library
 * pointer are shared without a lock, so all opening and closing belongs on one thread.
 */
#include "engine/render/TrueTypeFont.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/render/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace engine {

namespace {

// Sizes are rounded to whole pixels and kept in a sane range.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 512;

// Only the pointer is kept, so the library must outlive its time as the installed one.
const FontLibrary* installedLibrary = nullptr;

std::map<std::pair<std::string, int>, std::shared_ptr<TrueTypeFont>>& cache() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<TrueTypeFont>> fonts;
    return fonts;
}

// The font without a face.
class FallbackFont : public TrueTypeFont {
public:
    FallbackFont(std::string file, float size) : TrueTypeFont(std::move(file), size) {}
};

} // namespace

void setFontLibrary(const FontLibrary* library) {
    installedLibrary = library;
    cache().clear();
}

std::string TrueTypeFont::resolveFontFile(const std::string& nameOrFile) {
    return installedLibrary ? installedLibrary->resolveFontFile(nameOrFile) : std::string();
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::open(const std::string& nameOrFile, float size) {
    // Rounding comes before the clamp: 12.5 opens at 13, 0.2 at 1 and 600 at 512. NaN and infinity
    // count as 0 and so open at 1.
    int pixels =
        std::clamp(static_cast<int>(std::lround(std::isfinite(size) ? size : 0)), kMinSize, kMaxSize);
    std::string file = resolveFontFile(nameOrFile);
    // The key uses the resolved file, so two names for the same file share one font. Names that
    // resolve to nothing share the empty file name, one entry per size.
    auto key = std::make_pair(file, pixels);
    auto found = cache().find(key);
    if (found != cache().end()) {
        return found->second;
    }
    std::shared_ptr<TrueTypeFont> font;
    if (installedLibrary && !file.empty()) {
        font = installedLibrary->openFace(file, pixels);
    } else {
        // The flag lasts for the whole process, so later fonts do not log again, even after the
        // library changes.
        static bool reported = false;
        if (!reported) {
            reported = true;
            logLine("Font", installedLibrary
                                ? "no font face installed (fonts-dejavu-core); text is measured approximately"
                                : "no font library; text is measured approximately");
        }
    }
    if (!font) {
        font = std::make_shared<FallbackFont>(file, static_cast<float>(pixels));
    }
    cache()[key] = font;
    return font;
}

void TrueTypeFont::closeAll() {
    cache().clear();
}

TrueTypeFont::TrueTypeFont(std::string file, float size, float lineHeight, float ascent)
    : file_(std::move(file)), size_(size), lineHeight_(lineHeight), ascent_(ascent) {}

// Size 16 gives a line height of 20 (19.2 rounded up) and an ascent of 16 (15.2 rounded up).
TrueTypeFont::TrueTypeFont(std::string file, float size)
    : TrueTypeFont(std::move(file), size, std::ceil(size * 1.2f), std::ceil(size * 0.95f)) {}

float TrueTypeFont::measureWidth(std::string_view utf8) const {
    // A fixed advance per character.
    return std::ceil(static_cast<float>(Utf8::countCharacters(utf8)) * size_ * 0.6f);
}

void TrueTypeFont::drawLine(std::string_view utf8, ImagePixels& into, int x, int y, Color4B color) const {
    if (utf8.empty() || into.width <= 0 || into.height <= 0) {
        return;
    }
    blendCoverage(nullptr, 0, 0, static_cast<int>(measureWidth(utf8)), static_cast<int>(lineHeight_), into, x,
                  y, color);
    into.revision++;
}

void TrueTypeFont::blendCoverage(const std::uint8_t* coverageBytes, int pitch, int step, int width,
                                 int height, ImagePixels& into, int x, int y, Color4B color) {
    for (int row = 0; row < height; ++row) {
        int targetY = y + row;
        if (targetY < 0 || targetY >= into.height) {
            continue;
        }
        for (int column = 0; column < width; ++column) {
            int targetX = x + column;
            if (targetX < 0 || targetX >= into.width) {
                continue;
            }
            // Coverage from the rendered glyphs, or a box outline.
            unsigned coverage;
            if (coverageBytes) {
                coverage = coverageBytes[std::size_t(row) * pitch + std::size_t(column) * step];
            } else {
                coverage = (row == 0 || row == height - 1 || column == 0 || column == width - 1) ? 255 : 0;
            }
            // The colour's own opacity scales the coverage: full coverage with alpha 128 gives
            // 128.
            unsigned alpha = coverage * color.a / 255;
            if (alpha == 0) {
                continue;
            }
            std::uint8_t* target = into.pixel(targetX, targetY);
            // Straight-alpha "over".
            unsigned destinationAlpha = target[3];
            unsigned outAlpha = alpha + destinationAlpha * (255 - alpha) / 255;
            if (outAlpha == 0) {
                continue;
            }
            // Colours are weighted by their alpha and divided by the result's alpha, because the
            // buffer is not premultiplied. Source 255 at alpha 128 over opaque 0 gives outAlpha
            // 255 and 128; over a fully transparent pixel the source colour comes through
            // unchanged.
            auto mix = [&](unsigned source, unsigned destination) {
                return static_cast<std::uint8_t>(
                    (source * alpha + destination * destinationAlpha * (255 - alpha) / 255) / outAlpha);
            };
            target[0] = mix(color.r, target[0]);
            target[1] = mix(color.g, target[1]);
            target[2] = mix(color.b, target[2]);
            // Alpha is written last; the mixes above work from the old value read into
            // destinationAlpha.
            target[3] = static_cast<std::uint8_t>(outAlpha);
        }
    }
}

} // namespace engine
