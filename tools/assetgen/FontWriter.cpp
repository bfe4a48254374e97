/*
 * Renders a TrueType face into a bitmap font: one atlas PNG plus the text .fnt file that describes
 * it. lookFor picks the colours from the file name, renderGlyph draws and crops one character at a
 * time, and writeBitmapFont packs the results and writes both files. The glyph list, the frame
 * list and the layout's frames are parallel, so one index means the same character in all three.
 * Metrics must be read while the font is open and its outline is 0, which renderGlyph restores
 * after each outlined draw.
 */
#include "tools/assetgen/Writers.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tk::assetgen {

namespace {

// Fill colours for the first and last row of a glyph, and the flat colour of its border.
struct FontLook {
    Rgba top, bottom, outline;
};

// The first matching word wins, so the order of the tests matters for a name holding two of them.
// A name with none gets the near-white look at the end.
FontLook lookFor(const std::string& name) {
    if (name.find("Brown") != std::string::npos)
        return {Rgba::bytes(120, 70, 30), Rgba::bytes(80, 40, 15), Rgba::bytes(255, 250, 235)};
    if (name.find("Combo") != std::string::npos)
        return {Rgba::bytes(255, 240, 80), Rgba::bytes(255, 120, 20), Rgba::bytes(120, 20, 10)};
    if (name.find("NumDeco") != std::string::npos)
        return {Rgba::bytes(255, 250, 190), Rgba::bytes(240, 170, 30), Rgba::bytes(110, 60, 10)};
    if (name.find("Point") != std::string::npos)
        return {Rgba::bytes(255, 255, 255), Rgba::bytes(210, 230, 255), Rgba::bytes(30, 60, 140)};
    if (name.find("Victory") != std::string::npos) {
        // The character five from the end is the one before a four-character extension:
        // "Victory3.fnt" gives 3, so the tone lies at (3 - 1) / 4 = 0.5 between the blue and the
        // red. Without a digit there the number is 1, the pure blue. The index stays in range
        // because the name holds at least "Victory".
        int number =
            std::isdigit(static_cast<unsigned char>(name[name.size() - 5])) ? name[name.size() - 5] - '0' : 1;
        Rgba tone = Rgba::mix(Rgba::bytes(120, 200, 255), Rgba::bytes(255, 90, 60), (number - 1) / 4.0f);
        return {tone.shade(0.4f), tone, tone.shade(-0.7f)};
    }
    return {Rgba::bytes(255, 255, 255), Rgba::bytes(235, 235, 235), Rgba::bytes(30, 30, 40)};
}

// One character ready for packing. The offsets place the cropped image relative to the pen and the
// top of the line, so cropping does not move the letter.
struct Glyph {
    std::uint32_t id = 0;
    std::unique_ptr<Canvas> image; // cropped; null for an empty glyph (space)
    int xOffset = 0, yOffset = 0, advance = 0;
};

// Uses only the surface's alpha, as coverage; the colour comes from the row. In an 11-row surface,
// row 5 gets the mix at 5 / 10 = 0.5. The caller keeps ownership of the surface.
void compositeRows(Canvas& canvas, SDL_Surface* surface, int x, int y, const Rgba& top, const Rgba& bottom) {
    // RGBA32 fixes the byte order in memory, so byte 3 of a pixel is its alpha on every platform.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        return;
    }
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        // The max keeps a one-row surface from dividing by zero.
        Rgba tint = Rgba::mix(top, bottom, float(row) / std::max(1, rgba->h - 1));
        const Uint8* line = static_cast<const Uint8*>(rgba->pixels) + row * rgba->pitch;
        for (int column = 0; column < rgba->w; ++column) {
            if (Uint8 alpha = line[column * 4 + 3]) {
                canvas.blend(x + column, y + row, tint, alpha / 255.f);
            }
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

Glyph renderGlyph(TTF_Font* font, std::uint32_t id, int outline, const FontLook& look) {
    Glyph glyph;
    glyph.id = id;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    // Read before the outline is set, so the advance is that of the plain letter; the outline is
    // added once below.
    TTF_GlyphMetrics32(font, id, &minX, &maxX, &minY, &maxY, &advance);
    glyph.advance = advance + outline;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* fill = TTF_RenderGlyph32_Blended(font, id, white);
    if (!fill) {
        return glyph;
    }
    // The outline is a state of the font, not of the call. It goes back to 0 right away, since the
    // next glyph's fill and the line metrics need the plain font.
    TTF_SetFontOutline(font, outline);
    SDL_Surface* border = outline > 0 ? TTF_RenderGlyph32_Blended(font, id, white) : nullptr;
    TTF_SetFontOutline(font, 0);
    // The outlined rendering is larger by the outline on each side, so the fill drawn at (outline,
    // outline) sits centred on it. The border goes first because the fill must cover its inside.
    Canvas full(fill->w + 2 * outline, fill->h + 2 * outline);
    if (border) {
        compositeRows(full, border, 0, 0, look.outline, look.outline);
        SDL_FreeSurface(border);
    }
    compositeRows(full, fill, outline, outline, look.top, look.bottom);
    SDL_FreeSurface(fill);
    // Crop to the painted pixels.
    int left = full.width(), right = -1, top = full.height(), bottom = -1;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            // The threshold is just above 1/255 (0.0039), so the faintest possible 8-bit alpha
            // does not widen the crop.
            if (full.at(x, y).a > 0.004f) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    // Nothing was painted, as for a space: the image stays null but the advance is kept.
    if (right < left) {
        return glyph;
    }
    glyph.image = std::make_unique<Canvas>(right - left + 1, bottom - top + 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            glyph.image->at(x - left, y - top) = full.at(x, y);
        }
    }
    // Left of the pen by the outline: with an outline of 2 and paint from column 0, the offset is
    // -2 and the letter's body still starts at the pen.
    glyph.xOffset = left - outline;
    // Not reduced by the outline, because the base written to the file already includes it.
    glyph.yOffset = top;
    return glyph;
}

} // namespace

bool writeBitmapFont(const std::string& fontFile, const std::string& fntName, int size,
                     const std::string& folder, std::string& error) {
    // SDL_ttf must be initialised before this call.
    TTF_Font* font = TTF_OpenFont(fontFile.c_str(), size);
    if (!font) {
        error = "cannot open font " + fontFile + ": " + TTF_GetError();
        return false;
    }
    FontLook look = lookFor(fntName);
    // Integer division: size 42 gives 3, and sizes below 14 would give 0 without the max.
    int outline = std::max(1, size / 14);
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 32; id < 127; ++id)
        ids.push_back(id);
    for (std::uint32_t id = 0xA1; id <= 0xFF; ++id)
        ids.push_back(id);
    for (std::uint32_t id : {0x2022u, 0x2026u, 0x2190u, 0x2192u, 0x2605u, 0x301Cu, 0xFF05u, 0xFF5Eu})
        ids.push_back(id);

    // Full-width signs the face lacks are drawn from their narrow forms, so a text such as "42％"
    // keeps its sign instead of losing it.
    auto standIn = [](std::uint32_t id) -> std::uint32_t {
        // Returns 0 for a character without a narrow form, which the caller treats as none.
        switch (id) {
        case 0xFF05u:
            return '%';
        case 0xFF5Eu:
            return '~';
        case 0x301Cu:
            return '~';
        default:
            return 0;
        }
    };
    std::vector<Glyph> glyphs;
    for (std::uint32_t id : ids) {
        if (TTF_GlyphIsProvided32(font, id)) {
            glyphs.push_back(renderGlyph(font, id, outline, look));
        } else if (std::uint32_t narrow = standIn(id); narrow && TTF_GlyphIsProvided32(font, narrow)) {
            Glyph glyph = renderGlyph(font, narrow, outline, look);
            // The image is the narrow sign's, but text looks it up under the full-width code.
            glyph.id = id;
            glyphs.push_back(std::move(glyph));
        }
    }
    int lineHeight = TTF_FontLineSkip(font) + 2 * outline;
    int base = TTF_FontAscent(font) + outline;
    // The glyphs own their pixels, so the font can go once the line metrics are read.
    TTF_CloseFont(font);

    std::vector<PackedFrame> frames;
    for (const Glyph& glyph : glyphs) {
        // An empty glyph still gets a 0 x 0 frame, which keeps the indexes aligned with the glyph
        // list.
        frames.push_back({std::to_string(glyph.id), 0, 0, glyph.image ? glyph.image->width() : 0,
                          glyph.image ? glyph.image->height() : 0});
    }
    AtlasLayout layout = packFrames(frames, 2);
    Canvas page(layout.width, layout.height);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].image) {
            page.copyFrom(*glyphs[i].image, layout.frames[i].x, layout.frames[i].y);
        }
    }
    std::string stem = fntName.substr(0, fntName.rfind('.'));
    std::string pageFile = stem + ".png";
    // The page is written first, so a failure here leaves no new .fnt pointing at a missing
    // picture.
    if (!page.savePng(folder + "/" + pageFile)) {
        error = "cannot write " + pageFile;
        return false;
    }
    std::string text = "info face=\"DejaVu Sans Bold\" size=" + std::to_string(size) +
                       " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
                       "spacing=2,2 outline=" +
                       std::to_string(outline) + "\n";
    text += "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(base) +
            " scaleW=" + std::to_string(layout.width) + " scaleH=" + std::to_string(layout.height) +
            " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    text += "page id=0 file=\"" + pageFile + "\"\n";
    text += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const PackedFrame& frame = layout.frames[i];
        text += "char id=" + std::to_string(glyphs[i].id) +
                " x=" + std::to_string(frame.width ? frame.x : 0) +
                " y=" + std::to_string(frame.width ? frame.y : 0) + " width=" + std::to_string(frame.width) +
                " height=" + std::to_string(frame.height) + " xoffset=" + std::to_string(glyphs[i].xOffset) +
                " yoffset=" + std::to_string(glyphs[i].yOffset) +
                " xadvance=" + std::to_string(glyphs[i].advance) + " page=0 chnl=15\n";
    }
    text += "kernings count=0\n";
    if (!writeTextFile(folder + "/" + fntName, text)) {
        error = "cannot write " + fntName;
        return false;
    }
    return true;
}

} // namespace tk::assetgen
