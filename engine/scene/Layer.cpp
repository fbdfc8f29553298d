/*
 * Keeps the layer's entry in the director's touch dispatcher in step with two conditions: touch is
 * switched on and the node is running. registered_ records whether that entry exists, and
 * updateRegistration compares it with the wanted state, so calling it again with nothing changed
 * does nothing.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"

namespace engine {

Layer* Layer::create() {
    return autoreleased(new Layer());
}

Layer::Layer() {
    setContentSize(Director::shared().getVisibleSize());
}

Layer::~Layer() {
    if (registered_) Director::shared().getTouchDispatcher().removeHandler(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    updateRegistration();
}

void Layer::setTouchPriority(int priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    if (registered_) {
        // Clearing the flag sends updateRegistration down its add branch, which passes the new
        // priority. An unregistered layer just keeps the value for its next registration.
        registered_ = false;
        updateRegistration();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows == swallowsTouches_) return;
    swallowsTouches_ = swallows;
    if (registered_) {
        registered_ = false;
        updateRegistration();
    }
}

void Layer::enterEngine() {
    // The base call comes first because updateRegistration reads isRunning().
    Node::enterEngine();
    updateRegistration();
}

void Layer::exitEngine() {
    Node::exitEngine();
    if (registered_) {
        Director::shared().getTouchDispatcher().removeHandler(this);
        registered_ = false;
    }
}

void Layer::updateRegistration() {
    TouchDispatcher& dispatcher = Director::shared().getTouchDispatcher();
    bool wanted = touchEnabled_ && isRunning();
    if (wanted && !registered_) {
        dispatcher.addHandler(this, touchPriority_, swallowsTouches_, this);
        registered_ = true;
    } else if (!wanted && registered_) {
        dispatcher.removeHandler(this);
        registered_ = false;
    }
}

}  // namespace engine
