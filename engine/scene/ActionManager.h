#pragma once
// Runs every action of every node, once per frame (the director's scheduler calls
// update before any other per-frame work).
//
// Safe against change from inside an action: an action added during update starts
// stepping in the next frame, a removed one is dropped after the pass, and a node
// destroyed by its own action's call-back is kept alive until its step returns.
// The manager keeps a reference to every node with actions (Node::cleanup or the
// actions' end lets it go).
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    // Starts the action on the node (applying its start state) and keeps it until done.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Drops everything at once (tests, shutdown); no action is stopped.
    void clear();

    void update(float dt);
    size_t targetCount() const { return targets_.size(); }

private:
    struct Entry;
    Entry* find(const Node* target) const;
    void sweep();
    void stopAndRemoveAt(Entry& entry, size_t index);

    // Targets in the order they first got an action, so frames repeat exactly.
    std::vector<std::unique_ptr<Entry>> order_;
    std::unordered_map<const Node*, Entry*> targets_;
    bool updating_ = false;
};

}  // namespace engine
