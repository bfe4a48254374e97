#pragma once
// The picture download queue. Requests are served strictly one after another in the order they
// were added: the host downloads one file at a time into "PhotoThumb/" in the writable folder, and
// the sprite takes the image on the game loop. Pictures kept under a cache key are indexed in
// "urls.txt" (key -> address) and shown from disk while the address is unchanged; the others are
// written to "temp<n>" and deleted once shown.
//
// Cache keys come from server data (friends' ids), so a key is a file name only when it is made of
// letters, digits, "_", "-" and "." (not leading); any other byte is written as "%XX", so no key
// can name a file outside "PhotoThumb/".
//
// Threads: the host's download answer may come on any thread; there the downloaded file is read
// and decoded (into the head request, under the queue's mutex), and all sprite and texture work
// moves to the game loop, which only wraps the decoded pixels in a texture. The queue, index and count
// mutexes are never held together.

#include "engine/base/Ref.h"
#include "host/Callbacks.h"
#include "model/TextWriterUtil.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class AsyncSprite;
namespace engine {
class ImagePixels;
}

class AsyncSpriteCache : public engine::Ref, public host::DownloadReceiver {
public:
    static constexpr const char* kIndexFileName = "urls.txt";
    static constexpr const char* kFolderName = "PhotoThumb/";

    static AsyncSpriteCache* sharedInstance();

    void addAsyncSprite(const std::string& address, AsyncSprite* sprite);
    void addAsyncSprite(const std::string& address, AsyncSprite* sprite, bool keep);
    void addAsyncSprite(const std::string& address, AsyncSprite* sprite, bool keep, const std::string& key);

    // The queue's steps: start the head request, take the host's answer, apply the image.
    void loadImage(float delta);
    void downloadResult(bool ok);
    void addImageAsyncCallBack(float delta);

    // Where the picture of (address, key) is written: "PhotoThumb/<key>", or "temp<n>" with a
    // counter for an empty key. Empty when there is no writable folder.
    std::string getPhotoThumbPath(const std::string& address, const std::string& key);
    // Shows the kept picture from disk when the index holds this address for the key.
    bool loadLocalCache(const std::string& address, AsyncSprite* sprite, const std::string& key);

    // The file name a key is stored under (unchanged for a safe key).
    static std::string fileNameForKey(const std::string& key);

    // Requests added and not yet finished.
    int getPendingCount();
    // Forgets the queue and the temp counter (tests; a new writable folder).
    void resetForTesting();

    void readDownload(bool success) override;
    void downloadFinished(bool success) override { downloadResult(success); }

private:
    struct Request {
        std::string address;
        engine::RefPtr<AsyncSprite> sprite;
        std::string key;
        bool keep = false;
        std::string localPath;
        // Decoded on the delivering thread; `decoded` tells whether that happened.
        std::shared_ptr<engine::ImagePixels> pixels;
        bool decoded = false;
    };

    std::string indexEntry(const std::string& key);
    void setIndexEntry(const std::string& key, const std::string& address);
    // Takes one finished request off the count; schedules the next start when more wait.
    void finishOne();
    void scheduleOnGameLoop(void (AsyncSpriteCache::*step)(float));
    std::unique_ptr<Request> popHead();

    std::deque<std::unique_ptr<Request>> queue_;
    std::mutex queueMutex_;
    engine::RefPtr<TextWriterUtil> index_;
    std::mutex indexMutex_;
    int count_ = 0;
    std::mutex countMutex_;
    std::atomic<int> tempCounter_{0};
};
