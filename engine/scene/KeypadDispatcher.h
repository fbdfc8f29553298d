#pragma once
// The device's back and menu keys, and the keyboard keys a desktop player uses (Enter,
// Space, the arrows).
//
// - Enter, Space and the arrows are offered to the delegates latest first until one
//   takes the key (keyPressed).
// - The back key is first offered the same way (keyBackPressed), so whatever stands on
//   top (a dialog) can take it; when no one takes it, every delegate hears it
//   (keyBackClicked), which is the screen's own back.
// - The menu key goes to every delegate.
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
    // The back key, before anyone hears keyBackClicked: true when the delegate acted on
    // it (closed a dialog), and then no one else hears it at all.
    virtual bool keyBackPressed() { return false; }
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
    // The back key: keyBackPressed latest first until one takes it, else keyBackClicked
    // to every delegate. True when a delegate took it in keyBackPressed.
    bool dispatchBackClicked();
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
