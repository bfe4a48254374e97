#pragma once
// Loaded images by file name. addImage decodes at once; addImageAsync reads and decodes on one of
// a few worker threads (several images decode side by side) and hands the texture over on the main
// thread, through the scheduler's queue, at a later frame (also when the image is already loaded, so callers
// see one order of events). A failed load is logged once per name and answers null; its async completion
// still runs, with null, so that a loader counting completions always finishes. A file rewritten on disk (a
// downloaded picture replaced under the same name) is read again on its next load.

#include "engine/scene/Texture2D.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

class ImagePixels;
class Scheduler;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Stops the worker (waiting for the image it is decoding) and drops every texture; completions
    // not yet delivered are dropped. Call before the Director is destroyed.
    static void destroyInstance();

    ~TextureCache();

    // The texture of an image file (through FileUtils), loaded once; null when missing or damaged.
    RefPtr<Texture2D> addImage(const std::string& file);
    // A texture from encoded image bytes (embedded or downloaded images), cached under the key.
    RefPtr<Texture2D> addImage(const std::string& key, const std::vector<std::uint8_t>& encodedBytes);
    // Keeps a texture made elsewhere under the key.
    void addTexture(const std::string& key, RefPtr<Texture2D> texture);
    void addImageAsync(const std::string& file, std::function<void(Texture2D*)> completion);

    // The loaded texture for a file name (or key), or null.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture nothing else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures_.size(); }
    // Async loads requested and not yet completed.
    std::size_t getPendingAsyncCount() const { return pendingAsync_; }
    // Blocks until every decode asked for so far has finished and handed its completion to the main
    // thread's queue (the completions run at the next frame), or until `limit` has passed: false
    // then. For runs that step frames faster than the decoders work (offscreen runs, tests).
    bool waitForAsyncDecodes(std::chrono::milliseconds limit);

private:
    // When and how big a file was when its texture was read: a rewritten file is read again.
    struct FileStamp {
        std::int64_t modifiedNanoseconds = 0;
        std::int64_t size = -1;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const std::string& path);
    // Drops the texture of a file that changed on disk since it was read.
    void forgetIfChanged(const std::string& key);
    void dropStaleStamps();

    struct Job {
        std::string file;
        std::string key;
        std::string path;
        std::uint64_t generation;
        // The main thread's scheduler, captured when the load was asked for.
        Scheduler* scheduler;
    };

    TextureCache();
    // Decoders at most: one per core left to the main thread, no more than four.
    static std::size_t maxWorkers();
    std::string keyFor(const std::string& file) const;
    RefPtr<Texture2D> decodeAndKeep(const std::string& file, const std::string& key,
                                    const std::vector<std::uint8_t>& bytes, FileStamp stamp);
    void logFailureOnce(const std::string& file, const std::string& why);
    void workerLoop();
    void completeAsync(const std::string& file, const std::string& key, std::shared_ptr<ImagePixels> pixels,
                       const std::string& error, FileStamp stamp);

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    std::unordered_map<std::string, FileStamp> stamps_;
    std::set<std::string> reportedFailures_;
    // file -> completions waiting for it (one decode per file however many ask)
    std::unordered_map<std::string, std::vector<std::function<void(Texture2D*)>>> waiting_;
    std::size_t pendingAsync_ = 0;
    std::uint64_t generation_;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    // Started as jobs come in, up to kMaxWorkers.
    std::vector<std::thread> workers_;
    std::size_t idleWorkers_ = 0;
    // Workers between taking a job and queueing its completion; decodesDone_ tells when one is done.
    std::size_t busyWorkers_ = 0;
    std::condition_variable decodesDone_;
};

} // namespace engine
