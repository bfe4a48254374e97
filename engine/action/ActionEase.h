/*
 * Declares interval actions that change the pace of another interval action. A caller wraps an
 * action with a class's create and runs the result in its place; the base class handles time,
 * target and ownership, and each easing supplies only its curve in ease. Two intermediate classes
 * hold the rate or the period. The macros stamp out the concrete classes, whose bodies must be
 * defined to match.
 */
#pragma once
// Easings: each wraps an interval action and bends its progress. Every easing maps 0 to 0 and 1 to
// 1 exactly, so an eased action still ends at its end value exactly.

#include "engine/action/Action.h"

namespace engine {

// Being an ActionInterval itself, an easing can be wrapped in another easing.
class ActionEase : public ActionInterval {
public:
    // May replace inner_ with a copy if that action already has a target.
    void startWithTarget(Node* target) override;
    // Expects linear progress and applies the curve itself, so callers must not ease t beforehand.
    void update(float t) override;
    // Clears the inner action's target as well, so a later start can reuse it without a copy.
    void stop() override;
    // The easing keeps ownership. Fetch the pointer again after a start, since the inner action
    // may have been swapped.
    ActionInterval* getInnerAction() const { return inner_.get(); }
    // The eased progress for t strictly between 0 and 1.
    virtual float ease(float t) const = 0;

protected:
    // Takes over the inner duration once; changing the inner action's duration later does not
    // alter the easing's length.
    explicit ActionEase(RefPtr<ActionInterval> inner);

    RefPtr<ActionInterval> inner_;
};

// Easings with a rate (t to the power of rate).
class EaseRateAction : public ActionEase {
protected:
    EaseRateAction(RefPtr<ActionInterval> inner, float rate) : ActionEase(std::move(inner)), rate_(rate) {}

    // The exponent in EaseIn and its reciprocal in EaseOut; a rate of 1 leaves progress linear.
    float rate_;
};

// The constructor is protected so that outside code goes through create, which turns away a null
// inner action.
#define TK_DECLARE_EASE(Name)                                                                                \
    class Name : public ActionEase {                                                                         \
    public:                                                                                                  \
        static RefPtr<Name> create(RefPtr<ActionInterval> inner);                                            \
        float ease(float t) const override;                                                                  \
        RefPtr<Action> clone() const override;                                                               \
                                                                                                             \
    protected:                                                                                               \
        explicit Name(RefPtr<ActionInterval> inner) : ActionEase(std::move(inner)) {}                        \
    };

// Unlike the elastic period, the rate has no default and must be given.
#define TK_DECLARE_RATE_EASE(Name)                                                                           \
    class Name : public EaseRateAction {                                                                     \
    public:                                                                                                  \
        static RefPtr<Name> create(RefPtr<ActionInterval> inner, float rate);                                \
        float ease(float t) const override;                                                                  \
        RefPtr<Action> clone() const override;                                                               \
                                                                                                             \
    protected:                                                                                               \
        Name(RefPtr<ActionInterval> inner, float rate) : EaseRateAction(std::move(inner), rate) {}           \
    };

// Each name listed needs its counterpart line in ActionEase.cpp and its own ease body, or the
// program does not link once the class is used.
TK_DECLARE_RATE_EASE(EaseIn)
TK_DECLARE_RATE_EASE(EaseOut)
TK_DECLARE_RATE_EASE(EaseInOut)
TK_DECLARE_EASE(EaseExponentialIn)
TK_DECLARE_EASE(EaseExponentialOut)
TK_DECLARE_EASE(EaseExponentialInOut)
TK_DECLARE_EASE(EaseSineIn)
TK_DECLARE_EASE(EaseSineOut)
TK_DECLARE_EASE(EaseSineInOut)
TK_DECLARE_EASE(EaseBackIn)
TK_DECLARE_EASE(EaseBackOut)
TK_DECLARE_EASE(EaseBackInOut)
TK_DECLARE_EASE(EaseBounceIn)
TK_DECLARE_EASE(EaseBounceOut)
TK_DECLARE_EASE(EaseBounceInOut)

#undef TK_DECLARE_EASE
#undef TK_DECLARE_RATE_EASE

// Elastic easings; the period is in units of the action's progress.
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return period_; }

protected:
    EaseElastic(RefPtr<ActionInterval> inner, float period) : ActionEase(std::move(inner)), period_(period) {}

    // In EaseElasticIn and EaseElasticOut a period of 0.3 gives 1 / 0.3, about 3.3, swings over
    // the action, however many seconds it lasts. EaseElasticInOut stretches it by 1.5.
    float period_;
};

// The inherited constructor stays protected, as in EaseElastic, so create is again the way in.
#define TK_DECLARE_ELASTIC_EASE(Name)                                                                        \
    class Name : public EaseElastic {                                                                        \
    public:                                                                                                  \
        static RefPtr<Name> create(RefPtr<ActionInterval> inner, float period = 0.3f);                       \
        float ease(float t) const override;                                                                  \
        RefPtr<Action> clone() const override;                                                               \
                                                                                                             \
    protected:                                                                                               \
        using EaseElastic::EaseElastic;                                                                      \
    };

TK_DECLARE_ELASTIC_EASE(EaseElasticIn)
TK_DECLARE_ELASTIC_EASE(EaseElasticOut)
TK_DECLARE_ELASTIC_EASE(EaseElasticInOut)

#undef TK_DECLARE_ELASTIC_EASE

} // namespace engine
