/*
 * Keeps the scene tree, its transforms and its enter/exit life cycle, and passes actions and
 * timers on to the director's managers. The addChild overloads lead to insertChild and the remove
 * calls to detachChild, so parent_, the child list and the notifications change together there.
 * Changes mostly just mark state stale: the child list is sorted again when it is next fetched or
 * drawn, and the world matrix is rebuilt when next asked for. running_ decides whether an added
 * child enters at once and whether new actions and timers start paused. Drawing passes matrix,
 * opacity and colour down in DrawState and does not read the cached world matrix.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

// Siblings with equal z keep the order they were added in; one counter for all nodes
// is enough for that.
unsigned long long nextArrival() {
    static unsigned long long counter = 0;
    return ++counter;
}

}  // namespace

Node* Node::create() {
    return autoreleased(new Node());
}

Node::Node() = default;

Node::~Node() {
    // Children outlive no parent pointer: they are released here, detached first.
    for (auto& child : children_) child->parent_ = nullptr;
    // Both managers are given this node as the target, so whatever is still registered for it must
    // go before the address stops being valid.
    Director& director = Director::shared();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAllForTarget(this);
}

// ---- Children -----------------------------------------------------------------------

void Node::addChild(Node* child) {
    // A null child still goes on, with z 0, so that the check in the two-argument overload reports
    // it.
    addChild(child, child ? child->zOrder_ : 0);
}

// Tag and name are set before the child is added, so its onEnter already sees them.
void Node::addChild(Node* child, int zOrder, int tag) {
    // A child that already has a parent is refused further down, so its tag must stay as it was.
    if (child && !child->parent_) child->tag_ = tag;
    addChild(child, zOrder);
}

void Node::addChild(Node* child, int zOrder, const std::string& name) {
    if (child && !child->parent_) child->name_ = name;
    addChild(child, zOrder);
}

void Node::addChild(Node* child, int zOrder) {
    if (!ENGINE_CHECK(child != nullptr, "Node::addChild given no child")) return;
    if (child->parent_ != nullptr) {
        log("Node::addChild '%s' already has the parent '%s'", child->name_.c_str(), child->parent_->name_.c_str());
        ENGINE_CHECK(false, "Node::addChild: the child already has a parent; remove it from there first");
        return;
    }
    // A cycle would make the walks up parent_ endless and the nodes would hold references to each
    // other. isAncestorOf does not count a node as its own ancestor, hence the separate test
    // against this.
    if (!ENGINE_CHECK(child != this && !child->isAncestorOf(this),
                      "Node::addChild: a node cannot be added below itself"))
        return;
    insertChild(child, zOrder);
    // Below a parent that is not running the child just waits: dispatchEnter reaches it when the
    // parent enters.
    if (running_) {
        child->dispatchEnter();
        // The child's onEnter may have moved it elsewhere, so the parent is checked again before
        // onShown.
        if (shown_ && child->parent_ == this) child->dispatchShown();
    }
}

// Links both directions of the relation before any hook runs. The fresh arrival number puts the
// child last among siblings of equal z, and its world matrix is marked stale because it was worked
// out without this parent.
void Node::insertChild(Node* child, int zOrder) {
    children_.emplace_back(child);
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->arrival_ = nextArrival();
    child->invalidateWorldTransform();
    childrenSorted_ = false;
}

// The reference is to the live list, so adding or removing children while looping over it
// invalidates the iterators.
const std::vector<RefPtr<Node>>& Node::getChildren() {
    sortChildrenIfNeeded();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    // Untagged nodes hold kInvalidTag themselves, so without this test the first untagged child
    // would match.
    if (tag == kInvalidTag) return nullptr;
    for (auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

// With duplicate names the first in stored order wins. That is drawing order only once the list
// has been sorted, which this const lookup does not do.
Node* Node::getChildByName(const std::string& name) const {
    for (auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

// Each child's whole subtree is searched before its next sibling, so a match deep below the first
// child beats a direct second child of the same name.
Node* Node::findDescendantByName(const std::string& name) {
    sortChildrenIfNeeded();
    for (auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (Node* found = child->findDescendantByName(name)) return found;
    }
    return nullptr;
}

bool Node::isAncestorOf(const Node* other) const {
    for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

// The order matters: exit hooks run while parent_ is still set, and clean-up follows them so that
// actions or timers started in onExit are stopped too. Only then is the link cut.
void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> keep(child);  // the child may only be held by this list
    if (child->running_) child->dispatchExit();
    if (cleanup) child->cleanup();
    // An exit hook may already have moved it elsewhere.
    if (child->parent_ != this) return;
    // Looked up only now, because the hooks may have changed the list and made an earlier iterator
    // invalid.
    auto it = std::find(children_.begin(), children_.end(), child);
    child->parent_ = nullptr;
    child->invalidateWorldTransform();
    // Erasing keeps the order of the remaining children, so childrenSorted_ stays as it is.
    if (it != children_.end()) children_.erase(it);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        log("Node::removeChildByTag no child with tag %d", tag);
    }
}

// An exit hook may remove siblings, so each one's parent is checked again before detaching.
// Children added by a hook during the loop are not in the snapshot and stay.
void Node::removeAllChildren(bool cleanup) {
    for (auto& child : snapshotChildren())
        if (child->parent_ == this) detachChild(child.get(), cleanup);
}

// The parent may hold the last reference, so the node may no longer exist when this returns.
void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!ENGINE_CHECK(child && child->parent_ == this, "Node::reorderChild: the node is not a child of this node"))
        return;
    child->setZOrder(zOrder);
}

void Node::setZOrder(int zOrder) {
    // Setting the same value keeps the node's place among its equals; it does not move to the end.
    if (zOrder == zOrder_) return;
    zOrder_ = zOrder;
    if (parent_) {
        // A reordered child goes last among its new equals, as if added again.
        arrival_ = nextArrival();
        parent_->childrenSorted_ = false;
    }
}

// Arrival numbers are unique, so the order is fully determined. Children with (z, arrival) of (1,
// 4), (0, 9), (1, 2) end up as (0, 9), (1, 2), (1, 4).
void Node::sortChildrenIfNeeded() {
    if (childrenSorted_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    childrenSorted_ = true;
}

// ---- Transform ----------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    if (position == position_) return;
    position_ = position;
    invalidateWorldTransform();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    invalidateWorldTransform();
    contentChanged();
}

// The size is part of the transform through the anchor: at anchor 0.5, going from 100 to 200 wide
// moves the shift from -50 to -100. contentChanged comes last so that overrides see the new size.
void Node::setContentSize(const Size& size) {
    if (size == size_) return;
    size_ = size;
    invalidateWorldTransform();
    contentChanged();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == scaleX_ && scaleY == scaleY_) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    invalidateWorldTransform();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, scaleY_);
}
void Node::setScaleY(float scaleY) {
    setScale(scaleX_, scaleY);
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    invalidateWorldTransform();
}

// Moves the anchor to the origin, scales, rotates, then moves to the position; another order would
// turn and scale around the wrong point. With size 100 x 40, anchor (0.5, 0.5), scale 2 and
// position (300, 200), the corner (0, 0) goes to (-50, -20), (-100, -40) and finally (200, 160).
AffineTransform Node::getNodeToParentTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    AffineTransform t = AffineTransform::translation(-anchor.x, -anchor.y);
    if (scaleX_ != 1 || scaleY_ != 1) t = t.then(AffineTransform::scaling(scaleX_, scaleY_));
    if (rotation_ != 0) t = t.then(AffineTransform::rotation(rotation_));
    return t.then(AffineTransform::translation(position_.x, position_.y));
}

// Refreshes stale ancestors on the way up, so a node with a clean matrix has clean ancestors.
// invalidateWorldTransform relies on this when it stops at a node that is already dirty.
const AffineTransform& Node::getNodeToWorldTransform() const {
    if (worldDirty_) {
        world_ = getNodeToParentTransform();
        if (parent_) world_ = world_.then(parent_->getNodeToWorldTransform());
        worldDirty_ = false;
    }
    return world_;
}

void Node::invalidateWorldTransform() {
    // A dirty node's descendants are all dirty already, so the walk can stop there.
    if (worldDirty_) return;
    worldDirty_ = true;
    for (auto& child : children_) child->invalidateWorldTransform();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, size_.width, size_.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, size_.width, size_.height));
}

// ---- Look ---------------------------------------------------------------------------

bool Node::isVisibleOnScreen() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// Works in unsigned because a product can reach 255 * 255 = 65025. Each level rounds down: 128
// below a parent of 128 gives 16384 / 255 = 64.
uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    for (const Node* n = parent_; n; n = n->parent_) value = value * n->opacity_ / 255;
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* n = parent_; n; n = n->parent_) {
        r = r * n->color_.r / 255;
        g = g * n->color_.g / 255;
        b = b * n->color_.b / 255;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// ---- Notifications ------------------------------------------------------------------

void Node::dispatchEnter() {
    // Makes a second enter harmless. A child added in onEnter is entered by addChild at once and
    // then turns up in the snapshot below as well.
    if (running_) return;
    RefPtr<Node> keep(this);
    // Set before the hooks, so actions and timers they start are not paused and children they add
    // enter straight away.
    running_ = true;
    resume();
    enterEngine();
    onEnter();
    // A hook may take a child away, or this node out of the scene, so both are tested before each
    // step.
    for (auto& child : snapshotChildren())
        if (child->parent_ == this && running_) child->dispatchEnter();
}

void Node::dispatchShown() {
    if (!running_) return;
    RefPtr<Node> keep(this);
    shown_ = true;
    onShown();
    for (auto& child : snapshotChildren())
        if (child->parent_ == this && running_) child->dispatchShown();
}

void Node::dispatchExit() {
    if (!running_) return;
    RefPtr<Node> keep(this);
    for (auto& child : snapshotChildren())
        if (child->parent_ == this) child->dispatchExit();
    onExit();
    exitEngine();
    // Pausing after the hooks also catches timers and actions begun in onExit.
    pause();
    running_ = false;
    shown_ = false;
}

void Node::cleanup() {
    // Stopping actions and timers can drop the last references to this node, which must survive
    // until the walk over its children is done.
    RefPtr<Node> keep(this);
    stopAllActions();
    unscheduleAllCallbacks();
    for (auto& child : snapshotChildren())
        if (child->parent_ == this) child->cleanup();
}

// ---- Actions ------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!ENGINE_CHECK(action != nullptr, "Node::runAction given no action")) return nullptr;
    // The last argument starts the action paused on a node that is not running; the resume in
    // dispatchEnter sets it going.
    Director::shared().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) {
    Director::shared().getActionManager().removeAction(action);
}

void Node::stopAllActions() {
    Director::shared().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int tag) {
    Director::shared().getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::shared().getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::shared().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// ---- Timers -------------------------------------------------------------------------

void Node::schedule(TimerCallback callback, const std::string& key, float interval, unsigned repeat, float delay) {
    Director::shared().getScheduler().schedule(std::move(callback), this, key, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
    // Interval 0 and repeat 0 mean no further calls after the first, which comes after the delay.
    schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Director::shared().getScheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::shared().getScheduler().isScheduled(key, this);
}

void Node::scheduleUpdate(int priority) {
    Director::shared().getScheduler().scheduleUpdate([this](float dt) { update(dt); }, this, priority, !running_);
}

void Node::unscheduleUpdate() {
    Director::shared().getScheduler().unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks() {
    Director::shared().getScheduler().unscheduleAllForTarget(this);
}

void Node::pause() {
    Director::shared().getScheduler().pauseTarget(this);
    Director::shared().getActionManager().pauseTarget(this);
}

void Node::resume() {
    Director::shared().getScheduler().resumeTarget(this);
    Director::shared().getActionManager().resumeTarget(this);
}

// ---- Drawing ------------------------------------------------------------------------

DrawState Node::childState(const DrawState& parentState) const {
    // Built from the state handed down by the parent, so one pass from the root gives each node
    // its matrix without walking up. A parent channel of 255 leaves the node's own value
    // unchanged: 200 * 255 / 255 = 200.
    DrawState state;
    state.world = getNodeToParentTransform().then(parentState.world);
    state.opacity = static_cast<uint8_t>(unsigned(opacity_) * parentState.opacity / 255);
    state.color = {static_cast<uint8_t>(unsigned(color_.r) * parentState.color.r / 255),
                   static_cast<uint8_t>(unsigned(color_.g) * parentState.color.g / 255),
                   static_cast<uint8_t>(unsigned(color_.b) * parentState.color.b / 255)};
    return state;
}

void Node::visit(Renderer& renderer, const DrawState& parentState) {
    if (!visible_) return;
    // visitChildren does not sort, so this has to come before both passes.
    sortChildrenIfNeeded();
    DrawState state = childState(parentState);
    visitChildren(renderer, state, true);
    draw(renderer, state);
    visitChildren(renderer, state, false);
}

// Draws one half of the children, split by the sign of z. With children at -2, 0 and 3, visit
// draws -2, the node itself, then 0 and 3. The loop runs over the live list without a snapshot,
// which is why draw() must leave the tree alone.
void Node::visitChildren(Renderer& renderer, const DrawState& state, bool negative) {
    for (auto& child : children_) {
        bool childNegative = child->zOrder_ < 0;
        if (childNegative == negative) child->visit(renderer, state);
    }
}

}  // namespace engine
