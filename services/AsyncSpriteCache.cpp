/*
 * Moves picture requests through a chain of steps. addAsyncSprite() queues a request and starts
 * the chain only when nothing else is pending; loadImage() prepares the head and asks the host for
 * the file; readDownload() may decode it; downloadResult() schedules addImageAsyncCallBack(), or
 * drops the request on failure. The head stays queued until it is popped at the end, so the steps
 * work on the same request. finishOne() then starts the next one, which is why a popped request
 * must reach it exactly once.
 */
#include "services/AsyncSpriteCache.h"

#include "engine/base/Log.h"
#include "engine/render/ImagePixels.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/TextureCache.h"
#include "host/HostBridge.h"
#include "services/AsyncSprite.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kLogTag = "AsyncSpriteCache";

bool isSafeKeyCharacter(char c, std::size_t position) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
        return true;
    }
    // A leading dot would make ".", ".." or a hidden file.
    return c == '.' && position > 0;
}

// The texture cache's name for a picture file. The file name is a player's id, and the texture
// cache names in its log line any picture it cannot read, so the picture goes in under a name that
// tells nothing of the id.
std::string textureKeyFor(const std::string& path) {
    // The 11-character prefix, 16 hex digits and the terminator take 28 bytes, which fit in 32.
    // The same path gives the same name throughout a run, so forgetPicture() finds what
    // loadPicture() stored.
    char name[32];
    std::snprintf(name, sizeof name, "PhotoThumb#%016zx", std::hash<std::string>{}(path));
    return name;
}

// The picture in the file, from the texture cache when it is already there.
engine::RefPtr<engine::Texture2D> loadPicture(const std::string& path) {
    auto* textures = engine::TextureCache::getInstance();
    std::string key = textureKeyFor(path);
    if (engine::Texture2D* cached = textures->getTextureForKey(key)) {
        return engine::RefPtr<engine::Texture2D>(cached);
    }
    std::vector<std::uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
    // A read that gives no bytes returns null and adds nothing to the texture cache.
    return bytes.empty() ? nullptr : textures->addImage(key, bytes);
}

void forgetPicture(const std::string& path) {
    engine::TextureCache::getInstance()->removeTextureForKey(textureKeyFor(path));
}

// Loads a picture file afresh: a file rewritten under the same name must not show the old image.
engine::RefPtr<engine::Texture2D> loadFresh(const std::string& path) {
    forgetPicture(path);
    return loadPicture(path);
}

} // namespace

AsyncSpriteCache* AsyncSpriteCache::sharedInstance() {
    static engine::RefPtr<AsyncSpriteCache> instance = engine::makeRef<AsyncSpriteCache>();
    return instance.get();
}

// Works byte by byte: "a/b" becomes "a%2Fb" and ".." becomes "%2E.". A "%" in the key is itself
// escaped, to "%25", so two different keys never share a file name.
std::string AsyncSpriteCache::fileNameForKey(const std::string& key) {
    std::string name;
    name.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (isSafeKeyCharacter(c, i)) {
            name.push_back(c);
        } else {
            char escaped[4];
            // The cast keeps bytes above 0x7F to two digits: 0xC3 gives "%C3". Where char is
            // signed, the sign-extended value would print eight digits and be cut to "%FF" by the
            // four-byte buffer.
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            name += escaped;
        }
    }
    return name;
}

std::string AsyncSpriteCache::getPhotoThumbPath(const std::string&, const std::string& key) {
    std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    if (writable.empty()) {
        return {};
    }
    // Each call with an empty key uses up a number, so loadImage() works the path out once per
    // request and the later steps read it from localPath.
    std::string name = key.empty() ? "temp" + std::to_string(tempCounter_++) : fileNameForKey(key);
    return writable + kFolderName + name;
}

std::string AsyncSpriteCache::indexEntry(const std::string& key) {
    std::lock_guard lock(indexMutex_);
    // Opened on first use, and tried again on the next call if that gave nothing; until it opens,
    // a key reads as not indexed.
    if (!index_) {
        index_ = TextWriterUtil::create(kIndexFileName);
    }
    return index_ ? index_->getStringForKey(key) : std::string();
}

void AsyncSpriteCache::setIndexEntry(const std::string& key, const std::string& address) {
    std::lock_guard lock(indexMutex_);
    if (!index_) {
        index_ = TextWriterUtil::create(kIndexFileName);
    }
    if (index_) {
        index_->setString(key, address);
    }
}

bool AsyncSpriteCache::loadLocalCache(const std::string& address, AsyncSprite* sprite,
                                      const std::string& key) {
    std::string entry = indexEntry(key);
    if (entry.empty() || entry != address) {
        return false;
    }
    std::string path = getPhotoThumbPath(address, key);
    // A false result sends addAsyncSprite() on to queue the request, so a matching index entry is
    // not enough by itself: the file must exist and give a texture.
    if (path.empty() || !engine::FileUtils::getInstance()->isFileExist(path)) {
        return false;
    }
    auto texture = loadPicture(path);
    if (!texture || !sprite) {
        return false;
    }
    sprite->applyTexture(texture);
    return true;
}

void AsyncSpriteCache::addAsyncSprite(const std::string& address, AsyncSprite* sprite) {
    addAsyncSprite(address, sprite, false, "");
}

void AsyncSpriteCache::addAsyncSprite(const std::string& address, AsyncSprite* sprite, bool keep) {
    addAsyncSprite(address, sprite, keep, "");
}

void AsyncSpriteCache::addAsyncSprite(const std::string& address, AsyncSprite* sprite, bool keep,
                                      const std::string& key) {
    if (!key.empty() && loadLocalCache(address, sprite, key)) {
        return;
    }
    auto request = std::make_unique<Request>();
    request->address = address;
    request->sprite = sprite;
    request->key = key;
    request->keep = keep;
    {
        // The request is queued before it is counted, so the loadImage() scheduled below finds it
        // there.
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(request));
    }
    bool first = false;
    {
        std::lock_guard lock(countMutex_);
        // Only the step from 0 to 1 starts the chain. With three requests added in a row, the
        // first schedules loadImage(), the other two just raise the count to 3, and finishOne()
        // starts them in turn.
        first = count_ == 0;
        ++count_;
    }
    if (first) {
        scheduleOnGameLoop(&AsyncSpriteCache::loadImage);
    }
}

void AsyncSpriteCache::scheduleOnGameLoop(void (AsyncSpriteCache::*step)(float)) {
    // The queue is thread-safe and runs at the next frame; this instance lives for the process.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, step] { (this->*step)(0); });
}

void AsyncSpriteCache::loadImage(float) {
    std::string address;
    std::string key;
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.empty()) {
            return;
        }
        // Read, not popped: the head has to stay in front for the answer that follows. The strings
        // are copied because the mutex is released before the index is read.
        address = queue_.front()->address;
        key = queue_.front()->key;
    }
    std::string entry = indexEntry(key);
    std::string path = getPhotoThumbPath(address, key);
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.empty()) {
            return;
        }
        queue_.front()->localPath = path;
    }
    auto* files = engine::FileUtils::getInstance();
    if (path.empty()) {
        downloadResult(false);
        return;
    }
    // A kept picture whose file went missing is downloaded again.
    if (!key.empty() && entry == address && files->isFileExist(path)) {
        // This also catches a picture that an earlier request kept while this one waited. It skips
        // readDownload(), so `decoded` stays false and addImageAsyncCallBack() reads the file
        // itself.
        downloadResult(true);
        return;
    }
    files->createDirectory(files->getWritablePath() + kFolderName);
    // Held before the bridge call, so an answer given at once finds its receiver.
    host::pendingDownload().hold(this);
    host::bridge().downloadImage(address, path);
}

std::unique_ptr<AsyncSpriteCache::Request> AsyncSpriteCache::popHead() {
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) {
        return nullptr;
    }
    auto head = std::move(queue_.front());
    queue_.pop_front();
    return head;
}

void AsyncSpriteCache::readDownload(bool ok) {
    if (!ok) {
        return;
    }
    std::string path;
    {
        std::lock_guard lock(queueMutex_);
        // Without a sprite to show it and without a wish to keep it, the picture is not worth
        // decoding.
        if (queue_.empty() || (!queue_.front()->sprite && !queue_.front()->keep)) {
            return;
        }
        path = queue_.front()->localPath;
    }
    std::vector<std::uint8_t> bytes;
    // Reading and decoding run without the mutex, so other threads can add requests meanwhile.
    if (std::ifstream in{path, std::ios::binary}) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string error;
    std::shared_ptr<engine::ImagePixels> pixels = bytes.empty() ? nullptr : engine::decodeImage(bytes, error);
    std::lock_guard lock(queueMutex_);
    // The head may have changed during the decoding; the pixels go in only if it still waits for
    // this file.
    if (!queue_.empty() && queue_.front()->localPath == path) {
        queue_.front()->pixels = std::move(pixels);
        // Set even when decoding failed and `pixels` is null, so the game loop does not read the
        // same file a second time.
        queue_.front()->decoded = true;
    }
}

void AsyncSpriteCache::downloadResult(bool ok) {
    if (ok) {
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) {
                return;
            }
        }
        scheduleOnGameLoop(&AsyncSpriteCache::addImageAsyncCallBack);
        return;
    }
    auto head = popHead();
    if (!head) {
        return;
    }
    // A broken download must not stand in for the picture later.
    if (!head->localPath.empty()) {
        engine::FileUtils::getInstance()->removeFile(head->localPath);
    }
    // The sprite is let go on the game loop, where sprites live.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [sprite = std::move(head->sprite)]() mutable { sprite.reset(); });
    finishOne();
}

void AsyncSpriteCache::addImageAsyncCallBack(float) {
    auto head = popHead();
    if (!head) {
        return;
    }
    // A kept picture is read even without a sprite: an unreadable file must not be indexed, or
    // the picture would never be downloaded again while its address stays the same.
    bool readable = true;
    if (head->sprite || head->keep) {
        engine::RefPtr<engine::Texture2D> texture;
        if (head->decoded) {
            // A texture cached earlier under this name shows the file's old contents, so it goes
            // before the new one is added.
            forgetPicture(head->localPath);
            texture = engine::textureFromPixels(textureKeyFor(head->localPath), std::move(head->pixels));
            engine::TextureCache::getInstance()->addTexture(textureKeyFor(head->localPath), texture);
        } else {
            texture = loadFresh(head->localPath);
        }
        readable = texture != nullptr;
        if (!readable) {
            engine::logLine(kLogTag, "a downloaded picture could not be read; the placeholder stays");
        } else if (head->sprite) {
            head->sprite->applyTexture(texture);
        }
        head->sprite = nullptr;
    }
    if (!head->keep || !readable) {
        forgetPicture(head->localPath);
        engine::FileUtils::getInstance()->removeFile(head->localPath);
    } else if (!head->key.empty()) {
        setIndexEntry(head->key, head->address);
    }
    finishOne();
}

void AsyncSpriteCache::finishOne() {
    bool more = false;
    {
        std::lock_guard lock(countMutex_);
        if (count_ > 0) {
            --count_;
        }
        // Read under the same lock as the decrement: a concurrent addAsyncSprite() either sees a
        // count above zero and leaves the start to this call, or sees zero and starts the chain
        // itself.
        more = count_ > 0;
    }
    if (more) {
        scheduleOnGameLoop(&AsyncSpriteCache::loadImage);
    }
}

int AsyncSpriteCache::getPendingCount() {
    std::lock_guard lock(countMutex_);
    return count_;
}

void AsyncSpriteCache::resetForTesting() {
    {
        std::lock_guard lock(queueMutex_);
        queue_.clear();
    }
    {
        std::lock_guard lock(indexMutex_);
        index_ = nullptr;
    }
    {
        std::lock_guard lock(countMutex_);
        count_ = 0;
    }
    tempCounter_ = 0;
    host::pendingDownload().clear();
}
