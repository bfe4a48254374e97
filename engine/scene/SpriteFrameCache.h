#pragma once
// Sprite frames by name, loaded from sprite sheets (property lists of formats 0 to 3). A sheet's
// texture is the metadata's file name resolved beside the sheet (or the sheet's own name with
// ".png"); when it cannot be loaded the frames still get their sizes, on a texture without pixels
// that renderers draw as a placeholder, and the failure is logged once. Frames lying outside
// their texture are skipped with a log line.

#include "engine/scene/SpriteFrame.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads a sheet once (a second call with the same file does nothing). False when the sheet
    // itself cannot be read; the reason is logged.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture given (or named) by the caller.
    bool addSpriteFramesWithFile(const std::string& plist, RefPtr<Texture2D> texture);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    // The frame under the name or one of its aliases; null when unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Drops every frame nothing else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    bool load(const std::string& plist, RefPtr<Texture2D> texture, const std::string& textureFile);
    void forgetName(const std::string& name);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    // alias -> frame name
    std::unordered_map<std::string, std::string> aliases_;
    // sheet file -> the frame names it added
    std::map<std::string, std::vector<std::string>> sheets_;
};

} // namespace engine
