#include "engine/scene/BitmapFont.h"

#include "engine/base/Log.h"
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
        RefPtr<Texture2D> texture =
            pagePath.empty() ? nullptr : TextureCache::getInstance()->addImage(pagePath);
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
