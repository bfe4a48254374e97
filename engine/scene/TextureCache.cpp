/*
 * Loads images into textures shared by key, the resolved path or else the name as given. The
 * synchronous path checks the file's stamp, looks in the map, then reads, decodes and stores. The
 * asynchronous path queues a job, a worker reads and decodes it, and the scheduler brings the
 * pixels back to completeAsync on the main thread, where the texture is made. The job queue and
 * worker counters are guarded by jobsMutex_; the texture, stamp and waiting maps have no lock and
 * belong to the main thread.
 */
#include "engine/scene/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/render/ImagePixels.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/BitmapFont.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace engine {

namespace {

std::unique_ptr<TextureCache> instance;
// Each instance has its own generation, so a completion queued by an instance that was since
// destroyed finds it gone and is dropped.
std::atomic<std::uint64_t> nextGeneration{1};
// Zero means no live instance; real generations start at one.
std::atomic<std::uint64_t> liveGeneration{0};

// A file that cannot be opened and an empty one both give an empty vector, which the worker
// reports as a failure.
std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TextureCache* TextureCache::getInstance() {
    if (!instance) {
        instance.reset(new TextureCache());
        liveGeneration = instance->generation_;
    }
    return instance.get();
}

void TextureCache::destroyInstance() {
    // Cleared before the destructor runs, so completions already queued no longer match.
    liveGeneration = 0;
    instance.reset();
    // Bitmap fonts hold their page textures: they go with the cache.
    BitmapFont::purgeCache();
}

TextureCache::TextureCache() : generation_(nextGeneration++) {}

TextureCache::~TextureCache() {
    {
        // The flag is set under the mutex so that a worker cannot miss it between testing its
        // condition and going to sleep. The lock is released before joining, because workers need
        // it to leave. Jobs not yet started are discarded.
        std::lock_guard lock(jobsMutex_);
        stopping_ = true;
        jobs_.clear();
    }
    jobsReady_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

std::size_t TextureCache::maxWorkers() {
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when unknown, which gives one worker. Two cores give 1,
    // four give 3, and eight give 7, cut to 4.
    return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
}

std::string TextureCache::keyFor(const std::string& file) const {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    return path.empty() ? file : path;
}

void TextureCache::logFailureOnce(const std::string& file, const std::string& why) {
    // insert tells whether the name is new. Names are not removed again, so a later failure of the
    // same file stays silent for the life of this cache.
    if (reportedFailures_.insert(file).second) {
        logf("TextureCache", "cannot load image %s: %s", file.c_str(), why.c_str());
    }
}

TextureCache::FileStamp TextureCache::stampOf(const std::string& path) {
    struct stat info {};
    // A missing file keeps the default size of -1, which no real file has, so it differs from any
    // stamp taken of one.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return {};
    }
    return {static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            static_cast<std::int64_t>(info.st_size)};
}

void TextureCache::forgetIfChanged(const std::string& key) {
    auto stamp = stamps_.find(key);
    // Textures without a stamp, such as those made from bytes in memory, are not checked against
    // the disk. A file that can no longer be examined counts as changed. Holders of the old
    // texture keep it; only the cache lets go.
    if (stamp != stamps_.end() && !(stampOf(key) == stamp->second)) {
        textures_.erase(key);
        stamps_.erase(stamp);
    }
}

RefPtr<Texture2D> TextureCache::decodeAndKeep(const std::string& file, const std::string& key,
                                              const std::vector<std::uint8_t>& bytes, FileStamp stamp) {
    std::string error;
    std::shared_ptr<ImagePixels> pixels = decodeImage(bytes, error);
    if (!pixels) {
        logFailureOnce(file, error);
        return {};
    }
    RefPtr<Texture2D> texture = textureFromPixels(file, std::move(pixels));
    textures_[key] = texture;
    // Bytes that did not come from a file carry the default stamp and are kept without one.
    if (stamp.size >= 0) {
        stamps_[key] = stamp;
    }
    return texture;
}

RefPtr<Texture2D> TextureCache::addImage(const std::string& file) {
    if (file.empty()) {
        return {};
    }
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    std::string key = path.empty() ? file : path;
    forgetIfChanged(key);
    // Looked up before the missing path is reported, so a texture stored under a plain name is
    // found even when no such file exists.
    if (auto found = textures_.find(key); found != textures_.end()) {
        return found->second;
    }
    if (path.empty()) {
        logFailureOnce(file, "no such file");
        return {};
    }
    // Taken before reading: if the file is rewritten in between, the stored stamp is the older one
    // and the next load reads it again.
    FileStamp stamp = stampOf(key);
    std::vector<std::uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(key);
    if (bytes.empty()) {
        logFailureOnce(file, "unreadable or empty");
        return {};
    }
    return decodeAndKeep(file, key, bytes, stamp);
}

RefPtr<Texture2D> TextureCache::addImage(const std::string& key,
                                         const std::vector<std::uint8_t>& encodedBytes) {
    // An existing entry wins and the new bytes are ignored; remove the key first to replace the
    // image.
    if (auto found = textures_.find(key); found != textures_.end()) {
        return found->second;
    }
    return decodeAndKeep(key, key, encodedBytes, FileStamp{});
}

void TextureCache::addTexture(const std::string& key, RefPtr<Texture2D> texture) {
    if (texture) {
        textures_[key] = std::move(texture);
    }
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture2D*)> completion) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Counted for every request, including those answered without a decode; each delivery takes
    // one off.
    ++pendingAsync_;
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    std::string key = path.empty() ? file : path;
    forgetIfChanged(key);
    if (textures_.count(key) != 0 || path.empty()) {
        // Already loaded, or nothing to load: answer at the next frame without the worker.
        std::uint64_t generation = generation_;
        // Captures the generation instead of the cache pointer, as the cache may be destroyed
        // before the function runs.
        scheduler->performFunctionInMainThread([file, key, generation, completion = std::move(completion)] {
            if (liveGeneration != generation || !instance) {
                return;
            }
            TextureCache* cache = instance.get();
            --cache->pendingAsync_;
            RefPtr<Texture2D> texture = cache->textures_.count(key) ? cache->textures_[key] : nullptr;
            if (!texture) {
                cache->logFailureOnce(file, "no such file");
            }
            if (completion) {
                completion(texture.get());
            }
        });
        return;
    }
    // The first request for a key queues the job and later ones only add their completion: three
    // requests for one file make one decode and three calls.
    auto& waiting = waiting_[key];
    waiting.push_back(std::move(completion));
    if (waiting.size() > 1) {
        return; // a decode of this file is already under way
    }
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(Job{file, key, path, generation_, scheduler});
        // Another decoder while every one is busy and there is room for one more.
        if (idleWorkers_ < jobs_.size() && workers_.size() < maxWorkers()) {
            // With one idle worker and two queued jobs, 1 < 2 starts another. The new thread waits
            // for the mutex held here before it looks at the queue.
            workers_.emplace_back([this] { workerLoop(); });
        }
    }
    jobsReady_.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(jobsMutex_);
            ++idleWorkers_;
            jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idleWorkers_;
            // Stopping outranks any job left in the queue.
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Raised under the same lock as the removal from the queue, so waitForAsyncDecodes
            // cannot see an empty queue and no busy worker while a job is in hand.
            ++busyWorkers_;
        }
        // The path is already resolved: the worker needs no other engine object.
        FileStamp stamp = stampOf(job.path);
        std::vector<std::uint8_t> bytes = readFileBytes(job.path);
        std::string error;
        // Runs without the lock, which is what lets several images decode at once.
        std::shared_ptr<ImagePixels> pixels = bytes.empty() ? nullptr : decodeImage(bytes, error);
        if (bytes.empty()) {
            error = "unreadable or empty";
        }
        std::lock_guard lock(jobsMutex_);
        // Checked again because the cache may have begun to shut down during the decode; the
        // result is then dropped without using the scheduler.
        if (stopping_) {
            return;
        }
        std::uint64_t generation = job.generation;
        job.scheduler->performFunctionInMainThread(
            [generation, file = job.file, key = job.key, pixels = std::move(pixels), error, stamp]() mutable {
                if (liveGeneration != generation || !instance) {
                    return;
                }
                instance->completeAsync(file, key, std::move(pixels), error, stamp);
            });
        // Lowered only after the completion is queued, so a waiter that wakes finds it already
        // there.
        --busyWorkers_;
        decodesDone_.notify_all();
    }
}

bool TextureCache::waitForAsyncDecodes(std::chrono::milliseconds limit) {
    std::unique_lock lock(jobsMutex_);
    return decodesDone_.wait_for(lock, limit, [this] { return jobs_.empty() && busyWorkers_ == 0; });
}

void TextureCache::completeAsync(const std::string& file, const std::string& key,
                                 std::shared_ptr<ImagePixels> pixels, const std::string& error,
                                 FileStamp stamp) {
    RefPtr<Texture2D> texture;
    if (auto found = textures_.find(key); found != textures_.end()) {
        // The pixels just decoded are discarded, so every holder shares one texture.
        texture = found->second; // loaded synchronously meanwhile
    } else if (pixels) {
        texture = textureFromPixels(file, std::move(pixels));
        textures_[key] = texture;
        stamps_[key] = stamp;
    } else {
        logFailureOnce(file, error);
    }
    // Moved out and erased before any completion runs: one that requests the same file again must
    // not change the list being walked.
    std::vector<std::function<void(Texture2D*)>> completions = std::move(waiting_[key]);
    waiting_.erase(key);
    for (auto& completion : completions) {
        // Lowered before the call, so a completion reading the pending count no longer finds
        // itself in it. The local reference keeps the texture alive during the loop.
        --pendingAsync_;
        if (completion) {
            completion(texture.get());
        }
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = textures_.find(key);
    if (found == textures_.end()) {
        // The key is tried as given first, then as a file name resolved to its path. Disk changes
        // are not checked here.
        found = textures_.find(keyFor(key));
    }
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    // Walks the whole map because one texture may be stored under several keys.
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second.get() == texture ? textures_.erase(it) : std::next(it);
    }
    dropStaleStamps();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures_.erase(key) == 0) {
        textures_.erase(keyFor(key));
    }
    dropStaleStamps();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second->referenceCount() == 1 ? textures_.erase(it) : std::next(it);
    }
    dropStaleStamps();
}

// Keeps the rule that a stamp exists only beside a texture; otherwise an old stamp could later be
// applied to an unrelated texture under the same key.
void TextureCache::dropStaleStamps() {
    for (auto it = stamps_.begin(); it != stamps_.end();) {
        it = textures_.count(it->first) ? std::next(it) : stamps_.erase(it);
    }
}

// Loads under way are not cancelled: their completions still run and store their textures again.
void TextureCache::removeAllTextures() {
    textures_.clear();
    stamps_.clear();
}

} // namespace engine
