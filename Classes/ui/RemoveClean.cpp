/*
 * Removes the target node as soon as the action is updated, whatever the progress value, and does
 * nothing without a target.
 */
#include "Classes/ui/RemoveClean.h"

#include "engine/scene/InstantActions.h"
#include "engine/scene/Node.h"

RemoveClean* RemoveClean::create() {
    return engine::makeAutoreleased<RemoveClean>();
}

void RemoveClean::update(float) {
    if (engine::Node* node = getTarget()) node->removeFromParent(true);
}

engine::Action* RemoveClean::clone() const {
    return create();
}

engine::Action* RemoveClean::reverse() const {
    // A removal cannot be undone by an action, so hiding stands in for it.
    return engine::Hide::create();
}
