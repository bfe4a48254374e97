/*
 * Makes sprites that show a local placeholder first and hand the remote address, with themselves,
 * to the shared AsyncSpriteCache. The cache calls applyTexture() later, or before the request
 * returns when a kept picture is already on disk. Loading without a key asks for a picture that
 * isn't kept; loading with one asks for a kept picture.
 */
#include "services/AsyncSprite.h"

#include "model/UserModel.h"
#include "services/AsyncSpriteCache.h"

engine::RefPtr<AsyncSprite> AsyncSprite::create(const std::string& file) {
    auto sprite = engine::makeRef<AsyncSprite>();
    // A missing file is logged by the sprite and shown as its placeholder.
    sprite->initWithFile(file);
    return sprite;
}

engine::RefPtr<AsyncSprite> AsyncSprite::createWithImagePath(const std::string& address,
                                                             const std::string& placeholder) {
    auto sprite = create(placeholder);
    sprite->asyncLoadImage(address);
    return sprite;
}

engine::RefPtr<AsyncSprite> AsyncSprite::createWithImagePathCache(const std::string& address,
                                                                  const std::string& placeholder,
                                                                  const std::string& key) {
    auto sprite = create(placeholder);
    bool googlePlus = UserModel::getInstance()->getSns() == UserModel::kGooglePlus;
    // With key "42" a Google+ player loads under "g42". The prefix is added only here, so
    // reloadImage() reaches the same file only when it is given "g42".
    sprite->asyncLoadImage(address, googlePlus ? "g" + key : key);
    return sprite;
}

void AsyncSprite::asyncLoadImage(const std::string& address) {
    AsyncSpriteCache::sharedInstance()->addAsyncSprite(address, this, false);
}

void AsyncSprite::asyncLoadImage(const std::string& address, const std::string& key) {
    AsyncSpriteCache::sharedInstance()->addAsyncSprite(address, this, true, key);
}

void AsyncSprite::reloadImage(const std::string& address, const std::string& placeholder) {
    setTexture(placeholder);
    asyncLoadImage(address);
}

void AsyncSprite::reloadImage(const std::string& address, const std::string& placeholder,
                              const std::string& key) {
    // The placeholder goes first: a kept picture may be applied inside asyncLoadImage(), and the
    // placeholder would then cover it.
    setTexture(placeholder);
    asyncLoadImage(address, key);
}

void AsyncSprite::applyTexture(engine::RefPtr<engine::Texture2D> texture) {
    if (texture) {
        setTexture(texture);
    }
}
