#pragma once
// The diamond pool widget in the slot screen's top right corner: five diamond places,
// the jackpot and the time left. Five diamonds within five hours of the first one pay
// the jackpot (the machine's base amount, or the base plus what a tenth of every bet
// added since the first diamond once that exceeds the base), and a watched advert pays
// it a second time. When the time runs out first, the diamonds and the bets are lost.
//
// The pool lives in the player profile, so it carries over between machines and
// starts; the five hours are wall-clock time: whenever a widget is built the time left
// is worked out afresh from the first diamond's time, and a pool that expired while
// no machine was open is emptied (and saved) there and then.
//
// The countdown is the game's Click on the time label: its timer belongs to the
// engine's scheduler, not to a node, so it keeps counting under a pushed pay table or
// double-up; the screen stops it with releaseObject when the machine is left.
//
// Node names: "bonusPool", "poolDiamond1" .. "poolDiamond5", "poolAmount", "poolTime".
#include <string>

#include "Classes/slot/DiamondPool.h"
#include "Classes/store/CollectDiamondADScreen.h"
#include "Classes/ui/Click.h"
#include "engine/scene/Label.h"

class Slot;

class BonusPool : public DiamondPool, public CollectDiamondADScreen {
public:
    static constexpr int kDiamonds = 5;
    static constexpr int kPoolSeconds = 5 * 60 * 60;
    static constexpr int kOfferDrawOrder = 99;

    // The widget for the machine on screen (not retained: the slot screen owns both and
    // releases the widget first); the screen adds it.
    static BonusPool* make(Slot* slot);
    ~BonusPool() override;
    const char* getTypeName() const override { return "BonusPool"; }

    // The jackpot while a pool is collecting, "0" otherwise.
    void updateUI();
    // A diamond was won; the fifth pays the pool at once.
    void findOneDiamond() override;
    // The clock ran out: the pool is lost.
    void timeup();
    void diamondComplete();
    void askWatchAD();
    void noWatch();
    void watchAd();
    void watchADCallback(bool completed) override;
    // Stops the clock for good (the machine is left).
    void releaseObject();

    bool getdoubled() const { return doubled_; }
    // Seconds left on the clock (-1 after it ran out) and whether it is counting.
    int getRemainingSeconds() const { return clock_ ? clock_->getRemaining() : 0; }
    bool isClockRunning() const { return clock_ && !clock_->isPaused(); }
    engine::Label* getAmountLabel() const { return amountLabel_.get(); }
    engine::Label* getTimeLabel() const { return timeLabel_.get(); }
    engine::Sprite* getDiamond(int index) const;

    // The clock's text for r seconds left (the game clock's own format).
    static std::string clockText(int remaining) { return Click::format(remaining); }

private:
    BonusPool() = default;
    bool initWithSlot(Slot* slot);
    void startClock(int seconds, bool running);
    void setClockRunning(bool running);
    void showDiamonds(int count);
    void emptyPool();
    // The pool-win dialog shows the jackpot (twice over when doubled); the bets of
    // the pool are cleared only once it has been read.
    void showWinBonusPool();

    Slot* slot_ = nullptr;
    engine::RefPtr<engine::Label> amountLabel_;
    engine::RefPtr<engine::Label> timeLabel_;
    engine::RefPtr<Click> clock_;
    bool doubled_ = false;
};
