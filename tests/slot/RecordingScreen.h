/*
 * Turns each action the machine asks for into one line of text, a name followed by its arguments,
 * and appends it to a single list that tests search by whole text, by prefix or by position.
 * Free-spin notices, big wins and bonus games also run a callback, if the test has set one, after
 * the line is recorded. Questions such as positions or advert readiness are answered from fixed or
 * preset values and leave no line. Clearing the list lets a test count from a chosen moment.
 */
#pragma once
// A slot screen that records what the machine asks of it, by name, in order, and
// answers the questions a test sets. Its node is a layer of the running scene.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/slot/SlotScreen.h"
#include "engine/scene/Node.h"

class RecordingScreen : public SlotScreen {
public:
    explicit RecordingScreen(engine::Node* node) : node_(node) {}

    engine::Node* getSlotScreenNode() override { return node_.get(); }
    void slotSpinDisableButtons() override { record("slotSpinDisableButtons"); }
    void slotSpinOverEnableButtons() override { record("slotSpinOverEnableButtons"); }
    void doubleButtonActive() override { record("doubleButtonActive"); }
    void doubleButtonDeactive() override { record("doubleButtonDeactive"); }
    void updateUI() override { record("updateUI"); }
    void animationLevelStarRotate() override { record("animationLevelStarRotate"); }
    // The booster is written as its enum number: BoosterX5 gives "setSpinBoosterIcon 4".
    void setSpinBoosterIcon(BoosterType type) override { record("setSpinBoosterIcon " + std::to_string(type)); }
    void showBuyGemsTips() override { record("showBuyGemsTips"); }
    void popWatchADTips() override { record("popWatchADTips"); }
    void actionBuyCoin() override { record("actionBuyCoin"); }
    // Coins are cut to a whole number, since to_string on a double would add six decimals. Level 2
    // with 200 coins and unlock -1 reads "levelUp 2 200 -1".
    void levelUp(int level, double coins, int unlock) override {
        record("levelUp " + std::to_string(level) + " " + std::to_string(static_cast<long long>(coins)) + " " +
               std::to_string(unlock));
    }
    void showSlotLevelupDialog() override { record("showSlotLevelupDialog"); }
    void showAreYouQuit() override { record("showAreYouQuit"); }
    // Recording comes first, so a callback that clears the list removes this notice as well.
    void notifactionFreeSpin(int rest) override {
        record("notifactionFreeSpin " + std::to_string(rest));
        if (onFreeSpinNotice) onFreeSpinNotice(rest);
    }
    void closeNotification() override { record("closeNotification"); }
    void showFloatingText(const std::string& text) override { record("showFloatingText " + text); }
    bool canOfferCoinsAdvert() override { return advertReady; }
    void reportSpinToHost() override { record("reportSpinToHost"); }
    void showCoinShower(int coins) override { record("showCoinShower " + std::to_string(coins)); }
    void showFiveInARow() override { record("showFiveInARow"); }
    // Nothing here closes the banner; the test's callback does so by moving the machine to
    // SlotBigWinOver.
    void showBigWin(double coins) override {
        record("showBigWin " + std::to_string(static_cast<long long>(coins)));
        if (onBigWin) onBigWin();
    }
    void pushBonusGame(int numOfBonus) override {
        record("pushBonusGame " + std::to_string(numOfBonus));
        if (onBonusGame) onBonusGame(numOfBonus);
    }
    void leaveMachine(int slotID) override { record("leaveMachine " + std::to_string(slotID)); }
    float getPlayAreaOffsetX() override { return 0; }
    engine::Vec2 getSpinButtonPosition() override { return {1000, 60}; }
    engine::Vec2 getLevelStarPosition() override { return {80, 600}; }
    // The two kinds of sound get different first words, so a search for the prefix "sound" does
    // not find "machineSound reel_down.wav".
    void playMachineEffect(const std::string& file) override { record("machineSound " + file); }
    void playEffect(const std::string& file) override { record("sound " + file); }

    const std::vector<std::string>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Matches the whole text, arguments included: after "showBigWin 500", counting "showBigWin"
    // gives 0.
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
    }
    int countStartingWith(const std::string& prefix) const {
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // Position of the first call starting with `prefix`, or -1.
    int indexOf(const std::string& prefix) const {
        for (size_t i = 0; i < calls_.size(); ++i)
            if (calls_[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        // -1 is lower than every real position, so comparing two results shows an order only when
        // both calls were found.
        return -1;
    }

    // Decides whether a spin short of coins leads to popWatchADTips or, when false, to
    // actionBuyCoin.
    bool advertReady = false;
    std::function<void(int)> onFreeSpinNotice;
    std::function<void()> onBigWin;
    std::function<void(int)> onBonusGame;

private:
    void record(std::string call) { calls_.push_back(std::move(call)); }

    engine::RefPtr<engine::Node> node_;
    std::vector<std::string> calls_;
};
