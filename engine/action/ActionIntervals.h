/*
 * Declares actions that change a node over a duration, and wrappers that run other actions.
 * Constructors are protected, so instances come from the create functions, and the wrappers hold
 * their children through RefPtr. In the property actions the constructor stores settings,
 * startWithTarget records the node's state, and update works between the two. Pairs of relative
 * and absolute actions share one update through inheritance and differ in what they compute at the
 * start. Sequence, Spawn and Repeat are intervals and can be nested, while RepeatForever and Speed
 * derive directly from Action and cannot be passed where an interval is required.
 */
#pragma once
// Interval actions: movement, scale, rotation, opacity, tint, jumps, delays, and the combinators
// (Sequence, Spawn, Repeat, RepeatForever).

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace engine {

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}

    // The distance to move; MoveTo recomputes it at each start.
    Vec2 delta_;
    // Both ends of the path are valid only after startWithTarget and are replaced when the action
    // is restarted.
    Vec2 start_;
    Vec2 end_;
};

class MoveTo : public MoveBy {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;

protected:
    // The base gets an empty delta because the distance is unknown until the node's position is
    // read.
    MoveTo(float duration, Vec2 position) : MoveBy(duration, {}), destination_(position) {}

    Vec2 destination_;
};

// Goes from the scale the node has at the start to a fixed one, each axis on its own.
class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale) { return create(duration, scale, scale); }
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY)
        : ActionInterval(duration), endX_(scaleX), endY_(scaleY) {}

    // Fixed settings in ScaleTo, but recomputed at each start in ScaleBy.
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

// Reuses the update of ScaleTo and only changes how the end scale is found: the start scale times
// the factors. The 1, 1 given to the base is replaced when the action starts.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float factor) { return create(duration, factor, factor); }
    static RefPtr<ScaleBy> create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;

protected:
    ScaleBy(float duration, float factorX, float factorY)
        : ScaleTo(duration, 1, 1), factorX_(factorX), factorY_(factorY) {}

    float factorX_, factorY_;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}

    // In degrees and not limited to one turn here, so 720 makes two full turns. RotateTo
    // overwrites it at each start.
    float delta_;
    float start_ = 0;
};

// Turns the short way round to the angle (the node's final rotation may differ from the given
// angle by a whole turn).
class RotateTo : public RotateBy {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;

protected:
    RotateTo(float duration, float degrees) : RotateBy(duration, 0), destination_(degrees) {}

    // Kept apart from delta_, which depends on where the node was, so that restarts and clones
    // work from the requested angle.
    float destination_;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}

    std::uint8_t end_;
    std::uint8_t start_ = 255;
};

// Starts from the opacity the node has, not from 0, so a node that is already at 255 shows no
// change.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override;

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// Ends at opacity 0 but does not touch the node's visible flag.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override;

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    TintTo(float duration, Color3B color) : ActionInterval(duration), end_(color) {}

    // The target colour is a setting and is what clone copies; start_ is read from the node at
    // each start.
    Color3B end_;
    Color3B start_;
};

// Shifts each channel by a signed amount from the node's colour at the start, with results held
// within 0 to 255.
class TintBy : public ActionInterval {
public:
    static RefPtr<TintBy> create(float duration, short deltaR, short deltaG, short deltaB);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    TintBy(float duration, short r, short g, short b)
        : ActionInterval(duration), deltaR_(r), deltaG_(g), deltaB_(b) {}

    // Signed and wider than a byte, so a channel can be moved by its full range in either
    // direction.
    short deltaR_, deltaG_, deltaB_;
    Color3B start_;
};

// Moves by delta in `jumps` parabolic hops of the given height.
class JumpBy : public ActionInterval {
public:
    static RefPtr<JumpBy> create(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    // A count below 1 is raised to 1, so there is at least one hop.
    JumpBy(float duration, Vec2 delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps < 1 ? 1 : jumps) {}

    Vec2 delta_;
    // The peak of each hop above the straight line from start to end, not above the start
    // position.
    float height_;
    int jumps_;
    Vec2 start_;
};

// Uses the hops of JumpBy but derives delta_ at the start from the node's position and
// destination_.
class JumpTo : public JumpBy {
public:
    static RefPtr<JumpTo> create(float duration, Vec2 position, float height, int jumps);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;

protected:
    JumpTo(float duration, Vec2 position, float height, int jumps)
        : JumpBy(duration, {}, height, jumps), destination_(position) {}

    Vec2 destination_;
};

// A cubic Bezier path; for BezierBy the control points and end are offsets from the start.
struct BezierConfig {
    // The control points pull the curve towards them; in general it does not pass through them.
    // Only the end position is reached exactly.
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

class BezierBy : public ActionInterval {
public:
    static RefPtr<BezierBy> create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    BezierBy(float duration, const BezierConfig& config) : ActionInterval(duration), config_(config) {}

    // Holds offsets whenever update runs; BezierTo overwrites it at each start.
    BezierConfig config_;
    Vec2 start_;
};

// The same path with absolute control points and end.
class BezierTo : public BezierBy {
public:
    static RefPtr<BezierTo> create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;

protected:
    BezierTo(float duration, const BezierConfig& config) : BezierBy(duration, config), absolute_(config) {}

    // The points as given by the caller, left unchanged so that a restart from another position
    // still ends in the same place.
    BezierConfig absolute_;
};

// Hides and shows the node `blinks` times.
class Blink : public ActionInterval {
public:
    static RefPtr<Blink> create(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;

protected:
    // At least one blink is required because update divides by the count.
    Blink(float duration, int blinks) : ActionInterval(duration), blinks_(blinks < 1 ? 1 : blinks) {}

    int blinks_;
    // Read from the node at the start; a node that was hidden before the blink is hidden again
    // after it.
    bool originalVisible_ = true;
};

// Adds no update or start of its own, so only its duration matters, for example as a gap between
// two children of a Sequence.
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    RefPtr<Action> clone() const override;

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// Runs its actions one after another; time left over when one ends goes to the next.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    // Null entries are dropped, so a caller may leave an optional step empty. The order of the
    // others is kept.
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;

protected:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // The time at which each child begins, by the same index as actions_. It is computed once in
    // the constructor, so the children's durations must not change afterwards.
    std::vector<float> starts_;
    // Per child: 0 not started, 1 running, 2 finished.
    std::vector<std::uint8_t> states_;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    // Drops null entries, as Sequence does.
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;

protected:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // One byte per child, by the same index as actions_: 1 once the child has been ended in this
    // run, which keeps it from being updated or stopped again.
    std::vector<std::uint8_t> finished_;
};

// Runs the action `times` times in a row (restarted each time, so "by" actions add up).
class Repeat : public ActionInterval {
public:
    // Returns null when the action is null. A count of 0 still runs it once.
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;

protected:
    // The base is initialised first, so the duration is read from the action before it is moved
    // into inner_. The total is that duration times the count: 2 run 3 times lasts 6.
    Repeat(RefPtr<FiniteTimeAction> action, unsigned times);

    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    // Runs completed since the last start. It also tells stop whether the inner action still has
    // an open run.
    unsigned completed_ = 0;
};

// Restarts the action whenever it ends, carrying the leftover time into the next run; never done.
class RepeatForever : public Action {
public:
    // Returns null when the action is null, so the methods can use inner_ without checking it.
    static RefPtr<RepeatForever> create(RefPtr<ActionInterval> action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    RefPtr<Action> clone() const override;
    // The pointer is not an owning one; the inner action stays owned by inner_.
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    explicit RepeatForever(RefPtr<ActionInterval> action) : inner_(std::move(action)) {}

    RefPtr<ActionInterval> inner_;
};

// Scales the time of the action it wraps (2 = twice as fast).
class Speed : public Action {
public:
    // Returns null when the action is null.
    static RefPtr<Speed> create(RefPtr<ActionInterval> action, float speed);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    // Asks the inner action, since the wrapper keeps no time of its own.
    bool isDone() const override;
    RefPtr<Action> clone() const override;
    // May be called during a run: it applies from the next step on, and time already passed to the
    // inner action is not rescaled.
    void setSpeed(float speed) { speed_ = speed; }
    float getSpeed() const { return speed_; }

protected:
    Speed(RefPtr<ActionInterval> action, float speed) : inner_(std::move(action)), speed_(speed) {}

    RefPtr<ActionInterval> inner_;
    float speed_;
};

} // namespace engine
