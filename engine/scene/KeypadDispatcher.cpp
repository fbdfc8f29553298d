/*
 * Passes key events to registered delegates, kept in the order they were added. Each pass walks
 * its own copy of entries_, so a delegate may add or remove delegates while it is being called.
 * List and copies share the same Entry objects, which is how a removal reaches a pass already
 * under way: it sets removed, and the pass tests that before each call. Offers that can be taken
 * go from the newest to the oldest; dispatch goes from the oldest to the newest.
 */
#include "engine/scene/KeypadDispatcher.h"

#include <algorithm>

namespace engine {

// The match is exact, including case, and key is left untouched when nothing matches.
bool keyFromName(const std::string& name, Key& key) {
    static const struct {
        const char* name;
        Key key;
    } names[] = {{"enter", Key::Enter}, {"space", Key::Space}, {"left", Key::Left}, {"right", Key::Right}};
    for (const auto& n : names) {
        if (name == n.name) {
            key = n.key;
            return true;
        }
    }
    return false;
}

KeypadDelegate::~KeypadDelegate() = default;

KeypadDispatcher::~KeypadDispatcher() = default;

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    // Adding a delegate twice keeps its first place in the order; to bring it to the top, remove
    // it and add it again.
    for (auto& e : entries_)
        if (e->delegate == delegate && !e->removed) return;
    // The cast gives null for a delegate that is not a Ref. Nothing then keeps it alive, so its
    // owner must remove it before destroying it.
    entries_.push_back(std::make_shared<Entry>(Entry{delegate, RefPtr<Ref>(dynamic_cast<Ref*>(delegate))}));
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e->delegate == delegate && !e->removed; });
    if (it == entries_.end()) return;
    auto entry = *it;  // the delegate may be released (and destroyed) right here
    entry->removed = true;
    entries_.erase(it);
}

void KeypadDispatcher::removeAllDelegates() {
    // The list is emptied before anything is released, so a delegate whose destructor calls back
    // in here finds no entries. The delegates are let go when doomed leaves scope.
    auto doomed = std::move(entries_);
    entries_.clear();
    for (auto& e : doomed) e->removed = true;
}

size_t KeypadDispatcher::delegateCount() const {
    return entries_.size();
}

bool KeypadDispatcher::dispatchBackClicked() {
    auto pass = entries_;  // retains each entry (and its delegate) for the pass
    for (auto it = pass.rbegin(); it != pass.rend(); ++it) {
        if (!(*it)->removed && (*it)->delegate->keyBackPressed()) return true;
    }
    // dispatch copies the list afresh, so this round works on the delegates as the offers above
    // left them.
    dispatch(true);
    return false;
}
void KeypadDispatcher::dispatchMenuClicked() {
    dispatch(false);
}

bool KeypadDispatcher::dispatchKey(Key key) {
    auto pass = entries_;  // retains each entry (and its delegate) for the pass
    for (auto it = pass.rbegin(); it != pass.rend(); ++it) {
        if (!(*it)->removed && (*it)->delegate->keyPressed(key)) return true;
    }
    return false;
}

void KeypadDispatcher::dispatch(bool back) {
    auto pass = entries_;  // retains each entry (and its delegate) for the pass
    for (auto& entry : pass) {
        if (entry->removed) continue;
        if (back) {
            entry->delegate->keyBackClicked();
        } else {
            entry->delegate->keyMenuClicked();
        }
    }
}

}  // namespace engine
