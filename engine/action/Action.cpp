/*
 * Turns frame times into progress: half a second into a two second interval gives 0.25.
 */
#include "engine/action/Action.h"

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    if (isDone()) {
        // A zero duration ends here at its first step, before the division.
        update(1.0f);
        return;
    }
    update(static_cast<float>(elapsed_ / duration_));
}

void ActionInstant::step(float) {
    if (done_) {
        return;
    }
    done_ = true;
    update(1.0f);
}

} // namespace engine
