#pragma once
// Text. Two kinds share one class: outline-font text (a font name from the alias table or a .ttf
// file, a pixel size, an optional box with alignment and word wrapping, an optional outline) and
// bitmap-font text (a BMFont .fnt, an optional maximum line width). The text is laid out and
// measured at once in every backend mode, so the content size is the real size of the text (or
// the box, where one is set); it is rasterised only when a renderer draws it. The anchor defaults
// to the centre.
//
// Wrapping follows each language's rules (engine/scene/LabelLineBreaker.h): at spaces, and between
// Japanese and Chinese characters but never before closing punctuation or after an opening
// bracket; a word wider than the line is broken between characters. "\n" always breaks. A bitmap
// font that cannot be loaded falls back to the default outline font, so the text stays visible
// (the failure is logged once).

#include "engine/base/BlendFunc.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class BitmapFont;
class ImagePixels;
class Texture2D;
class TrueTypeFont;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    // One laid-out line: its text, its width and where it starts, in node space (y up; `top` is
    // the y of the line's top edge).
    struct Line {
        std::string text;
        float width = 0;
        float x = 0;
        float top = 0;
    };

    static constexpr float kFallbackBitmapFontSize = 24;

    static RefPtr<Label> create();
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontNameOrFile,
                                       float fontSize, const Size& dimensions = {},
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& fontName,
                                              float fontSize, const Size& dimensions = {},
                                              TextHAlignment hAlignment = TextHAlignment::Left,
                                              TextVAlignment vAlignment = TextVAlignment::Top) {
        return createWithTTF(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    }
    static RefPtr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                          TextHAlignment hAlignment = TextHAlignment::Left,
                                          float maxLineWidth = 0);

    Label();
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // The box: width 0 means no wrapping, height 0 means as high as the text.
    void setDimensions(const Size& dimensions);
    void setDimensions(float width, float height) { setDimensions(Size(width, height)); }
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(Size(width, dimensions_.height)); }
    void setMaxLineWidth(float width) { setWidth(width); }
    float getMaxLineWidth() const { return dimensions_.width; }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    void setAlignment(TextHAlignment alignment) { setHorizontalAlignment(alignment); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // Outline-font text.
    void setSystemFontName(const std::string& fontNameOrFile);
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    void setTTFFontSize(float size) { setSystemFontSize(size); }
    // The colour of the glyphs themselves (the node colour tints on top of it).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // An outline of `size` pixels around the glyphs (outline-font text; 0 removes it).
    void enableOutline(const Color4B& color, int size = 1);
    void disableEffect() { enableOutline(outlineColor_, 0); }
    int getOutlineSize() const { return outlineSize_; }

    // Bitmap-font text.
    bool setBMFontFilePath(const std::string& fntFile);
    const std::string& getBMFontFilePath() const { return fntFile_; }
    bool isBitmapFont() const { return static_cast<bool>(bitmapFont_); }

    float getLineHeight() const;
    int getStringNumLines() const { return static_cast<int>(lines_.size()); }
    const std::vector<Line>& getLines() const { return lines_; }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Transform& transform) override;

    // The rasterised text of an outline-font label (built on demand); null for bitmap fonts.
    // Its pixel box is the content box grown by the outline size on every side.
    Texture2D* getTextTexture();

private:
    void layout();
    float measure(std::string_view text) const;
    void drawBitmapText(Renderer& renderer, const Transform& transform);
    void rasterise();

    std::string text_;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    std::string fontName_ = "Helvetica";
    float fontSize_ = 12;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineSize_ = 0;
    std::string fntFile_;
    RefPtr<BitmapFont> bitmapFont_;
    std::shared_ptr<TrueTypeFont> font_;
    BlendFunc blend_ = BlendFunc::kAlpha;
    std::vector<Line> lines_;
    RefPtr<Texture2D> texture_;
    bool textureDirty_ = true;
};

} // namespace engine
