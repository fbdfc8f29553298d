/*
 * Each wrapper takes its duration from an inner interval action and passes time through its own
 * curve before the inner action is updated. The create functions refuse missing input, and clone
 * wraps a fresh copy of the inner action in the same curve. Where reverse is defined here, it
 * reverses the inner action and picks the curve to run it with. Curves may leave the range 0 to 1
 * on the way, as the back easings do.
 */
#include "engine/scene/EaseActions.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// Sets how far the back curves swing past their ends: about a tenth of the whole move.
constexpr float kBackOvershoot = 1.70158f;

IntervalAction* cloneInner(const IntervalAction* inner) {
    return static_cast<IntervalAction*>(inner->clone());
}
// May give null for an action that has no reverse; callers test for that before wrapping the
// result, so create's check does not fire.
IntervalAction* reverseInner(const IntervalAction* inner) {
    return static_cast<IntervalAction*>(inner->reverse());
}

}  // namespace

// startWithTarget and stop use inner_ unchecked, so create turns null away before construction.
EaseAction::EaseAction(IntervalAction* inner) : IntervalAction(inner ? inner->getDuration() : 0), inner_(inner) {}

void EaseAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::stop() {
    inner_->stop();
    IntervalAction::stop();
}

// Expands inside a create function: it needs a parameter named action, and returns null from that
// function when the check fails.
#define EASE_CREATE_GUARD(Class) \
    if (!ENGINE_CHECK(action != nullptr, #Class "::create given no action to ease")) return nullptr

EaseIn* EaseIn::create(IntervalAction* action, float rate) {
    EASE_CREATE_GUARD(EaseIn);
    return autoreleased(new EaseIn(action, rate));
}
float EaseIn::ease(float t) const {
    // The test keeps pow from a negative base, which gives NaN for fractional rates. Rate 2 turns
    // 0.5 into 0.25.
    return t <= 0 ? 0 : std::pow(t, rate_);
}
Action* EaseIn::clone() const {
    return create(cloneInner(inner_.get()), rate_);
}
Action* EaseIn::reverse() const {
    auto* r = reverseInner(inner_.get());
    // EaseOut inverts its rate again, so the reversed action still follows t^rate: EaseIn(2)
    // becomes EaseOut(0.5), and 0.5 still maps to 0.25.
    return r ? EaseOut::create(r, 1 / rate_) : nullptr;
}

EaseOut* EaseOut::create(IntervalAction* action, float rate) {
    EASE_CREATE_GUARD(EaseOut);
    return autoreleased(new EaseOut(action, rate));
}
float EaseOut::ease(float t) const {
    return t <= 0 ? 0 : std::pow(t, 1 / rate_);
}
Action* EaseOut::clone() const {
    return create(cloneInner(inner_.get()), rate_);
}
Action* EaseOut::reverse() const {
    auto* r = reverseInner(inner_.get());
    return r ? EaseIn::create(r, 1 / rate_) : nullptr;
}

EaseInOut* EaseInOut::create(IntervalAction* action, float rate) {
    EASE_CREATE_GUARD(EaseInOut);
    return autoreleased(new EaseInOut(action, rate));
}
float EaseInOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // With rate 2, 0.25 gives 0.125 and 0.75 gives 0.875. The halves mirror each other, which is
    // why reverse keeps both class and rate.
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2 - t, rate_);
}
Action* EaseInOut::clone() const {
    return create(cloneInner(inner_.get()), rate_);
}
Action* EaseInOut::reverse() const {
    auto* r = reverseInner(inner_.get());
    return r ? create(r, rate_) : nullptr;
}

EaseBackIn* EaseBackIn::create(IntervalAction* action) {
    EASE_CREATE_GUARD(EaseBackIn);
    return autoreleased(new EaseBackIn(action));
}
float EaseBackIn::ease(float t) const {
    if (t >= 1) return 1;
    // Negative until t reaches about 0.63; at 0.5 it is about -0.088, so the inner action must
    // accept times below 0.
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}
Action* EaseBackIn::clone() const {
    return create(cloneInner(inner_.get()));
}
Action* EaseBackIn::reverse() const {
    auto* r = reverseInner(inner_.get());
    return r ? EaseBackOut::create(r) : nullptr;
}

EaseBackOut* EaseBackOut::create(IntervalAction* action) {
    EASE_CREATE_GUARD(EaseBackOut);
    return autoreleased(new EaseBackOut(action));
}
float EaseBackOut::ease(float t) const {
    if (t >= 1) return 1;
    // Shifted to -1..0, this is EaseBackIn mirrored: 0.5 gives about 1.088. Swapping the two
    // classes in reverse therefore plays the motion exactly backwards.
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
Action* EaseBackOut::clone() const {
    return create(cloneInner(inner_.get()));
}
Action* EaseBackOut::reverse() const {
    auto* r = reverseInner(inner_.get());
    return r ? EaseBackIn::create(r) : nullptr;
}

EaseBounceOut* EaseBounceOut::create(IntervalAction* action) {
    EASE_CREATE_GUARD(EaseBounceOut);
    return autoreleased(new EaseBounceOut(action));
}
float EaseBounceOut::ease(float t) const {
    if (t >= 1) return 1;
    // 7.5625 is 2.75 squared, so this parabola reaches 1 just as its segment ends. The later arcs
    // also start at 1 and dip to 0.75, 0.9375 and 0.984375, so the pieces join without a jump.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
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
Action* EaseBounceOut::clone() const {
    return create(cloneInner(inner_.get()));
}

EaseSineOut* EaseSineOut::create(IntervalAction* action) {
    EASE_CREATE_GUARD(EaseSineOut);
    return autoreleased(new EaseSineOut(action));
}
float EaseSineOut::ease(float t) const {
    return t >= 1 ? 1 : std::sin(t * kPi / 2);
}
Action* EaseSineOut::clone() const {
    return create(cloneInner(inner_.get()));
}

EaseCurve* EaseCurve::create(IntervalAction* action, Curve curve) {
    EASE_CREATE_GUARD(EaseCurve);
    // Calling an empty std::function throws, and ease calls the curve unchecked, so an empty one
    // is refused here.
    if (!ENGINE_CHECK(bool(curve), "EaseCurve::create given no curve")) return nullptr;
    return autoreleased(new EaseCurve(action, std::move(curve)));
}
Action* EaseCurve::clone() const {
    return create(cloneInner(inner_.get()), curve_);
}

}  // namespace engine
