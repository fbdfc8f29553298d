/*
 * Runs a shower of coins from a pool built once and reused for each win. `startAnimation` puts as
 * many coins as asked back at the start point with new random speeds and schedules `step`, which
 * ticks those coins at a fixed interval. `oneCoinAnimationEnd` counts the arrivals, and the last
 * one stops the schedule and makes the next start possible.
 */
#include "Classes/slotscreen/WinCoinsAnimation.h"

#include <algorithm>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Random.h"
#include "engine/scene/Sprite.h"

namespace {
constexpr const char* kTickKey = "coinShower";
constexpr size_t kCapacity = 20;
}  // namespace

WinCoinsAnimation* WinCoinsAnimation::animationOnLayer(engine::Node* screen) {
    auto* shower = new WinCoinsAnimation();
    shower->autorelease();
    shower->setName("coinShower");
    shower->screen_ = screen;
    shower->coins_.reserve(kCapacity);
    for (int i = 0; i < kPoolCoins; ++i) {
        engine::Sprite* coin = engine::Sprite::createFromFrameOrFile("GoldenCoin.png");
        // An empty sprite stands in for a missing image, so the pool keeps its full size and
        // `startAnimation` can index it without checks.
        if (!coin) coin = engine::Sprite::create();
        coin->setName("showerCoin");
        coin->setPosition(shower->startPoint_);
        coin->setVisible(false);
        if (screen) screen->addChild(coin, kCoinDrawOrder);
        shower->coins_.emplace_back(
            OneCoinWinAnimation::make(coin, randomHorizontalSpeed(), randomVerticalSpeed(), shower));
    }
    return shower;
}

int WinCoinsAnimation::coinsForRatio(double ratio) {
    if (ratio <= 0.5) return 3;
    if (ratio <= 1.5) return 6;
    if (ratio <= 3) return 10;
    return 0;
}

float WinCoinsAnimation::randomHorizontalSpeed() {
    // Gives 4 to 23 with either sign, so a coin never starts without sideways movement.
    const float magnitude = static_cast<float>(engine::Random::next32() % 20 + 4);
    return engine::Random::next32() % 2 ? magnitude : -magnitude;
}

float WinCoinsAnimation::randomVerticalSpeed() {
    return static_cast<float>(engine::Random::next32() % 40 + 70);
}

OneCoinWinAnimation* WinCoinsAnimation::coinAt(int index) const {
    return index >= 0 && index < static_cast<int>(coins_.size()) ? coins_[index].get() : nullptr;
}

void WinCoinsAnimation::startAnimation(int coins) {
    if (running_) return;
    coins = std::clamp(coins, 0, kPoolCoins);
    // Leaves before `running_` is set: with no coins there would be no arrival to clear it, and
    // later showers would be ignored.
    if (coins == 0) return;
    running_ = true;
    arrived_ = 0;
    coinsNum_ = coins;
    for (int i = 0; i < coins; ++i) {
        OneCoinWinAnimation* coin = coins_[i].get();
        engine::Sprite* sprite = coin->getTargetSprite();
        sprite->stopAllActions();
        sprite->setPosition(startPoint_);
        sprite->setVisible(true);
        // Drawn in its own statement because C++ does not fix the order in which arguments are
        // evaluated; this way the horizontal speed takes its random numbers first.
        const float vx = randomHorizontalSpeed();
        coin->reset(vx, randomVerticalSpeed());
    }
    schedule([this](float) { step(); }, kTickKey, kTickSeconds);
    engine::AudioEngine::shared().playEffect("win_coins.wav");
}

void WinCoinsAnimation::step() {
    for (int i = 0; i < coinsNum_; ++i) coins_[i]->tick();
}

void WinCoinsAnimation::oneCoinAnimationEnd() {
    if (++arrived_ != coinsNum_) return;
    arrived_ = 0;
    unschedule(kTickKey);
    running_ = false;
}
