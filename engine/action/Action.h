#pragma once
// Actions change a node over time. The ActionManager steps every running action once per frame
// with the frame's dt. An interval action of duration d maps its elapsed time to a progress t in
// 0..1 and calls update(t); at the frame its elapsed time reaches d it is given t = 1 exactly, so
// it ends at its end value exactly. Instant actions do their work at their first step.

#include "engine/base/Ref.h"

namespace engine {

class Node;

inline constexpr int kActionTagInvalid = -1;

class Action : public Ref {
public:
    ~Action() override = default;

    // Binds the action to its node and resets its time; an action may be started again after it
    // ended.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Detaches from the node (the manager calls it when the action ends or is removed).
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t (0..1; eased progress may leave that range briefly).
    virtual void update(float t) { (void)t; }
    // A fresh copy that can run on another node.
    virtual RefPtr<Action> clone() const = 0;

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;

private:
    int tag_ = kActionTagInvalid;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    RefPtr<FiniteTimeAction> cloneFinite() const { return refCast<FiniteTimeAction>(clone()); }

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration) {}

    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    RefPtr<ActionInterval> cloneInterval() const { return refCast<ActionInterval>(clone()); }

    // Elapsed times this close to the duration count as reaching it, so sums of 1/60 s frames
    // end an action on the frame its duration is reached despite rounding.
    static constexpr float kTimeEpsilon = 1e-5f;

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration < 0 ? 0 : duration) {}

    // Seconds, in double so long actions keep their frame sums exact enough.
    double elapsed_ = 0;
};

// An inner action of a wrapper that is already running under another run (one object handed to
// two wrappers, or twice to one spawn) is swapped for a copy before it starts, so each run keeps
// its own target and time.
template <typename T> void takeOwnRun(RefPtr<T>& inner) {
    if (inner && inner->getTarget()) {
        inner = refCast<T>(inner->clone());
    }
}

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        done_ = false;
    }
    bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    ActionInstant() : FiniteTimeAction(0) {}

    bool done_ = false;
};

} // namespace engine
