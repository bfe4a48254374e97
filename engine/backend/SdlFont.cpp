/*
 * Finds, opens and draws fonts through SDL_ttf and offers this as a FontLibrary of two functions,
 * one resolving a name to a file and one opening that file at a pixel size. An opened font cuts
 * each text into runs, choosing the main face or a fallback face per character. Measuring and
 * drawing use the same runs, so their widths agree when the library can measure them. Problems are
 * logged once per cause, since the same text may be drawn again and again.
 */
#include "engine/backend/SdlBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/render/ImagePixels.h"
#include "engine/render/TrueTypeFont.h"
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
// Built on first use and kept for the whole process, so fonts share one record of what was logged.
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

void reportOnce(const std::string& what, const std::string& line) {
    // insert() reports whether the key is new; the key is separate from the message, so differing
    // messages can count as one problem.
    if (reported().insert(what).second) {
        logLine("Font", line);
    }
}

bool fileExists(const std::string& path) {
    struct stat info {};
    // stat() follows symbolic links, so a link to a regular file counts, while a folder does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string lower(std::string text) {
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
    // Runs once per process, so a failed start is remembered and not tried again. A library that
    // is already running is used as it is.
    static bool ready = TTF_WasInit() || TTF_Init() == 0;
    return ready;
}

// Owns its font handles and closes them in the destructor, so a Face must not be copied: both
// copies would close the same handles.
struct Face {
    TTF_Font* font = nullptr;
    // Opened when a text first needs them; a face that is not installed stays null.
    std::vector<TTF_Font*> fallbacks;
    bool fallbacksOpened = false;

    ~Face() {
        // Once the library has been shut down its fonts can no longer be closed, so the handles
        // are then left alone.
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
        // Control characters stay with the main face, so a tab, for example, neither opens the
        // fallbacks nor splits a run.
        if (point < 0x20 || TTF_GlyphIsProvided32(font, point)) {
            return font;
        }
        if (!fallbacksOpened) {
            // Set before the files are tried, so missing ones are not looked for again. The size
            // counts only at this first opening; SdlFont passes its own fixed size each time.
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
        // The key is the same for every character, so this is logged once per process. The main
        // face then draws its own missing-glyph shape.
        reportOnce("<fallback>", "no installed face draws some characters (fonts-droid-fallback)");
        return font;
    }

    // The line cut into pieces that one face draws each, in order. Each malformed piece of the
    // text becomes U+FFFD, so the font library only ever sees valid UTF-8.
    std::vector<std::pair<TTF_Font*, std::string>> runs(std::string_view utf8, int size) {
        std::vector<std::pair<TTF_Font*, std::string>> pieces;
        for (std::size_t at = 0; at < utf8.size();) {
            Utf8::Character character = Utf8::decodeAt(utf8, at);
            TTF_Font* face = faceFor(character.code, size);
            // A new piece starts only when the face changes: two Latin letters, a kana and another
            // Latin letter give three pieces if only a fallback has the kana.
            if (pieces.empty() || pieces.back().first != face) {
                pieces.emplace_back(face, std::string());
            }
            if (character.valid) {
                pieces.back().second.append(utf8, at, character.length);
            } else {
                Utf8::append(pieces.back().second, character.code);
            }
            at += character.length;
        }
        return pieces;
    }
};

// A face opened through SDL_ttf, with its fallback faces.
class SdlFont : public TrueTypeFont {
public:
    // Takes ownership of the font, which must not be null: the base class is given its line height
    // and ascent before face_ holds it.
    SdlFont(std::string file, int pixels, TTF_Font* font)
        : TrueTypeFont(std::move(file), static_cast<float>(pixels),
                       static_cast<float>(TTF_FontLineSkip(font)), static_cast<float>(TTF_FontAscent(font))) {
        face_.font = font;
    }

    bool isFallback() const override { return false; }

    float measureWidth(std::string_view utf8) const override {
        if (utf8.empty()) {
            return 0;
        }
        int total = 0;
        bool measured = true;
        for (const auto& [face, piece] : face_.runs(utf8, static_cast<int>(size()))) {
            int width = 0;
            int height = 0;
            // After one failure the remaining pieces are not measured, and the partial total is
            // discarded for the base class's width of the whole text.
            measured = measured && TTF_SizeUTF8(face, piece.c_str(), &width, &height) == 0;
            total += width;
        }
        return measured ? static_cast<float>(total) : TrueTypeFont::measureWidth(utf8);
    }

    void drawLine(std::string_view utf8, ImagePixels& into, int x, int y, Color4B color) const override {
        if (utf8.empty() || into.width <= 0 || into.height <= 0) {
            return;
        }
        // Each piece sits on the main face's baseline.
        int penX = x;
        for (const auto& [face, piece] : face_.runs(utf8, static_cast<int>(size()))) {
            SDL_Surface* rendered =
                TTF_RenderUTF8_Blended(face, piece.c_str(), SDL_Color{255, 255, 255, 255});
            SDL_Surface* line =
                rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
            if (rendered) {
                SDL_FreeSurface(rendered);
            }
            // With a main ascent of 19 and a fallback ascent of 22 the shift is -3: the piece
            // starts 3 pixels higher and both baselines meet at y + 19.
            int baselineShift = static_cast<int>(ascent()) - TTF_FontAscent(face);
            int advance = 0;
            int height = 0;
            TTF_SizeUTF8(face, piece.c_str(), &advance, &height);
            if (line) {
                // The rendered glyphs' alpha is their coverage.
                SDL_LockSurface(line);
                blendCoverage(static_cast<const std::uint8_t*>(line->pixels) + 3, line->pitch, 4, line->w,
                              line->h, into, penX, y + baselineShift, color);
                SDL_UnlockSurface(line);
                SDL_FreeSurface(line);
            } else {
                // When rendering or converting fails there is no coverage to pass, so the piece is
                // given by its measured width and the line height alone.
                blendCoverage(nullptr, 0, 0, static_cast<int>(measureWidth(piece)),
                              static_cast<int>(lineHeight()), into, penX, y + baselineShift, color);
            }
            // Moves by the size SDL_ttf reports, not by the surface width, to stay in step with
            // measureWidth().
            penX += advance;
        }
        into.revision++;
    }

private:
    // Opening fallbacks is lazy, so the face changes on a const draw.
    mutable Face face_;
};

std::string resolveWithSdl(const std::string& nameOrFile) {
    // The lower-case copy serves only for comparing; files are looked up under the original
    // spelling.
    std::string name = lower(nameOrFile);
    if (endsWith(name, ".ttf") || endsWith(name, ".otf") || endsWith(name, ".ttc")) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(nameOrFile);
        if (!path.empty()) {
            return path;
        }
        reportOnce(nameOrFile, "font file " + nameOrFile + " not found; using the default face");
        // A missing font file keeps its weight: "Title-Bold.ttf" falls back to the bold default
        // face, "Title.ttf" to the regular one.
        name = name.find("bold") != std::string::npos ? "bold" : "";
    }
    // Other names select only a weight, so "Arial Bold" gives the bold default face. The result is
    // empty if that face is neither bundled nor installed.
    return findFace(name.find("bold") != std::string::npos ? kBoldFace : kRegularFace);
}

std::shared_ptr<TrueTypeFont> openWithSdl(const std::string& file, int pixels) {
    if (!initialiseLibrary()) {
        reportOnce("<library>", std::string("cannot start the font library: ") + TTF_GetError());
        return nullptr;
    }
    // SDL_ttf takes a point size, which at its default 72 DPI equals pixels.
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixels);
    if (!font) {
        reportOnce(file, "cannot open font " + file + ": " + TTF_GetError());
        return nullptr;
    }
    return std::make_shared<SdlFont>(file, pixels, font);
}

} // namespace

const FontLibrary& sdlFontLibrary() {
    // Created on the first call, so it is ready even when installSdlBackend() runs during
    // start-up, before main().
    static const FontLibrary library{resolveWithSdl, openWithSdl};
    return library;
}

} // namespace engine
