/*
 * Changes a node's properties as a function of the progress t. An action that depends on the
 * node's present state reads it in startWithTarget, after the base class has run, and update then
 * computes from that start value instead of adding to the last frame's result, so rounding does
 * not build up. The "To" actions turn their goal into a difference at the start, because only then
 * is the node's value known. clone passes on the parameters and not the recorded start, so a copy
 * reads its own when it is run.
 */
#include "engine/scene/IntervalActions.h"

#include <cmath>

#include "engine/scene/Autorelease.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Clamping before the cast keeps a t outside 0 to 1 from wrapping the byte: 260 becomes 255 and -3
// becomes 0. Values between are rounded to the nearest, so 127.6 gives 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

}  // namespace

// ---- Move ---------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

Action* MoveBy::clone() const {
    return create(duration_, delta_);
}
Action* MoveBy::reverse() const {
    return create(duration_, -delta_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleased(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
    // Must come first: it fills start_, which the subtraction below reads.
    MoveBy::startWithTarget(target);
    // Going from (10, 0) to (50, 20) gives the offset (40, 20), which the inherited update then
    // applies. Starting the action again works it out anew.
    delta_ = end_ - start_;
}

Action* MoveTo::clone() const {
    return create(duration_, end_);
}
// MoveBy's version would negate delta_, which holds no real offset until the action has started,
// so this steps past it to the base class's answer.
Action* MoveTo::reverse() const {
    return Action::reverse();
}

// ---- Scale --------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return autoreleased(new ScaleTo(duration, scale, scale));
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleTo(duration, sx, sy));
}

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // The difference is fixed here, so a scale set by other code during the action is overwritten
    // at the next update.
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

Action* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

ScaleBy* ScaleBy::create(float duration, float factor) {
    return autoreleased(new ScaleBy(duration, factor, factor));
}
ScaleBy* ScaleBy::create(float duration, float fx, float fy) {
    return autoreleased(new ScaleBy(duration, fx, fy));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // In this class endX_ and endY_ are factors, not final scales, so the differences ScaleTo has
    // just computed are replaced. A start of 2 with factor 3 gives 6 - 2 = 4, and the inherited
    // update ends at 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

Action* ScaleBy::clone() const {
    return create(duration_, endX_, endY_);
}
Action* ScaleBy::reverse() const {
    // A factor of 4 is undone by 0.25. Zero has no inverse, so it stays 0 and the division is
    // avoided.
    return create(duration_, endX_ != 0 ? 1 / endX_ : 0, endY_ != 0 ? 1 / endY_ : 0);
}

// ---- Rotate -------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, degrees));
}

void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getRotation();
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction is
    // enough to land within 180 either way. From 350 to 10 the difference is -340, which becomes
    // 20: the node ends at 370, the same direction as 10. Exactly 180 keeps its sign.
    float diff = std::fmod(end_ - start_, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    delta_ = diff;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

Action* RotateTo::clone() const {
    return create(duration_, end_);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new RotateBy(duration, degrees));
}

void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

Action* RotateBy::clone() const {
    return create(duration_, delta_);
}
Action* RotateBy::reverse() const {
    return create(duration_, -delta_);
}

// ---- Fade and tint ------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    // The 0 is only a filler: the true flag makes startWithTarget replace it with the node's own
    // opacity.
    return autoreleased(new FadeTo(duration, 0.0f, static_cast<float>(opacity), true));
}

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // FadeIn and FadeOut pass false and keep their fixed 0 or 255, so a half-faded node jumps to
    // that value when they begin.
    if (fromCurrent_) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(toByte(from_ + (to_ - from_) * t));
}

Action* FadeTo::clone() const {
    // to_ came in as a byte through create, so the cast back loses nothing.
    return create(duration_, static_cast<uint8_t>(to_));
}

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration));
}
Action* FadeIn::clone() const {
    return create(duration_);
}
Action* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration));
}
Action* FadeOut::clone() const {
    return create(duration_);
}
Action* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return autoreleased(new TintTo(duration, color));
}

void TintTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    // Each channel is mixed by itself: from 200 to 100 at t 0.25 gives 175.
    auto mix = [t](uint8_t a, uint8_t b) { return toByte(a + (float(b) - float(a)) * t); };
    target_->setColor({mix(start_.r, end_.r), mix(start_.g, end_.g), mix(start_.b, end_.b)});
}

Action* TintTo::clone() const {
    return create(duration_, end_);
}

// ---- Blink --------------------------------------------------------------------------

Blink* Blink::create(float duration, int times) {
    // A negative count becomes 0, which update treats as nothing to do before it divides by
    // times_.
    return autoreleased(new Blink(duration, times < 0 ? 0 : times));
}

void Blink::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_ || times_ == 0) return;
    // The end needs its own case: fmod would put t 1 at, or next to, the start of another blink
    // and could leave the node flipped.
    if (t >= 1) {
        target_->setVisible(originalVisible_);
        return;
    }
    // With two blinks a slice is 0.5 long. At t 0.6 the phase is 0.1, below 0.25, so the
    // visibility is flipped; at t 0.8 it is 0.3 and the original shows.
    float slice = 1.0f / times_;
    float phase = std::fmod(std::max(t, 0.0f), slice);
    bool flipped = phase < slice / 2;
    target_->setVisible(flipped ? !originalVisible_ : originalVisible_);
}

void Blink::stop() {
    // A stop in the flipped half would otherwise leave the node that way. It is done before the
    // base class's stop, while target_ can still be used.
    if (target_) target_->setVisible(originalVisible_);
    IntervalAction::stop();
}

Action* Blink::clone() const {
    return create(duration_, times_);
}
Action* Blink::reverse() const {
    return create(duration_, times_);
}

// ---- Bezier -------------------------------------------------------------------------

float BezierBy::bezierAt(float a, float b, float c, float d, float t) {
    // The four weights add up to 1. At t 0 all of it lies on a, at t 1 on d, and at t 0.5 they are
    // 1/8, 3/8, 3/8 and 1/8.
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return autoreleased(new BezierBy(duration, config));
}

void BezierBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const BezierConfig& c = config_;
    // The curve's first point is 0 because the config holds offsets; start_ is added once at the
    // end.
    float x = bezierAt(0, c.controlPoint1.x, c.controlPoint2.x, c.endPosition.x, t);
    float y = bezierAt(0, c.controlPoint1.y, c.controlPoint2.y, c.endPosition.y, t);
    target_->setPosition(start_ + Vec2(x, y));
}

Action* BezierBy::clone() const {
    return create(duration_, config_);
}

Action* BezierBy::reverse() const {
    // The same curve walked backwards, as offsets from its end.
    const BezierConfig& c = config_;
    // The control points change places because the walk begins at the far end. With points (20,
    // 50), (80, 50) and end (100, 0), the result is (-20, 50), (-80, 50) and end (-100, 0).
    BezierConfig r{c.controlPoint2 - c.endPosition, c.controlPoint1 - c.endPosition, -c.endPosition};
    return create(duration_, r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return autoreleased(new BezierTo(duration, config));
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // config_ is rebuilt from absolute_ at every start, and absolute_ is never changed, so a
    // second start from another place still reaches the same end. The base call above has to run
    // first to set start_.
    config_ = {absolute_.controlPoint1 - start_, absolute_.controlPoint2 - start_, absolute_.endPosition - start_};
}

Action* BezierTo::clone() const {
    return create(duration_, absolute_);
}
// Until the start config_ still holds absolute points, which BezierBy's version would take for
// offsets.
Action* BezierTo::reverse() const {
    return Action::reverse();
}

// ---- Card flip ----------------------------------------------------------------------

CardFlip* CardFlip::create(float duration, std::function<void()> atHalf) {
    return autoreleased(new CardFlip(duration, std::move(atHalf)));
}

void CardFlip::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startScaleX_ = target->getScaleX();
    // Cleared at each start, so the call-back runs once per run and not once per object.
    halfReached_ = false;
}

void CardFlip::update(float t) {
    if (!target_) return;
    float tc = std::clamp(t, 0.0f, 1.0f);
    // At t 0.25 the width is about 71 percent of the start. Only the cosine loses its sign, so a
    // node mirrored by a negative scale stays mirrored. The end sets the stored value itself, free
    // of cosine rounding.
    target_->setScaleX(tc >= 1 ? startScaleX_ : startScaleX_ * std::fabs(std::cos(kPi * tc)));
    // The test is "at or past", so a long frame that jumps from 0.4 to 1 still makes the call. The
    // flag is set first, so an update made from within the call-back cannot run it twice.
    if (!halfReached_ && tc >= 0.5f) {
        halfReached_ = true;
        if (atHalf_) {
            auto atHalf = atHalf_;  // the call-back may stop this action
            atHalf();
        }
    }
}

Action* CardFlip::clone() const {
    return create(duration_, atHalf_);
}
// The width is symmetric about the half (t 0.25 and 0.75 look alike), so the way back is the same
// action.
Action* CardFlip::reverse() const {
    return create(duration_, atHalf_);
}

// ---- Delay --------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}
Action* DelayTime::clone() const {
    return create(duration_);
}
Action* DelayTime::reverse() const {
    return create(duration_);
}

}  // namespace engine
