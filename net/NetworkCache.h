#pragma once
// The shared request queue. Requests go out strictly one at a time, in the order they were handed
// over: the front request is the one in flight, and it stays at the front (a resend included)
// until it is finished and popped. The runner is a one-shot task on the main thread's next frame.

#include "engine/base/Ref.h"

#include <cstdint>
#include <deque>
#include <mutex>

class NetworkManager;

class NetworkCache {
public:
    static NetworkCache* shared();

    // Holds the request and appends it; schedules the runner when the queue was idle.
    void addManager(NetworkManager* request);
    // Sends the front request (it stays queued); with an empty queue, marks the queue idle.
    void executeQueue(float delta);
    // Drops the finished front request and schedules the runner for the next one.
    void popQueue();

    std::uint16_t getCount() const;
    std::size_t size() const;
    // Forgets every queued request without running it (tests: a fresh queue per test).
    void resetForTesting();

private:
    NetworkCache() = default;
    void scheduleRunner();

    mutable std::mutex mutex_;
    std::deque<engine::RefPtr<NetworkManager>> queue_;
    std::uint16_t count_ = 0;
};
