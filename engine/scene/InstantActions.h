#pragma once
// Actions that happen at one moment: place, show, hide, call back, remove.
// They fire on their first step (see Action.h). Each `create` returns an autoreleased action.
#include <functional>

#include "engine/core/Geometry.h"
#include "engine/scene/Action.h"

namespace engine {

class Place : public InstantAction {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Action* clone() const override;

private:
    explicit Place(const Vec2& position) : position_(position) {}
    Vec2 position_;
};

class Show : public InstantAction {
public:
    static Show* create();
    void update(float t) override;
    Action* clone() const override;
    Action* reverse() const override;
};

class Hide : public InstantAction {
public:
    static Hide* create();
    void update(float t) override;
    Action* clone() const override;
    Action* reverse() const override;
};

// Runs a function once. Capture what it needs; it runs on the main thread.
class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> function);
    // The function receives the node the action runs on.
    static CallFunc* create(std::function<void(Node*)> function);
    void update(float t) override;
    Action* clone() const override;
    Action* reverse() const override;

private:
    explicit CallFunc(std::function<void(Node*)> function) : function_(std::move(function)) {}
    std::function<void(Node*)> function_;
};

// Removes the node from its parent, with clean-up unless told otherwise.
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    Action* clone() const override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

}  // namespace engine
