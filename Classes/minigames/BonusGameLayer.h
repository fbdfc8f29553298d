#pragma once
// The risk bonus game a bonus line opens: a number from 1 to 100 counts up, slowing
// down, and the number it stops on times the machine's bet per line is the prize. The
// player rolls again while tries remain, each roll replacing the last result, and
// takes the prize after any finished roll. With the tries used up one more roll costs
// 5 gems (confirmed once a game) or an advert. The prize goes to the coin balance
// only; the spin controller's next save stores it.
//
// Node names: "bonusBackground", "bonusContainer", "bonusBorder", "bonusTitle",
// "bonusTriesText", "bonusTries", "bonusNumber", "bonusBet", "bonusPrize",
// "bonusBigNumber", "bonusRisk", "bonusRiskGem", "bonusRiskAD", "bonusTake"; the
// dialogs "bonusWinDialog" and "bonusContinueDialog", the advert offer "bonusAdvertOffer".
#include <string>
#include <vector>

#include "Classes/store/BonusGameADScreen.h"
#include "Classes/store/BuyLayer.h"
#include "Classes/ui/EdgeLabelTTF.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

class BonusGameLayer : public engine::Layer, public BonusGameADScreen {
public:
    static constexpr int kNumbers = 100;
    static constexpr int kGemsPerRoll = 5;
    static constexpr int kDialogDrawOrder = 5;
    static constexpr float kFirstStepDelay = 0.01f;

    // The scene with `tries` rolls at the bet per line of the machine on screen; the
    // spin controller pushes it.
    static engine::Scene* scene(int tries);
    static BonusGameLayer* create(int tries, int betPerLine);
    ~BonusGameLayer() override;
    const char* getTypeName() const override { return "BonusGameLayer"; }

    // The wait before the next number once `shown` numbers of a roll have been shown:
    // the count-up slows down towards its end.
    static float stepDelay(int shown);
    // "1" to "100" in an order drawn uniformly (Fisher-Yates).
    static std::vector<std::string> shuffledNumbers();

    void actionRisk(engine::Ref* sender);
    void actionUseGem(engine::Ref* sender);
    void actionWatchAD(engine::Ref* sender);
    void actionTake(engine::Ref* sender);
    // The advert coordinator's report for the risk-game advert.
    void bonusGameWatchADCallback(bool completed) override;

    int getTries() const { return tries_; }
    int getBet() const { return bet_; }
    int getCurrentNumber() const { return currentNumber_; }
    int getPrize() const { return currentNumber_ * bet_; }
    bool isRolling() const { return rolling_; }
    bool isGemConfirmShown() const { return gemConfirmShown_; }
    const std::vector<std::string>& getRiskNumbers() const { return riskNumberArray_; }
    engine::MenuItem* getRiskButton() const { return risk_; }
    engine::MenuItem* getGemButton() const { return gem_; }
    engine::MenuItem* getADButton() const { return advert_; }
    engine::MenuItem* getTakeButton() const { return take_; }
    TipsLayer* getWinDialog() const { return winDialog_.get(); }
    TipsLayer* getContinueDialog() const { return continueDialog_.get(); }
    BuyLayer* getBuyLayer() const { return buyLayer_.get(); }

protected:
    void onEnter() override;
    void onExit() override;

private:
    BonusGameLayer(int tries, int betPerLine) : tries_(tries > 0 ? tries : 0), bet_(betPerLine) {}
    bool buildUI();
    engine::Label* addText(engine::Node* parent, const std::string& text, float size, const engine::Vec2& position,
                           const char* name);
    void setupRisk();
    void step();
    void rollFinished();
    void buyRollWithGems();
    void leave();
    void showNumber(const std::string& number);
    void refreshTries();

    int tries_;
    int bet_;
    std::vector<std::string> riskNumberArray_;
    int shown_ = 0;
    int currentNumber_ = 0;
    bool rolling_ = false;
    bool gemConfirmShown_ = false;
    bool taken_ = false;
    bool left_ = false;

    // Children of the container or the menu: the scene graph keeps them.
    engine::Label* triesLabel_ = nullptr;
    engine::Label* numberLabel_ = nullptr;
    engine::Label* prizeLabel_ = nullptr;
    EdgeLabelTTF* bigNumber_ = nullptr;
    engine::MenuItem* risk_ = nullptr;
    engine::MenuItem* gem_ = nullptr;
    engine::MenuItem* advert_ = nullptr;
    engine::MenuItem* take_ = nullptr;
    engine::RefPtr<TipsLayer> winDialog_;
    engine::RefPtr<TipsLayer> continueDialog_;
    engine::RefPtr<BuyLayer> buyLayer_;
};
