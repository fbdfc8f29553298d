#pragma once
// What the spin controller asks of the machine screen. The slot screen implements it;
// tests drive `Slot` with a screen that records the calls.
//
// Calls that hand control back (the big-win banner closing, the bonus game ending) come
// back through `Slot::changeState2`, as the screen does for every other state.
#include <functional>
#include <string>

#include "Classes/slot/rules/SlotEnums.h"
#include "engine/core/Geometry.h"

namespace engine {
class Node;
}
class DiamondPool;
class SlotADScreen;
class SpecialWidgets;
class SpinResult;

class SlotScreen {
public:
    virtual ~SlotScreen() = default;

    // The node the machine draws into (symbols and effects at their draw orders) and
    // on which the spin cycle runs its waits.
    virtual engine::Node* getSlotScreenNode() = 0;

    virtual void slotSpinDisableButtons() = 0;
    virtual void slotSpinOverEnableButtons() = 0;
    virtual void doubleButtonActive() = 0;
    virtual void doubleButtonDeactive() = 0;
    virtual void updateUI() = 0;
    virtual void animationLevelStarRotate() = 0;
    virtual void setSpinBoosterIcon(BoosterType type) = 0;
    virtual void showBuyGemsTips() = 0;
    virtual void popWatchADTips() = 0;
    virtual void actionBuyCoin() = 0;
    // The player level-up dialog: the new level, its coin bonus, and the lobby level
    // that opened a machine or -1.
    virtual void levelUp(int level, double bonusCoins, int unlockLevel) = 0;
    virtual void showSlotLevelupDialog() = 0;
    virtual void showAreYouQuit() = 0;
    // The notification box.
    virtual void notifactionFreeSpin(int restOfFreeSpinTimes) = 0;
    virtual void closeNotification() = 0;

    // The floating text over the reels ("Not enough coins. Please buy more").
    virtual void showFloatingText(const std::string& text) = 0;
    // The rewarded-advert coordinator may offer a free spin for coins: it has granted at
    // most two such spins and an advert is loaded.
    virtual bool canOfferCoinsAdvert() = 0;
    // Tells the host a spin was started in normal play ("on_slot_spin_over").
    virtual void reportSpinToHost() = 0;

    // Win presentation: the coin shower of a step, the five-in-a-row banner, and the
    // big-win banner counting `coins` (it moves the machine to SlotBigWinOver when it
    // closes).
    virtual void showCoinShower(int coins) = 0;
    virtual void showFiveInARow() = 0;
    virtual void showBigWin(double coins) = 0;
    // A grid was evaluated: the screen may draw its lines (LineResult::setlineSprite)
    // before the spin cycle blinks the winners.
    virtual void decorateSpinResult(SpinResult* result) { (void)result; }
    // Pushes the risk bonus game with the bonus line's count of bonus symbols.
    virtual void pushBonusGame(int numOfBonus) = 0;

    // Leaves the machine for the lobby: the screen's dialogs drop their callbacks, its
    // clocks are released, the loading screen takes over and the music stops.
    virtual void leaveMachine(int slotID) = 0;

    // Layout: the shift of a 1136-wide play area on a wider screen, and where the
    // experience stars of a spin start and land (the Spin button, the level star).
    virtual float getPlayAreaOffsetX() = 0;
    virtual engine::Vec2 getSpinButtonPosition() = 0;
    virtual engine::Vec2 getLevelStarPosition() = 0;

    // Sound effects: the machine's own (from its folder) or the game's.
    virtual void playMachineEffect(const std::string& file) = 0;
    virtual void playEffect(const std::string& file) = 0;

    // ---- Lucky Mode -------------------------------------------------------------------
    // The run's countdown is the screen's matchClick. resetMatchClock starts it from
    // `seconds` and pauses it at once; `onTimeUp` runs when it reaches zero. A screen
    // in normal play has no clock and keeps these no-ops.
    virtual void resetMatchClock(float seconds, std::function<void()> onTimeUp) {
        (void)seconds;
        (void)onTimeUp;
    }
    virtual void pauseMatchClock() {}
    virtual void resumeMatchClock() {}
    // The end of a run: the name entry (no name stored yet; moves the machine to
    // SlotAskUserName) or the mode-2 waiting layer that reports the run and shows the
    // leaderboard.
    virtual void showAskUserName() {}
    virtual void showRankingList() {}

    // ---- Special wins ---------------------------------------------------------------
    // A screen without these parts keeps the defaults: diamonds then only end the spin
    // cycle, and a chest advert acts as Cancel.
    // The diamond pool widget the screen made (diamonds fly to it); nullptr if none.
    virtual DiamondPool* getBonusPool() { return nullptr; }
    // Builds the treasure-map board and the chest panel of a visit; nullptr if none.
    virtual SpecialWidgets* getSpecialWidgets() { return nullptr; }
    // The screen as the waiting screen of the chest advert (its result comes back to
    // Slot::openChestWatchADComplete); nullptr when it takes no adverts.
    virtual SlotADScreen* getSlotADScreen() { return nullptr; }
    // 0.3 s after the first treasure-map piece of a visit.
    virtual void showFirstGetPuzzlePatchTips() {}
    // 0.2 s after the first diamond of a pool.
    virtual void showBonusPoolMan() {}
    // The pool-win dialog: "You have won %d coins" with `coins` (the jackpot, or twice
    // it after a watched advert).
    virtual void showWinBonusPool(int coins) { (void)coins; }
};
