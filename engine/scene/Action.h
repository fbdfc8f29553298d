#pragma once
// The base of every action: something that changes a node over time.
//
// Timing, the same for every action:
// - Starting an action (Node::runAction) captures what it starts from and applies its
//   state at t = 0 at once, so a fade that starts transparent is transparent in the
//   very frame it was started. Instant actions do nothing on start.
// - Every frame the action manager calls step(dt): elapsed += dt, t = elapsed /
//   duration clamped to [0, 1], then update(t). A duration of 0 steps straight to t = 1.
// - An action is done once elapsed reaches its duration (within a microsecond, so 30
//   frames of 1/60 s end a 0.5 s action); then the manager calls stop() and drops it.
// - Instant actions fire on their first step (the next frame when run alone; at their
//   place in time inside a sequence).
// - update(t) of interval actions accepts t outside [0, 1] (easings overshoot).
// - An action runs on one node at a time; run a clone() on another node.
#include "engine/core/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    // Time within which an action counts as having reached its end, in seconds.
    static constexpr double kTimeEpsilon = 1e-6;

    // Captures the target and what the action starts from; applies nothing.
    virtual void startWithTarget(Node* target);
    // Applies the state at the start (t = 0 for interval actions; nothing for instant ones).
    virtual void applyStart() {}
    virtual void step(float dt) = 0;
    // Applies the state at time fraction t.
    virtual void update(float t) {}
    virtual bool isDone() const = 0;
    // Called once when the action ends or is stopped; the target is forgotten.
    virtual void stop();
    // A fresh, unstarted copy.
    virtual Action* clone() const = 0;
    // The action that undoes this one, or nullptr (with a log line) when there is none.
    virtual Action* reverse() const;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;  // not owned: the node owns its actions through the manager
    int tag_ = kInvalidTag;
};

// An action with a duration. Subclasses implement update(t).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    // Instant actions have no duration and fire only on a step.
    virtual bool isInstant() const { return false; }

protected:
    float duration_ = 0;
};

class IntervalAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void applyStart() override { update(0); }
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    explicit IntervalAction(float duration);
    double elapsed_ = 0;
};

class InstantAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    bool isInstant() const override { return true; }
    // Does the action's work; subclasses override (update(t) is called with 1).
    void update(float t) override {}

private:
    bool done_ = false;
};

}  // namespace engine
