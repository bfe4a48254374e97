#include "engine/runtime/NotificationCenter.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

namespace {

// The slot is never destroyed: at the process's exit the stage is not torn down by static
// destructors in an order nobody chose (a node dying after the notification centre would reach
// a freed centre); destroyInstance() is the one way to end it.
std::unique_ptr<NotificationCenter>& instanceSlot() {
    static auto* instance = new std::unique_ptr<NotificationCenter>();
    return *instance;
}

} // namespace

NotificationCenter* NotificationCenter::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<NotificationCenter>();
    }
    return slot.get();
}

NotificationCenter* NotificationCenter::peekInstance() {
    return instanceSlot().get();
}

void NotificationCenter::destroyInstance() {
    instanceSlot().reset();
}

void NotificationCenter::addObserver(Ref* target, Handler handler, const std::string& name, Ref* sender) {
    if (!handler) {
        return;
    }
    for (std::size_t i = 0; i < observers_.size(); ++i) {
        Observer& observer = *observers_[i];
        if (!observer.removed && observer.target == target && observer.name == name) {
            // A replaced handler may be running now: retire the registration instead of
            // overwriting its function.
            markRemoved(i);
        }
    }
    auto observer = std::make_shared<Observer>();
    observer->target = target;
    observer->name = name;
    observer->sender = sender;
    observer->handler = std::move(handler);
    observers_.push_back(std::move(observer));
    sweepIfIdle();
}

void NotificationCenter::markRemoved(std::size_t index) {
    observers_[index]->removed = true;
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (std::size_t i = 0; i < observers_.size(); ++i) {
        if (observers_[i]->target == target && observers_[i]->name == name) {
            markRemoved(i);
        }
    }
    sweepIfIdle();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int removed = 0;
    for (std::size_t i = 0; i < observers_.size(); ++i) {
        if (observers_[i]->target == target && !observers_[i]->removed) {
            markRemoved(i);
            ++removed;
        }
    }
    sweepIfIdle();
    return removed;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++postingDepth_;
    // Observers added while posting land past `count` and hear the next post.
    std::size_t count = observers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Observer> observer = observers_[i];
        if (observer->removed || observer->name != name) {
            continue;
        }
        if (observer->sender && observer->sender != object) {
            continue;
        }
        RefPtr<Node> hold = holdIfNodeOnStage(observer->target);
        observer->handler(object);
    }
    --postingDepth_;
    sweepIfIdle();
}

bool NotificationCenter::hasObserver(const Ref* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(), [&](const std::shared_ptr<Observer>& observer) {
        return !observer->removed && observer->target == target && observer->name == name;
    });
}

std::size_t NotificationCenter::observerCount() const {
    return static_cast<std::size_t>(
        std::count_if(observers_.begin(), observers_.end(),
                      [](const std::shared_ptr<Observer>& o) { return !o->removed; }));
}

void NotificationCenter::sweepIfIdle() {
    if (postingDepth_ == 0) {
        std::erase_if(observers_,
                      [](const std::shared_ptr<Observer>& observer) { return observer->removed; });
    }
}

} // namespace engine
