#pragma once
// The card double-up, pushed over the slot screen after a winning spin: a face-down
// card lies on the table and the player guesses its colour (paid twice) or its suit
// (paid four times), then guesses again with the grown win or takes it. A wrong guess
// loses everything, the spin's win included, unless the player buys the card back
// with 5 gems or an advert: once a game, twice when an advert was ready at the start.
//
// Money: the spin already paid the stake, so taking pays current win - stake and a
// lost game takes the stake back. In Lucky Mode the run win follows both.
//
// The guess buttons do nothing while a card turns over or the game is over. Once the
// player takes the win (or loses the game) every button is switched off for the two
// seconds before the slot screen returns: nobody can guess after taking.
//
// Node names: "doubleBackground", "doubleSideLeft", "doubleSideRight", "doubleCardBase",
// "doubleDeck", "doubleDeckTop", "doubleTake", "doubleRed", "doubleBlack",
// "doubleHearts", "doubleDiamonds", "doubleSpades", "doubleClubs", "doubleWinLabel",
// "doubleColourHint" and "doubleSuitHint" (what a right guess pays),
// "doubleTableCard" (the card to guess), "doubleHistoryCard" (each card of the row);
// the continue dialog "doubleContinueDialog", the advert offer "doubleAdvertOffer".
#include <vector>

#include "Classes/store/BuyLayer.h"
#include "Classes/store/DoubleGameADScreen.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

class Slot;

class PokerDoubleLayer : public engine::Layer, public DoubleGameADScreen {
public:
    // Card values: positive red, negative black.
    static constexpr int kHearts = 1;
    static constexpr int kDiamonds = 2;
    static constexpr int kSpades = -1;
    static constexpr int kClubs = -2;
    static constexpr int kColourMultiplier = 2;
    static constexpr int kSuitMultiplier = 4;
    static constexpr int kGemsToContinue = 5;
    static constexpr int kDialogDrawOrder = 5;
    static constexpr int kSidePanelDrawOrder = 99;
    static constexpr int kDecorationCards = 5;
    static constexpr float kSmallCardScale = 0.55f;
    static constexpr float kFlipSeconds = 0.5f;
    static constexpr float kResultDelay = 1.0f;
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kLeaveDelay = 2.0f;

    // The scene of a new game whose stake is `win`; the slot screen pushes it.
    static engine::Scene* scene(int win);
    static PokerDoubleLayer* create(int win);
    ~PokerDoubleLayer() override;
    const char* getTypeName() const override { return "PokerDoubleLayer"; }

    // A fresh card: hearts 1, diamonds 2, spades -1 or clubs -2, each 1 in 4.
    static int dealCardValue();
    // A colour guess (multiplier 2) wins on the same sign, a suit guess (4) on the
    // same value.
    static bool guessWins(int guessedValue, int multiplier, int cardValue);

    void actionTake(engine::Ref* sender);
    void actionRed(engine::Ref* sender);
    void actionBlack(engine::Ref* sender);
    void actionHearts(engine::Ref* sender);
    void actionDiamond(engine::Ref* sender);
    void actionSpade(engine::Ref* sender);
    void actionClub(engine::Ref* sender);
    // The advert coordinator's report for the double-up advert.
    void watchADCallback(bool completed) override;

    int getStake() const { return stake_; }
    long long getCurrentWin() const { return currentWin_; }
    int getLosses() const { return losses_; }
    int getChances() const { return chances_; }
    bool isBusy() const { return busy_; }
    int getCardValue() const { return cardValue_; }
    bool isTakeEnabled() const { return take_ && take_->isEnabled(); }
    TipsLayer* getContinueDialog() const { return continueDialog_.get(); }
    BuyLayer* getBuyLayer() const { return buyLayer_.get(); }
    // The cards of the history row, oldest first.
    const std::vector<engine::RefPtr<engine::Node>>& getHistory() const { return history_; }

protected:
    void onEnter() override;
    void onExit() override;

private:
    explicit PokerDoubleLayer(int win) : stake_(win), currentWin_(win) {}
    bool buildUI();
    engine::Node* makeCard(int value, bool faceDown);
    engine::Vec2 tablePlace() const;
    engine::Vec2 deckPlace() const;
    engine::Vec2 historyPlace() const;

    void dealDecoration();
    void dealTableCard(bool animated);
    void moveTableCardToHistory();
    void guess(int guessedValue, int multiplier);
    void applyResult(bool won);
    void lostGuess();
    void offerAdvert();
    void showContinueDialog();
    void continueWithGems();
    void continueAfterBuyBack();
    void gameLost();
    void giveUp();
    void leave();
    void closeDialogs();
    void removeOwnOffer();
    void switchOffButtons();
    void setGuessButtonsEnabled(bool enabled);
    void refreshWinLabel();
    // The machine on screen, for the Lucky Mode run win; nullptr outside a machine.
    static Slot* currentSlot();
    static void adjustLuckyModeWin(float delta);
    // The win the machine shows as its last when the game ends.
    static void handBackWin(long long win);

    int stake_;
    long long currentWin_;  // a long streak outgrows an int
    int losses_ = 0;
    int chances_ = 1;
    int guessedMultiplier_ = 0;
    int cardValue_ = 0;
    bool busy_ = true;
    bool left_ = false;

    engine::Node* tableCard_ = nullptr;  // the scene graph keeps the cards
    std::vector<engine::RefPtr<engine::Node>> history_;
    engine::MenuItem* take_ = nullptr;  // the buttons are children of the menu
    std::vector<engine::MenuItem*> guessButtons_;
    ShadowLabelTTF* winLabel_ = nullptr;
    engine::RefPtr<TipsLayer> continueDialog_;
    engine::RefPtr<BuyLayer> buyLayer_;
};
