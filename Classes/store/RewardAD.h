#pragma once
// The one coordinator of rewarded adverts on the game's side. A screen that offers an
// advert asks isADLoaded(), builds the offer dialog with its refuse and watch handlers
// and adds it over itself (draw order 99 or 5); the watch handler starts the advert
// with the screen's *WatchAD operation and then calls cleanWatchADTipsLayer. When the
// host reports the end ("watchAdComplete"), the screen remembered for the pending type
// receives the result and is forgotten.
//
// Daily limits: the slot screen offers the no-coin advert while fewer than three were
// completed today, the chest panel its advert while fewer than five were. The counts
// are stored scrambled with the end of the local day they belong to; they are read at
// the first use only (a process running past midnight keeps the day's counts until the
// next start). After every chest or no-coin report, completed or not, the counts and
// the end of today are stored.
//
// Waiting screens are remembered without a reference; a screen forgets itself when it
// is destroyed (its *ADScreen base does it), so a late report reaches nothing.
// Main thread only.
#include "Classes/store/RewardADType.h"
#include "engine/core/Ref.h"

class BonusGameADScreen;
class ButtonCallback;
class CollectDiamondADScreen;
class DoubleGameADScreen;
class LevelUpADScreen;
class LuckyWheelADScreen;
class PuzzleGameADScreen;
class SlotADScreen;
class WatchADTipsLayer;

class RewardAD : public engine::Ref {
public:
    static constexpr const char* kNoCoinSpinCountKey = "REWARD_AD_NO_COIN_SPIN_WATCH_AD_COUNT";
    static constexpr const char* kOpenChestCountKey = "REWARD_AD_OPEN_CHEST_COUNT";
    static constexpr const char* kExpireTimeKey = "REWARD_AD_DATA_EXPIRE_TIME";
    static constexpr int kMaxNoCoinSpinCount = 2;  // offered while the count is at most this
    static constexpr int kMaxOpenChestCount = 4;

    // Created and loaded on first use; it then receives the host's advert reports.
    static RewardAD* sharedRewardAD();

    // Asks the host ("update_is_ad_loaded", then "is_ad_loaded"); ready exactly when
    // the answer is the text "true".
    bool isADLoaded();

    // The offer dialog for a type, made the current one: the right button runs
    // `watch`, the left `cancel`. nullptr for a type no screen offers.
    WatchADTipsLayer* buildWatchADTipsLayer(RewardADType type, ButtonCallback* cancel, ButtonCallback* watch);
    // Clears the current offer's callbacks, removes it from its parent and forgets it.
    void cleanWatchADTipsLayer();
    WatchADTipsLayer* getWatchADTipsLayer() const { return offer_; }

    // Remember the screen, set the pending type and start an advert ("watchRewardAD").
    void doubleGameWatchAD(DoubleGameADScreen* screen);
    void noCoinSpinWatchAD(SlotADScreen* screen);
    void collectDiamondWatchAD(CollectDiamondADScreen* screen);
    void puzzleGameWatchAD(PuzzleGameADScreen* screen);
    void openChestWatchAD(SlotADScreen* screen);
    void levelupWatchAD(LevelUpADScreen* screen);
    void luckyWheelWatchAD(LuckyWheelADScreen* screen);
    void bonusGameWatchAD(BonusGameADScreen* screen);

    // The host's report: the screen remembered for the pending type gets the result.
    void watchADCallback(bool completed);

    RewardADType getcurType() const { return pendingType_; }
    virtual bool getisDoubleGameWatchAD() const { return doubleGameADUsed_; }
    virtual void setisDoubleGameWatchAD(bool used) { doubleGameADUsed_ = used; }
    virtual int getnoCoinSpinWatchADCount() const { return noCoinSpinCount_; }
    virtual void setnoCoinSpinWatchADCount(int count) { noCoinSpinCount_ = count; }
    virtual int getopenChestWatchADCount() const { return openChestCount_; }
    virtual void setopenChestWatchADCount(int count) { openChestCount_ = count; }
    // Today's limits: at most three no-coin adverts and five chest adverts.
    bool canOfferNoCoinSpinAD() const { return noCoinSpinCount_ <= kMaxNoCoinSpinCount; }
    bool canOfferOpenChestAD() const { return openChestCount_ <= kMaxOpenChestCount; }

    // A waiting screen going away (called by the *ADScreen bases; safe before first use).
    static void forgetScreen(const DoubleGameADScreen* screen);
    static void forgetScreen(const SlotADScreen* screen);
    static void forgetScreen(const CollectDiamondADScreen* screen);
    static void forgetScreen(const PuzzleGameADScreen* screen);
    static void forgetScreen(const LevelUpADScreen* screen);
    static void forgetScreen(const LuckyWheelADScreen* screen);
    static void forgetScreen(const BonusGameADScreen* screen);
    // The offer dialog going away (called by WatchADTipsLayer).
    static void forgetOffer(const WatchADTipsLayer* offer);

private:
    RewardAD() = default;
    void load();
    void startAD(RewardADType type);
    void storeCounts();

    RewardADType pendingType_ = RewardADNone;
    DoubleGameADScreen* doubleGame_ = nullptr;
    SlotADScreen* slot_ = nullptr;
    CollectDiamondADScreen* pool_ = nullptr;
    PuzzleGameADScreen* puzzle_ = nullptr;
    LevelUpADScreen* levelUp_ = nullptr;
    LuckyWheelADScreen* luckyWheel_ = nullptr;
    BonusGameADScreen* bonusGame_ = nullptr;
    bool doubleGameADUsed_ = false;
    int noCoinSpinCount_ = 0;
    int openChestCount_ = 0;
    // Not owned: the screen it was added to keeps it; it forgets itself when destroyed.
    WatchADTipsLayer* offer_ = nullptr;
};
