#pragma once
// Easings: wrap an interval action and bend its time. The wrapped action sees f(t)
// instead of t; f(0) is applied on start. Each `create` returns an autoreleased action.
//
//   EaseIn(rate)       t^rate
//   EaseOut(rate)      t^(1/rate)
//   EaseInOut(rate)    (2t)^rate / 2 in the first half, 1 - (2 - 2t)^rate / 2 after
//   EaseBackIn         t²((s + 1)t − s), s = 1.70158: pulls back a little, then goes
//   EaseBackOut        overshoots a little and settles
//   EaseBounceOut      lands with three shrinking bounces
//   EaseSineOut        sin(t × π/2)
//   EaseCurve          any function of t (the lucky wheel's turn)
#include <functional>

#include "engine/scene/Action.h"

namespace engine {

class EaseAction : public IntervalAction {
public:
    void startWithTarget(Node* target) override;
    void applyStart() override { update(0); }
    void update(float t) override { inner_->update(ease(t)); }
    void stop() override;
    IntervalAction* getInnerAction() const { return inner_.get(); }
    // The eased time for t.
    virtual float ease(float t) const = 0;

protected:
    explicit EaseAction(IntervalAction* inner);
    RefPtr<IntervalAction> inner_;
};

class EaseRateAction : public EaseAction {
public:
    float getRate() const { return rate_; }

protected:
    EaseRateAction(IntervalAction* inner, float rate) : EaseAction(inner), rate_(rate) {}
    float rate_;
};

class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(IntervalAction* action, float rate);
    float ease(float t) const override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    using EaseRateAction::EaseRateAction;
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(IntervalAction* action, float rate);
    float ease(float t) const override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    using EaseRateAction::EaseRateAction;
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(IntervalAction* action, float rate);
    float ease(float t) const override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    using EaseRateAction::EaseRateAction;
};

class EaseBackIn : public EaseAction {
public:
    static EaseBackIn* create(IntervalAction* action);
    float ease(float t) const override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    using EaseAction::EaseAction;
};

class EaseBackOut : public EaseAction {
public:
    static EaseBackOut* create(IntervalAction* action);
    float ease(float t) const override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    using EaseAction::EaseAction;
};

class EaseBounceOut : public EaseAction {
public:
    static EaseBounceOut* create(IntervalAction* action);
    float ease(float t) const override;
    Action* clone() const override;

private:
    using EaseAction::EaseAction;
};

class EaseSineOut : public EaseAction {
public:
    static EaseSineOut* create(IntervalAction* action);
    float ease(float t) const override;
    Action* clone() const override;

private:
    using EaseAction::EaseAction;
};

class EaseCurve : public EaseAction {
public:
    using Curve = std::function<float(float)>;
    static EaseCurve* create(IntervalAction* action, Curve curve);
    float ease(float t) const override { return curve_(t); }
    Action* clone() const override;

private:
    EaseCurve(IntervalAction* inner, Curve curve) : EaseAction(inner), curve_(std::move(curve)) {}
    Curve curve_;
};

}  // namespace engine
