#pragma once
// The big-win banner: "BigWin.png" over a turning "shine.png" at the centre, a count
// from 0 up to the win in steps of 5 (a hundredth of the win above 500, so about 100
// ticks), one coin bursting from the centre each tick, and the spin cycle ends when
// the banner has shrunk away (the machine moves to SlotBigWinOver).
#include <functional>

#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

class AnimationBigWin : public engine::Node {
public:
    static constexpr float kTickSeconds = 0.01f;
    static constexpr int kDrawOrder = 4;
    static constexpr int kCoinDrawOrder = 2;
    static constexpr float kBurstDistance = 500;

    // Builds the hidden banner on `screen` (the node itself is not added anywhere).
    static AnimationBigWin* animationOnLayer(engine::Node* screen);
    ~AnimationBigWin() override;
    const char* getTypeName() const override { return "AnimationBigWin"; }

    // The count step for a win: 5, or win / 100 when (win / 5) x 0.01 > 1.
    static int stepFor(int winCoins);

    void animationStart();
    bool isRunning() const { return running_; }
    int getCurrent() const { return current_; }
    int getStep() const { return step_; }
    int getFlyingCoins() const { return flyingCoins_; }
    engine::GlyphLabel* getCountLabel() const { return countLabel_; }
    // Runs when the big-win picture has shrunk (the screen moves the machine on).
    void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    virtual int getWinCoins() const { return winCoins_; }
    virtual void setWinCoins(int coins) { winCoins_ = coins; }
    virtual engine::Sprite* getBigWinImg() const { return bigWin_.get(); }
    virtual void setBigWinImg(engine::Sprite* sprite) { bigWin_ = sprite; }
    virtual engine::Sprite* getShineImg() const { return shine_.get(); }
    virtual void setShineImg(engine::Sprite* sprite) { shine_ = sprite; }

    // One tick of the count (the timer calls it; tests may too).
    void tick();

private:
    AnimationBigWin() = default;
    void flyOneCoin();
    void animationEnd();

    engine::RefPtr<engine::Sprite> bigWin_;
    engine::RefPtr<engine::Sprite> shine_;
    engine::GlyphLabel* countLabel_ = nullptr;  // a child of the big-win picture
    int winCoins_ = 0;
    int current_ = 0;
    int step_ = 5;
    int flyingCoins_ = 0;
    bool running_ = false;
    bool counting_ = false;
    engine::Node* screen_ = nullptr;  // the screen owns the banner
    std::function<void()> onClosed_;
};
