/*
 * Keeps the clock shared by timed actions: starting resets it, each step turns elapsed time into
 * the fraction given to update(), and isDone() reads the same clock.
 */
#include "engine/scene/Action.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

Action* Action::reverse() const {
    log("Action::reverse this action has no reverse");
    return nullptr;
}

IntervalAction::IntervalAction(float duration) {
    duration_ = std::max(duration, 0.0f);
}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void IntervalAction::step(float dt) {
    elapsed_ += dt;
    // t stays exactly 1 for a zero duration or within kTimeEpsilon of the end; otherwise 0.2 s
    // into a 0.5 s action gives 0.4.
    float t = 1;
    if (duration_ > 0 && elapsed_ + kTimeEpsilon < duration_)
        t = static_cast<float>(std::max(elapsed_, 0.0) / duration_);
    update(t);
}

bool IntervalAction::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void InstantAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void InstantAction::step(float dt) {
    done_ = true;
    update(1);
}

}  // namespace engine
