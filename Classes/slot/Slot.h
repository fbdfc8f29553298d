#pragma once
// One slot machine on the slot screen: its configuration, five reels, the bet, and the
// spin cycle a press of Spin starts - charge the bet, drop the old symbols out, draw
// and drop new ones, evaluate, and while coin lines win: pay them, explode the winning
// symbols, fill the gaps and evaluate again. A bonus line then opens the risk bonus
// game, three or more scatters grant free spins (which run one after another), and a
// large total win shows the big-win banner. Every fifth end of a spin cycle saves.
//
// Index
//   Creation and configuration     makeWithSlotLayer, loadSlotRes, loadSlotData, reads
//   Bets                           setBet, setMaxBet, getTotalBet, getNowMaxBet
//   Spin cycle                     slotSpin, reel callbacks, checkSpinResult, cascade
//   Special wins                   enterSpecialWinFunc, the chest panel's buttons
//   End of a spin cycle            onSlotSpinOver
//
// Everything runs on the main thread; waits are actions on the slot screen's node.
// The screen owns the machine and must outlive it.
#include <functional>
#include <string>

#include "Classes/core/SlotOnScreen.h"
#include "Classes/slot/LuckyModeRun.h"
#include "Classes/slot/SpinResult.h"
#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/slot/rules/SpecialPlacement.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/scene/Sprite.h"

class ChestOffer;
class PieceBoard;
class Reel;
class SlotScreen;
class User;

class Slot : public engine::Ref, public SlotOnScreen {
public:
    static constexpr float kReelStagger = 0.2f;
    static constexpr float kStepWait = 0.01f;
    static constexpr float kWinMarkSeconds = 2.0f;
    static constexpr int kSaveEveryCycleEnds = 5;

    // nullptr (logged) when the configuration cannot be read.
    static Slot* makeWithSlotLayer(SlotScreen* slotLayer, int slotID, PlayType playType);
    ~Slot() override;

    // ---- Properties -----------------------------------------------------------------
    virtual int getslotID() const { return slotID_; }
    virtual void setslotID(int id) { slotID_ = id; }
    virtual SlotScreen* getSlotLayer() const { return slotLayer_; }
    virtual void setSlotLayer(SlotScreen* layer) { slotLayer_ = layer; }
    virtual engine::Array* getreelsArray() const { return reels_.get(); }
    virtual SlotState getstate() const { return state_; }
    virtual SpinResult* getspinResult() const { return spinResult_.get(); }
    virtual void setspinResult(SpinResult* result) { spinResult_ = result; }
    virtual PlayType getplayType() const { return playType_; }
    virtual BoosterType getuseBoosterType() const { return useBoosterType_; }
    virtual void setuseBoosterType(BoosterType type) { useBoosterType_ = type; }
    virtual bool getenableBooster() const { return enableBooster_; }
    virtual void setenableBooster(bool on) { enableBooster_ = on; }
    virtual float getlastWin() const { return lastWin_; }
    virtual void setlastWin(float win) { lastWin_ = win; }
    virtual float getbetPerLine() const { return betPerLine_; }
    virtual void setbetPerLine(float bet) { betPerLine_ = bet; }
    virtual int getnumOfLines() const { return numOfLines_; }
    virtual int getrestOfFreeSpinTimes() const { return restOfFreeSpinTimes_; }
    virtual void setrestOfFreeSpinTimes(int n) { restOfFreeSpinTimes_ = n; }
    virtual engine::Array* getbetArray() const { return betArray_.get(); }
    virtual bool getisSlotNeedLevelUp() const { return isSlotNeedLevelUp_; }
    void setisSlotNeedLevelUp(bool need) override { isSlotNeedLevelUp_ = need; }
    virtual PieceBoard* getpuzzleGame() const { return puzzleGame_.get(); }
    virtual engine::Sprite* getexpBigSymbol() const { return expBigSymbol_.get(); }
    virtual engine::Sprite* getchestBigSymbol() const { return chestBigSymbol_.get(); }
    virtual engine::Sprite* getdiamondBigSymbol() const { return diamondBigSymbol_.get(); }
    virtual engine::Dictionary* getspecialWinData() const { return specialWinData_.get(); }
    virtual engine::Array* getchestNormalReward() const;
    virtual engine::Array* getchestNormalProbability() const;

    // ---- Configuration reads ----------------------------------------------------------
    engine::Array* getReelDataWithReelID(int reelID) const;
    engine::Dictionary* getLinesData() const;
    int getLines() const { return numOfLines_; }
    engine::Dictionary* getPaytable() const;
    float getWinCoinsWithSymbolID(int symbolID, int count) const;
    engine::Array* getTreasureMapData() const;
    double needExpToLevel(int n) override { return static_cast<double>(config_.needExpToLevel(n)); }
    int getChestOpenProbability() const { return config_.specialWin.chestOpenProbability; }
    int getPuzzleOpenProbability() const { return config_.specialWin.puzzleOpenProbability; }
    int getExpOpenProbability() const { return config_.specialWin.expOpenProbability; }
    int getBonusOpenProbability() const { return config_.specialWin.bonusOpenProbability; }
    int getChestItemProbability() const { return config_.specialWin.chestPropProbability; }
    int getProbabilityFindPuzzle() const;
    int getBonusProbability() const;
    double getBonusCoins() const;
    int getMatchModeTime() const { return config_.matchModeTime; }
    const MachineConfig& getMachineConfig() const { return config_; }
    const SlotInfo& getSlotInfo() const { return slotInfo_; }
    std::string machineFile(const std::string& name) const;

    // ---- Called by the slot screen ----------------------------------------------------
    void slotReadySpin();
    void loadAfterUIBuild();
    void slotSpin();
    void showInterstitialAdsIfNeeded();
    void setBet();
    void setMaxBet();
    float getTotalBet() const { return betPerLine_ * static_cast<float>(numOfLines_); }
    float getNowMaxBet() const;
    size_t getBetIndex() const { return betIndex_; }
    void onSlotExit();
    void slotExit();
    void changeState2(SlotState state);
    // A watched advert pays the next spin (it does not start it). That spin plays at the
    // first entry of the bet table; the chosen bet comes back when its cycle is over.
    void setNextSpinPaidByAdvert(bool paid) { advertPaid_ = paid; }
    bool isNextSpinPaidByAdvert() const { return advertPaid_; }

    // ---- How far the spin cycle is (the screen's slam-stop, skip, turbo, autoplay) --------
    // The reels are dropping: the grid they land on is drawn (or about to be) and
    // nothing else happened yet.
    bool isDropping() const { return state_ == SlotSpinning || state_ == SlotReadySpin; }
    // A spin cycle (its cascade, banners, free spins) is under way.
    bool isCycleRunning() const { return state_ != SlotIdle && state_ != SlotInit && state_ != SlotAskUserName; }
    // A chest won on the reels waits for the player's choice.
    bool isChestWaiting() const { return chestWaiting_; }
    // Spins started during this visit, paid and free.
    int getSpinsStarted() const { return spinsStarted_; }
    // What the spins since the last paid one brought, its free spins included.
    struct CycleReport {
        bool freeSpinsWon = false;
        bool bonusGame = false;
        bool specialSymbol = false;
        bool doubleOffered = false;
        float biggestWin = 0;  // the largest single spin's win
    };
    const CycleReport& getCycleReport() const { return cycleReport_; }
    // A treasure-map piece was found during this visit: leaving asks first.
    bool getPieceFoundThisVisit() const { return pieceFound_; }
    int getCycleEndsSinceSave() const { return cycleEndsSinceSave_; }
    // ---- Lucky Mode run (LuckyModeRun keeps the numbers) -------------------------------
    // Set-up from loadAfterUIBuild: nothing bet or won, the screen's clock at the time
    // limit and paused until the first paid spin.
    void matchModeInit();
    // The clock ran out: the run ends now when the machine is idle, else when the
    // running spin cycle (cascade, bonus game, free spins) is over.
    void matchModeTimeup();
    // Writes the run into the profile with a pending report and shows the name entry
    // or the leaderboard.
    void matchModeEnd();
    // Another run on this screen (the leaderboard's replay question).
    void matchModeReplay();
    float getMatchModeBetCoins() const { return run_.getBet(); }
    // The card double-up adds a taken win and subtracts a lost stake here.
    float getMatchModeWinCoins() const { return run_.getWin(); }
    void setMatchModeWinCoins(float win) { run_.setWin(win); }
    bool getIsMatchModeStart() const { return run_.isStarted(); }
    bool getIsMatchModeTimeUp() const { return run_.isTimeUp(); }

    // ---- Special wins (the landed grid's verdict is SlotWinSpecial) ----------------------
    // The chest panel's buttons: Open for 5 gems, the advert, Cancel, and OK once open.
    static constexpr int kChestGemPrice = 5;
    void openChest();
    void openChestWatchAD();
    void skipChest();
    void openChestOver();
    // The slot screen hands on the chest advert's result: a completed advert opens the
    // chest for free, anything else acts as Cancel.
    void openChestWatchADComplete(bool completed);
    ChestOffer* getChestPanel() const { return chestPanel_.get(); }

    // ---- Called back by the reels -------------------------------------------------------
    void onReelSpinEndCallback();
    void onReelCleanEndCallback();
    void onReelFillEndCallback();

    // ---- For the evaluation and the reels ---------------------------------------------
    void setGridCenter(const engine::Vec2& point) { gridCenter_ = point; }
    const engine::Vec2& getGridCenter() const { return gridCenter_; }
    PlacementContext placementContext() const;
    void playMachineEffect(const std::string& file);
    void updateSlotScreen() override;
    Reel* reelAt(int index) const;

private:
    Slot() = default;
    bool initWithSlotLayer(SlotScreen* slotLayer, int slotID, PlayType playType);
    void loadSlotRes();
    bool loadSlotData();
    User* user() const;
    int machineLevel() const;
    void selectBet(size_t index);

    void startClean();
    void spinPreparation();
    void startDrop();
    void spinEnd();
    engine::Array* buildGrid() const;
    void checkSpinResult();
    void showLinesWinCoins();
    void payStep();
    void explodeAndFill(engine::Array* winningSymbols);
    void showBonusOrScatter();
    void enterBonusFunc(int numOfBonus);
    void enterFreespinFunc(int numOfScatter);
    void enterSpecialWinFunc();
    void showSpecialWinExp();
    void showSpecialWinChest();
    void showSpecialWinPuzzle();
    void showSpecialWinDiamond();
    // The big picture shrinks into `to` (0.5 s) with its sound, then `then` runs.
    void flyBigPicture(engine::Sprite* big, const engine::Vec2& to, const std::string& flySound,
                       std::function<void()> then);
    engine::Vec2 specialSymbolPosition() const;
    // The middle of a widget, in the slot screen's space.
    engine::Vec2 screenPointOfCentre(const engine::Node* node) const;
    void showChestPanel();
    void hideChest();
    void endChest();
    void onSlotSpinOver();
    void coinsNotEnough();
    void expAnimation(const engine::Vec2& start, const engine::Vec2& end, const engine::Vec2& control1,
                      const engine::Vec2& control2);
    void showBigPicture(const std::string& picture);
    // Runs `then` on the slot screen after `seconds`.
    void after(float seconds, std::function<void()> then);
    bool allReelsIn(ReelState state) const;

    int slotID_ = 0;
    SlotScreen* slotLayer_ = nullptr;
    engine::RefPtr<engine::Array> reels_;
    SlotState state_ = SlotInit;
    engine::RefPtr<SpinResult> spinResult_;
    PlayType playType_ = PlayTypeNormal;
    BoosterType useBoosterType_ = BoosterNone;
    bool enableBooster_ = false;
    float lastWin_ = 0;
    float betPerLine_ = 0;
    int numOfLines_ = 0;
    int restOfFreeSpinTimes_ = 0;
    engine::RefPtr<engine::Array> betArray_;
    bool isSlotNeedLevelUp_ = false;
    engine::RefPtr<engine::Sprite> expBigSymbol_, chestBigSymbol_, diamondBigSymbol_;

    engine::RefPtr<engine::Dictionary> levelData_;
    engine::RefPtr<engine::Dictionary> playData_;
    engine::RefPtr<engine::Dictionary> specialWinData_;
    MachineConfig config_;
    SlotInfo slotInfo_;

    size_t betIndex_ = 0;
    float stepWin_ = 0;
    int cycleEndsSinceSave_ = 0;
    engine::Vec2 gridCenter_;
    engine::Vec2 reelOrigin_;
    float reelGap_ = 33;
    engine::RefPtr<PieceBoard> puzzleGame_;
    engine::RefPtr<ChestOffer> chestPanel_;
    bool pieceFound_ = false;
    // The chest panel waits for a button (or the advert's result); nothing else may
    // open or close it twice.
    bool chestWaiting_ = false;
    engine::RefPtr<engine::Sprite> chestItemPicture_;
    bool advertPaid_ = false;
    // The bet to select again when the advert-paid spin's cycle is over.
    size_t betAfterAdvertSpin_ = 0;
    bool restoreBetAfterCycle_ = false;
    int spinsStarted_ = 0;
    CycleReport cycleReport_;
    bool fiveInARow_ = false;
    LuckyModeRun run_;
};
