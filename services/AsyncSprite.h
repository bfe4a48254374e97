#pragma once
// A sprite for a remote picture: it shows a local placeholder at once and takes the downloaded
// image when it has arrived (AsyncSpriteCache does the queueing and the downloading). A picture
// loaded under a cache key stays on the device and is shown from disk while its address is
// unchanged.

#include "engine/scene/Sprite.h"

#include <string>

class AsyncSprite : public engine::Sprite {
public:
    // A sprite from a local file (a missing one shows as the placeholder).
    static engine::RefPtr<AsyncSprite> create(const std::string& file);
    // Shows the placeholder and loads the address without keeping it.
    static engine::RefPtr<AsyncSprite> createWithImagePath(const std::string& address,
                                                           const std::string& placeholder);
    // Shows the placeholder and loads the address, kept under the key ("g" + key for a player
    // signed in with Google+, so the two networks' ids never share a file).
    static engine::RefPtr<AsyncSprite> createWithImagePathCache(const std::string& address,
                                                                const std::string& placeholder,
                                                                const std::string& key);

    void asyncLoadImage(const std::string& address);
    void asyncLoadImage(const std::string& address, const std::string& key);
    // Shows the placeholder again, then loads as above (the key is used unchanged).
    void reloadImage(const std::string& address, const std::string& placeholder);
    void reloadImage(const std::string& address, const std::string& placeholder, const std::string& key);

    // Takes the downloaded image, at its own size.
    void applyTexture(engine::RefPtr<engine::Texture2D> texture);
};
