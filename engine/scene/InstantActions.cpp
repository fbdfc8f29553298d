/*
 * Carries out one-shot changes to a node: each update does its whole effect at once and ignores
 * the time it is given. Place, Show, Hide and RemoveSelf do nothing without a target_, while
 * CallFunc passes the pointer on as it is. clone builds a new autoreleased action from the stored
 * parameters. Show and Hide reverse into each other, and CallFunc reverses into a copy of itself.
 */
#include "engine/scene/InstantActions.h"

#include "engine/scene/Autorelease.h"
#include "engine/scene/Node.h"

namespace engine {

Place* Place::create(const Vec2& position) {
    return autoreleased(new Place(position));
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}
Action* Place::clone() const {
    return create(position_);
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Action* Show::clone() const {
    return create();
}
Action* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Action* Hide::clone() const {
    return create();
}
Action* Hide::reverse() const {
    return Show::create();
}

CallFunc* CallFunc::create(std::function<void()> function) {
    // The wrapper gives both overloads one stored signature. It is never empty itself, even around
    // an empty function, so the test in update would not catch that case and the wrapper needs its
    // own.
    return autoreleased(new CallFunc([f = std::move(function)](Node*) {
        if (f) f();
    }));
}
CallFunc* CallFunc::create(std::function<void(Node*)> function) {
    return autoreleased(new CallFunc(std::move(function)));
}

void CallFunc::update(float) {
    if (!function_) return;
    // The function may stop this very action (and so drop it); keep both alive.
    RefPtr<CallFunc> keep(this);
    auto function = function_;
    function(target_);
}

Action* CallFunc::clone() const {
    return autoreleased(new CallFunc(function_));
}
Action* CallFunc::reverse() const {
    return clone();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return autoreleased(new RemoveSelf(cleanup));
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(cleanup_);
}
Action* RemoveSelf::clone() const {
    return create(cleanup_);
}

}  // namespace engine
