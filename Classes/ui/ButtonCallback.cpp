/*
 * Runs a stored function with its target and argument through execute.
 */
#include "Classes/ui/ButtonCallback.h"

#include "engine/scene/Autorelease.h"

ButtonCallback* ButtonCallback::create(engine::Ref* target, Call call, engine::Ref* argument) {
    return engine::autoreleased(new ButtonCallback(target, std::move(call), argument));
}

// Nothing is retained here: what the call captures by plain pointer must still exist when it runs.
ButtonCallback* ButtonCallback::createUnretained(std::function<void()> call) {
    return create(nullptr, [call = std::move(call)](engine::Ref*, engine::Ref*) { call(); });
}

void ButtonCallback::execute() {
    // An empty function would throw when called.
    if (!call_) return;
    engine::RefPtr<ButtonCallback> keep(this);  // the call may drop the last reference
    engine::RefPtr<engine::Ref> target = target_;
    call_(target.get(), argument_.get());
}
