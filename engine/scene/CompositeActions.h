#pragma once
// Actions made of actions: sequence, spawn, repeat, repeat forever, speed.
// They keep a reference to their children. Each `create` returns an autoreleased action.
//
// A sequence runs its children one after another on one clock: the time one child
// overruns its end is carried into the next, and instant children fire at their place
// in time (a 0.5 s move followed by a call-back calls back in the frame that ends the
// move). A spawn runs its children together and lasts as long as its longest child.
#include <initializer_list>
#include <vector>

#include "engine/scene/Action.h"

namespace engine {

class Sequence : public IntervalAction {
public:
    // Null entries are skipped; an empty sequence is done on its first step.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void applyStart() override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<float> startTimes_;
    size_t current_ = 0;  // the child the time is in
    bool currentStarted_ = false;
};

class Spawn : public IntervalAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void applyStart() override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
};

// Runs the action `times` times; each run starts from where the last one ended.
class Repeat : public IntervalAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void applyStart() override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
    Action* reverse() const override;
    unsigned getCompletedRuns() const { return completed_; }

private:
    Repeat(FiniteTimeAction* action, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerStarted_ = false;
};

// Runs an action again and again until stopped. An inner action of no duration runs
// once per frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void applyStart() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    Action* clone() const override;
    Action* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }
    unsigned getCompletedRuns() const { return completed_; }

private:
    explicit RepeatForever(FiniteTimeAction* action) : inner_(action) {}
    RefPtr<FiniteTimeAction> inner_;
    unsigned completed_ = 0;
};

// Runs an action faster (speed > 1) or slower.
class Speed : public Action {
public:
    static Speed* create(Action* action, float speed);
    void startWithTarget(Node* target) override;
    void applyStart() override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    Action* clone() const override;
    Action* reverse() const override;
    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

private:
    Speed(Action* action, float speed) : inner_(action), speed_(speed) {}
    RefPtr<Action> inner_;
    float speed_;
};

}  // namespace engine
