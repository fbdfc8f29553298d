#pragma once
// The coin shower after a paid line win: 3, 6 or 10 coins from a pool of 11 jump from
// the start point, bounce on the floor and fly to the coin balance. A start while a
// shower is still running is ignored; the shower is over when its last coin arrived.
#include <vector>

#include "Classes/slotscreen/OneCoinWinAnimation.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

class WinCoinsAnimation : public engine::Node {
public:
    static constexpr int kPoolCoins = 11;
    static constexpr float kTickSeconds = 0.016f;
    static constexpr int kCoinDrawOrder = 5;

    // Builds the shower and its 11 hidden coins on `screen`. The caller adds the
    // shower node itself to the screen (it draws nothing).
    static WinCoinsAnimation* animationOnLayer(engine::Node* screen);
    const char* getTypeName() const override { return "WinCoinsAnimation"; }

    // The coins of a step win of `ratio` times the total bet: 3 up to 0.5, 6 up to
    // 1.5, 10 up to 3, none above.
    static int coinsForRatio(double ratio);

    void startAnimation(int coins);
    void oneCoinAnimationEnd();
    bool isRunning() const { return running_; }
    int getArrived() const { return arrived_; }
    OneCoinWinAnimation* coinAt(int index) const;

    virtual int getCoinsNum() const { return coinsNum_; }
    virtual void setCoinsNum(int n) { coinsNum_ = n; }
    virtual float getEndLineY() const { return endLineY_; }
    virtual void setEndLineY(float y) { endLineY_ = y; }
    virtual const engine::Vec2& getStartPoint() const { return startPoint_; }
    virtual void setStartPoint(const engine::Vec2& p) { startPoint_ = p; }
    virtual const engine::Vec2& getRallyPoint() const { return rallyPoint_; }
    virtual void setRallyPoint(const engine::Vec2& p) { rallyPoint_ = p; }

private:
    WinCoinsAnimation() = default;
    static float randomHorizontalSpeed();
    static float randomVerticalSpeed();
    void step();

    int coinsNum_ = kPoolCoins;
    float endLineY_ = 160;
    engine::Vec2 startPoint_{320, 480};
    engine::Vec2 rallyPoint_{100, 40};
    std::vector<engine::RefPtr<OneCoinWinAnimation>> coins_;
    bool running_ = false;
    int arrived_ = 0;
    engine::Node* screen_ = nullptr;  // the screen owns the shower
};
