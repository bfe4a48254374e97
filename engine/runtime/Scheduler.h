#pragma once
// The per-frame machinery: per-frame updates (by priority, then registration order), interval
// timers and one-shots keyed by target and name, and a thread-safe queue of functions to run on the
// main thread. Targets are not retained: a node drops its entries when it is cleaned up or dies.
//
// Timing: a timer's elapsed time grows by each frame's dt; when it reaches the interval (or, the
// first time, the delay) the timer fires with the elapsed time and starts again from zero.
// Anything scheduled during a frame first runs at the next frame.

#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

inline constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max() - 1;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs one frame: per-frame updates, then timers, then the main-thread queue. Paused targets
    // are skipped; the queue always runs.
    void update(float dt);

    // Scales every dt the scheduler hands out (1 = real time).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // A per-frame update of the target; one per target (a second call changes the priority).
    void scheduleUpdate(Ref* target, int priority, bool paused, Callback fn);
    void unscheduleUpdate(Ref* target);

    // An interval timer; `repeat` counts the fires after the first (kRepeatForever for ever).
    // The same target and key replace the timer.
    void schedule(Callback fn, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback fn, Ref* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(fn), target, interval, kRepeatForever, 0, paused, key);
    }
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;
    // Timers and the per-frame update of the target.
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Thread-safe: runs fn on the main thread at the next frame, in the order queued.
    void performFunctionInMainThread(std::function<void()> fn);
    // Runs what was queued so far (update() does this last; the paused Director calls it alone).
    void runQueuedFunctions();

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetEntry;

    TargetEntry& targetEntry(Ref* target, bool paused);
    void runUpdates(float dt);
    void runTimers(float dt, std::size_t count);
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    void sweep();
    void maybeSweep();

    // Sorted by priority, then registration.
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::unordered_map<const Ref*, TargetEntry> targets_;
    std::uint64_t nextRegistration_ = 0;
    bool updating_ = false;
    bool needsSweep_ = false;
    std::size_t deadCount_ = 0;
    float timeScale_ = 1;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace engine
