#pragma once
// An instant action that removes its node from the parent with clean-up (its actions
// and timers stop). It ends sequences whose node must disappear afterwards (exploding
// symbols, the lucky wheel). Its reverse is a hide; a copy is another RemoveClean.
#include "engine/scene/Action.h"

class RemoveClean : public engine::InstantAction {
public:
    static RemoveClean* create();
    void update(float t) override;
    engine::Action* clone() const override;
    engine::Action* reverse() const override;
};
