/*
 * Sends requests one at a time, in the order they were added. The request being sent stays at the
 * front of the queue until popQueue removes it and schedules the next, so each sent request needs
 * one popQueue call. The mutex guards the queue and its count and is not held while a request is
 * sent.
 */
#include "net/NetworkCache.h"

#include "host/Callbacks.h"
#include "net/NetworkManager.h"

NetworkCache* NetworkCache::shared() {
    // Not destroyed at exit, so a scheduled runner that captured this stays valid.
    static NetworkCache* cache = new NetworkCache();
    return cache;
}

void NetworkCache::scheduleRunner() {
    host::runOnMainThread([this] { executeQueue(0.0f); });
}

void NetworkCache::addManager(NetworkManager* request) {
    if (!request) {
        return;
    }
    bool wasIdle = false;
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(request);
        // Only the first request of an idle queue starts the runner; a second one sees a count of
        // 1 and waits for popQueue.
        wasIdle = count_ == 0;
        ++count_;
    }
    if (wasIdle) {
        scheduleRunner();
    }
}

void NetworkCache::executeQueue(float) {
    engine::RefPtr<NetworkManager> front;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            count_ = 0;
            return;
        }
        // This extra reference keeps the request alive if popQueue removes it while it is still
        // executing.
        front = queue_.front();
    }
    // Sent without the lock: sending calls the host and may add a request (an error report).
    front->executeConnection();
}

void NetworkCache::popQueue() {
    engine::RefPtr<NetworkManager> finished;
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            return;
        }
        finished = std::move(queue_.front());
        queue_.pop_front();
        if (count_ > 0) {
            --count_;
        }
        more = !queue_.empty();
    }
    if (more) {
        scheduleRunner();
    }
    // The finished request is released here, outside the lock.
}

std::uint16_t NetworkCache::getCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::size_t NetworkCache::size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void NetworkCache::resetForTesting() {
    // Declared before the lock, so the requests are released after the mutex is unlocked.
    std::deque<engine::RefPtr<NetworkManager>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
    count_ = 0;
}
