#include "engine/scene/BitmapFont.h"

#include "engine/base/Log.h"
#include "engine/render/ImagePixels.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/TextureCache.h"

#include <set>
#include <unordered_map>

namespace engine {

namespace {

std::unordered_map<std::string, RefPtr<BitmapFont>>& cache() {
    static std::unordered_map<std::string, RefPtr<BitmapFont>> fonts;
    return fonts;
}

std::set<std::string>& failed() {
    static std::set<std::string> names;
    return names;
}

// A page whose glyphs are drawn in its colour (8-bit greyscale pages, whose alpha the channel keys
// mark as outline, zero or one): when the image has no alpha of its own, white pixels with the red
// channel as their coverage, kept in the texture cache under a name of its own.
RefPtr<Texture2D> coverageFromColour(const std::string& pagePath) {
    TextureCache* textures = TextureCache::getInstance();
    const std::string key = pagePath + "#coverage";
    if (Texture2D* cached = textures->getTextureForKey(key)) {
        return RefPtr<Texture2D>(cached);
    }
    std::string error;
    std::shared_ptr<ImagePixels> pixels =
        decodeImage(FileUtils::getInstance()->getDataFromFile(pagePath), error);
    if (!pixels) {
        return {};
    }
    // A page with an alpha channel of its own keeps it: only a page without one (every pixel
    // opaque, as greyscale and RGB images decode) would draw as a box.
    for (std::size_t at = 3; at < pixels->rgba.size(); at += 4) {
        if (pixels->rgba[at] != 255) {
            RefPtr<Texture2D> texture = textureFromPixels(key, std::move(pixels));
            textures->addTexture(key, texture);
            return texture;
        }
    }
    for (std::size_t at = 0; at + 3 < pixels->rgba.size(); at += 4) {
        std::uint8_t coverage = pixels->rgba[at];
        pixels->rgba[at] = pixels->rgba[at + 1] = pixels->rgba[at + 2] = 255;
        pixels->rgba[at + 3] = coverage;
    }
    RefPtr<Texture2D> texture = textureFromPixels(key, std::move(pixels));
    textures->addTexture(key, texture);
    return texture;
}

} // namespace

RefPtr<BitmapFont> BitmapFont::load(const std::string& fntFile) {
    auto found = cache().find(fntFile);
    if (found != cache().end()) {
        return found->second;
    }
    if (failed().count(fntFile)) {
        return {};
    }
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(fntFile);
    RefPtr<BitmapFont> font(new BitmapFont());
    std::string error = path.empty() ? "not found" : "";
    if (!path.empty() && !formats::parseBitmapFontFile(files->getStringFromFile(path), font->file_, error)) {
        path.clear();
    }
    if (path.empty()) {
        failed().insert(fntFile);
        logf("BitmapFont", "cannot load font %s: %s", fntFile.c_str(), error.c_str());
        return {};
    }
    font->name_ = fntFile;
    for (const std::string& warning : font->file_.warnings) {
        logf("BitmapFont", "%s: %s", fntFile.c_str(), warning.c_str());
    }
    for (const auto& [id, pageFile] : font->file_.pages) {
        std::string pagePath = files->fullPathBeside(fntFile, pageFile);
        RefPtr<Texture2D> texture;
        if (pagePath.empty()) {
        } else if (font->file_.glyphInColour()) {
            texture = coverageFromColour(pagePath);
        } else {
            texture = TextureCache::getInstance()->addImage(pagePath);
        }
        if (!texture) {
            logf("BitmapFont", "%s: page %s cannot be loaded; its glyphs show as placeholders",
                 fntFile.c_str(), pageFile.c_str());
            texture =
                Texture2D::create(pageFile, std::max(1, font->file_.scaleW), std::max(1, font->file_.scaleH));
        }
        font->pages_[id] = texture;
    }
    // Glyphs must lie inside the image they are cut from.
    auto& glyphs = font->file_.glyphs;
    for (auto it = glyphs.begin(); it != glyphs.end();) {
        Texture2D* page = font->page(it->second.page);
        const Rect& r = it->second.rect;
        if (!page || r.getMaxX() > page->getPixelsWide() || r.getMaxY() > page->getPixelsHigh()) {
            logf("BitmapFont", "%s: glyph %u lies outside its page", fntFile.c_str(), it->first);
            it = glyphs.erase(it);
        } else {
            ++it;
        }
    }
    cache()[fntFile] = font;
    return font;
}

void BitmapFont::purgeCache() {
    cache().clear();
    failed().clear();
}

Texture2D* BitmapFont::page(int id) const {
    auto found = pages_.find(id);
    return found == pages_.end() ? nullptr : found->second.get();
}

} // namespace engine
