#pragma once
// Actions that take time: move, scale, rotate, fade, tint, blink, Bézier, card flip, delay.
// These are small variations on one theme, so they share a file; each is one class.
// Every `create` returns an autoreleased action; timing rules are in Action.h.
#include <functional>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Action.h"

namespace engine {

class MoveBy : public IntervalAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
    Action* reverse() const override;

protected:
    MoveBy(float duration, const Vec2& delta) : IntervalAction(duration), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, {}), end_(position) {}
    Vec2 end_;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

protected:
    ScaleTo(float duration, float sx, float sy) : IntervalAction(duration), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale the node had when the action started.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    ScaleBy(float duration, float fx, float fy) : ScaleTo(duration, fx, fy) {}
};

// Turns to an angle by the shorter way round (at most 180 degrees).
class RotateTo : public IntervalAction {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    RotateTo(float duration, float degrees) : IntervalAction(duration), end_(degrees) {}
    float end_;
    float start_ = 0, delta_ = 0;
};

// Turns by an angle in degrees, clockwise when positive; any size (3600 is ten turns).
class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    RotateBy(float duration, float degrees) : IntervalAction(duration), delta_(degrees) {}
    float delta_;
    float start_ = 0;
};

// From the opacity at the start to a target opacity.
class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

protected:
    FadeTo(float duration, float from, float to, bool fromCurrent)
        : IntervalAction(duration), from_(from), to_(to), fromCurrent_(fromCurrent) {}
    float from_, to_;
    bool fromCurrent_;
};

// From fully transparent to opaque, whatever the opacity was.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    Action* clone() const override;
    Action* reverse() const override;

private:
    explicit FadeIn(float duration) : FadeTo(duration, 0, 255, false) {}
};

// From opaque to fully transparent, whatever the opacity was.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    Action* clone() const override;
    Action* reverse() const override;

private:
    explicit FadeOut(float duration) : FadeTo(duration, 255, 0, false) {}
};

class TintTo : public IntervalAction {
public:
    static TintTo* create(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    TintTo(float duration, const Color3B& color) : IntervalAction(duration), end_(color) {}
    Color3B end_;
    Color3B start_;
};

// Toggles visibility `times` times over the duration: each blink spends its first half
// with the visibility flipped and its second half as it was. When the action ends or
// is stopped the node's visibility is what it was before the action.
class Blink : public IntervalAction {
public:
    static Blink* create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    Blink(float duration, int times) : IntervalAction(duration), times_(times) {}
    int times_;
    bool originalVisible_ = true;
};

// A cubic Bézier curve from the start position: two control points and an end point.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The points are offsets from where the node starts.
class BezierBy : public IntervalAction {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
    Action* reverse() const override;
    // The cubic Bézier value of one coordinate.
    static float bezierAt(float a, float b, float c, float d, float t);

protected:
    BezierBy(float duration, const BezierConfig& config) : IntervalAction(duration), config_(config) {}
    BezierConfig config_;
    Vec2 start_;
};

// The points are positions in the node's parent.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    BezierTo(float duration, const BezierConfig& config) : BezierBy(duration, config), absolute_(config) {}
    BezierConfig absolute_;
};

// A card turning over about its vertical axis, 180 degrees: the width as seen follows
// |cos(180° × t)| of the scale x the node started with, so it narrows to nothing at the
// half and widens back. At the half, `atHalf` runs once: the moment to hide the back and
// show the face. The scale x is restored at the end.
class CardFlip : public IntervalAction {
public:
    static CardFlip* create(float duration, std::function<void()> atHalf = {});
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    CardFlip(float duration, std::function<void()> atHalf) : IntervalAction(duration), atHalf_(std::move(atHalf)) {}
    std::function<void()> atHalf_;
    float startScaleX_ = 1;
    bool halfReached_ = false;
};

class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float duration);
    Action* clone() const override;
    Action* reverse() const override;

private:
    explicit DelayTime(float duration) : IntervalAction(duration) {}
};

}  // namespace engine
