#pragma once
// The device's back and menu keys, delivered to every registered delegate.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;
    ~KeypadDispatcher();

    // A delegate that is also a Ref is retained until it is removed.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    size_t delegateCount() const;

    // The host's entry points. Delegates added or removed during a dispatch take
    // effect after it (a removed one is not called).
    void dispatchBackClicked();
    void dispatchMenuClicked();

private:
    struct Entry {
        KeypadDelegate* delegate;
        RefPtr<Ref> keepAlive;
        bool removed = false;
    };
    void dispatch(bool back);
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
