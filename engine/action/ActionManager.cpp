#include "engine/action/ActionManager.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

struct ActionManager::TargetActions {
    bool paused = false;
    std::vector<Entry*> entries;
};

struct ActionManager::Entry {
    RefPtr<Action> action;
    Node* target = nullptr;
    TargetActions* owner = nullptr;
    bool dead = false;
    // Added during an update: first stepped at the next one.
    bool fresh = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    auto [it, inserted] = targets_.try_emplace(target);
    if (inserted) {
        it->second.paused = paused;
    }
    auto entry = std::make_unique<Entry>();
    entry->action = action;
    entry->target = target;
    entry->owner = &it->second;
    entry->fresh = updating_;
    it->second.entries.push_back(entry.get());
    entries_.push_back(std::move(entry));
    action->startWithTarget(target);
}

void ActionManager::retire(Entry& entry) {
    entry.dead = true;
    ++deadCount_;
    needsSweep_ = true;
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    for (auto& entry : entries_) {
        if (!entry->dead && entry->action.get() == action) {
            retire(*entry);
            break;
        }
    }
    maybeSweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return;
    }
    for (Entry* entry : it->second.entries) {
        if (!entry->dead && entry->action->getTag() == tag) {
            retire(*entry);
            break;
        }
    }
    maybeSweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return;
    }
    // Taken out of the map first: stopping an action may call back into the manager.
    std::vector<Entry*> entries = std::move(it->second.entries);
    targets_.erase(it);
    for (Entry* entry : entries) {
        entry->owner = nullptr;
        if (!entry->dead) {
            retire(*entry);
        }
    }
    needsSweep_ = true;
    maybeSweep();
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    targets.reserve(targets_.size());
    for (auto& [target, actions] : targets_) {
        targets.push_back(const_cast<Node*>(target));
    }
    for (Node* target : targets) {
        removeAllActionsFromTarget(target);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return nullptr;
    }
    for (const Entry* entry : it->second.entries) {
        if (!entry->dead && entry->action->getTag() == tag) {
            return entry->action.get();
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(it->second.entries.begin(), it->second.entries.end(),
                                                  [](const Entry* entry) { return !entry->dead; }));
}

void ActionManager::pauseTarget(Node* target) {
    // Kept even without actions: actions run on a paused node later wait for its resume.
    if (target) {
        targets_[target].paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) {
        it->second.paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

void ActionManager::update(float dt) {
    updating_ = true;
    RefPtr<Node> guard;
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = *entries_[i];
        if (entry.dead || entry.fresh || entry.owner->paused) {
            continue;
        }
        // The node stays alive through its actions' steps even if one removes it (RemoveSelf);
        // the action itself is held by its entry until the sweep after the update. Actions of one
        // node usually sit together, so the guard changes hands rarely.
        if (guard.get() != entry.target) {
            guard = entry.target;
        }
        Action* action = entry.action.get();
        action->step(dt);
        if (!entry.dead && action->isDone()) {
            retire(entry);
        }
    }
    // Dropping the last guard may destroy a node: still within the update, so its actions are
    // only marked.
    guard = nullptr;
    updating_ = false;
    for (auto& entry : entries_) {
        entry->fresh = false;
    }
    if (needsSweep_) {
        sweep();
    }
}

void ActionManager::sweep() {
    needsSweep_ = false;
    deadCount_ = 0;
    for (auto& [target, actions] : targets_) {
        std::erase_if(actions.entries, [](const Entry* entry) { return entry->dead; });
    }
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& entry) { return entry->dead; });
}

// Retired entries are skipped by every query; they are dropped after the next update, or sooner
// when they pile up while no update runs (a paused Director).
void ActionManager::maybeSweep() {
    if (!updating_ && needsSweep_ && deadCount_ > 32 && deadCount_ * 2 > entries_.size()) {
        sweep();
    }
}

} // namespace engine
