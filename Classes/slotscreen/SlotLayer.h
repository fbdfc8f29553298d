#pragma once
// The screen of one slot machine: the machine's reels framed by a top bar (Home, coin
// and gem balances with their Buy buttons, the level star and experience bar) and a
// bottom bar (Paytable, Booster, the bet per line with Bet, the total bet with Max Bet,
// the win with Double, and Spin). It owns the machine (`Slot`) for this visit, turns
// presses into calls on it, and shows what the spin cycle asks for: line blinks, coin
// showers, banners, and every dialog.
//
// Node names, for scripts and tests (`tap NAME`, `dump`):
//   Buttons   home, buyCoin, buyGem, paytable, booster, bet, maxBet, double, spin,
//             turbo (a toggle), autoplay
//   Numbers   coinBalance, gemBalance, level, betPerLine, totalBet, winAmount,
//             autoplayLeft (on the Spin button while autoplay runs, in autoplayBadge)
//   Parts     slotScreen (this layer), sidePanelLeft, sidePanelRight, centreBackground,
//             rightPanel, topBar, bottomBar, coinIcon, gemIcon, levelStar, levelRing,
//             expBarFrame, expBar, winCaption, spinRing, boosterBadge, bonusPool,
//             notificationBoard (with notificationNumber), line<N> (winning paylines),
//             coinShower / showerCoin, bigWin / bigWinAmount / bigWinShine, fiveInARow
//   Lucky Mode   matchClock (the "59:59" label), matchClockBg, matchClockIcon
//   Dialogs   boosterDialog (boosterX2 ... boosterX10, boosterClose), levelUpDialog
//             (levelUpLevel, levelUpCoins, levelUpUnlocked, levelUpBack), gemsDialog,
//             quitDialog, infoDialog, puzzleTipsDialog, poolWinDialog, slotLevelDialog
//             (message dialogs: tipsLeft, tipsCentre, tipsRight), shop, autoplayPanel
//
// Pace (PlayPace): Spin stays pressable through a spin cycle - a press lands dropping
// reels at once, ends a win's show at once, or stops autoplay; Space and Enter press it
// while no dialog is open.
//
// Index
//   Creation and layout        scene, create, buildUI, layout helpers
//   Numbers and buttons        updateUI, enable/disable, Double pulse, ring swing, badge
//   Button actions             actionSpin ... actionBuyGem
//   Dialogs                    levelUp, tips dialogs, out of coins, adverts
//   Win presentation           line sprites, coin shower, five in a row, big win
//   Life cycle                 onShown, leaving, destruction
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/slot/SlotScreen.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/store/SlotADScreen.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class AnimationBigWin;
class AutoplayPanel;
class BonusPool;
class BoosterUserLayer;
class BuyLayer;
class Click;
class LevelUpLayer;
class LineSprite;
class NotifactionBox;
class PlayPace;
class Slot;
class SpinResult;
class TipsLayer;
class WinCoinsAnimation;

class SlotLayer : public engine::Layer, public SlotScreen, public SlotADScreen, public engine::KeypadDelegate {
public:
    static constexpr float kPlayWidth = 1136;
    static constexpr float kPlayHeight = 640;
    static constexpr int kPopupDrawOrder = 5;
    static constexpr int kDialogDrawOrder = 6;
    static constexpr int kAdvertDrawOrder = 99;
    static constexpr int kLineDrawOrder = 3;

    // A new scene holding the screen of machine `slotID`; nullptr (logged) when the
    // machine cannot be opened.
    static engine::Scene* scene(PlayType playType, int slotID);
    static SlotLayer* create(PlayType playType, int slotID);
    ~SlotLayer() override;
    const char* getTypeName() const override { return "SlotLayer"; }

    // ---- Properties -------------------------------------------------------------------
    virtual Slot* getslot() const { return slot_.get(); }
    virtual void setslot(Slot* slot);
    virtual NotifactionBox* getnotifactionBox() const { return notifactionBox_.get(); }
    virtual void setnotifactionBox(NotifactionBox* box);
    virtual BuyLayer* getbuyView() const { return buyView_.get(); }
    virtual void setbuyView(BuyLayer* view);
    virtual Click* getmatchClick() const { return matchClick_.get(); }
    virtual void setmatchClick(Click* click);

    // ---- Button actions ---------------------------------------------------------------
    void actionSpin(engine::Ref* sender = nullptr);
    void actionHome(engine::Ref* sender = nullptr);
    void actionBet(engine::Ref* sender = nullptr);
    void actionMaxBet(engine::Ref* sender = nullptr);
    void actionPaytable(engine::Ref* sender = nullptr);
    void actionBooster(engine::Ref* sender = nullptr);
    void actionDouble(engine::Ref* sender = nullptr);
    void actionBuyGem(engine::Ref* sender = nullptr);
    void actionBuyCoin(engine::Ref* sender);
    void actionBuyCoin() override { actionBuyCoin(nullptr); }
    void actionTurbo(engine::Ref* sender = nullptr);
    void actionAutoplay(engine::Ref* sender = nullptr);

    // ---- Pace ---------------------------------------------------------------------------
    // Starts a spin now (the machine at rest): what a press of Spin does then.
    void spinNow();
    // A dialog waits for the player over the machine (a pop-up, the shop, an offer, the
    // chest): keys do not spin, and turbo, a skip and autoplay stop.
    bool isDialogOpen();
    // Shows the spins autoplay has left on the Spin button, or hides them.
    void showAutoplayLeft();
    PlayPace& getPace() const { return *pace_; }
    bool keyPressed(engine::Key key) override;

    // ---- The spin controller's screen (SlotScreen) --------------------------------------
    engine::Node* getSlotScreenNode() override { return this; }
    void slotSpinDisableButtons() override;
    void slotSpinOverEnableButtons() override;
    void doubleButtonActive() override;
    void doubleButtonDeactive() override;
    void updateUI() override;
    void animationLevelStarRotate() override;
    void animationSpinBtn();
    void setSpinBoosterIcon(BoosterType type) override;
    void showBuyGemsTips() override;
    void popWatchADTips() override;
    void levelUp(int level, double bonusCoins, int unlockIndex) override;
    void showSlotLevelupDialog() override;
    void showAreYouQuit() override;
    void notifactionFreeSpin(int restOfFreeSpinTimes) override;
    void closeNotification() override;
    void showFloatingText(const std::string& text) override { popBubble(text); }
    bool canOfferCoinsAdvert() override;
    void reportSpinToHost() override;
    void showCoinShower(int coins) override;
    void showFiveInARow() override;
    void showBigWin(double coins) override;
    void pushBonusGame(int numOfBonus) override;
    void leaveMachine(int slotID) override;
    float getPlayAreaOffsetX() override { return offsetX_; }
    engine::Vec2 getSpinButtonPosition() override;
    engine::Vec2 getLevelStarPosition() override;
    void playMachineEffect(const std::string& file) override;
    void playEffect(const std::string& file) override;
    void resetMatchClock(float seconds, std::function<void()> onTimeUp) override;
    void pauseMatchClock() override;
    void resumeMatchClock() override;
    void showAskUserName() override;
    void showRankingList() override;
    DiamondPool* getBonusPool() override;
    SpecialWidgets* getSpecialWidgets() override;
    SlotADScreen* getSlotADScreen() override { return this; }
    void showFirstGetPuzzlePatchTips() override;
    void showBonusPoolMan() override;
    void showWinBonusPool(int coins) override;
    void decorateSpinResult(SpinResult* result) override;

    // ---- Adverts watched from this screen (SlotADScreen) ------------------------------
    void watchADCallback(bool completed) override;
    void openChestWatchADCallback(bool completed) override;

    // The floating red text over the reels' top row for 3 s (moved clear of a pop-up
    // that opens with it).
    void popBubble(const std::string& text);
    // The five-in-a-row banner, built once.
    engine::LayerColor* FiveInARowAnimation();

    // ---- For tests and scripts ----------------------------------------------------------
    engine::MenuItem* getButton(const std::string& name) const;
    WinCoinsAnimation* getCoinShower() const { return coinShower_.get(); }
    AnimationBigWin* getBigWin() const { return bigWin_.get(); }
    BoosterUserLayer* getBoosterDialog() const { return boosterDialog_.get(); }
    LevelUpLayer* getLevelUpDialog() const { return levelUpDialog_.get(); }
    TipsLayer* getGemsDialog() const { return gemsDialog_.get(); }
    TipsLayer* getQuitDialog() const { return quitDialog_.get(); }
    TipsLayer* getSlotLevelDialog() const { return slotLevelDialog_.get(); }
    engine::ProgressBar* getExpBar() const { return expBar_; }
    engine::Sprite* getBoosterBadge() const { return boosterBadge_; }
    engine::Sprite* getSidePanel(bool left) const { return left ? leftPanel_ : rightPanel_; }
    engine::Sprite* getCoinIcon() const { return coinIcon_; }
    const std::string& numberText(const std::string& name) const;
    // The exits the screen takes to other screens; tests replace them.
    struct Routes {
        std::function<void(int slotID)> toLobby;
        std::function<void(int win)> toDoubleUp;
        std::function<void(int numOfBonus)> toBonusGame;
    };
    static Routes& routes();

protected:
    void onEnter() override;
    void onShown() override;
    void onExit() override;
    void update(float dt) override;

private:
    SlotLayer(PlayType playType, int slotID);
    bool init();
    void buildUI();
    void buildSidePanels();
    void buildTopBar();
    void buildBottomBar();
    void buildLuckyModeCorner();
    void buildPaceButtons();
    void buildDialogs();
    void initAnimation();
    // A floating text in those colours; popBubble's are red on white.
    void popNote(const std::string& text, const engine::Color3B& colour, const engine::Color3B& shadow);
    // A floating text that a pop-up opened with: no longer behind it or over its tabs.
    void keepBubbleClear(engine::Node* bubble);
    // x of a play-area position on this screen, y measured from the bottom.
    engine::Vec2 at(float x, float y) const { return {x + offsetX_, y}; }
    engine::MenuItem* addButton(const std::string& image, const std::string& name,
                                void (SlotLayer::*action)(engine::Ref*), const engine::Vec2& position, int z = 2);
    // The free stretch of the top bar between a balance's icon and its Buy button,
    // in play-area x, less a small margin on each side.
    struct Room {
        float left = 0;
        float right = 0;
        float centre() const { return (left + right) / 2; }
        float width() const { return right - left; }
    };
    Room roomBetween(const engine::Node* left, const engine::Node* right) const;
    static void fitBalance(engine::GlyphLabel* label, const Room& room);
    engine::GlyphLabel* addNumber(const std::string& sheet, int glyphWidth, int glyphHeight, float scale,
                                  const std::string& name, const engine::Vec2& position);
    TipsLayer* makeInfoDialog(const char* name);
    void showTips(TipsLayer* dialog, const std::string& title, const std::string& text, const std::string& sound);
    void setSpinButtonsEnabled(bool enabled);
    void openShop(bool coins);
    void releaseDialogs();

    PlayType playType_;
    int slotID_;
    float offsetX_ = 0;
    engine::RefPtr<Slot> slot_;
    engine::RefPtr<NotifactionBox> notifactionBox_;
    engine::RefPtr<BuyLayer> buyView_;
    engine::RefPtr<Click> matchClick_;

    // Parts of the screen (children, kept by the scene graph).
    engine::Sprite* leftPanel_ = nullptr;
    engine::Sprite* rightPanel_ = nullptr;
    engine::Sprite* coinIcon_ = nullptr;
    engine::Sprite* levelStar_ = nullptr;
    engine::Sprite* spinRing_ = nullptr;
    engine::Sprite* boosterBadge_ = nullptr;
    engine::ProgressBar* expBar_ = nullptr;
    engine::GlyphLabel* coinBalance_ = nullptr;
    engine::GlyphLabel* gemBalance_ = nullptr;
    Room coinRoom_, gemRoom_;
    engine::GlyphLabel* level_ = nullptr;
    engine::GlyphLabel* betPerLine_ = nullptr;
    engine::GlyphLabel* totalBet_ = nullptr;
    engine::GlyphLabel* winAmount_ = nullptr;
    BonusPool* bonusPool_ = nullptr;
    engine::MenuItem* spin_ = nullptr;
    engine::MenuItem* double_ = nullptr;
    engine::MenuItem* autoplay_ = nullptr;
    engine::Node* autoplayBadge_ = nullptr;
    engine::Label* autoplayLeft_ = nullptr;
    // The buttons a spin switches off (Spin stays on: a press lands or skips).
    std::vector<engine::MenuItem*> spinButtons_;
    std::unique_ptr<PlayPace> pace_;

    // Dialogs and win presentation, kept for the screen's life.
    engine::RefPtr<BoosterUserLayer> boosterDialog_;
    engine::RefPtr<LevelUpLayer> levelUpDialog_;
    engine::RefPtr<TipsLayer> gemsDialog_, infoDialog_, quitDialog_, puzzleTipsDialog_, poolWinDialog_,
        slotLevelDialog_;
    engine::RefPtr<engine::LayerColor> fiveInARow_;
    engine::RefPtr<WinCoinsAnimation> coinShower_;
    engine::RefPtr<AnimationBigWin> bigWin_;
    std::vector<engine::RefPtr<LineSprite>> lines_;
    engine::RefPtr<engine::Node> waitingLayer_;
    engine::RefPtr<AutoplayPanel> autoplayPanel_;
};
