/*
 * Routes each touch id to the handlers that claimed it when it began. touchBegan() asks the
 * registered handlers in order and stores the claimants; deliver() sends later events to those
 * alone. dispatching_ counts nested dispatches: while it is above 0, removals just set a flag and
 * additions wait in pending_, and finishDispatch() applies both when the outermost one ends.
 * Entries are shared between the lists and the claimants, so a flag set through one is seen by the
 * others.
 */
#include "engine/scene/TouchDispatcher.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

// A handler that dies still registered would be called through a dangling pointer.
TouchHandler::~TouchHandler() {
    Director::shared().getTouchDispatcher().removeHandler(this);
}

TouchDispatcher::~TouchDispatcher() = default;

bool TouchDispatcher::ownerAcceptsTouches(const Node* owner) {
    return !owner || (owner->isRunning() && owner->isVisibleOnScreen());
}

void TouchDispatcher::insertEntry(std::shared_ptr<Entry> entry) {
    // Before the first handler of the same or a higher number: ascending priority,
    // and among equals the newest first.
    auto at = std::find_if(entries_.begin(), entries_.end(),
                           [&](const std::shared_ptr<Entry>& e) { return e->priority >= entry->priority; });
    // With priorities 0, 5 and 10 present, a new 5 lands ahead of the old 5.
    entries_.insert(at, std::move(entry));
}

void TouchDispatcher::addHandler(TouchHandler* handler, int priority, bool swallows, Node* owner) {
    if (!handler) return;
    // Keeps a handler to one live registration. Touches claimed under the old entry are given up,
    // since that entry is now flagged as removed.
    removeHandler(handler);
    auto entry = std::make_shared<Entry>(Entry{handler, priority, swallows, owner});
    if (dispatching_ > 0) {
        pending_.push_back(std::move(entry));
    } else {
        insertEntry(std::move(entry));
    }
}

void TouchDispatcher::removeHandler(TouchHandler* handler) {
    auto drop = [&](std::vector<std::shared_ptr<Entry>>& list) {
        // The flag is set even if the entry is erased right after, because claimants in touches_
        // may still share it.
        for (auto& e : list)
            if (e->handler == handler) e->removed = true;
        if (dispatching_ == 0)
            list.erase(std::remove_if(list.begin(), list.end(), [](auto& e) { return e->removed; }), list.end());
    };
    drop(entries_);
    drop(pending_);
}

bool TouchDispatcher::hasHandler(const TouchHandler* handler) const {
    auto live = [&](const std::vector<std::shared_ptr<Entry>>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const std::shared_ptr<Entry>& e) { return e->handler == handler && !e->removed; });
    };
    return live(entries_) || live(pending_);
}

void TouchDispatcher::removeAllHandlers() {
    for (auto& e : entries_) e->removed = true;
    for (auto& e : pending_) e->removed = true;
    if (dispatching_ == 0) {
        entries_.clear();
        pending_.clear();
    }
    // Touches in progress are forgotten without a cancelled callback.
    touches_.clear();
}

size_t TouchDispatcher::handlerCount() const {
    size_t n = 0;
    for (auto& e : entries_) n += e->removed ? 0 : 1;
    for (auto& e : pending_) n += e->removed ? 0 : 1;
    return n;
}

void TouchDispatcher::finishDispatch() {
    if (--dispatching_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->removed; }),
                   entries_.end());
    auto added = std::move(pending_);
    pending_.clear();
    // Inserted in the order of registration, so at equal priority the latest ends up in front.
    for (auto& e : added)
        if (!e->removed) insertEntry(std::move(e));
}

void TouchDispatcher::touchBegan(int id, const Vec2& location) {
    // Disabling stops new touches alone; moves and ends of claimed ones still go through
    // deliver().
    if (!enabled_) return;
    if (touches_.count(id)) touchCancelled(id, location);  // a lost end: start afresh
    ++dispatching_;
    TouchState state;
    state.touch = Touch{id, location, location, location};
    auto pass = entries_;  // the order at the start of the dispatch
    for (auto& entry : pass) {
        if (entry->removed || !ownerAcceptsTouches(entry->owner)) continue;
        RefPtr<Node> keepOwner(entry->owner);
        // Each handler gets its own copy, so changes it makes to the touch do not reach the next
        // one.
        Touch touch = state.touch;
        if (!entry->handler->onTouchBegan(touch)) continue;
        state.claimants.push_back(entry);
        if (entry->swallows) break;
    }
    if (!state.claimants.empty()) touches_[id] = std::move(state);
    finishDispatch();
}

void TouchDispatcher::touchMoved(int id, const Vec2& location) {
    deliver(id, location, Phase::Moved);
}
void TouchDispatcher::touchEnded(int id, const Vec2& location) {
    deliver(id, location, Phase::Ended);
}
void TouchDispatcher::touchCancelled(int id, const Vec2& location) {
    deliver(id, location, Phase::Cancelled);
}

void TouchDispatcher::deliver(int id, const Vec2& location, Phase phase) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    it->second.touch.previousLocation = it->second.touch.location;
    it->second.touch.location = location;
    Touch touch = it->second.touch;
    // Copied because a callback may change touches_, which would invalidate the iterator.
    auto claimants = it->second.claimants;
    // Erased before the callbacks, so a handler that calls cancelAllTouches() while handling the
    // end is not sent a cancel for the same touch.
    if (phase != Phase::Moved) touches_.erase(it);
    ++dispatching_;
    for (auto& entry : claimants) {
        // Unlike began, this does not ask whether the owner is visible: a claimant hidden in
        // mid-touch still gets its end.
        if (entry->removed) continue;
        RefPtr<Node> keepOwner(entry->owner);
        Touch copy = touch;
        switch (phase) {
            case Phase::Moved:
                entry->handler->onTouchMoved(copy);
                break;
            case Phase::Ended:
                entry->handler->onTouchEnded(copy);
                break;
            case Phase::Cancelled:
                entry->handler->onTouchCancelled(copy);
                break;
        }
    }
    finishDispatch();
}

void TouchDispatcher::cancelAllTouches() {
    // Collected first, because each cancel erases from touches_. The last known location is sent
    // again, so getDelta() is zero in the callback.
    std::vector<std::pair<int, Vec2>> live;
    for (auto& [id, state] : touches_) live.emplace_back(id, state.touch.location);
    for (auto& [id, location] : live) touchCancelled(id, location);
}

}  // namespace engine
