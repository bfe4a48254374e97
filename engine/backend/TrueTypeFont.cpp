/*
 * Turns a font name and size into a shared font, then measures and draws single lines of UTF-8
 * with it. Opening resolves the name to a file and looks in a cache keyed by file and pixel size.
 * Both measuring and drawing first cut the line into runs, each drawn by one face, so a line may
 * mix the main face with fallback faces. Drawing renders each run through SDL_ttf and blends its
 * alpha, tinted with the wanted colour, into the pixel buffer. Without a usable face the same
 * calls work from estimated sizes and draw box outlines.
 */
#include "engine/backend/TrueTypeFont.h"

#include "engine/backend/ImagePixels.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/runtime/FileUtils.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kRegularFace = "DejaVuSans.ttf";
constexpr const char* kBoldFace = "DejaVuSans-Bold.ttf";
// Faces for the characters DejaVu lacks (Japanese, Chinese, Korean), asked in this order
// (fonts-droid-fallback: the first has the CJK ideographs and kana, the second Hangul too).
constexpr const char* kFallbackFaces[] = {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                          "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"};
// Sizes are rounded to whole pixels and kept in a sane range.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 512;

std::map<std::pair<std::string, int>, std::shared_ptr<TrueTypeFont>>& cache() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<TrueTypeFont>> fonts;
    return fonts;
}

std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

// The set's insert succeeds just the first time for a given key, so a problem met on each draw is
// logged once. The keys stay for the whole run; closing the fonts does not clear them.
void reportOnce(const std::string& what, const std::string& line) {
    if (reported().insert(what).second) {
        logLine("Font", line);
    }
}

bool fileExists(const std::string& path) {
    struct stat info {};
    // A directory of that name does not count, while a symbolic link to a regular file does,
    // because stat follows links.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string lower(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes of 0x80 and above become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A face bundled with the assets wins over the system's.
std::string findFace(const char* face) {
    std::string bundled = FileUtils::getInstance()->fullPathForFilename(std::string("fonts/") + face);
    if (!bundled.empty()) {
        return bundled;
    }
    std::string system = std::string(kSystemFontFolder) + face;
    return fileExists(system) ? system : std::string();
}

bool initialiseLibrary() {
    // Runs on the first call and remembers the outcome, so a failed start of the library is not
    // tried again.
    static bool ready = TTF_WasInit() || TTF_Init() == 0;
    return ready;
}

} // namespace

// The open SDL_ttf handles behind one font. It belongs to a single TrueTypeFont, whose size never
// changes, so the size passed to its methods is the same on each call and the fallbacks opened on
// first need keep matching the main face.
struct TrueTypeFont::Face {
    TTF_Font* font = nullptr;
    // Opened when a text first needs them; a face that is not installed stays null.
    std::vector<TTF_Font*> fallbacks;
    bool fallbacksOpened = false;

    ~Face() {
        // Once the library has been shut down its fonts must no longer be closed, which matters
        // for cached fonts that live until the program's static objects are destroyed.
        if (TTF_WasInit()) {
            for (TTF_Font* fallback : fallbacks) {
                if (fallback) {
                    TTF_CloseFont(fallback);
                }
            }
            TTF_CloseFont(font);
        }
    }

    TTF_Font* faceFor(Uint32 point, int size) {
        // Control characters stay with the main face, so a tab or line break neither opens the
        // fallbacks nor splits a run.
        if (point < 0x20 || TTF_GlyphIsProvided32(font, point)) {
            return font;
        }
        if (!fallbacksOpened) {
            // Set before the files are tried, so missing ones are not looked for again with each
            // unknown character.
            fallbacksOpened = true;
            for (const char* file : kFallbackFaces) {
                fallbacks.push_back(fileExists(file) ? TTF_OpenFont(file, size) : nullptr);
            }
        }
        for (TTF_Font* fallback : fallbacks) {
            if (fallback && TTF_GlyphIsProvided32(fallback, point)) {
                return fallback;
            }
        }
        reportOnce("<fallback>", "no installed face draws some characters (fonts-droid-fallback)");
        // No face has the character, so the main one draws its own missing-glyph mark.
        return font;
    }

    // The line cut into pieces that one face draws each, in order. Each malformed piece of the
    // text becomes U+FFFD, so the font library only ever sees valid UTF-8.
    std::vector<std::pair<TTF_Font*, std::string>> runs(std::string_view utf8, int size) {
        std::vector<std::pair<TTF_Font*, std::string>> pieces;
        for (std::size_t at = 0; at < utf8.size();) {
            Utf8::Character character = Utf8::decodeAt(utf8, at);
            TTF_Font* face = faceFor(character.code, size);
            // A new piece starts just where the face changes: "ab", one kanji and "c" give three
            // pieces when the main face lacks the kanji. Their order is the drawing order.
            if (pieces.empty() || pieces.back().first != face) {
                pieces.emplace_back(face, std::string());
            }
            if (character.valid) {
                pieces.back().second.append(utf8, at, character.length);
            } else {
                Utf8::append(pieces.back().second, character.code);
            }
            // The loop ends only because each decoded character, malformed ones included, covers
            // at least one byte.
            at += character.length;
        }
        return pieces;
    }
};

std::string TrueTypeFont::resolveFontFile(const std::string& nameOrFile) {
    std::string name = lower(nameOrFile);
    if (endsWith(name, ".ttf") || endsWith(name, ".otf") || endsWith(name, ".ttc")) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(nameOrFile);
        if (!path.empty()) {
            return path;
        }
        reportOnce(nameOrFile, "font file " + nameOrFile + " not found; using the default face");
        // The missing file's name still chooses the weight: "Title-Bold.ttf" falls back to the
        // bold face, "Title.ttf" to the regular one.
        name = name.find("bold") != std::string::npos ? "bold" : "";
    }
    return findFace(name.find("bold") != std::string::npos ? kBoldFace : kRegularFace);
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::open(const std::string& nameOrFile, float size) {
    // 17.6 becomes 18; zero, negative sizes, NaN and infinity end at the minimum of 1.
    int pixels =
        std::clamp(static_cast<int>(std::lround(std::isfinite(size) ? size : 0)), kMinSize, kMaxSize);
    std::string file = resolveFontFile(nameOrFile);
    // The key holds the resolved file, not the name asked for, so two names that lead to the same
    // face share one font per size.
    auto key = std::make_pair(file, pixels);
    auto found = cache().find(key);
    if (found != cache().end()) {
        return found->second;
    }
    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont(file, static_cast<float>(pixels)));
    // A font that failed to open is cached too, so it keeps its estimated sizes until closeAll
    // empties the cache.
    cache()[key] = font;
    return font;
}

void TrueTypeFont::closeAll() {
    // Drops only the cache's references: a font that someone still holds stays open until its last
    // owner lets go.
    cache().clear();
}

TrueTypeFont::TrueTypeFont(std::string file, float size) : file_(std::move(file)), size_(size) {
    if (!file_.empty() && initialiseLibrary()) {
        if (TTF_Font* font = TTF_OpenFont(file_.c_str(), static_cast<int>(size))) {
            face_ = new Face;
            face_->font = font;
            lineHeight_ = static_cast<float>(TTF_FontLineSkip(font));
            ascent_ = static_cast<float>(TTF_FontAscent(font));
            return;
        }
        reportOnce(file_, "cannot open font " + file_ + ": " + TTF_GetError());
    } else {
        reportOnce("<none>", "no font face installed (fonts-dejavu-core); text is measured approximately");
    }
    // Estimated metrics for a font without a face: size 16 gives a line height of 20 and an ascent
    // of 16.
    lineHeight_ = std::ceil(size * 1.2f);
    ascent_ = std::ceil(size * 0.95f);
}

TrueTypeFont::~TrueTypeFont() {
    delete face_;
}

float TrueTypeFont::measureWidth(std::string_view utf8) const {
    if (utf8.empty()) {
        return 0;
    }
    std::string text(utf8);
    if (face_) {
        int total = 0;
        bool measured = true;
        for (const auto& [face, piece] : face_->runs(text, static_cast<int>(size_))) {
            int width = 0;
            int height = 0;
            // After one failure the remaining pieces are not measured, and the partial total is
            // discarded for the estimate below.
            measured = measured && TTF_SizeUTF8(face, piece.c_str(), &width, &height) == 0;
            total += width;
        }
        if (measured) {
            return static_cast<float>(total);
        }
    }
    // Fallback: a fixed advance per character.
    std::size_t characters = Utf8::countCharacters(text);
    // Four characters at size 16 give 38.4, rounded up to 39.
    return std::ceil(static_cast<float>(characters) * size_ * 0.6f);
}

void TrueTypeFont::drawLine(std::string_view utf8, ImagePixels& into, int x, int y, Color4B color) const {
    if (utf8.empty() || into.width <= 0 || into.height <= 0) {
        return;
    }
    if (!face_) {
        blendLine(nullptr, utf8, into, x, y, color);
        return;
    }
    // Each piece sits on the main face's baseline.
    int penX = x;
    for (const auto& [face, piece] : face_->runs(utf8, static_cast<int>(size_))) {
        // Rendered in white because blendLine reads only the alpha; the colour is applied there.
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(face, piece.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* line =
            rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (rendered) {
            SDL_FreeSurface(rendered);
        }
        // With a main ascent of 15 and a fallback ascent of 18 the piece starts 3 pixels higher,
        // which puts both baselines on the same row.
        int baselineShift = static_cast<int>(ascent_) - TTF_FontAscent(face);
        int advance = 0;
        int height = 0;
        TTF_SizeUTF8(face, piece.c_str(), &advance, &height);
        // Takes over the surface and frees it. If rendering failed the surface is null, and this
        // piece alone appears as a box.
        blendLine(line, piece, into, penX, y + baselineShift, color);
        // Advances by the same measure that measureWidth sums, so the drawn line and its measured
        // width agree.
        penX += advance;
    }
    into.revision++;
}

void TrueTypeFont::blendLine(SDL_Surface* line, std::string_view utf8, ImagePixels& into, int x, int y,
                             Color4B color) const {
    int width = line ? line->w : static_cast<int>(measureWidth(utf8));
    int height = line ? line->h : static_cast<int>(lineHeight_);
    if (line) {
        SDL_LockSurface(line);
    }
    for (int row = 0; row < height; ++row) {
        int targetY = y + row;
        // Clipping is done per pixel, so x and y may be negative or lie beyond the buffer.
        if (targetY < 0 || targetY >= into.height) {
            continue;
        }
        for (int column = 0; column < width; ++column) {
            int targetX = x + column;
            if (targetX < 0 || targetX >= into.width) {
                continue;
            }
            // Coverage from the rendered glyphs (their alpha), or a box outline for the fallback.
            unsigned coverage;
            if (line) {
                // Rows are found through the pitch, since a surface may pad them beyond width
                // times four bytes.
                coverage = static_cast<const std::uint8_t*>(line->pixels)[row * line->pitch + column * 4 + 3];
            } else {
                coverage = (row == 0 || row == height - 1 || column == 0 || column == width - 1) ? 255 : 0;
            }
            unsigned alpha = coverage * color.a / 255;
            if (alpha == 0) {
                continue;
            }
            std::uint8_t* target = into.pixel(targetX, targetY);
            // Straight-alpha "over".
            unsigned destinationAlpha = target[3];
            // Alpha 128 over an opaque pixel gives 128 + 127 = 255; over an empty pixel it stays
            // 128.
            unsigned outAlpha = alpha + destinationAlpha * (255 - alpha) / 255;
            if (outAlpha == 0) {
                continue;
            }
            auto mix = [&](unsigned source, unsigned destination) {
                return static_cast<std::uint8_t>(
                    (source * alpha + destination * destinationAlpha * (255 - alpha) / 255) / outAlpha);
            };
            target[0] = mix(color.r, target[0]);
            target[1] = mix(color.g, target[1]);
            target[2] = mix(color.b, target[2]);
            target[3] = static_cast<std::uint8_t>(outAlpha);
        }
    }
    if (line) {
        SDL_UnlockSurface(line);
        SDL_FreeSurface(line);
    }
}

} // namespace engine
