/*
 * Moves a container node under touches and, once the finger lifts, from update() each frame. A
 * touch only changes the offset between begin and end; lifting it picks one follow-up: a coast, a
 * glide back inside the limits, or a glide to a snap position. Offset changes after setup go
 * through moveContainer(), which positions the container, lets subclasses react and then tells the
 * delegate. Coasting and gliding need update(), so they advance only while the view is entered in
 * the scene.
 */
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Autorelease.h"
#include "engine/scene/Renderer.h"

namespace engine {
namespace {

// Per 1/60 s frame: how much of a flick's speed is kept while coasting.
constexpr float kCoastFriction = 0.92f;
// Below this speed (units a frame) coasting stops.
constexpr float kCoastStopSpeed = 0.5f;
// Dragging past a limit moves the content this much per unit of finger travel.
constexpr float kOverDragResistance = 0.5f;

// The 0.01 tolerance keeps float rounding at a limit from counting as past it: with a limit of 0,
// an offset of 0.005 is still inside.
bool outside(float value, float low, float high) {
    return value < low - 0.01f || value > high + 0.01f;
}

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return autoreleased(new ScrollView(viewSize, container));
}

ScrollView::ScrollView(const Size& viewSize, Node* container) {
    setContentSize(viewSize);
    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    if (!container) {
        container = Node::create();
        container->setContentSize(viewSize);
    }
    setContainer(container);
}

ScrollView::~ScrollView() = default;

// Null is ignored, so once the constructor has set a container the other methods can use
// container_ unchecked.
void ScrollView::setContainer(Node* container) {
    if (!container || container == container_.get()) return;
    if (container_) removeChild(container_.get(), true);
    // Taking the reference first keeps the node alive while it leaves its old parent below.
    container_ = container;
    container->setAnchorPoint({0, 0});
    container->setPosition(0, 0);
    if (container->getParent()) container->removeFromParent(false);
    addChild(container);
    // The position was set directly, so this reset stops the next move from being compared with
    // the old container's offset.
    lastReported_ = container->getPosition();
}

Vec2 ScrollView::getContentOffset() const {
    return container_->getPosition();
}

// A view 300 wide over content 1000 wide gives -700. Content smaller than the view gives 0, equal
// to the maximum, so it stays pinned to the bottom left and the low limit never exceeds the high
// one, as std::clamp requires.
Vec2 ScrollView::minContainerOffset() const {
    const Size& view = getContentSize();
    const Size& content = container_->getContentSize();
    return {std::min(0.0f, view.width - content.width * container_->getScaleX()),
            std::min(0.0f, view.height - content.height * container_->getScaleY())};
}

Vec2 ScrollView::maxContainerOffset() const {
    return {0, 0};
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 low = minContainerOffset(), high = maxContainerOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

Rect ScrollView::getViewRect() const {
    return getWorldBoundingBox();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    coasting_ = false;
    // A view that is not running gets no frames to glide in, so it jumps at once.
    if (animated && isRunning()) {
        animating_ = true;
        animFrom_ = getContentOffset();
        animTo_ = offset;
        animElapsed_ = 0;
        return;
    }
    animating_ = false;
    moveContainer(offset);
}

void ScrollView::moveContainer(const Vec2& offset) {
    container_->setPosition(offset);
    offsetChanged();
    notifyScroll();
}

// Moves that leave the offset unchanged are not reported, though offsetChanged() has still run for
// them.
void ScrollView::notifyScroll() {
    Vec2 now = getContentOffset();
    if (now == lastReported_) return;
    lastReported_ = now;
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

// With step 100 and limits -250..0, -160 goes to -200, while -240 goes to the limit -250: -300 is
// out of range and -200 is farther away. On a tie the first candidate wins, so -150 goes to -200.
Vec2 ScrollView::snappedOffset(const Vec2& offset) const {
    Vec2 target = clampOffset(offset);
    const Vec2 low = minContainerOffset(), high = maxContainerOffset();
    // The nearest whole multiple of the step, or a limit that is none (the last card of
    // a row that does not fill the view).
    auto snap = [](float value, float step, float lowest, float highest) {
        if (step <= 0) return value;
        float best = value, bestDistance = -1;
        for (float candidate : {std::floor(value / step) * step, std::ceil(value / step) * step, lowest, highest}) {
            if (candidate < lowest - 0.01f || candidate > highest + 0.01f) continue;
            const float distance = std::fabs(candidate - value);
            if (bestDistance < 0 || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
        return best;
    };
    return {snap(target.x, snapStep_.x, low.x, high.x), snap(target.y, snapStep_.y, low.y, high.y)};
}

void ScrollView::settle() {
    Vec2 target = snappedOffset(getContentOffset());
    if (target == getContentOffset()) return;
    coasting_ = false;
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = target;
    animElapsed_ = 0;
}

void ScrollView::startBounceBack() {
    Vec2 target = snappedOffset(getContentOffset());
    if (target == getContentOffset()) return;
    coasting_ = false;
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = target;
    animElapsed_ = 0;
}

bool ScrollView::onTouchBegan(Touch& touch) {
    // A second finger is refused while one drags; touchId_ then filters the later events.
    if (dragging_ || !isVisibleOnScreen()) return false;
    if (!getViewRect().containsPoint(touch.location)) return false;
    dragging_ = true;
    touchMoved_ = false;
    touchId_ = touch.id;
    velocity_ = {};
    // Touching moving content catches it where it is; the release decides again where it should
    // rest.
    coasting_ = false;
    animating_ = false;
    return true;
}

void ScrollView::onTouchMoved(Touch& touch) {
    if (!dragging_ || touch.id != touchId_) return;
    if (!touchMoved_) {
        if (touch.location.distance(touch.startLocation) < kDragThreshold) return;
        touchMoved_ = true;
    }
    // Both points are converted to node space so the content keeps up with the finger when the
    // view itself is scaled. The delta starts from the previous point, so crossing the threshold
    // does not make the content jump by the whole distance.
    Vec2 delta = convertToNodeSpace(touch.location) - convertToNodeSpace(touch.previousLocation);
    if (direction_ == ScrollDirection::Horizontal) delta.y = 0;
    if (direction_ == ScrollDirection::Vertical) delta.x = 0;
    Vec2 offset = getContentOffset();
    Vec2 low = minContainerOffset(), high = maxContainerOffset();
    if (bounceable_) {
        // The test uses the offset the move would reach, and the whole delta is damped: from -5
        // with a limit of 0, a move of 20 would reach 15, so it becomes 10 and ends at 5.
        if (outside(offset.x + delta.x, low.x, high.x)) delta.x *= kOverDragResistance;
        if (outside(offset.y + delta.y, low.y, high.y)) delta.y *= kOverDragResistance;
        offset += delta;
    } else {
        offset = clampOffset(offset + delta);
    }
    velocity_ = delta;
    moveContainer(offset);
}

void ScrollView::onTouchEnded(Touch& touch) {
    if (!dragging_ || touch.id != touchId_) return;
    dragging_ = false;
    touchId_ = -1;
    Vec2 offset = getContentOffset();
    Vec2 low = minContainerOffset(), high = maxContainerOffset();
    if (outside(offset.x, low.x, high.x) || outside(offset.y, low.y, high.y)) {
        startBounceBack();
    } else if (touchMoved_ && velocity_.length() > kCoastStopSpeed) {
        coasting_ = true;
    } else {
        settle();
    }
}

void ScrollView::onTouchCancelled(Touch& touch) {
    if (!dragging_ || touch.id != touchId_) return;
    dragging_ = false;
    touchId_ = -1;
    // A cancelled touch never coasts, whatever its last speed.
    startBounceBack();
}

void ScrollView::update(float dt) {
    if (coasting_) {
        // Speed is per 1/60 s, so a frame of 1/30 s counts as 2: a speed of 10 moves 20 and decays
        // to 10 * 0.92^2 = 8.46, about the same slowdown at any frame rate.
        float frames = dt * 60;
        Vec2 offset = getContentOffset() + velocity_ * frames;
        velocity_ = velocity_ * std::pow(kCoastFriction, frames);
        Vec2 low = minContainerOffset(), high = maxContainerOffset();
        // Checked before clamping; afterwards a view that cannot bounce would never look past its
        // limit, and the coast would not end there.
        bool past = outside(offset.x, low.x, high.x) || outside(offset.y, low.y, high.y);
        if (!bounceable_) offset = clampOffset(offset);
        moveContainer(offset);
        if (past || velocity_.length() < kCoastStopSpeed) {
            coasting_ = false;
            if (bounceable_) startBounceBack();
            if (!animating_) settle();
        }
    } else if (animating_) {
        animElapsed_ += dt;
        float t = std::min(1.0f, animElapsed_ / kAnimationSeconds);
        // Half the time covers 0.75 of the way; at t = 1 the factor is 1.
        float eased = 1 - (1 - t) * (1 - t);  // decelerates into place
        moveContainer(animFrom_ + (animTo_ - animFrom_) * eased);
        if (t >= 1) animating_ = false;
    }
}

void ScrollView::enterEngine() {
    Layer::enterEngine();
    scheduleUpdate();
}

void ScrollView::exitEngine() {
    Layer::exitEngine();
    unscheduleUpdate();
    // The finger's end event may not arrive after leaving, and a stale drag would refuse every
    // later touch. A coast or glide keeps its state and goes on after re-entry.
    dragging_ = false;
    touchId_ = -1;
}

void ScrollView::visit(Renderer& renderer, const DrawState& parentState) {
    if (!isVisible()) return;
    if (!clipping_) {
        Layer::visit(renderer, parentState);
        return;
    }
    const Size& view = getContentSize();
    // The push must be matched by the pop below, or the clip would also apply to nodes drawn
    // later.
    renderer.pushClip(childState(parentState).world.applyToRect(Rect(0, 0, view.width, view.height)));
    Layer::visit(renderer, parentState);
    renderer.popClip();
}

}  // namespace engine
