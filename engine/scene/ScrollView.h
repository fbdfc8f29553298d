#pragma once
// A window onto a larger container: drag to scroll it, it coasts a little after a
// flick and bounces back to its limits when dragged past them. Children added through
// getContainer() scroll; drawing is clipped to the view (a clip rectangle pushed to the
// renderer). The content offset is the container's position: (0, 0) shows the
// container's bottom left at the view's bottom left; scrolling right makes x negative.
// Registers at priority 0, not swallowing, so buttons below a drag still get it.
//
// Snapping (off unless a step is set): when a drag, a coast or a bounce comes to rest,
// the offset glides (kAnimationSeconds) to the nearest whole multiple of the step
// within the limits, so a carousel always settles on whole cards.
#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed (by a drag, a coast, a bounce or setContentOffset).
    virtual void scrollViewDidScroll(ScrollView* view) {}
};

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    // Seconds an animated offset change takes.
    static constexpr float kAnimationSeconds = 0.15f;
    // A touch that moved less than this (design units) is a tap, not a drag.
    static constexpr float kDragThreshold = 8;

    // `container` may be null: an empty layer of the view's size is made.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;
    const char* getTypeName() const override { return "ScrollView"; }

    Node* getContainer() const { return container_.get(); }
    void setContainer(Node* container);
    const Size& getViewSize() const { return getContentSize(); }
    void setViewSize(const Size& size) { setContentSize(size); }
    void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection getDirection() const { return direction_; }
    void setBounceable(bool bounce) { bounceable_ = bounce; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clip) { clipping_ = clip; }
    // The snapping step along x and y; 0 (the default) leaves that axis where it stops.
    void setSnapStep(const Vec2& step) { snapStep_ = step; }
    const Vec2& getSnapStep() const { return snapStep_; }
    // The resting offset nearest to `offset`: within the limits and, where a step is
    // set, on a whole multiple of it.
    Vec2 snappedOffset(const Vec2& offset) const;
    // Where a glide is heading (the current offset when none runs).
    Vec2 getTargetOffset() const { return animating_ ? animTo_ : getContentOffset(); }
    // True while the offset is moving on its own (coasting, bouncing, gliding).
    bool isMoving() const { return coasting_ || animating_; }
    bool isClippingToBounds() const { return clipping_; }
    // Not owned.
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    Vec2 getContentOffset() const;
    // Moves the container; animated over kAnimationSeconds. Not clamped to the limits.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // The most negative and the largest allowed offsets.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isDragging() const { return dragging_; }
    // A touch is down and has moved beyond the tap threshold.
    bool isTouchMoved() const { return touchMoved_; }
    // The view's rectangle in world space (what is clipped to).
    Rect getViewRect() const;

    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;
    void update(float dt) override;
    void visit(Renderer& renderer, const DrawState& parentState) override;

protected:
    ScrollView(const Size& viewSize, Node* container);
    void enterEngine() override;
    void exitEngine() override;
    // Subclasses react to every offset change (the table lays out its cells).
    virtual void offsetChanged() {}

private:
    Vec2 clampOffset(const Vec2& offset) const;
    void moveContainer(const Vec2& offset);
    void startBounceBack();
    // Glides to the resting offset when the view is not already there.
    void settle();
    void notifyScroll();

    RefPtr<Node> container_;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    Vec2 snapStep_;
    bool dragging_ = false;
    bool touchMoved_ = false;
    int touchId_ = -1;
    Vec2 velocity_;
    bool coasting_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animElapsed_ = 0;
    Vec2 lastReported_;
};

}  // namespace engine
