/*
 * Turns a string into positioned lines and draws them either as one rasterised texture or as one
 * quad per bitmap glyph. Setters that affect size or position run layout(), which breaks, measures
 * and places the lines, sets the content size and marks the texture stale. Colour and outline
 * changes just mark it stale, and the pixels are rebuilt by getTextTexture() when next asked for.
 * A loaded bitmapFont_ takes precedence over font_ in measuring and drawing, so one of the two has
 * to be in place before layout() runs.
 */
#include "engine/scene/Label.h"

#include "engine/base/Log.h"
#include "engine/render/ImagePixels.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrueTypeFont.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/LabelLineBreaker.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Corners run bottom left, bottom right, top left, top right in node space (y up). Texture
// coordinates set on the quad have to follow the same order.
Quad quadFor(const Transform& transform, const Rect& box) {
    Quad quad;
    quad.corners[0] = transform.apply({box.getMinX(), box.getMinY()});
    quad.corners[1] = transform.apply({box.getMaxX(), box.getMinY()});
    quad.corners[2] = transform.apply({box.getMinX(), box.getMaxY()});
    quad.corners[3] = transform.apply({box.getMaxX(), box.getMaxY()});
    return quad;
}

} // namespace

RefPtr<Label> Label::create() {
    RefPtr<Label> label(new Label());
    label->init();
    // Opened before layout(), because measure() goes through font_ when there is no bitmap font.
    label->font_ = TrueTypeFont::open(label->fontName_, label->fontSize_);
    label->layout();
    return label;
}

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontNameOrFile, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    RefPtr<Label> label(new Label());
    label->init();
    label->text_ = text;
    label->fontName_ = fontNameOrFile;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->font_ = TrueTypeFont::open(fontNameOrFile, fontSize);
    label->layout();
    return label;
}

RefPtr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                                      TextHAlignment hAlignment, float maxLineWidth) {
    RefPtr<Label> label(new Label());
    label->init();
    label->text_ = text;
    label->hAlignment_ = hAlignment;
    label->dimensions_ = Size(maxLineWidth, 0);
    // Also does the layout, so the text, alignment and width have to be set before this call.
    label->setBMFontFilePath(fntFile);
    return label;
}

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
}

Label::~Label() = default;

bool Label::setBMFontFilePath(const std::string& fntFile) {
    fntFile_ = fntFile;
    bitmapFont_ = BitmapFont::load(fntFile);
    // An outline font the label already holds is kept at its own size; only a label without one
    // gets the fallback, which also overwrites fontSize_.
    if (!bitmapFont_ && !font_) {
        // Shown in the default face so the text is still there.
        font_ = TrueTypeFont::open(fontName_, kFallbackBitmapFontSize);
        fontSize_ = kFallbackBitmapFontSize;
    }
    layout();
    return static_cast<bool>(bitmapFont_);
}

void Label::setString(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    layout();
}

void Label::setDimensions(const Size& dimensions) {
    dimensions_ = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
    layout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    hAlignment_ = alignment;
    layout();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    vAlignment_ = alignment;
    layout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
    layout();
}

void Label::setSystemFontName(const std::string& fontNameOrFile) {
    fontName_ = fontNameOrFile;
    // With a bitmap font in use the name is just remembered; it matters again if a later bitmap
    // font fails to load and no outline font is open.
    if (!bitmapFont_) {
        font_ = TrueTypeFont::open(fontName_, fontSize_);
        layout();
    }
}

void Label::setSystemFontSize(float size) {
    fontSize_ = size;
    if (!bitmapFont_) {
        font_ = TrueTypeFont::open(fontName_, fontSize_);
        layout();
    }
}

void Label::setTextColor(const Color4B& color) {
    if (!(color == textColor_)) {
        // Glyph sizes do not depend on colour, so the lines stay as they are and only the pixels
        // are redone.
        textColor_ = color;
        textureDirty_ = true;
    }
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    // The outline does not enter the layout: the content size stays that of the text, and
    // rasterise() and draw() add the margin around it.
    outlineSize_ = std::clamp(size, 0, 32);
    textureDirty_ = true;
}

float Label::getLineHeight() const {
    if (bitmapFont_) {
        return bitmapFont_->lineHeight();
    }
    return font_ ? font_->lineHeight() : 0;
}

// For bitmap fonts this walks the glyphs just as drawBitmapText() does; the two have to stay in
// step, or lines will break and align by widths that differ from what is drawn.
float Label::measure(std::string_view text) const {
    if (!bitmapFont_) {
        return font_->measureWidth(text);
    }
    const formats::BitmapFontFile& file = bitmapFont_->file();
    float width = 0;
    float pen = 0;
    char32_t previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        char32_t code = decodeUtf8At(text, at, length);
        at += length;
        const formats::BitmapFontGlyph* glyph = file.glyph(code);
        // A character the font lacks takes no room and leaves previous alone, so its neighbours
        // are kerned as if they were adjacent.
        if (!glyph) {
            continue;
        }
        if (previous) {
            pen += file.kerning(previous, code);
        }
        // A glyph's image may reach past its advance. With offset 1, width 12 and advance 10, a
        // single glyph measures 13, not 10.
        width = std::max(width, pen + glyph->xOffset + glyph->rect.size.width);
        pen += glyph->xAdvance;
        previous = code;
    }
    return std::max(width, pen);
}

void Label::layout() {
    float lineHeight = getLineHeight();
    std::vector<std::string> texts =
        breakTextIntoLines(text_, dimensions_.width, [this](std::string_view t) { return measure(t); });
    // Empty text has to give zero lines whatever the breaker returns, since draw() and rasterise()
    // test lines_ for emptiness.
    if (text_.empty()) {
        texts.clear();
    }
    lines_.clear();
    float widest = 0;
    for (std::string& text : texts) {
        Line line;
        // Measured before the text is moved out on the next line.
        line.width = measure(text);
        line.text = std::move(text);
        widest = std::max(widest, line.width);
        lines_.push_back(std::move(line));
    }
    float textHeight = lineHeight * static_cast<float>(lines_.size());
    Size box(dimensions_.width > 0 ? dimensions_.width : std::ceil(widest),
             dimensions_.height > 0 ? dimensions_.height : std::ceil(textHeight));
    // The y of the first line's top edge, counted upwards from the bottom of the box. For a box
    // 100 high and two lines of 20, Top gives 100, Center 70 (30 free above and below) and Bottom
    // 40.
    float blockTop = box.height;
    if (vAlignment_ == TextVAlignment::Center) {
        blockTop = (box.height + textHeight) / 2;
    } else if (vAlignment_ == TextVAlignment::Bottom) {
        blockTop = textHeight;
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        // Negative when a line is wider than the box; centred text then sticks out equally on both
        // sides and right-aligned text on the left.
        float free = box.width - line.width;
        line.x = hAlignment_ == TextHAlignment::Left     ? 0
                 : hAlignment_ == TextHAlignment::Center ? free / 2
                                                         : free;
        line.top = std::round(blockTop - lineHeight * static_cast<float>(i));
        // Whole positions keep glyphs on the pixel grid before any node transform, and make the
        // int cast of x in rasterise() exact.
        line.x = std::round(line.x);
    }
    textureDirty_ = true;
    setContentSize(box);
}

Texture2D* Label::getTextTexture() {
    if (bitmapFont_) {
        return nullptr;
    }
    if (textureDirty_) {
        rasterise();
    }
    return texture_.get();
}

void Label::rasterise() {
    // Cleared before the early return below, so text that is empty or too large is not tried again
    // on each draw, but only after the next change.
    textureDirty_ = false;
    texture_ = nullptr;
    const Size& box = getContentSize();
    int pad = outlineSize_;
    // The margin goes on both sides: a 100 by 20 box with outline 2 needs a 104 by 24 image.
    int width = static_cast<int>(std::ceil(box.width)) + 2 * pad;
    int height = static_cast<int>(std::ceil(box.height)) + 2 * pad;
    if (lines_.empty() || width <= 0 || height <= 0 || width > kMaxImageEdge || height > kMaxImageEdge) {
        return;
    }
    auto pixels = std::make_shared<ImagePixels>(width, height);
    auto drawAll = [&](Color4B color, int dx, int dy) {
        for (const Line& line : lines_) {
            int x = pad + static_cast<int>(line.x) + dx;
            // Image rows count down from the top while line.top counts up from the bottom, hence
            // the subtraction: top 70 in a box 100 high starts at row 30, plus the margin.
            int y = pad + static_cast<int>(box.height - line.top) + dy;
            font_->drawLine(line.text, *pixels, x, y, color);
        }
    };
    if (outlineSize_ > 0) {
        // Twelve copies on a circle make the outline; the text goes on top.
        for (int step = 0; step < 12; ++step) {
            // Steps of 30 degrees, with offsets rounded to whole pixels: for size 2, step 1 shifts
            // the copy by (2, 1).
            double angle = step * 3.14159265358979 / 6;
            drawAll(outlineColor_, static_cast<int>(std::lround(std::cos(angle) * outlineSize_)),
                    static_cast<int>(std::lround(std::sin(angle) * outlineSize_)));
        }
    }
    drawAll(textColor_, 0, 0);
    texture_ = textureFromPixels("", std::move(pixels));
}

void Label::draw(Renderer& renderer, const Transform& transform) {
    // Leaving here also avoids rasterising text that would not be seen.
    if (renderer.drawsNothing() || getDisplayedOpacity() == 0 || lines_.empty()) {
        return;
    }
    if (bitmapFont_) {
        drawBitmapText(renderer, transform);
        return;
    }
    Texture2D* texture = getTextTexture();
    if (!texture) {
        return;
    }
    float pad = static_cast<float>(outlineSize_);
    // Starting at minus the margin puts the text itself back on the content box, with the outline
    // around it.
    Quad quad = quadFor(transform, Rect(-pad, -pad, static_cast<float>(texture->getPixelsWide()),
                                        static_cast<float>(texture->getPixelsHigh())));
    const Color3B& color = getDisplayedColor();
    // The text colour is already in the pixels; node colour and opacity are applied through the
    // quad, so fading or tinting needs no new texture.
    quad.setColor({color.r, color.g, color.b, getDisplayedOpacity()});
    renderer.drawQuad(texture, quad, blend_);
}

void Label::drawBitmapText(Renderer& renderer, const Transform& transform) {
    const formats::BitmapFontFile& file = bitmapFont_->file();
    const Color3B& color = getDisplayedColor();
    Color4B tint{color.r, color.g, color.b, getDisplayedOpacity()};
    for (const Line& line : lines_) {
        float pen = line.x;
        char32_t previous = 0;
        for (std::size_t at = 0; at < line.text.size();) {
            std::size_t length = 1;
            char32_t code = decodeUtf8At(line.text, at, length);
            at += length;
            const formats::BitmapFontGlyph* glyph = file.glyph(code);
            if (!glyph) {
                continue;
            }
            // Kerning belongs to the pair, so it shifts the pen before this glyph is placed.
            if (previous) {
                pen += file.kerning(previous, code);
            }
            previous = code;
            Texture2D* page = bitmapFont_->page(glyph->page);
            const Rect& source = glyph->rect;
            // A glyph without an image, such as a space, draws nothing but still advances the pen
            // below.
            if (page && source.size.width > 0 && source.size.height > 0) {
                // yOffset counts down from the line's top edge. With line.top 70, offset 4 and
                // height 16, the box spans y 50 to 66.
                float top = line.top - glyph->yOffset;
                Rect box(pen + glyph->xOffset, top - source.size.height, source.size.width,
                         source.size.height);
                Quad quad = quadFor(transform, box);
                float w = static_cast<float>(page->getPixelsWide());
                float h = static_cast<float>(page->getPixelsHigh());
                float u0 = source.getMinX() / w, u1 = source.getMaxX() / w;
                float v0 = source.getMinY() / h, v1 = source.getMaxY() / h;
                // The glyph's rectangle counts down from the top of the page, so the two bottom
                // corners take the larger v.
                quad.texCoords[0] = {u0, v1};
                quad.texCoords[1] = {u1, v1};
                quad.texCoords[2] = {u0, v0};
                quad.texCoords[3] = {u1, v0};
                quad.setColor(tint);
                renderer.drawQuad(page, quad, blend_);
            }
            pen += glyph->xAdvance;
        }
    }
}

} // namespace engine
