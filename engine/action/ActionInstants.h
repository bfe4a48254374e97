#pragma once
// Instant actions: they act at their first step (in a Sequence, when the time before them has
// passed).

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

#include <functional>

namespace engine {

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

    std::function<void()> fn_;
};

// Calls the function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}

    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static RefPtr<ToggleVisibility> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
};

// Removes the node from its parent (cleaning it up unless told not to).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}

    bool cleanup_;
};

class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 position);
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    explicit Place(Vec2 position) : position_(position) {}

    Vec2 position_;
};

} // namespace engine
