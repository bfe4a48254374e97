/*
 * Runs per-frame updates, timers and queued functions from one update() call per frame. Updates
 * and timers are owned by their own lists, while a map from target to TargetEntry holds plain
 * pointers to them and the pause flag they share. Unscheduling only marks an entry dead, because
 * its callback may be on the stack; sweep() destroys dead entries once the frame's callbacks are
 * done. Updates added during a frame wait in pendingUpdates_ for that sweep, while new timers go
 * straight to the end of their list. The function queue has its own mutex; the rest of the state
 * is used without a lock.
 */
#include "engine/runtime/Scheduler.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

namespace {

// Sums of frame times land this close under an interval through rounding; they count as reaching it.
constexpr double kTimeEpsilon = 1e-5;

} // namespace

// Lives in targets_, whose elements keep their address through a rehash, so timers and updates can
// point back to it. Code that erases an entry must first mark dead whatever points to it.
struct Scheduler::TargetEntry {
    // Set for node targets: held through their callbacks, which may take them off the stage.
    Node* node = nullptr;
    bool paused = false;
    std::vector<Timer*> timers;
    UpdateEntry* update = nullptr;
};

struct Scheduler::Timer {
    TargetEntry* owner = nullptr;
    std::string key;
    Callback fn;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned repeat = kRepeatForever;
    unsigned fired = 0;
    bool waitingForDelay = false;
    bool dead = false;
};

struct Scheduler::UpdateEntry {
    TargetEntry* owner = nullptr;
    int priority = 0;
    std::uint64_t registration = 0;
    Callback fn;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// The paused argument counts only when the target has no record yet. A target paused earlier stays
// paused when something is scheduled for it with paused false, until resumeTarget() is called or
// its record is erased.
Scheduler::TargetEntry& Scheduler::targetEntry(Ref* target, bool paused) {
    auto [it, inserted] = targets_.try_emplace(target);
    if (inserted) {
        it->second.paused = paused;
        it->second.node = dynamic_cast<Node*>(target);
    }
    return it->second;
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    // Lower priorities come first: with priorities 0, 0 and 5 in the list, a new 0 with a later
    // registration goes in at index 2.
    auto position = std::upper_bound(
        updates_.begin(), updates_.end(), entry,
        [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
            return a->priority != b->priority ? a->priority < b->priority : a->registration < b->registration;
        });
    updates_.insert(position, std::move(entry));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, Callback fn) {
    if (!target || !fn) {
        return;
    }
    TargetEntry& owner = targetEntry(target, paused);
    if (owner.update) {
        // An unchanged priority keeps the entry's place in the order. A changed one needs a new
        // entry with a new registration number, which puts it behind the earlier entries of that
        // priority.
        if (owner.update->priority == priority) {
            owner.update->fn = std::move(fn);
            return;
        }
        owner.update->dead = true;
        ++deadCount_;
        needsSweep_ = true;
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->owner = &owner;
    entry->priority = priority;
    entry->registration = nextRegistration_++;
    entry->fn = std::move(fn);
    owner.update = entry.get();
    // Inserting into updates_ now would shift entries under the index in runUpdates(), and one
    // could run twice in the frame.
    if (updating_) {
        pendingUpdates_.push_back(std::move(entry));
    } else {
        insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end() || !it->second.update) {
        return;
    }
    it->second.update->dead = true;
    ++deadCount_;
    it->second.update = nullptr;
    needsSweep_ = true;
    maybeSweep();
}

void Scheduler::schedule(Callback fn, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!target || !fn) {
        return;
    }
    TargetEntry& owner = targetEntry(target, paused);
    // A timer being replaced may be the one running now: it is retired, not destroyed.
    for (Timer* timer : owner.timers) {
        if (!timer->dead && timer->key == key) {
            timer->dead = true;
            ++deadCount_;
            needsSweep_ = true;
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->owner = &owner;
    timer->key = key;
    timer->fn = std::move(fn);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    // Without a delay the first fire waits for the interval. With delay 2 and interval 0.5 the
    // fires come at about 2, 2.5 and 3, each on the frame that reaches its time.
    timer->waitingForDelay = delay > 0;
    owner.timers.push_back(timer.get());
    timers_.push_back(std::move(timer));
    maybeSweep();
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return;
    }
    for (Timer* timer : it->second.timers) {
        if (!timer->dead && timer->key == key) {
            timer->dead = true;
            ++deadCount_;
            needsSweep_ = true;
        }
    }
    maybeSweep();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return false;
    }
    return std::any_of(it->second.timers.begin(), it->second.timers.end(),
                       [&](const Timer* timer) { return !timer->dead && timer->key == key; });
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return;
    }
    for (Timer* timer : it->second.timers) {
        timer->dead = true;
        ++deadCount_;
        timer->owner = nullptr;
    }
    if (it->second.update) {
        it->second.update->dead = true;
        it->second.update->owner = nullptr;
    }
    targets_.erase(it);
    needsSweep_ = true;
    maybeSweep();
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_) {
        timer->dead = true;
        ++deadCount_;
        timer->owner = nullptr;
    }
    for (auto* list : {&updates_, &pendingUpdates_}) {
        for (auto& entry : *list) {
            entry->dead = true;
            ++deadCount_;
            entry->owner = nullptr;
        }
    }
    targets_.clear();
    needsSweep_ = true;
    maybeSweep();
}

void Scheduler::pauseTarget(Ref* target) {
    if (target) {
        targetEntry(target, true).paused = true;
    }
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) {
        it->second.paused = false;
    }
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    updating_ = true;
    // Timers scheduled from this frame's updates wait for the next frame too.
    std::size_t timerCount = timers_.size();
    runUpdates(dt);
    runTimers(dt, timerCount);
    updating_ = false;
    if (needsSweep_ || !pendingUpdates_.empty()) {
        sweep();
    }
    runQueuedFunctions();
}

void Scheduler::runUpdates(float dt) {
    // Entries added now wait in pendingUpdates_; removed ones are only marked.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry& entry = *updates_[i];
        // dead must be tested before owner, which is null once everything of the target was
        // unscheduled; runTimers() keeps the same order.
        if (!entry.dead && !entry.owner->paused) {
            RefPtr<Node> hold = holdIfNodeOnStage(entry.owner->node);
            entry.fn(dt);
        }
    }
}

void Scheduler::runTimers(float dt, std::size_t count) {
    // Timers added during this frame sit beyond `count` and first run at the next one.
    for (std::size_t i = 0; i < count; ++i) {
        Timer& timer = *timers_[i];
        if (timer.dead || timer.owner->paused) {
            continue;
        }
        timer.elapsed += dt;
        double due = timer.waitingForDelay ? timer.delay : timer.interval;
        // With interval 0.5 and frames of 0.2 the timer fires on the third frame, is handed 0.6
        // and restarts from 0. The overshoot of 0.1 is dropped, and a long frame still fires a
        // timer only once. An interval of 0 with no delay fires every frame.
        if (timer.elapsed + kTimeEpsilon < due) {
            continue;
        }
        auto elapsed = static_cast<float>(timer.elapsed);
        timer.elapsed = 0;
        timer.waitingForDelay = false;
        ++timer.fired;
        // A repeat of 2 gives three fires: fired reaches 3 on the third, and 3 > 2. The timer is
        // marked dead before its callback runs, so isScheduled() already leaves it out there and
        // the callback can schedule the same key again.
        bool last = timer.repeat != kRepeatForever && timer.fired > timer.repeat;
        if (last) {
            timer.dead = true;
            ++deadCount_;
            needsSweep_ = true;
        }
        RefPtr<Node> hold = holdIfNodeOnStage(timer.owner->node);
        timer.fn(elapsed);
    }
}

void Scheduler::sweep() {
    needsSweep_ = false;
    deadCount_ = 0;
    // The plain pointers go first, since their test reads timers that the next erase destroys.
    for (auto& [target, entry] : targets_) {
        std::erase_if(entry.timers, [](const Timer* timer) { return timer->dead; });
    }
    std::erase_if(timers_, [](const std::unique_ptr<Timer>& timer) { return timer->dead; });
    std::erase_if(updates_, [](const std::unique_ptr<UpdateEntry>& entry) { return entry->dead; });
    auto pending = std::move(pendingUpdates_);
    pendingUpdates_.clear();
    for (auto& entry : pending) {
        if (!entry->dead) {
            insertUpdate(std::move(entry));
        }
    }
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    if (!fn) {
        return;
    }
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Scheduler::runQueuedFunctions() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex_);
        // Swapping the queue out lets the functions run without the lock. One that queues another
        // function would otherwise lock a mutex its own thread already holds; the newcomer waits
        // for the next call.
        batch.swap(queue_);
    }
    for (auto& fn : batch) {
        fn();
    }
}

// Retired entries are skipped by every query; they are dropped after the next update, or sooner
// when they pile up while no update runs (a paused Director).
void Scheduler::maybeSweep() {
    // The floor of 32 and the share of more than half keep sweeps rare: with 60 entries in the two
    // lists a count of 33 is enough (66 > 60), with 100 it takes 51.
    if (!updating_ && needsSweep_ && deadCount_ > 32 && deadCount_ * 2 > timers_.size() + updates_.size()) {
        sweep();
    }
}

} // namespace engine
