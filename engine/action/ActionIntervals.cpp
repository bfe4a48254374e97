/*
 * Computes node properties from a progress value t, and schedules actions inside other actions.
 * The property actions read the node's state in startWithTarget and derive each update from that
 * recorded start, so rounding errors do not build up and startWithTarget has to come before
 * update. Sequence, Spawn and Repeat translate their own t into progress for their children, which
 * they also start, finish and stop. RepeatForever and Speed pass raw time on through step instead.
 * An easing may push t outside 0 to 1, so exactly 1 is treated as the end.
 */
#include "engine/action/ActionIntervals.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The value between a and b at t; exactly b at t = 1.
float lerp(float a, float b, float t) {
    // The test for 1 is needed because a + (b - a) can miss b in float: with a = 100000000 and b =
    // 1 the difference rounds to -100000000 and the sum gives 0. Since t is not clamped, a t above
    // 1 runs past b.
    return t == 1.0f ? b : a + (b - a) * t;
}

Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

// Clamps before the cast, because converting a float that does not fit the byte is undefined
// behaviour. Fading from 0 to 255 at t = 1.1 gives about 280, which is held at 255.
std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t) {
    float value = std::round(lerp(a, b, t));
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// The delta may be negative: 200 with a delta of 100 is held at 255, and 20 with a delta of -50 at
// 0.
std::uint8_t addClamped(std::uint8_t base, float delta) {
    return static_cast<std::uint8_t>(std::clamp(std::round(base + delta), 0.0f, 255.0f));
}

} // namespace

// --- Movement -----------------------------------------------------------------------------------

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    return RefPtr<MoveBy>(new MoveBy(duration, delta));
}

// Fixes both ends of the path for this run. Later updates set absolute positions between them, so
// a position set by other code during the move is overwritten, not added to.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    end_ = start_ + delta_;
}

void MoveBy::update(float t) {
    if (target_) {
        target_->setPosition(lerp(start_, end_, t));
    }
}

RefPtr<Action> MoveBy::clone() const {
    // Only the settings are copied; start_ and end_ belong to a run and are filled in when the
    // copy starts.
    return MoveBy::create(duration_, delta_);
}

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 position) {
    return RefPtr<MoveTo>(new MoveTo(duration, position));
}

// Calls the ActionInterval version directly, since MoveBy's would compute end_ from delta_. Taking
// end_ straight from destination_ makes the inherited update finish on exactly the requested
// position, with no rounding from a subtraction and an addition.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    end_ = destination_;
    delta_ = end_ - start_;
}

RefPtr<Action> MoveTo::clone() const {
    return MoveTo::create(duration_, destination_);
}

// --- Scale --------------------------------------------------------------------------------------

RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_) {
        target_->setScaleX(lerp(startX_, endX_, t));
        target_->setScaleY(lerp(startY_, endY_, t));
    }
}

RefPtr<Action> ScaleTo::clone() const {
    return ScaleTo::create(duration_, endX_, endY_);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float factorX, float factorY) {
    return RefPtr<ScaleBy>(new ScaleBy(duration, factorX, factorY));
}

// The base call must come first because it reads the start scale that the end is derived from. A
// node at scale 2 with a factor of 3 ends at 6, and running the action again would take it to 18.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

RefPtr<Action> ScaleBy::clone() const {
    // Copies the factors and not endX_ and endY_, which hold the result for the node of the last
    // run.
    return ScaleBy::create(duration_, factorX_, factorY_);
}

// --- Rotation -----------------------------------------------------------------------------------

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) {
    return RefPtr<RotateBy>(new RotateBy(duration, degrees));
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) {
        target_->setRotation(lerp(start_, start_ + delta_, t));
    }
}

RefPtr<Action> RotateBy::clone() const {
    return RotateBy::create(duration_, delta_);
}

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return RefPtr<RotateTo>(new RotateTo(duration, degrees));
}

// Replaces delta_ for each run with the shortest turn to destination_. For a node at 350 and a
// destination of 10, the raw difference is -340, which becomes 20, so the node ends at 370.
// Reducing start_ first means a node at 725 continues from 5, which looks the same.
void RotateTo::startWithTarget(Node* target) {
    RotateBy::startWithTarget(target);
    // Start within one turn, then go the short way.
    start_ = std::fmod(start_, 360.0f);
    // The result of fmod lies strictly between -360 and 360, so one correction by a whole turn is
    // enough to bring it within -180 to 180. A half turn of either sign is left as it is.
    float difference = std::fmod(destination_ - start_, 360.0f);
    if (difference > 180) {
        difference -= 360;
    } else if (difference < -180) {
        difference += 360;
    }
    delta_ = difference;
}

RefPtr<Action> RotateTo::clone() const {
    return RotateTo::create(duration_, destination_);
}

// --- Opacity and tint ---------------------------------------------------------------------------

RefPtr<FadeTo> FadeTo::create(float duration, std::uint8_t opacity) {
    return RefPtr<FadeTo>(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) {
        // The bytes are interpolated as floats and rounded on each update, so a slow fade does not
        // lose its fractions from frame to frame.
        target_->setOpacity(lerpByte(start_, end_, t));
    }
}

RefPtr<Action> FadeTo::clone() const {
    return FadeTo::create(duration_, end_);
}

RefPtr<FadeIn> FadeIn::create(float duration) {
    return RefPtr<FadeIn>(new FadeIn(duration));
}
RefPtr<Action> FadeIn::clone() const {
    return FadeIn::create(duration_);
}
RefPtr<FadeOut> FadeOut::create(float duration) {
    return RefPtr<FadeOut>(new FadeOut(duration));
}
RefPtr<Action> FadeOut::clone() const {
    return FadeOut::create(duration_);
}

RefPtr<TintTo> TintTo::create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return RefPtr<TintTo>(new TintTo(duration, {r, g, b}));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_) {
        target_->setColor(
            {lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)});
    }
}

RefPtr<Action> TintTo::clone() const {
    return TintTo::create(duration_, end_.r, end_.g, end_.b);
}

RefPtr<TintBy> TintBy::create(float duration, short deltaR, short deltaG, short deltaB) {
    return RefPtr<TintBy>(new TintBy(duration, deltaR, deltaG, deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

// Each channel is worked out from start_ and clamped only for display. A channel that starts at
// 200 with a delta of 100 reaches 255 at t = 0.55 and stays there for the rest of the run.
void TintBy::update(float t) {
    if (target_) {
        target_->setColor({addClamped(start_.r, deltaR_ * t), addClamped(start_.g, deltaG_ * t),
                           addClamped(start_.b, deltaB_ * t)});
    }
}

RefPtr<Action> TintBy::clone() const {
    return TintBy::create(duration_, deltaR_, deltaG_, deltaB_);
}

// --- Jumps and curves ---------------------------------------------------------------------------

RefPtr<JumpBy> JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    return RefPtr<JumpBy>(new JumpBy(duration, delta, height, jumps));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) {
        return;
    }
    // Lands on the exact end position without going through the interpolation.
    if (t == 1.0f) {
        target_->setPosition(start_ + delta_);
        return;
    }
    // The fraction left by fmod is the progress within the current hop: with 2 jumps, t = 0.75
    // gives 1.5, so hop is 0.5, the middle of the second jump.
    float hop = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // The parabola hop * (1 - hop) is 0 at both ends of a hop and 0.25 in the middle, so the
    // factor 4 makes the peak equal to height_.
    float lift = height_ * 4 * hop * (1 - hop);
    target_->setPosition({start_.x + delta_.x * t, start_.y + delta_.y * t + lift});
}

RefPtr<Action> JumpBy::clone() const {
    return JumpBy::create(duration_, delta_, height_, jumps_);
}

RefPtr<JumpTo> JumpTo::create(float duration, Vec2 position, float height, int jumps) {
    return RefPtr<JumpTo>(new JumpTo(duration, position, height, jumps));
}

// The base call must run first, as it records the start_ that the distance is measured from. With
// delta_ set, JumpBy::update does the rest.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = destination_ - start_;
}

RefPtr<Action> JumpTo::clone() const {
    return JumpTo::create(duration_, destination_, height_, jumps_);
}

RefPtr<BezierBy> BezierBy::create(float duration, const BezierConfig& config) {
    return RefPtr<BezierBy>(new BezierBy(duration, config));
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) {
        return;
    }
    // Skips the polynomial at the end so that the node stops on the exact end point.
    if (t == 1.0f) {
        target_->setPosition(start_ + config_.endPosition);
        return;
    }
    // The cubic Bezier polynomial for one coordinate. The four weights add up to 1; at t = 0.5
    // they are 1/8, 3/8, 3/8 and 1/8.
    auto bezier = [t](float a, float b, float c, float d) {
        float u = 1 - t;
        return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
    };
    // The first point is 0 because the configuration holds offsets; start_ is added to the
    // finished result below.
    float x = bezier(0, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x);
    float y = bezier(0, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y);
    target_->setPosition(start_ + Vec2{x, y});
}

RefPtr<Action> BezierBy::clone() const {
    return BezierBy::create(duration_, config_);
}

RefPtr<BezierTo> BezierTo::create(float duration, const BezierConfig& config) {
    return RefPtr<BezierTo>(new BezierTo(duration, config));
}

// Turns the absolute points into offsets from the start that the base has just recorded. A node at
// 100 with an end of 150 gets an offset of 50. config_ is overwritten on each start, which is why
// the given points are kept in absolute_ and cloned from there.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    config_ = {absolute_.controlPoint1 - start_, absolute_.controlPoint2 - start_,
               absolute_.endPosition - start_};
}

RefPtr<Action> BezierTo::clone() const {
    return BezierTo::create(duration_, absolute_);
}

RefPtr<Blink> Blink::create(float duration, int blinks) {
    return RefPtr<Blink>(new Blink(duration, blinks));
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Remembered so that both a finished and an interrupted blink leave the node as they found it.
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) {
        return;
    }
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // One slice is one blink, hidden in its first half and shown in its second. With 2 blinks a
    // slice is 0.5 long: the node is hidden up to t = 0.25, shown until 0.5, then hidden again.
    float slice = 1.0f / static_cast<float>(blinks_);
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}

// Covers a stop in the hidden half of a blink, which would otherwise leave the node invisible. The
// visibility is restored before the base stop because target_ is still needed for it.
void Blink::stop() {
    if (target_) {
        target_->setVisible(originalVisible_);
    }
    ActionInterval::stop();
}

RefPtr<Action> Blink::clone() const {
    return Blink::create(duration_, blinks_);
}

RefPtr<DelayTime> DelayTime::create(float duration) {
    return RefPtr<DelayTime>(new DelayTime(duration));
}
RefPtr<Action> DelayTime::clone() const {
    return DelayTime::create(duration_);
}

// --- Sequence -----------------------------------------------------------------------------------

namespace {

// Lets the constructors, clones and updates of Sequence and Spawn use their children without null
// checks.
std::vector<RefPtr<FiniteTimeAction>> withoutNulls(std::vector<RefPtr<FiniteTimeAction>> actions) {
    std::erase_if(actions, [](const RefPtr<FiniteTimeAction>& action) { return !action; });
    return actions;
}

// Copies each child as well, so the clone of a combinator does not share child actions with the
// one it came from. The list must hold no nulls.
std::vector<RefPtr<FiniteTimeAction>> clones(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    copies.reserve(actions.size());
    for (const auto& action : actions) {
        copies.push_back(action->cloneFinite());
    }
    return copies;
}

// An unscoped enum, so its values convert directly to the bytes stored in states_, whose
// declaration in the header cannot name this file-local type.
enum ChildState : std::uint8_t { kNotStarted, kRunning, kFinished };

} // namespace

// Each child's start is the sum of the durations before it: durations 1, 0 and 2 give starts 0, 1
// and 1 and a total of 3. An empty list gives a sequence of length 0.
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(0), actions_(std::move(actions)) {
    float total = 0;
    for (const auto& action : actions_) {
        starts_.push_back(total);
        total += action->getDuration();
    }
    duration_ = total;
    states_.assign(actions_.size(), kNotStarted);
}

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Sequence>(new Sequence(withoutNulls(std::move(actions))));
}

// Children are not started here but in update, when their time comes, so that each one reads the
// node's state as the children before it left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    states_.assign(actions_.size(), kNotStarted);
}

void Sequence::update(float t) {
    // The sequence's time, handed to the child it falls in; children before it are completed
    // (so a frame that spans a boundary finishes one child and carries the rest into the next).
    // Past 1 (an overshooting easing) the last child is carried past its end and back, not ended:
    // it ends when the sequence does, at t = 1 exactly. A finished child stays finished: eased time
    // swinging back before the current child's start holds that child at its start, so "by"
    // children never run twice.
    bool overshoot = t > 1.0f;
    bool atEnd = t == 1.0f;
    // With children of length 1 and 2, t = 0.5 gives a time of 1.5: the first child is completed
    // and the second starts and gets 0.5 / 2 = 0.25.
    float time = t * duration_;
    Node* target = target_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (states_[i] == kFinished) {
            continue;
        }
        float start = starts_[i];
        float duration = actions_[i]->getDuration();
        bool last = i + 1 == actions_.size();
        if (states_[i] == kNotStarted) {
            // The first child starts whatever the time is, even below 0. At the end or past it the
            // time check is skipped, so that rounding cannot leave a late child unstarted, such as
            // an instant action in last place.
            if (!atEnd && !overshoot && i > 0 && time + kTimeEpsilon < start) {
                break;
            }
            takeOwnRun(actions_[i]);
            actions_[i]->startWithTarget(target);
            states_[i] = kRunning;
        }
        FiniteTimeAction& child = *actions_[i];
        // With two children of length 1, t = 1.1 finishes the first and gives the last a progress
        // of about 1.2. A last child of length 0 is finished at once instead, since its progress
        // would be a division by zero.
        bool reachesEnd = !(overshoot && last && duration > 0) &&
                          (atEnd || overshoot || time + kTimeEpsilon >= start + duration);
        if (reachesEnd) {
            // Marked before the update, because a callback in it may call Sequence::stop, which
            // then skips this child and leaves the single stop to the line below.
            states_[i] = kFinished;
            child.update(1.0f);
            child.stop();
        } else if (duration > 0) {
            // A child that starts on this frame's boundary starts at 0, not at a rounding error; only
            // the first child follows an easing below its start.
            float elapsed = time - start;
            float progress = std::fabs(elapsed) <= kTimeEpsilon ? 0.0f : elapsed / duration;
            child.update(i > 0 ? std::max(0.0f, progress) : progress);
        }
        // A child's callback may have stopped this sequence.
        if (!target_) {
            return;
        }
        // A child that is still running holds back the ones after it, so at most one child is
        // running between updates.
        if (!reachesEnd) {
            break;
        }
    }
}

// Only a running child needs stopping: finished ones were stopped in update, and the others were
// not started in this run. Marking it finished keeps a second call from stopping it again.
void Sequence::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (states_[i] == kRunning) {
            actions_[i]->stop();
            states_[i] = kFinished;
        }
    }
    ActionInterval::stop();
}

RefPtr<Action> Sequence::clone() const {
    // Goes straight to the constructor because actions_ was already cleared of nulls when this
    // sequence was created.
    return RefPtr<Sequence>(new Sequence(clones(actions_)));
}

// --- Spawn --------------------------------------------------------------------------------------

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(0), actions_(std::move(actions)) {
    for (const auto& action : actions_) {
        // Lengths of 1 and 3 give 3; without children the length stays 0.
        duration_ = std::max(duration_, action->getDuration());
    }
    finished_.assign(actions_.size(), 0);
}

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Spawn>(new Spawn(withoutNulls(std::move(actions))));
}

// Unlike in Sequence, all children start now and so read the node before any update has changed
// it. Two children that set the same property do not add up: while both run, the later one in the
// list overwrites the earlier.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), 0);
    for (auto& action : actions_) {
        takeOwnRun(action);
        action->startWithTarget(target);
    }
}

void Spawn::update(float t) {
    // Past 1 (an overshooting easing) the children that last as long as the spawn are carried past
    // their end and back; they end when the spawn does, at t = 1 exactly.
    bool overshoot = t > 1.0f;
    bool atEnd = t == 1.0f;
    // With children of length 1 and 2, t = 0.75 gives a time of 1.5: the first is completed and
    // the second gets 0.75. At t = 1.1 the second gets 1.1 and stays unfinished.
    float time = t * duration_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) {
            continue;
        }
        FiniteTimeAction& child = *actions_[i];
        float duration = child.getDuration();
        if (overshoot && duration > 0 && duration + kTimeEpsilon >= duration_) {
            child.update(time / duration);
        } else if (atEnd || overshoot || time + kTimeEpsilon >= duration) {
            // Set before the update so that a callback that stops the spawn does not have this
            // child stopped twice.
            finished_[i] = 1;
            child.update(1.0f);
            child.stop();
        } else {
            child.update(time / duration);
        }
        // A null target_ means that a child's callback has stopped the spawn, so the remaining
        // children must not be updated.
        if (!target_) {
            return;
        }
    }
}

// Children that are cut short are stopped where they are, without a last update to their end
// state.
void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            finished_[i] = 1;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

RefPtr<Action> Spawn::clone() const {
    return RefPtr<Spawn>(new Spawn(clones(actions_)));
}

// --- Repeat -------------------------------------------------------------------------------------

Repeat::Repeat(RefPtr<FiniteTimeAction> action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)), inner_(std::move(action)),
      times_(times) {}

// The constructor reads the duration through the pointer, so null is turned away first. A count of
// 0 becomes 1.
RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    if (!action) {
        return nullptr;
    }
    return RefPtr<Repeat>(new Repeat(std::move(action), times < 1 ? 1 : times));
}

// The inner action is started right away, which gives update and stop their rule: while completed_
// is below times_, a run of it is open.
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    takeOwnRun(inner_);
    inner_->startWithTarget(target);
}

void Repeat::update(float t) {
    // Progress in runs of the inner action: each whole run is completed and the inner action
    // restarted, so "by" actions add up and leftover time carries into the next run.
    float runs = t >= 1.0f ? static_cast<float>(times_) : t * static_cast<float>(times_);
    Node* target = target_;
    while (completed_ < times_ && (t >= 1.0f || static_cast<float>(completed_ + 1) <= runs + kTimeEpsilon)) {
        inner_->update(1.0f);
        inner_->stop();
        ++completed_;
        if (!target_) {
            return;
        }
        // After the last run the inner action stays stopped, and further updates do nothing until
        // the next start.
        if (completed_ < times_) {
            inner_->startWithTarget(target);
        }
    }
    if (completed_ < times_) {
        inner_->update(runs - static_cast<float>(completed_));
    }
}

void Repeat::stop() {
    // Once all runs are completed, update has already stopped the inner action.
    if (completed_ < times_) {
        inner_->stop();
    }
    ActionInterval::stop();
}

RefPtr<Action> Repeat::clone() const {
    return Repeat::create(inner_->cloneFinite(), times_);
}

// --- RepeatForever and Speed --------------------------------------------------------------------

RefPtr<RepeatForever> RepeatForever::create(RefPtr<ActionInterval> action) {
    if (!action) {
        return nullptr;
    }
    return RefPtr<RepeatForever>(new RepeatForever(std::move(action)));
}

void RepeatForever::startWithTarget(Node* target) {
    // There is no duration or progress to reset at this level; the inner action keeps its own.
    Action::startWithTarget(target);
    takeOwnRun(inner_);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // A zero-length action restarts once per frame; a longer one as often as the frame spans.
    for (int restarts = 0; target_ && inner_->isDone() && restarts < 1000; ++restarts) {
        // Read before the restart, which begins a new run. An inner action of length 1 that has
        // reached 2.5 leaves 1.5 for the runs that follow. The limit of 1000 restarts keeps a
        // single step finite when the inner length is tiny compared with dt.
        float leftover = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // A zero-length action would be done again at once, and a leftover within the tolerance is
        // only rounding, so both wait for the next frame.
        if (inner_->getDuration() <= 0 || leftover <= ActionInterval::kTimeEpsilon) {
            break;
        }
        inner_->step(leftover);
    }
}

void RepeatForever::stop() {
    // The inner action is stopped first, while this one still has its target.
    inner_->stop();
    Action::stop();
}

RefPtr<Action> RepeatForever::clone() const {
    return RepeatForever::create(inner_->cloneInterval());
}

RefPtr<Speed> Speed::create(RefPtr<ActionInterval> action, float speed) {
    if (!action) {
        return nullptr;
    }
    return RefPtr<Speed>(new Speed(std::move(action), speed));
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    takeOwnRun(inner_);
    inner_->startWithTarget(target);
}

void Speed::step(float dt) {
    // With a speed of 2, a frame of 0.1 advances the inner action by 0.2; with a speed of 0 it
    // stands still.
    inner_->step(dt * speed_);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

bool Speed::isDone() const {
    return inner_->isDone();
}

RefPtr<Action> Speed::clone() const {
    // Takes the speed in force now, including a change made through setSpeed.
    return Speed::create(inner_->cloneInterval(), speed_);
}

} // namespace engine
