/*
 * Keeps one entry per node with actions, owned by order_ and looked up through targets_, and steps
 * those actions on each update. Stopping an action marks its slot as removed; sweep() later closes
 * the gaps and drops entries left with no actions. While updating_ is set that sweep is put off,
 * so the indices and entry pointers held by a running loop stay valid.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

// actions and removed run in parallel: index i means the same action in both, so they must grow
// and shrink together.
struct ActionManager::Entry {
    RefPtr<Node> target;
    std::vector<RefPtr<Action>> actions;
    std::vector<bool> removed;  // stopped; dropped by sweep() after the pass
    bool paused = false;
};

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
    clear();
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!ENGINE_CHECK(action && target, "ActionManager::addAction needs an action and a node")) return;
    if (!ENGINE_CHECK(action->getTarget() == nullptr,
                      "ActionManager::addAction: the action already runs on a node; run a clone()"))
        return;
    Entry* entry = find(target);
    if (!entry) {
        auto fresh = std::make_unique<Entry>();
        fresh->target = target;
        // Only a new entry takes the flag; an action added to an existing one follows that entry's
        // present state.
        fresh->paused = paused;
        entry = fresh.get();
        targets_[target] = entry;
        order_.push_back(std::move(fresh));
    }
    // Holds the action through its start, in case code run from there removes it and a sweep drops
    // the entry's reference.
    RefPtr<Action> keep(action);
    entry->actions.emplace_back(action);
    entry->removed.push_back(false);
    action->startWithTarget(target);
    action->applyStart();
}

// Marks the slot before calling stop(), so removing the same action again from inside stop()
// returns at once. Outside a pass the sweep runs here and may destroy the entry, so a caller must
// not touch it afterwards unless updating_ is set.
void ActionManager::stopAndRemoveAt(Entry& entry, size_t index) {
    if (entry.removed[index]) return;
    entry.removed[index] = true;
    RefPtr<Action> action = entry.actions[index];
    action->stop();
    if (!updating_) sweep();
}

// stop() forgets the target, so removing an action twice does nothing. A child of a composite has
// a target too, but no slot of its own in the entry, so it is not found here.
void ActionManager::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    Entry* entry = find(action->getTarget());
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i)
        if (entry->actions[i].get() == action && !entry->removed[i]) return stopAndRemoveAt(*entry, i);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    bool wasUpdating = updating_;
    updating_ = true;  // sweep once at the end, not per action
    for (size_t i = 0; i < entry->actions.size(); ++i) stopAndRemoveAt(*entry, i);
    updating_ = wasUpdating;
    if (!updating_) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry || tag == Action::kInvalidTag) return;
    for (size_t i = 0; i < entry->actions.size(); ++i)
        if (!entry->removed[i] && entry->actions[i]->getTag() == tag) return stopAndRemoveAt(*entry, i);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (!entry || tag == Action::kInvalidTag) return nullptr;
    for (size_t i = 0; i < entry->actions.size(); ++i)
        if (!entry->removed[i] && entry->actions[i]->getTag() == tag) return entry->actions[i].get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<size_t>(std::count(entry->removed.begin(), entry->removed.end(), false));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = find(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* entry = find(target);
    return entry && entry->paused;
}

void ActionManager::clear() {
    // Releasing the nodes may destroy them, and their destructors ask this manager to
    // remove their actions: empty the table before anything is released.
    auto doomed = std::move(order_);
    order_.clear();
    targets_.clear();
    doomed.clear();
}

void ActionManager::update(float dt) {
    updating_ = true;
    // A snapshot, because a step that gives another node its first action grows order_ and may
    // move its storage. The entries themselves stay put on the heap, and sweep() waits until the
    // pass is over.
    std::vector<Entry*> pass;
    pass.reserve(order_.size());
    for (auto& entry : order_) pass.push_back(entry.get());
    for (Entry* entry : pass) {
        if (entry->paused) continue;
        RefPtr<Node> keepTarget = entry->target;
        size_t count = entry->actions.size();  // actions added meanwhile wait a frame
        for (size_t i = 0; i < count; ++i) {
            // Checked for each slot, since an earlier action in this pass may have removed this
            // one or paused the node.
            if (entry->removed[i] || entry->paused) continue;
            RefPtr<Action> action = entry->actions[i];
            action->step(dt);
            if (!entry->removed[i] && action->isDone()) stopAndRemoveAt(*entry, i);
        }
    }
    updating_ = false;
    sweep();
}

// Compacts in place and keeps the order: with removed = {false, true, false} the third action
// moves to slot 1 and both vectors shrink to 2.
void ActionManager::sweep() {
    std::vector<std::unique_ptr<Entry>> finished;
    std::vector<RefPtr<Action>> dropped;
    size_t keptEntries = 0;
    for (size_t e = 0; e < order_.size(); ++e) {
        Entry& entry = *order_[e];
        size_t kept = 0;
        for (size_t i = 0; i < entry.actions.size(); ++i) {
            if (entry.removed[i]) {
                dropped.push_back(std::move(entry.actions[i]));
                continue;
            }
            entry.actions[kept] = std::move(entry.actions[i]);
            entry.removed[kept] = false;
            ++kept;
        }
        entry.actions.resize(kept);
        entry.removed.resize(kept);
        if (kept == 0) {
            targets_.erase(entry.target.get());
            finished.push_back(std::move(order_[e]));
        } else {
            if (keptEntries != e) order_[keptEntries] = std::move(order_[e]);
            ++keptEntries;
        }
    }
    order_.resize(keptEntries);
    // Released last: a node that dies here finds itself already gone from the table.
    dropped.clear();
    finished.clear();
}

}  // namespace engine
