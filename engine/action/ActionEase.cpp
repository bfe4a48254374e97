/*
 * Bends the progress of a wrapped interval action. The inherited step turns time into t, update
 * passes the eased t to the inner action's update, and start and stop are forwarded to it. The
 * inner action is never stepped, so its own elapsed time stays at zero. Macros generate create and
 * clone for each easing, and the curves follow by hand.
 */
#include "engine/action/ActionEase.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;

// Four parabolas that meet at height 1. The factor 7.5625 is 2.75 squared, so the first reaches 1
// at t = 1 / 2.75. For t = 0.5 the second applies: 0.015625 + 0.75 = 0.765625.
float bounceOut(float t) {
    if (t < 1 / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

} // namespace

// The base is initialised before inner_, so the duration is read before the pointer is moved away.
ActionEase::ActionEase(RefPtr<ActionInterval> inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(std::move(inner)) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Must come before the start below, which would otherwise rebind an inner action that is still
    // running elsewhere.
    takeOwnRun(inner_);
    inner_->startWithTarget(target);
}

// Results of ease outside 0..1 are passed on unchanged; the back and elastic curves rely on that.
void ActionEase::update(float t) {
    // The ends are exact whatever the curve's arithmetic gives there.
    inner_->update(t <= 0 ? 0 : t >= 1 ? 1 : ease(t));
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// A null inner action gives a null easing, so the methods use inner_ unchecked. A clone copies the
// inner action too, so the two runs share no state.
#define TK_DEFINE_EASE(Name)                                                                                 \
    RefPtr<Name> Name::create(RefPtr<ActionInterval> inner) {                                                \
        return inner ? RefPtr<Name>(new Name(std::move(inner))) : nullptr;                                   \
    }                                                                                                        \
    RefPtr<Action> Name::clone() const {                                                                     \
        return Name::create(inner_->cloneInterval());                                                        \
    }

#define TK_DEFINE_RATE_EASE(Name)                                                                            \
    RefPtr<Name> Name::create(RefPtr<ActionInterval> inner, float rate) {                                    \
        return inner ? RefPtr<Name>(new Name(std::move(inner), rate)) : nullptr;                             \
    }                                                                                                        \
    RefPtr<Action> Name::clone() const {                                                                     \
        return Name::create(inner_->cloneInterval(), rate_);                                                 \
    }

#define TK_DEFINE_ELASTIC_EASE(Name)                                                                         \
    RefPtr<Name> Name::create(RefPtr<ActionInterval> inner, float period) {                                  \
        return inner ? RefPtr<Name>(new Name(std::move(inner), period)) : nullptr;                           \
    }                                                                                                        \
    RefPtr<Action> Name::clone() const {                                                                     \
        return Name::create(inner_->cloneInterval(), period_);                                               \
    }

TK_DEFINE_RATE_EASE(EaseIn)
TK_DEFINE_RATE_EASE(EaseOut)
TK_DEFINE_RATE_EASE(EaseInOut)
TK_DEFINE_EASE(EaseExponentialIn)
TK_DEFINE_EASE(EaseExponentialOut)
TK_DEFINE_EASE(EaseExponentialInOut)
TK_DEFINE_EASE(EaseSineIn)
TK_DEFINE_EASE(EaseSineOut)
TK_DEFINE_EASE(EaseSineInOut)
TK_DEFINE_EASE(EaseBackIn)
TK_DEFINE_EASE(EaseBackOut)
TK_DEFINE_EASE(EaseBackInOut)
TK_DEFINE_EASE(EaseBounceIn)
TK_DEFINE_EASE(EaseBounceOut)
TK_DEFINE_EASE(EaseBounceInOut)
TK_DEFINE_ELASTIC_EASE(EaseElasticIn)
TK_DEFINE_ELASTIC_EASE(EaseElasticOut)
TK_DEFINE_ELASTIC_EASE(EaseElasticInOut)

float EaseIn::ease(float t) const {
    return std::pow(t, rate_);
}
float EaseOut::ease(float t) const {
    return std::pow(t, 1 / rate_);
}
float EaseInOut::ease(float t) const {
    // Each half covers half the height. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875.
    t *= 2;
    return t < 1 ? 0.5f * std::pow(t, rate_) : 1.0f - 0.5f * std::pow(2 - t, rate_);
}

float EaseExponentialIn::ease(float t) const {
    // The curve starts at 2^-10, about 0.001, not at 0; the clamp in update makes the start exact.
    return std::pow(2.0f, 10 * (t - 1));
}
float EaseExponentialOut::ease(float t) const {
    return 1 - std::pow(2.0f, -10 * t);
}
float EaseExponentialInOut::ease(float t) const {
    t *= 2;
    // The halves meet at 0.5; t = 0.25 gives 0.015625 and t = 0.75 gives 0.984375.
    return t < 1 ? 0.5f * std::pow(2.0f, 10 * (t - 1)) : 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

float EaseSineIn::ease(float t) const {
    return 1 - std::cos(t * kPi / 2);
}
float EaseSineOut::ease(float t) const {
    return std::sin(t * kPi / 2);
}
float EaseSineInOut::ease(float t) const {
    // Half a cosine wave: t = 0.25 gives about 0.146.
    return -0.5f * (std::cos(kPi * t) - 1);
}

float EaseBackIn::ease(float t) const {
    // Negative until t reaches about 0.63, which pulls back first: t = 0.5 gives about -0.088.
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}
float EaseBackOut::ease(float t) const {
    // Shifting t makes this EaseBackIn turned around: t = 0.5 gives about 1.088.
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
float EaseBackInOut::ease(float t) const {
    // Each half is drawn at half height, so the larger overshoot keeps the dip at about 0.1, as in
    // EaseBackIn.
    constexpr float overshoot = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) {
        return t * t * ((overshoot + 1) * t - overshoot) / 2;
    }
    t -= 2;
    return t * t * ((overshoot + 1) * t + overshoot) / 2 + 1;
}

float EaseBounceIn::ease(float t) const {
    return 1 - bounceOut(1 - t);
}
float EaseBounceOut::ease(float t) const {
    return bounceOut(t);
}
float EaseBounceInOut::ease(float t) const {
    // Both halves run the full bounce at half height: t = 0.25 gives (1 - 0.765625) / 2, about
    // 0.117.
    return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : bounceOut(2 * t - 1) / 2 + 0.5f;
}

float EaseElasticIn::ease(float t) const {
    // The quarter period shift puts the sine at -1 when t is 1, so the curve ends at 1. The period
    // is a divisor and must not be zero.
    float s = period_ / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period_);
}

float EaseElasticOut::ease(float t) const {
    float s = period_ / 4;
    // With period 0.3 this would end near 1.0005, which the clamp in update turns into 1.
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period_) + 1;
}

float EaseElasticInOut::ease(float t) const {
    float period = period_ * 1.5f;
    float s = period / 4;
    // Progress now runs from -1 to 1, and both branches give 0.5 at the middle.
    t = t * 2 - 1;
    if (t < 0) {
        return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    }
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

} // namespace engine
