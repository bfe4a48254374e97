/*
 * Turns sprite sheet files into named frames and answers lookups by name or alias. The
 * addSpriteFramesWithFile overloads end in load, which parses the sheet, settles on a texture and
 * fills three maps: frames by name, aliases to names, and sheet files to the names they added. The
 * sheet map is what makes a repeated load a no-op. Targeted removals go through forgetName, which
 * drops a frame together with its aliases. Nothing here takes a lock, so calls must not overlap
 * across threads.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/formats/PropertyList.h"
#include "engine/formats/SpriteSheet.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/TextureCache.h"

#include <algorithm>
#include <memory>

namespace engine {

namespace {

std::unique_ptr<SpriteFrameCache> instance;

// The largest texture a missing sheet image is stood in for.
constexpr float kMaxPlaceholderEdge = 8192;

// A dot counts only after the last slash: "ui/hero.plist" becomes "ui/hero.png", while "v1.2/hero"
// has no extension and becomes "v1.2/hero.png".
std::string replaceExtension(const std::string& file, const std::string& extension) {
    std::size_t dot = file.rfind('.');
    std::size_t slash = file.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return file + extension;
    }
    return file.substr(0, dot) + extension;
}

std::string baseName(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// A texture of the sheet's size without pixels: drawn as a placeholder, frames keep their sizes.
RefPtr<Texture2D> placeholderTexture(const std::string& name, const formats::SpriteSheet& sheet) {
    Size size = sheet.textureSize;
    // Grows the declared size until it covers the frames, because load skips frames that reach
    // past their texture. A rotated frame occupies its sides swapped: 30x50 at x = 100 needs a
    // width of 150.
    for (const formats::SpriteSheetFrame& frame : sheet.frames) {
        float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
        float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
        size.width = std::max(size.width, frame.rect.origin.x + w);
        size.height = std::max(size.height, frame.rect.origin.y + h);
    }
    // The cap bounds what a damaged sheet can ask for; frames reaching past it are then skipped by
    // load.
    return Texture2D::create(name, static_cast<int>(std::min(size.width, kMaxPlaceholderEdge)),
                             static_cast<int>(std::min(size.height, kMaxPlaceholderEdge)));
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!instance) {
        instance.reset(new SpriteFrameCache());
    }
    return instance.get();
}

void SpriteFrameCache::destroyInstance() {
    instance.reset();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return load(plist, nullptr, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, RefPtr<Texture2D> texture) {
    return load(plist, std::move(texture), "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return load(plist, nullptr, textureFile);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return sheets_.count(plist) != 0;
}

bool SpriteFrameCache::load(const std::string& plist, RefPtr<Texture2D> texture,
                            const std::string& textureFile) {
    // Checked before the texture arguments matter: a second call with another texture keeps the
    // first one.
    if (sheets_.count(plist) != 0) {
        return true;
    }
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(plist);
    if (path.empty()) {
        logf("SpriteFrameCache", "sprite sheet %s not found", plist.c_str());
        return false;
    }
    std::string error;
    RefPtr<Dictionary> root = formats::parsePropertyListDictionary(files->getStringFromFile(path), &error);
    formats::SpriteSheet sheet;
    if (!root || !formats::readSpriteSheet(*root, sheet, error)) {
        logf("SpriteFrameCache", "sprite sheet %s is damaged: %s", plist.c_str(), error.c_str());
        return false;
    }
    for (const std::string& warning : sheet.warnings) {
        logf("SpriteFrameCache", "%s: %s", plist.c_str(), warning.c_str());
    }

    if (!texture) {
        // The caller's name wins, then the one in the sheet, then the sheet's own: "ui/hero.plist"
        // gives "hero.png", without its folder because the lookup beside the sheet supplies that.
        std::string imageName = !textureFile.empty()             ? textureFile
                                : !sheet.textureFileName.empty() ? sheet.textureFileName
                                                                 : baseName(replaceExtension(plist, ".png"));
        std::string imagePath = textureFile.empty() ? files->fullPathBeside(plist, imageName)
                                                    : files->fullPathForFilename(textureFile);
        if (imagePath.empty()) {
            logf("SpriteFrameCache", "%s: texture %s not found (or outside the asset folders)", plist.c_str(),
                 imageName.c_str());
        } else {
            texture = TextureCache::getInstance()->addImage(imagePath);
        }
        // Reached both when the path did not resolve and when the image failed to load, so the
        // code below has a texture to measure.
        if (!texture) {
            texture = placeholderTexture(imageName, sheet);
        }
    }

    float textureWide = static_cast<float>(texture->getPixelsWide());
    float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Creates the entry even if each frame is skipped below, so the sheet still counts as loaded.
    std::vector<std::string>& names = sheets_[plist];
    for (const formats::SpriteSheetFrame& entry : sheet.frames) {
        // Same swap of sides as in placeholderTexture: the check needs the area taken up in the
        // texture, not the upright size.
        float w = entry.rotated ? entry.rect.size.height : entry.rect.size.width;
        float h = entry.rotated ? entry.rect.size.width : entry.rect.size.height;
        if (entry.rect.origin.x + w > textureWide || entry.rect.origin.y + h > textureHigh) {
            logf("SpriteFrameCache", "%s: frame %s lies outside its %gx%g texture", plist.c_str(),
                 entry.name.c_str(), textureWide, textureHigh);
            // Skips the aliases too, so none is registered for a frame that was not added.
            continue;
        }
        RefPtr<SpriteFrame> frame =
            SpriteFrame::create(texture, entry.rect, entry.rotated, entry.offset, entry.originalSize);
        addSpriteFrame(frame, entry.name);
        names.push_back(entry.name);
        for (const std::string& alias : entry.aliases) {
            // Points to the name, not the frame: if another frame is later added under that name,
            // the alias follows it.
            aliases_[alias] = entry.name;
        }
    }
    return true;
}

// A null frame is ignored; an existing frame of the same name is replaced.
void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    if (frame) {
        frames_[name] = std::move(frame);
    }
}

// Real names win over aliases, and an alias is followed one step. The pointer is borrowed: a
// caller that keeps it past a removal needs its own reference.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    if (found == frames_.end()) {
        auto alias = aliases_.find(name);
        if (alias != aliases_.end()) {
            found = frames_.find(alias->second);
        }
    }
    return found == frames_.end() ? nullptr : found->second.get();
}

// Aliases are stored by alias, so finding those that lead to the name takes a pass over the whole
// map.
void SpriteFrameCache::forgetName(const std::string& name) {
    frames_.erase(name);
    for (auto it = aliases_.begin(); it != aliases_.end();) {
        it = it->second == name ? aliases_.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto alias = aliases_.find(name);
    forgetName(alias != aliases_.end() ? alias->second : name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = sheets_.find(plist);
    if (sheet == sheets_.end()) {
        return;
    }
    for (const std::string& name : sheet->second) {
        forgetName(name);
    }
    // Erased last, since the loop reads the names out of this entry. The file can be loaded again
    // afterwards.
    sheets_.erase(sheet);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    // Names are collected first because forgetName erases from frames_, which would invalidate the
    // iterator of a loop over it.
    std::vector<std::string> names;
    for (const auto& [name, frame] : frames_) {
        if (frame->getTexture() == texture) {
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        forgetName(name);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> names;
    for (const auto& [name, frame] : frames_) {
        // A count of one is the cache's own reference.
        if (frame->referenceCount() == 1) {
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        forgetName(name);
    }
    // A sheet whose frames are all gone may be loaded again.
    for (auto it = sheets_.begin(); it != sheets_.end();) {
        // One surviving frame keeps the sheet recorded, so loading it again still does nothing. A
        // sheet with an empty name list is dropped here as well.
        bool anyLeft = std::any_of(it->second.begin(), it->second.end(),
                                   [this](const std::string& name) { return frames_.count(name) != 0; });
        it = anyLeft ? std::next(it) : sheets_.erase(it);
    }
}

// The three maps are emptied together so that no alias or sheet record outlives the frames. Frames
// referenced elsewhere stay alive there.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    aliases_.clear();
    sheets_.clear();
}

} // namespace engine
