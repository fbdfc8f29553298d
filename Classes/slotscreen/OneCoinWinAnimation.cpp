/*
 * Moves one coin along a path worked out in advance. reset() computes the path and arms the coin,
 * tick() uses up one position per call, and the first tick past the end disarms it and calls
 * flyto(), which reports to the shower on arrival. A newly made coin ignores ticks until reset().
 * Without a shower the coin's own position serves as start, floor height and rally point.
 */
#include "Classes/slotscreen/OneCoinWinAnimation.h"

#include <cmath>

#include "Classes/slotscreen/WinCoinsAnimation.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace {
// Just a reserve that saves reallocations; a longer path makes the vector grow.
constexpr size_t kPathCapacity = 64;
}

OneCoinWinAnimation* OneCoinWinAnimation::make(engine::Sprite* coin, float horizontalSpeed, float verticalSpeed,
                                               WinCoinsAnimation* delegate) {
    auto* animation = new OneCoinWinAnimation();
    animation->coin_ = coin;
    animation->delegate_ = delegate;
    animation->path_.reserve(kPathCapacity);
    animation->horizontalSpeed_ = horizontalSpeed;
    animation->verticalSpeed_ = verticalSpeed;
    animation->autorelease();
    return animation;
}

std::vector<engine::Vec2> OneCoinWinAnimation::computePath(const engine::Vec2& start, float floorY,
                                                           float horizontalSpeed, float verticalSpeed) {
    std::vector<engine::Vec2> path;
    path.reserve(kPathCapacity);
    engine::Vec2 p = start;
    path.push_back(p);
    int bouncesLeft = kBounces;
    float vy = verticalSpeed;
    for (;;) {
        // The position moves with the old speed, then the speed drops by 0.22 * 34.04, about 7.49.
        // From a speed of 100 the coin rises 22 and goes on with 92.51.
        p = {p.x + horizontalSpeed * kStep, p.y + vy * kStep};
        if (p.y >= floorY) {
            path.push_back(p);
            vy -= kStep * kGravity;
            continue;
        }
        // Below the floor: this point is not shown. The k-th bounce keeps 0.6^k of the
        // first vertical speed; the fifth landing ends the path.
        if (bouncesLeft == 0) break;
        const int k = kBounces - bouncesLeft + 1;
        // Restarts 5 above the floor; this point is not stored itself, the next step from it is.
        p = {p.x, floorY + 5};
        vy = verticalSpeed * std::pow(kBounceFactor, static_cast<float>(k));
        --bouncesLeft;
    }
    return path;
}

void OneCoinWinAnimation::reset(float horizontalSpeed, float verticalSpeed) {
    horizontalSpeed_ = horizontalSpeed;
    verticalSpeed_ = verticalSpeed;
    const engine::Vec2 start = delegate_ ? delegate_->getStartPoint() : coin_->getPosition();
    const float floorY = delegate_ ? delegate_->getEndLineY() : start.y;
    path_ = computePath(start, floorY, horizontalSpeed, verticalSpeed);
    index_ = 0;
    active_ = true;
}

void OneCoinWinAnimation::tick() {
    if (!active_) return;
    if (index_ < path_.size()) {
        coin_->setPosition(path_[index_++]);
        return;
    }
    // Cleared before the flight, so further ticks cannot start a second one.
    active_ = false;
    flyto();
}

void OneCoinWinAnimation::flyto() {
    using namespace engine;
    const Vec2 rally = delegate_ ? delegate_->getRallyPoint() : coin_->getPosition();
    WinCoinsAnimation* shower = delegate_;
    // The callback gets a copy of the shower pointer and does not touch this object; the shower
    // must live until the call, 1.1 s from here.
    coin_->runAction(Sequence::create({DelayTime::create(kWaitSeconds), MoveTo::create(kFlySeconds, rally),
                                       CallFunc::create([shower] {
                                           if (shower) shower->oneCoinAnimationEnd();
                                       }),
                                       Hide::create()}));
}
