#pragma once
// The scene-graph node: a transform, a look (visibility, opacity, colour), children
// ordered for drawing, and the life-cycle notifications every screen builds on.
//
// Index
//   Factories and children       create, addChild, removeChild, reorderChild
//   Transform                    position, anchor, size, scale, rotation; node/world space
//   Look                         visible, opacity and colour (both cascade to children)
//   Notifications                onEnter, onShown, onExit; cleanup
//   Actions and timers           runAction, schedule... (through the director's managers)
//   Drawing                      visit / draw into a Renderer
//
// Rules that bite
// - Children are drawn in ascending z-order; equal z-orders in the order they were added.
//   Children with a negative z are drawn before the node itself, the rest after it.
// - A node keeps a reference to each child. Removing a child with clean-up (the default)
//   stops its actions and timers; without clean-up they pause and resume when it is
//   added again.
// - Running actions and timers keep their node alive until they end or are stopped.
// - Enter and shown go parent first, exit goes children first. Inside one node the
//   engine's own part runs before the game's hook on the way in and after it on the way
//   out, so a subclass overriding onEnter/onShown/onExit never has to call the base.
// - The tree may be changed from inside any notification, touch handler, action or
//   timer: walks go over a retained snapshot of the children, so a child removed during a
//   walk is skipped and one added during it is handled by addChild itself.
// - draw() must not change the tree.
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class Renderer;
class Scene;

// What a parent hands its children while drawing: where they are and how they look.
struct DrawState {
    AffineTransform world;             // node space to world (design) space
    uint8_t opacity = 255;             // the displayed opacity, parents included
    Color3B color = Color3B::white();  // the displayed colour, parents included
};

class Node : public Ref {
public:
    // Tags mean "no tag" when they equal this.
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;

    // A short type name for scene dumps and logs ("Node", "Sprite", ...).
    virtual const char* getTypeName() const { return "Node"; }

    // ---- Children -------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    void addChild(Node* child, int zOrder, int tag);
    void addChild(Node* child, int zOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    // Children in drawing order.
    const std::vector<RefPtr<Node>>& getChildren();
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // The first node of that name below this one, depth first in drawing order.
    Node* findDescendantByName(const std::string& name);
    bool isAncestorOf(const Node* other) const;

    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int zOrder);

    // ---- Identity -------------------------------------------------------------------
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // Game data hung on the node; retained.
    Ref* getUserObject() const { return userObject_.get(); }
    void setUserObject(Ref* object) { userObject_ = object; }
    int getUserTag() const { return userTag_; }
    void setUserTag(int value) { userTag_ = value; }
    int getZOrder() const { return zOrder_; }
    // Changes the z-order; the parent re-sorts before it draws next.
    void setZOrder(int zOrder);

    // ---- Transform ------------------------------------------------------------------
    const Vec2& getPosition() const { return position_; }
    void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // 0..1 of the content size; the point that sits at the position and that
    // scaling and rotation turn around.
    const Vec2& getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(const Vec2& anchor);
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    const Size& getContentSize() const { return size_; }
    virtual void setContentSize(const Size& size);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The uniform scale; with different x and y scales it reports x.
    float getScale() const { return scaleX_; }
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    // Degrees, clockwise on screen.
    float getRotation() const { return rotation_; }
    void setRotation(float degrees);

    AffineTransform getNodeToParentTransform() const;
    // Cached; recomputed only after this node or an ancestor moved.
    const AffineTransform& getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space (axis-aligned bounds after transform).
    Rect getBoundingBox() const;
    // The content rectangle in world space.
    Rect getWorldBoundingBox() const;

    // ---- Look -----------------------------------------------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // This node and every ancestor are visible.
    bool isVisibleOnScreen() const;
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    // Opacity and colour as drawn: own values multiplied by every ancestor's.
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // ---- Notifications --------------------------------------------------------------
    // Hooks for subclasses; none needs to call the base (see the rules above).
    virtual void onEnter() {}
    // The node's screen became the one shown: after onEnter once the scene is on
    // screen (a cross-fade finished), and again when a scene pushed over it is popped.
    virtual void onShown() {}
    virtual void onExit() {}
    // True between enter and exit: the node is in the running scene.
    bool isRunning() const { return running_; }
    // Stops every action and timer of this node and its children.
    void cleanup();

    // ---- Actions (the director's action manager) ------------------------------------
    // Starts the action on this node and returns it. Actions of a node that is not
    // running wait (paused) until it enters.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- Timers (the director's scheduler) ------------------------------------------
    using TimerCallback = std::function<void(float dt)>;
    // Calls back every `interval` seconds (0: every frame), `repeat` more times after
    // the first (kRepeatForever: until unscheduled), first after `delay`. A key already
    // scheduled on this node gets the new interval, repeat and delay.
    void schedule(TimerCallback callback, const std::string& key, float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0);
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame; lower priorities run first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    void unscheduleAllCallbacks();
    virtual void update(float dt) {}
    // Pauses/resumes this node's timers and actions (enter and exit do it too).
    void pause();
    void resume();
    static constexpr unsigned kRepeatForever = UINT_MAX;

    // ---- Drawing --------------------------------------------------------------------
    // Draws this node and its children; skipped entirely when invisible.
    virtual void visit(Renderer& renderer, const DrawState& parentState);
    // Draws the node itself with its world state. The base draws nothing.
    virtual void draw(Renderer& renderer, const DrawState& state) {}

protected:
    // Engine-level parts of the notifications (touch registration and the like).
    // Engine subclasses that override them call their base first.
    virtual void enterEngine() {}
    virtual void exitEngine() {}
    // Called when content size, anchor or the like changed, so kinds can lay out.
    virtual void contentChanged() {}
    DrawState childState(const DrawState& parentState) const;
    void visitChildren(Renderer& renderer, const DrawState& state, bool negative);
    void sortChildrenIfNeeded();

private:
    friend class Director;
    void dispatchEnter();
    void dispatchShown();
    void dispatchExit();
    void invalidateWorldTransform();
    void insertChild(Node* child, int zOrder);
    void detachChild(Node* child, bool cleanup);
    std::vector<RefPtr<Node>> snapshotChildren() const { return children_; }

    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
    bool childrenSorted_ = true;
    unsigned long long arrival_ = 0;  // insertion order among siblings with equal z
    int zOrder_ = 0;
    int tag_ = kInvalidTag;
    int userTag_ = 0;
    std::string name_;
    RefPtr<Ref> userObject_;

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    mutable AffineTransform world_;
    mutable bool worldDirty_ = true;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::white();

    bool running_ = false;
    bool shown_ = false;
};

}  // namespace engine
