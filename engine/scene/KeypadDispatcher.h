#pragma once
// The device's back and menu keys, delivered to every registered delegate, and the
// keyboard keys a desktop player uses (Enter, Space, the arrows), offered to the
// delegates latest first until one takes it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

enum class Key { Enter, Space, Left, Right };

// The script driver's and the options' name of a key ("enter", "space", "left",
// "right"); false for any other name.
bool keyFromName(const std::string& name, Key& key);

class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    // True when the delegate acted on the key, which then goes to no one else.
    virtual bool keyPressed(Key key) { return false; }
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
    // Offers the key to the delegates, the one added last first; true when one took it.
    bool dispatchKey(Key key);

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
