#pragma once
// One coin of the coin shower: a path precomputed from its speeds - it rises, falls
// to the shower's floor, bounces four times with 60 %, 36 %, 21.6 % and 12.96 % of its
// first vertical speed and stops at its fifth landing - then it waits 0.8 s and flies
// to the balance. One path position is used per tick of the shower, whatever the
// real frame time, so every shower looks the same.
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Sprite.h"

class WinCoinsAnimation;

class OneCoinWinAnimation : public engine::Ref {
public:
    static constexpr float kStep = 0.22f;
    static constexpr float kGravity = 34.04f;
    static constexpr int kBounces = 4;
    static constexpr float kBounceFactor = 0.6f;
    static constexpr float kWaitSeconds = 0.8f;
    static constexpr float kFlySeconds = 0.3f;

    static OneCoinWinAnimation* make(engine::Sprite* coin, float horizontalSpeed, float verticalSpeed,
                                     WinCoinsAnimation* delegate);

    // New speeds: the path is computed again from the shower's start and floor.
    void reset(float horizontalSpeed, float verticalSpeed);
    // Moves the coin one path position; past the end it waits and flies to the balance.
    void tick();
    void flyto();
    bool isActive() const { return active_; }

    // The path from `start` with a floor at `floorY`.
    static std::vector<engine::Vec2> computePath(const engine::Vec2& start, float floorY, float horizontalSpeed,
                                                 float verticalSpeed);

    virtual engine::Sprite* getTargetSprite() const { return coin_.get(); }
    virtual void setTargetSprite(engine::Sprite* coin) { coin_ = coin; }
    virtual WinCoinsAnimation* getdelegate() const { return delegate_; }
    virtual void setdelegate(WinCoinsAnimation* delegate) { delegate_ = delegate; }
    virtual const std::vector<engine::Vec2>& getpath() const { return path_; }
    virtual void setpath(std::vector<engine::Vec2> path) { path_ = std::move(path); }

private:
    OneCoinWinAnimation() = default;

    engine::RefPtr<engine::Sprite> coin_;
    WinCoinsAnimation* delegate_ = nullptr;  // the shower owns its coins
    std::vector<engine::Vec2> path_;
    size_t index_ = 0;
    float horizontalSpeed_ = 0;
    float verticalSpeed_ = 0;
    bool active_ = false;
};
