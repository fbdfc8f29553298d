#pragma once
// A retained call-back for a dialog button: when run it calls one method of a target
// object with one object argument. The callback keeps both target and argument alive
// while it exists, which is why screens clear the callbacks of the dialogs they keep
// before letting them go (otherwise the dialog would keep its screen alive).
#include <functional>

#include "engine/core/Ref.h"

class ButtonCallback : public engine::Ref {
public:
    using Call = std::function<void(engine::Ref* target, engine::Ref* argument)>;

    // `target` and `argument` may be null; both are retained.
    static ButtonCallback* create(engine::Ref* target, Call call, engine::Ref* argument = nullptr);
    template <class T>
    static ButtonCallback* create(T* target, void (T::*method)(engine::Ref*), engine::Ref* argument = nullptr) {
        return create(
            target, [method](engine::Ref* t, engine::Ref* a) { (static_cast<T*>(t)->*method)(a); }, argument);
    }
    // A call-back on an object that owns the callback itself (a dialog's own showOut
    // or shutOff): the object is not retained, or it could never be destroyed.
    static ButtonCallback* createUnretained(std::function<void()> call);

    // Runs the call; the callback and its target stay alive until it returns.
    void execute();

private:
    ButtonCallback(engine::Ref* target, Call call, engine::Ref* argument)
        : target_(target), argument_(argument), call_(std::move(call)) {}
    engine::RefPtr<engine::Ref> target_;
    engine::RefPtr<engine::Ref> argument_;
    Call call_;
};
