#pragma once
// Outline fonts for text labels: opening by name or file, measuring and rasterising UTF-8 text.
// Main thread only.
//
// The installed font library (the backend's) resolves names and opens faces. Without one, or
// when no face can be opened, a font measures with a fixed advance per character and draws boxes,
// and the problem is logged once.

#include "engine/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ImagePixels;
class TrueTypeFont;

// What opens faces. The backend installs one before the first label is made.
struct FontLibrary {
    // The file a font name resolves to ("" when no installed file fits).
    std::string (*resolveFontFile)(const std::string& nameOrFile);
    // Opens the face of a resolved file at a whole pixel size; null (the reason logged) when it
    // cannot.
    std::shared_ptr<TrueTypeFont> (*openFace)(const std::string& file, int pixels);
};
void setFontLibrary(const FontLibrary* library);

class TrueTypeFont {
public:
    // The font for a name or file at a pixel size (cached). Never null.
    static std::shared_ptr<TrueTypeFont> open(const std::string& nameOrFile, float size);
    // The file a font name resolves to ("" when no installed file fits, or no library).
    static std::string resolveFontFile(const std::string& nameOrFile);
    // Closes every cached font (tests; the program's end).
    static void closeAll();

    virtual ~TrueTypeFont() = default;
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // Advance width of the text on one line, in pixels.
    virtual float measureWidth(std::string_view utf8) const;
    float lineHeight() const { return lineHeight_; }
    float ascent() const { return ascent_; }
    float size() const { return size_; }
    const std::string& file() const { return file_; }
    // True for the font that measures and draws without a face.
    virtual bool isFallback() const { return true; }

    // Draws one line with its top left at (x, y) (pixels, y down) into the buffer in the colour,
    // blending over what is there; parts outside the buffer are cut off.
    virtual void drawLine(std::string_view utf8, ImagePixels& into, int x, int y, Color4B color) const;

protected:
    // A face's metrics; the fallback's come from the size alone.
    TrueTypeFont(std::string file, float size, float lineHeight, float ascent);
    TrueTypeFont(std::string file, float size);

    // Blends coverage (one byte a pixel, `step` bytes apart, rows `pitch` bytes apart) in the
    // colour into the buffer at (x, y); coverage null draws the outline of a width x height box.
    static void blendCoverage(const std::uint8_t* coverage, int pitch, int step, int width, int height,
                              ImagePixels& into, int x, int y, Color4B color);

private:
    std::string file_;
    float size_ = 0;
    float lineHeight_ = 0;
    float ascent_ = 0;
};

} // namespace engine
