#pragma once
// Runs the actions of every node once per frame. Targets are not retained: a node removes its
// actions when it is cleaned up or destroyed. Actions added during a frame's update start stepping
// at the next frame; removing actions (or whole targets) during the update is safe.

#include "engine/action/Action.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target; paused targets keep their actions without stepping them.
    void addAction(RefPtr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every running action of every unpaused target by dt, in the order they were added.
    void update(float dt);

private:
    struct Entry;
    struct TargetActions;

    // Marks the entry dead, to be swept once no update runs, and stops its action.
    void retire(Entry& entry);
    void sweep();
    void maybeSweep();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, TargetActions> targets_;
    bool updating_ = false;
    bool needsSweep_ = false;
    std::size_t deadCount_ = 0;
};

} // namespace engine
