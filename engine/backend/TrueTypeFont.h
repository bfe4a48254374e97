#pragma once
// Outline fonts for text labels: opening by name (through the alias table) or file, measuring and
// rasterising UTF-8 text. Main thread only (the font library is not thread-safe).
//
// Alias table: every font name the game uses maps to an installed face, "bold" in the name
// choosing the bold one: "Thonburi", "Helvetica", "Arial" ... give DejaVu Sans, "Thonburi-Bold",
// "Helvetica-bold", "ArialRoundedMTBold" ... give DejaVu Sans Bold. A name ending in ".ttf" or
// ".otf" is an asset file found through FileUtils. An unknown name gets the regular face.
// Characters the face lacks (Japanese, Chinese, Korean) are drawn in an installed fallback face.

#include "engine/base/Geometry.h"

#include <memory>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace engine {

class ImagePixels;

class TrueTypeFont {
public:
    // The font for a name or file at a pixel size (cached). Never null: when no face can be opened
    // at all the font measures with a fixed advance and draws boxes, and the problem is logged once.
    static std::shared_ptr<TrueTypeFont> open(const std::string& nameOrFile, float size);
    // The file a font name resolves to ("" when no installed file fits).
    static std::string resolveFontFile(const std::string& nameOrFile);
    // Closes every cached font (tests; the program's end).
    static void closeAll();

    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // Advance width of the text on one line, in pixels.
    float measureWidth(std::string_view utf8) const;
    float lineHeight() const { return lineHeight_; }
    float ascent() const { return ascent_; }
    float size() const { return size_; }
    const std::string& file() const { return file_; }
    bool isFallback() const { return face_ == nullptr; }

    // Draws one line with its top left at (x, y) (pixels, y down) into the buffer in the colour,
    // blending over what is there; parts outside the buffer are cut off.
    void drawLine(std::string_view utf8, ImagePixels& into, int x, int y, Color4B color) const;

private:
    struct Face;
    TrueTypeFont(std::string file, float size);
    // Blends a rendered line (its alpha as coverage; null: the outline of a box) into the buffer
    // and frees it.
    void blendLine(::SDL_Surface* line, std::string_view utf8, ImagePixels& into, int x, int y,
                   Color4B color) const;

    std::string file_;
    float size_ = 0;
    float lineHeight_ = 0;
    float ascent_ = 0;
    Face* face_ = nullptr;
};

} // namespace engine
