/*
 * Runs a machine's spin cycle as a chain of delayed steps. slotSpin() charges the bet and starts
 * the clean; the reels' callbacks lead through spinPreparation(), startDrop() and spinEnd() to
 * checkSpinResult(). That pays lines and refills the grid until no line wins, or branches into a
 * bonus game, free spins or a special symbol. The branches meet in onSlotSpinOver(), which starts
 * the next free spin or returns to idle. state_ tells spinEnd() which movement finished, and
 * lastWin_ sums the wins of one spin.
 */
#include "Classes/slot/Slot.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Classes/content/SlotUpdate.h"
#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/DiamondPool.h"
#include "Classes/slot/Reel.h"
#include "Classes/slot/SlotScreen.h"
#include "Classes/slot/SpecialWidgets.h"
#include "Classes/slot/rules/SlotRules.h"
#include "Classes/store/RewardAD.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

constexpr int kReels = MachineConfig::kReels;
constexpr float kSymbolStep = Reel::kSymbolSize;
constexpr int kBigPictureDrawOrder = 5;
// The special wins' flights: the big picture rises from its symbol to the grid's
// centre, holds, and shrinks into where the reward goes.
constexpr float kFlightSeconds = 0.5f;
constexpr float kHoldSeconds = 0.5f;
constexpr float kChestPanelDelay = 1.0f;

// Growth and movement share the same half second; the back ease overshoots the centre a little
// before it settles there.
engine::FiniteTimeAction* riseTo(const engine::Vec2& centre, float scale) {
    using namespace engine;
    return EaseBackOut::create(
        Spawn::create({ScaleTo::create(kFlightSeconds, scale), MoveTo::create(kFlightSeconds, centre)}));
}

}  // namespace

// ==== Creation and configuration ===========================================================

Slot* Slot::makeWithSlotLayer(SlotScreen* slotLayer, int slotID, PlayType playType) {
    auto* slot = new Slot();
    // init can fail half way, so the destructor that this delete runs has to check its members for
    // null.
    if (!slot->initWithSlotLayer(slotLayer, slotID, playType)) {
        delete slot;
        return nullptr;
    }
    slot->autorelease();
    return slot;
}

// The order matters: the reels take their strips from config_ and the first bet comes from its
// list, so the data is loaded before both. The chest picture must exist before the item picture
// that becomes its child.
bool Slot::initWithSlotLayer(SlotScreen* slotLayer, int slotID, PlayType playType) {
    state_ = SlotInit;
    playType_ = playType;
    slotLayer_ = slotLayer;
    slotID_ = slotID;
    reels_ = engine::Array::create();
    if (!slotLayer) {
        engine::log("Slot::initWithSlotLayer machine %d has no screen", slotID);
        return false;
    }
    loadSlotRes();
    if (!loadSlotData()) return false;

    reelOrigin_ = engine::Vec2(slotLayer->getPlayAreaOffsetX() + 123, 345);
    reelGap_ = 33;
    for (int i = 0; i < kReels; ++i) {
        Reel* reel = Reel::makeWithSlot(this, i + 1);
        if (!reel) return false;
        // With a symbol step of 135 and a gap of 33 the reels stand 168 apart, so the third lies
        // 336 to the right of the origin.
        reel->setreelPosition(engine::Vec2(reelOrigin_.x + static_cast<float>(i) * (reelGap_ + kSymbolStep), reelOrigin_.y));
        reels_->addObject(reel);
    }
    selectBet(SlotRules::startingBetIndex(machineLevel(), playType_, config_.bets.size()));

    // The big pictures of the special wins wait hidden on the screen.
    engine::Node* screen = slotLayer->getSlotScreenNode();
    expBigSymbol_ = Symbol::spriteForFrame("BigExpSymbol.png");
    chestBigSymbol_ = Symbol::spriteForFrame("BigChestSymbol.png");
    diamondBigSymbol_ = Symbol::spriteForFrame("BigDiamond.png");
    const int orders[] = {4, 5, 5};
    engine::Sprite* bigs[] = {expBigSymbol_.get(), chestBigSymbol_.get(), diamondBigSymbol_.get()};
    for (int i = 0; i < 3; ++i) {
        bigs[i]->setVisible(false);
        if (screen) screen->addChild(bigs[i], orders[i]);
    }
    // The treasure-map board and the chest panel, both hidden until they are needed.
    SpecialWidgets* widgets = slotLayer->getSpecialWidgets();
    // Without widgets the board and the chest panel stay null; a special win that needs one of
    // them then ends the cycle at once.
    if (widgets) puzzleGame_ = widgets->makePieceBoard(this);
    if (puzzleGame_ && playType_ == PlayTypeLuckyMode) puzzleGame_->setComplete();
    chestItemPicture_ = engine::Sprite::create();
    chestItemPicture_->setName("chestItem");
    chestItemPicture_->setVisible(false);
    chestBigSymbol_->addChild(chestItemPicture_.get(), 1);
    // Item 1 only gives the picture a first texture; showSpecialWinChest() replaces it with the
    // item won.
    if (engine::Sprite* item = engine::Sprite::create(machineFile("SlotItem1.png")))
        chestItemPicture_->setTexture(item->getTexture());
    chestItemPicture_->setPosition(chestBigSymbol_->getContentSize().width / 2, chestBigSymbol_->getContentSize().height / 2);
    ChestOffer::Handlers buttons;
    buttons.open = [this] { openChest(); };
    buttons.advert = [this] { openChestWatchAD(); };
    buttons.cancel = [this] { skipChest(); };
    buttons.ok = [this] { openChestOver(); };
    if (widgets) chestPanel_ = widgets->makeChestOffer(screen, std::move(buttons));
    pieceFound_ = false;
    // Done last, so a machine whose init failed is never registered as the current one.
    Game::sharedGame()->setCurSlot(this);
    return true;
}

Slot::~Slot() {
    if (puzzleGame_) {
        // A completion still running on the screen must not reach a machine that is gone.
        puzzleGame_->setslot(nullptr);
        puzzleGame_->removeFromScreen();
    }
    for (engine::Sprite* big : {expBigSymbol_.get(), chestBigSymbol_.get(), diamondBigSymbol_.get()})
        if (big) big->removeFromParent();
    // A waiting action may hold a reel longer than the machine lives. With its slot_ cleared, the
    // reel skips its calls to the machine.
    if (reels_)
        for (const auto& reel : *reels_) static_cast<Reel*>(reel.get())->setslot(nullptr);
    // Cleared only when it is still this machine, since another one may have registered itself in
    // the meantime.
    if (Game::sharedGame()->getCurSlot() == this) Game::sharedGame()->setCurSlot(nullptr);
    // The machine's sheets go with it; frames still on screen stay until released.
    engine::SpriteFrameCache::shared().removeUnusedSpriteFrames();
}

std::string Slot::machineFile(const std::string& name) const { return SlotDataManager::machineFilePath(name, slotID_); }

void Slot::loadSlotRes() {
    engine::FileUtils& files = engine::FileUtils::shared();
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::shared();
    // A sheet that does not exist is passed over, so a machine folder may carry both, one or none.
    for (const std::string& sheet : {machineFile("SlotiPhoneCommon.plist"), machineFile("SlotiPhone5.plist")})
        if (files.isFileExist(sheet)) (void)frames.addSpriteFramesWithFile(sheet);
    if (files.isFileExist(files.fullPathForFilename("SlotCommon.plist"))) (void)frames.addSpriteFramesWithFile("SlotCommon.plist");
    slotInfo_ = SlotDataManager::readSlotInfo(machineFile("slotinfo.plist"));
}

bool Slot::loadSlotData() {
    SlotDataManager* data = SlotDataManager::shared();
    // Normal play plays the machine's own maths when its folder carries it; Lucky Mode is shared.
    engine::Dictionary* slotData =
        playType_ == PlayTypeNormal ? data->getSlotDataForMachine(slotID_) : data->getSlotData();
    levelData_ = slotData ? slotData->dictionaryForKey("LEVEL") : nullptr;
    if (!levelData_) {
        engine::log("Slot::loadSlotData no level data for machine %d", slotID_);
        return false;
    }
    // levelData_ is the base and playData_ what is actually played: the same dictionary in normal
    // play, the MatchMode table in Lucky Mode. Paylines and the treasure map are read from the
    // first; reels, pay table and bets from the second.
    playData_ = levelData_;
    if (playType_ == PlayTypeLuckyMode) {
        engine::Dictionary* match = data->getMatchModeData();
        playData_ = match ? match->dictionaryForKey("MatchMode") : nullptr;
        if (!playData_) {
            engine::log("Slot::loadSlotData no Lucky Mode data for machine %d", slotID_);
            return false;
        }
    }
    specialWinData_ = data->getSpecialWinData();
    if (!config_.load(levelData_.get(), playData_.get(), specialWinData_.get())) return false;
    betArray_ = playData_->arrayForKey("bet");
    numOfLines_ = config_.numOfLines;
    return true;
}

engine::Array* Slot::getchestNormalReward() const {
    const engine::Dictionary* chest = specialWinData_ ? specialWinData_->dictionaryForKey("Chest") : nullptr;
    return chest ? chest->arrayForKey("NormalReward") : nullptr;
}

engine::Array* Slot::getchestNormalProbability() const {
    const engine::Dictionary* chest = specialWinData_ ? specialWinData_->dictionaryForKey("Chest") : nullptr;
    return chest ? chest->arrayForKey("NormalProbability") : nullptr;
}

// Takes ids from 1, matching the keys "reel1" and so on; nullptr makes Reel::initWithSlot() fail.
engine::Array* Slot::getReelDataWithReelID(int reelID) const {
    const engine::Dictionary* reels = playData_ ? playData_->dictionaryForKey("REELS") : nullptr;
    return reels ? reels->arrayForKey("reel" + std::to_string(reelID)) : nullptr;
}

engine::Dictionary* Slot::getLinesData() const { return levelData_ ? levelData_->dictionaryForKey("LinesData") : nullptr; }

engine::Dictionary* Slot::getPaytable() const { return playData_ ? playData_->dictionaryForKey("PAYTABLE") : nullptr; }

float Slot::getWinCoinsWithSymbolID(int symbolID, int count) const {
    return static_cast<float>(config_.payTable.pay(symbolID, count));
}

engine::Array* Slot::getTreasureMapData() const { return levelData_ ? levelData_->arrayForKey("TreasureMap") : nullptr; }

int Slot::getProbabilityFindPuzzle() const {
    // The chance for the next piece by the pieces already on the board: the ninth
    // piece uses entry 8.
    const auto& chances = config_.specialWin.puzzlePatchProbability;
    const int found = puzzleGame_ ? puzzleGame_->getFindPatchCount() : 0;
    // A count beyond the table gives a chance of 0 instead of reading past its end.
    if (found < 0 || found >= static_cast<int>(chances.size())) return 0;
    return chances[static_cast<size_t>(found)];
}

int Slot::getBonusProbability() const {
    const User* profile = user();
    return profile ? SlotRules::bonusProbability(config_.specialWin, profile->getnumOfDiamond(),
                                                 profile->getuserBetInDiamondBonus())
                   : config_.specialWin.diamond1;
}

double Slot::getBonusCoins() const {
    const User* profile = user();
    return SlotRules::bonusCoins(config_.specialWin, profile ? profile->getuserBetInDiamondBonus() : 0);
}

User* Slot::user() const { return Game::sharedGame()->getUser(); }

int Slot::machineLevel() const {
    const User* profile = user();
    return profile ? profile->getSlotLevelWithID(slotID_) : 0;
}

PlacementContext Slot::placementContext() const {
    // Without a profile the level and collection fields keep their defaults, while the two chances
    // below are filled in all the same.
    PlacementContext context;
    const User* profile = user();
    if (profile) {
        context.machineLevel = profile->getSlotLevelWithID(slotID_);
        context.collectionHeld = profile->getSlotCollectionTotalItem(slotID_);
        context.collectionNeeded =
            Game::sharedGame()->getCollectionTotalItem(slotID_, profile->getSlotCollectionLevel(slotID_));
    }
    context.puzzleProbability = getProbabilityFindPuzzle();
    context.bonusProbability = getBonusProbability();
    return context;
}

Reel* Slot::reelAt(int index) const { return reels_ ? reels_->at<Reel>(static_cast<size_t>(index)) : nullptr; }

void Slot::playMachineEffect(const std::string& file) {
    if (slotLayer_) slotLayer_->playMachineEffect(file);
}

void Slot::updateSlotScreen() {
    if (slotLayer_) slotLayer_->updateUI();
}

// Runs `then` later as an action of the screen node. The action holds the machine, so a plain
// `this` inside `then` stays valid while it waits, and the check of slotLayer_ drops a step that
// comes due after the machine has lost its screen. With no screen node at all, `then` runs inside
// this call.
void Slot::after(float seconds, std::function<void()> then) {
    using namespace engine;
    Node* screen = slotLayer_ ? slotLayer_->getSlotScreenNode() : nullptr;
    if (!screen) {
        then();
        return;
    }
    RefPtr<Slot> self(this);
    screen->runAction(Sequence::create({DelayTime::create(seconds), CallFunc::create([self, then] {
                                            if (self->slotLayer_) then();
                                        })}));
}

// ==== Bets ===================================================================================

void Slot::selectBet(size_t index) {
    // Index and amount change together: wins are paid by the amount, while the bet before an
    // advert spin is restored by the index. Unless the list is empty, the index must lie inside
    // it.
    betIndex_ = index;
    betPerLine_ = config_.bets.empty() ? 0 : static_cast<float>(config_.bets[index]);
}

void Slot::setBet() { selectBet(SlotRules::nextBetIndex(betIndex_, config_.bets.size())); }

void Slot::setMaxBet() { selectBet(SlotRules::maxBetIndex(machineLevel(), playType_, config_.bets.size())); }

// Reckoned for normal play even on a Lucky Mode machine. A highest entry of 50 gives 20 * 50 =
// 1000.
float Slot::getNowMaxBet() const {
    const size_t index = SlotRules::maxBetIndex(machineLevel(), PlayTypeNormal, config_.bets.size());
    return 20.0f * static_cast<float>(config_.bets.empty() ? 0 : config_.bets[index]);
}

// ==== States =================================================================================

void Slot::changeState2(SlotState state) {
    // Set before the calls below, because onSlotSpinOver() changes the state again and its choice
    // has to stand.
    state_ = state;
    if (!slotLayer_) return;
    switch (state) {
        case SlotIdle: slotLayer_->slotSpinOverEnableButtons(); break;
        case SlotSpinning:
        case SlotAskUserName: slotLayer_->slotSpinDisableButtons(); break;
        // These two are not states to rest in: they report that what held the cycle open is over,
        // and onSlotSpinOver() moves state_ on before this call returns.
        case SlotBigWinOver:
        case SlotTreasureMapOver: onSlotSpinOver(); break;
        default: break;
    }
}

// Asked each time a reel reports. As long as one reel is still moving the answer is false, so the
// last reel to finish is the one that starts the next step.
bool Slot::allReelsIn(ReelState state) const {
    for (int i = 0; i < kReels; ++i) {
        const Reel* reel = reelAt(i);
        if (!reel || reel->getstate() != state) return false;
    }
    return true;
}

// ==== Spin cycle =============================================================================

void Slot::slotReadySpin() {
    // The opening draw has no old symbols to drop, so it skips the clean and goes straight to
    // preparation and drop.
    changeState2(SlotReadySpin);
    spinPreparation();
    after(kStepWait, [this] { startDrop(); });
}

void Slot::loadAfterUIBuild() {
    if (playType_ == PlayTypeLuckyMode) matchModeInit();
    if (slotLayer_) slotLayer_->doubleButtonDeactive();
}

// Starts one spin, free or paid. The checks that can refuse a paid spin, gems for the booster and
// then coins for the bet, come before anything is charged, so a refusal costs nothing and leaves
// state_ alone. The last win and the double-up offer are gone by then, however.
void Slot::slotSpin() {
    if (!slotLayer_) return;
    slotLayer_->doubleButtonDeactive();
    stepWin_ = 0;
    // Restarted by free spins too, so the biggest win in the report is that of a single spin and
    // not of the whole series.
    lastWin_ = 0;

    if (restOfFreeSpinTimes_ >= 1) {
        // A free spin charges nothing, adds no experience and counts nothing.
        --restOfFreeSpinTimes_;
        ++spinsStarted_;
        changeState2(SlotSpinning);
        startClean();
        slotLayer_->updateUI();
        return;
    }

    User* profile = user();
    if (!profile) {
        engine::log("Slot::slotSpin no player profile");
        return;
    }
    const int gemCost = SlotRules::boosterGemCost(useBoosterType_);
    const bool boosted = enableBooster_ && SlotRules::isMultiplyingBooster(useBoosterType_);
    // The booster is switched off together with the refusal, so the next press spins without it
    // instead of asking for gems again.
    if (boosted && profile->getGems() < gemCost) {
        slotLayer_->showBuyGemsTips();
        enableBooster_ = false;
        slotLayer_->closeNotification();
        slotLayer_->setSpinBoosterIcon(BoosterNone);
        slotLayer_->updateUI();
        return;
    }
    // The second condition protects an index already noted: without it, a repeated entry would
    // overwrite the player's bet with index 0.
    if (advertPaid_ && !restoreBetAfterCycle_) {
        // An advert pays for the smallest spin; the player's bet waits for the cycle's end.
        betAfterAdvertSpin_ = betIndex_;
        restoreBetAfterCycle_ = true;
        selectBet(0);
    }
    const float totalBet = getTotalBet();
    // A balance equal to the bet is enough: 200 coins pay a bet of 200.
    if (profile->getUserCoins() < totalBet && !advertPaid_) {
        coinsNotEnough();
        return;
    }
    ++spinsStarted_;
    // Cleared by paid spins only. The free spins that follow add to the same report, so a rule
    // that looks at it sees everything the paid spin brought.
    cycleReport_ = {};

    if (boosted) profile->consumeGems(gemCost);
    // An advert replaces only this payment; the spin still counts its bet and earns experience
    // below.
    if (!advertPaid_) profile->payCoins(totalBet);
    profile->settotalBetCoins(profile->gettotalBetCoins() + totalBet);
    profile->addExp(totalBet);
    if (profile->getuserBonusPoolSpinCount() >= 1) profile->setuserBonusPoolSpinCount(profile->getuserBonusPoolSpinCount() + 1);
    // While at least one diamond is held, a tenth of each paid bet is added: a bet of 200 adds 20.
    // The bonus chance and the bonus coins are both computed from this sum.
    if (profile->getnumOfDiamond() >= 1) profile->setuserBetInDiamondBonus(profile->getuserBetInDiamondBonus() + 0.1 * totalBet);

    changeState2(SlotSpinning);
    startClean();
    const engine::Vec2 star = slotLayer_->getLevelStarPosition();
    expAnimation(slotLayer_->getSpinButtonPosition(), star, engine::Vec2(1096, 66), engine::Vec2(1036, 320));
    slotLayer_->animationLevelStarRotate();
    if (playType_ == PlayTypeLuckyMode) run_.onPaidSpin(totalBet, slotLayer_);
    // Used up only here, after the checks above have read it. The player's own bet comes back in
    // onSlotSpinOver().
    advertPaid_ = false;
    slotLayer_->updateUI();
}

void Slot::showInterstitialAdsIfNeeded() {
    if (playType_ == PlayTypeNormal && slotLayer_) slotLayer_->reportSpinToHost();
}

void Slot::coinsNotEnough() {
    slotLayer_->showFloatingText("Not enough coins. Please buy more");
    if (slotLayer_->canOfferCoinsAdvert()) {
        slotLayer_->popWatchADTips();
    } else {
        slotLayer_->actionBuyCoin();
    }
}

void Slot::startClean() {
    for (int i = 0; i < kReels; ++i) {
        engine::RefPtr<Reel> reel(reelAt(i));
        // Reel i starts i staggers after the first, so the columns empty from left to right.
        after(static_cast<float>(i) * kReelStagger, [reel] { reel->cleanReel(); });
    }
}

void Slot::onReelCleanEndCallback() {
    if (!allReelsIn(ReelCleanEnd)) return;
    // The wait is needed: a reel pools its old symbols and clears its cells only after this
    // callback has returned. Drawing right away would miss those symbols, and the new cells of the
    // last reel would then be cleared.
    after(kStepWait, [this] {
        spinPreparation();
        after(kStepWait, [this] { startDrop(); });
    });
}

void Slot::spinPreparation() {
    // All five columns are drawn before the grid is looked at, since a line runs across every
    // reel.
    for (int i = 0; i < kReels; ++i) reelAt(i)->reelSpinInit();
    // Normal play: a drawn grid that wins nothing may get a special symbol. The verdict
    // itself is dropped; the landed grid is evaluated again.
    if (playType_ == PlayTypeNormal) (void)SpinResult::makeWithSymbolsArray(buildGrid(), this, SpinCheckPrepare);
}

void Slot::startDrop() {
    for (int i = 0; i < kReels; ++i) {
        engine::RefPtr<Reel> reel(reelAt(i));
        after(static_cast<float>(i) * kReelStagger, [reel] { reel->reelSpin(); });
    }
}

void Slot::onReelSpinEndCallback() {
    if (allReelsIn(ReelSpinEnd)) spinEnd();
}

void Slot::onReelFillEndCallback() {
    if (allReelsIn(ReelFillEnd)) spinEnd();
}

// Spin and fill both finish here. The intermediate state set in each case is what
// checkSpinResult() uses to tell a first landing from a refill; in any other state a report is
// ignored.
void Slot::spinEnd() {
    switch (state_) {
        case SlotReadySpin:
            // The first draw when the screen opens is shown, not evaluated.
            changeState2(SlotReadySpinEnd);
            changeState2(SlotIdle);
            break;
        case SlotSpinning:
            changeState2(SlotSpinEnd);
            checkSpinResult();
            break;
        case SlotFilling:
            changeState2(SlotFillEnd);
            checkSpinResult();
            break;
        default:
            break;
    }
}

// One array per reel, each from top to bottom. The arrays are new, but they refer to the reels'
// own symbols, so marking or exploding a symbol from a result acts on the one on screen.
engine::Array* Slot::buildGrid() const {
    engine::Array* grid = engine::Array::create();
    for (int i = 0; i < kReels; ++i) {
        const Reel* reel = reelAt(i);
        engine::Array* symbols = engine::Array::create();
        symbols->addObject(reel->gettopSymbol());
        symbols->addObject(reel->getmiddleSymbol());
        symbols->addObject(reel->getbottomSymbol());
        grid->addObject(symbols);
    }
    return grid;
}

// Entered after the landing and again after each refill, so a chain of wins is a loop through
// explodeAndFill() and the reels' callbacks, which a grid without winning lines breaks.
void Slot::checkSpinResult() {
    const SpinResultCheckType type = state_ == SlotFillEnd ? SpinCheckFill : SpinCheckLanded;
    spinResult_ = SpinResult::makeWithSymbolsArray(buildGrid(), this, type);
    // The cycle has to be closed even without a result, or the machine would stay in a spin state
    // with its buttons disabled.
    if (!spinResult_) {
        engine::log("Slot::checkSpinResult the grid could not be evaluated; the spin cycle ends");
        onSlotSpinOver();
        return;
    }
    slotLayer_->decorateSpinResult(spinResult_.get());
    switch (spinResult_->getwinType()) {
        case SlotWinNormal: showLinesWinCoins(); break;
        case SlotWinSpecial: enterSpecialWinFunc(); break;
        case SlotWinNone:
            // Judged on the sum of all steps of this spin: wins of 100, 150 and 50 count as 300. A
            // big win holds the cycle open until changeState2(SlotBigWinOver) closes it.
            if (SlotRules::isBigWin(lastWin_, getTotalBet())) {
                slotLayer_->showBigWin(std::floor(lastWin_));
                slotLayer_->playEffect("big_win_voice.wav");
                slotLayer_->playEffect("big_win.wav");
            } else {
                onSlotSpinOver();
            }
            break;
    }
}

// Lines come first: a bonus or a scatter is looked at only in a grid where no line pays.
void Slot::showLinesWinCoins() {
    fiveInARow_ = false;
    if (!spinResult_->getisWinCoins()) {
        showBonusOrScatter();
        return;
    }
    engine::RefPtr<engine::Array> winning = engine::Array::create();
    for (const auto& item : *spinResult_->getwinCoinLineArray()) {
        auto* line = static_cast<LineResult*>(item.get());
        line->showLineBlink(2, 3);
        engine::Array* symbols = line->getsymbolsArray();
        // The run starts at reel 1, so a line that wins with three symbols marks reels 1, 2 and 3.
        // The second bound keeps the index inside the line.
        for (int k = 0; k < line->getnumOfWinSymbol() && k < static_cast<int>(symbols->count()); ++k) {
            Ref* symbol = symbols->objectAtIndex(static_cast<size_t>(k));
            // A symbol shared by two winning lines is listed once, so it is marked and exploded
            // once.
            if (!winning->containsObject(symbol)) winning->addObject(symbol);
        }
        if (line->getnumOfWinSymbol() == 5) fiveInARow_ = true;
    }
    for (const auto& symbol : *winning) static_cast<Symbol*>(symbol.get())->readyBomb();
    switch (slotInfo_.symbolSelect) {
        case 1: playMachineEffect("icon_select.wav"); break;
        case 4: playMachineEffect("icon_lightning.wav"); break;
        default: playMachineEffect("icon_select_blink.wav"); break;
    }
    if (fiveInARow_) slotLayer_->showFiveInARow();
    // The captured reference keeps the list alive until the marks have been shown; a plain pointer
    // to the autoreleased array could be gone by then.
    after(kWinMarkSeconds, [this, winning] { explodeAndFill(winning.get()); });
    // Paid while the symbols are still marked, so the balance moves during the show. It needs
    // fiveInARow_ from the loop above.
    payStep();
}

void Slot::explodeAndFill(engine::Array* winningSymbols) {
    for (const auto& symbol : *winningSymbols) static_cast<Symbol*>(symbol.get())->bomb();
    playMachineEffect(slotInfo_.symbolBomb == 2 ? "icon_bomb_disappear.wav" : "icon_bomb.wav");
    changeState2(SlotFilling);
    // All reels leave their end state before the staggered fills begin. Otherwise, in a second
    // refill, reels still in ReelFillEnd from the first would count as finished, and an early
    // report from reel 1 would evaluate a grid with gaps.
    for (int i = 0; i < kReels; ++i) reelAt(i)->reelChangeState2KReelFillSpin();
    for (int i = 0; i < kReels; ++i) {
        engine::RefPtr<Reel> reel(reelAt(i));
        after(static_cast<float>(i) * kReelStagger, [reel] { reel->reelFillSpin(); });
    }
}

// Books one step of the cascade. The result counts in bets per line: a win of 15 at 10 coins a
// line is 150, and a booster multiple of 2 makes it 300. The player, the spin's sum and a Lucky
// Mode run all get the boosted amount.
void Slot::payStep() {
    User* profile = user();
    stepWin_ = spinResult_->getwinCoins() * betPerLine_;
    if (enableBooster_ && SlotRules::isMultiplyingBooster(useBoosterType_))
        stepWin_ *= static_cast<float>(SlotRules::boosterMultiple(useBoosterType_));
    lastWin_ += stepWin_;
    if (profile) profile->earnCoins(stepWin_);

    const float totalBet = getTotalBet();
    // A total bet of 0 gives a ratio of 0 instead of a division by zero.
    const double ratio = totalBet > 0 ? stepWin_ / totalBet : 0;
    if (const int coins = SlotRules::coinShowerCount(ratio)) slotLayer_->showCoinShower(coins);
    // With a total bet of 20 the voice comes for steps above 30 and up to 60, and it stays silent
    // when five in a row has its own show.
    if (ratio > 1.5 && ratio <= 3 && !fiveInARow_) slotLayer_->playEffect("Well_done_voice.wav");

    if (playType_ == PlayTypeNormal) {
        // The cast drops the fraction: a step of 12.5 adds 12 to the machine's experience.
        if (profile) profile->addSlotExp(slotID_, static_cast<int>(stepWin_));
        if (isSlotNeedLevelUp_) {
            isSlotNeedLevelUp_ = false;
            slotLayer_->showSlotLevelupDialog();
        }
    } else {
        run_.onPaidStep(stepWin_);
    }
    slotLayer_->updateUI();
    stepWin_ = 0;
}

void Slot::showBigPicture(const std::string& picture) {
    using namespace engine;
    Node* screen = slotLayer_->getSlotScreenNode();
    if (!screen) return;
    // The picture grows at the grid's centre, holds, and fades away.
    Sprite* banner = Symbol::spriteForFrame(picture);
    banner->setName(picture);
    banner->setPosition(gridCenter_);
    banner->setScale(0.1f);
    screen->addChild(banner, kBigPictureDrawOrder);
    // The banner takes itself off the screen after 0.5 + 0.8 + 0.2 = 1.5 seconds, so no member has
    // to remember it.
    banner->runAction(Sequence::create({EaseBackOut::create(ScaleTo::create(0.5f, 0.8f)), DelayTime::create(0.8f),
                                        FadeOut::create(0.2f), RemoveSelf::create()}));
}

// The bonus comes before the scatter, and its branch returns: a grid that holds both starts the
// bonus game and gives no free spins.
void Slot::showBonusOrScatter() {
    if (spinResult_->getisWinBonus()) {
        LineResult* line = spinResult_->getwinBonusLine();
        line->showLineBlink(2, 3);
        for (const auto& symbol : *line->getBonusSymbols()) static_cast<Symbol*>(symbol.get())->readyBomb();
        showBigPicture("BigBonus.png");
        playMachineEffect("bonus.wav");
        playMachineEffect("Bonus_voice.wav");
        const int count = line->getnumOfWinSymbol();
        after(kWinMarkSeconds, [this, count] { enterBonusFunc(count); });
        return;
    }
    if (spinResult_->getisWinScatter()) {
        for (const auto& symbol : *spinResult_->getscatterSymbolArray()) static_cast<Symbol*>(symbol.get())->readyBomb();
        showBigPicture("BigScatter.png");
        playMachineEffect("scatter.wav");
        playMachineEffect("Free_Spins_voice.wav");
        const int count = spinResult_->getnumOfScatter();
        after(kWinMarkSeconds, [this, count] { enterFreespinFunc(count); });
        return;
    }
    onSlotSpinOver();
}

void Slot::enterBonusFunc(int numOfBonus) {
    cycleReport_.bonusGame = true;
    if (LineResult* line = spinResult_ ? spinResult_->getwinBonusLine() : nullptr)
        for (const auto& symbol : *line->getBonusSymbols()) static_cast<Symbol*>(symbol.get())->removeReadBombEffect();
    // The cycle does not wait for the bonus game to be played; it is closed in the same call.
    slotLayer_->pushBonusGame(numOfBonus);
    onSlotSpinOver();
}

void Slot::enterFreespinFunc(int numOfScatter) {
    if (spinResult_)
        for (const auto& symbol : *spinResult_->getscatterSymbolArray())
            static_cast<Symbol*>(symbol.get())->removeReadBombEffect();
    // Added rather than set, so free spins won during free spins extend the series: 3 left and 10
    // won make 13.
    restOfFreeSpinTimes_ += config_.freeSpinsForScatters(numOfScatter);
    cycleReport_.freeSpinsWon = true;
    slotLayer_->notifactionFreeSpin(restOfFreeSpinTimes_);
    // Free spins pay without a multiple.
    enableBooster_ = false;
    // With the count now above 0 this starts the first free spin straight away.
    onSlotSpinOver();
}

// ==== Special wins =========================================================================

engine::Vec2 Slot::screenPointOfCentre(const engine::Node* node) const {
    // Widgets may use any anchor; the flight ends at the middle of what the player sees.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 world = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    engine::Node* screen = slotLayer_->getSlotScreenNode();
    return screen ? screen->convertToNodeSpace(world) : world;
}

engine::Vec2 Slot::specialSymbolPosition() const {
    // Without a special symbol, or without its sprite, the flight starts at the grid's centre.
    const Symbol* symbol = spinResult_ ? spinResult_->getspecialWinSymbol() : nullptr;
    return symbol && symbol->getsprite() ? symbol->getsprite()->getPosition() : gridCenter_;
}

// The second half of a flight: the picture holds, then shrinks into `to`, and `then` books the
// reward. The action holds the machine, and `then` is skipped once the screen is gone, so it may
// use slotLayer_ without a check.
void Slot::flyBigPicture(engine::Sprite* big, const engine::Vec2& to, const std::string& flySound,
                         std::function<void()> then) {
    using namespace engine;
    RefPtr<Slot> self(this);
    big->runAction(Sequence::create({
        DelayTime::create(kHoldSeconds),
        CallFunc::create([self, flySound] {
            if (self->slotLayer_) self->slotLayer_->playEffect(flySound);
        }),
        EaseBackIn::create(Spawn::create({ScaleTo::create(kFlightSeconds, 0.1f), MoveTo::create(kFlightSeconds, to)})),
        CallFunc::create([self, then] {
            if (self->slotLayer_) then();
        }),
    }));
}

// Raises the special symbol's picture to the centre and leaves the reward to the show function of
// its kind, called when the flight is over. A piece or a diamond arrives after 1.5 seconds: 0.5 to
// rise, 0.5 to hold and 0.5 to fly. The cycle stays open all that time.
void Slot::enterSpecialWinFunc() {
    using namespace engine;
    const Vec2 from = specialSymbolPosition();
    auto rise = [&](Sprite* big, float scale) {
        // Actions left from an earlier flight of this sprite would pull against the new ones.
        big->stopAllActions();
        big->setPosition(from);
        big->setScale(0.1f);
        big->setVisible(true);
        big->runAction(riseTo(gridCenter_, scale));
    };
    RefPtr<Slot> self(this);
    cycleReport_.specialSymbol = true;
    switch (spinResult_->getspecialWinType()) {
        case SpecialWinExp:
            slotLayer_->playEffect("exp_out.wav");
            // The rise and the sequence below run side by side on one sprite, so the sequence
            // begins with a delay of 1 second that covers rise and hold. Shrinking takes another
            // second, longer than the way back, so the experience is added 2 seconds after the
            // start.
            rise(expBigSymbol_.get(), 1.0f);
            // The star goes back into its cell and from there to the level.
            expBigSymbol_->runAction(Sequence::create({
                DelayTime::create(kFlightSeconds + kHoldSeconds),
                Spawn::create({EaseBackIn::create(ScaleTo::create(1.0f, 0.1f)),
                               EaseBackIn::create(MoveTo::create(kFlightSeconds, from))}),
                CallFunc::create([self] {
                    if (self->slotLayer_) self->showSpecialWinExp();
                }),
            }));
            break;
        case SpecialWinPuzzle: {
            Sprite* big = puzzleGame_ ? puzzleGame_->getbigPatchSymbol() : nullptr;
            // The cycle is ended by hand here, since no flight will come to do it.
            if (!big) {
                log("Slot::enterSpecialWinFunc machine %d has no piece board; the piece is lost", slotID_);
                onSlotSpinOver();
                return;
            }
            slotLayer_->playEffect("puzzle_out.wav");
            rise(big, 1.0f);
            big->runAction(Sequence::create({DelayTime::create(kFlightSeconds), CallFunc::create([self, big] {
                                                 self->flyBigPicture(big, self->screenPointOfCentre(self->puzzleGame_.get()),
                                                                     "puzzle_fly.wav",
                                                                     [self] { self->showSpecialWinPuzzle(); });
                                             })}));
            break;
        }
        case SpecialWinDiamond: {
            DiamondPool* pool = slotLayer_->getBonusPool();
            slotLayer_->playEffect("diamond_out.wav");
            rise(diamondBigSymbol_.get(), 1.0f);
            // Without a pool the diamond shrinks at the centre, and showSpecialWinDiamond() still
            // closes the cycle.
            const Vec2 target = pool ? screenPointOfCentre(pool) : gridCenter_;
            Sprite* big = diamondBigSymbol_.get();
            big->runAction(Sequence::create({DelayTime::create(kFlightSeconds), CallFunc::create([self, big, target] {
                                                 self->flyBigPicture(big, target, "diamond_fly.wav",
                                                                     [self] { self->showSpecialWinDiamond(); });
                                             })}));
            break;
        }
        case SpecialWinChest: {
            if (!chestPanel_) {
                log("Slot::enterSpecialWinFunc machine %d has no chest panel; the chest stays closed", slotID_);
                onSlotSpinOver();
                return;
            }
            (void)chestBigSymbol_->setSpriteFrame("BigChestSymbol.png");
            rise(chestBigSymbol_.get(), 0.8f);
            chestBigSymbol_->runAction(Sequence::create({DelayTime::create(kFlightSeconds + kHoldSeconds),
                                                         CallFunc::create([self] {
                                                             if (self->slotLayer_) self->showChestPanel();
                                                         })}));
            // Marks a chest that may still be opened or skipped. Opening, the advert's report and
            // Cancel act only while this is true, so one chest cannot pay twice.
            chestWaiting_ = true;
            break;
        }
    }
}

void Slot::showChestPanel() {
    // An item shown by an earlier chest would otherwise still lie in the closed one.
    chestItemPicture_->setVisible(false);
    // While the day's free chests last and an advert is ready, the advert takes Open's place.
    RewardAD* adverts = RewardAD::sharedRewardAD();
    chestPanel_->prepare(adverts->canOfferOpenChestAD() && adverts->isADLoaded());
    chestPanel_->showAt(gridCenter_, kChestPanelDelay);
    slotLayer_->playEffect("chest_out.wav");
    slotLayer_->playEffect("you_are_lucky_voice.wav");
}

void Slot::showSpecialWinExp() {
    expBigSymbol_->setVisible(false);
    expAnimation(specialSymbolPosition(), slotLayer_->getLevelStarPosition(), engine::Vec2(700, 600),
                 engine::Vec2(700, 600));
    slotLayer_->playEffect("exp_fly.wav");
    // expReward is a factor on the total bet: 3 at a bet of 200 gives 600.
    if (User* profile = user()) profile->addExp(getTotalBet() * config_.specialWin.expReward);
    slotLayer_->updateUI();
    slotLayer_->animationLevelStarRotate();
    onSlotSpinOver();
}

void Slot::showSpecialWinPuzzle() {
    pieceFound_ = true;
    if (engine::Sprite* big = puzzleGame_->getbigPatchSymbol()) big->setVisible(false);
    // The ninth piece keeps the spin cycle open: the treasure-map game ends it.
    if (!puzzleGame_->findPatch()) onSlotSpinOver();
    // Read after findPatch() has added the piece, so 1 means that this was the first.
    if (puzzleGame_->getFindPatchCount() == 1) {
        after(0.3f, [this] { slotLayer_->showFirstGetPuzzlePatchTips(); });
        if (User* profile = user()) profile->setisFirstGetPatch(false);
    }
}

void Slot::showSpecialWinDiamond() {
    diamondBigSymbol_->setVisible(false);
    // The cycle is closed before the pool counts the diamond; with free spins left, the next spin
    // is already under way when it does.
    onSlotSpinOver();
    DiamondPool* pool = slotLayer_->getBonusPool();
    if (!pool) {
        engine::log("Slot::showSpecialWinDiamond machine %d has no diamond pool on screen; the diamond is lost", slotID_);
        return;
    }
    pool->findOneDiamond();
    const User* profile = user();
    if (profile && profile->getnumOfDiamond() == 1) after(0.2f, [this] { slotLayer_->showBonusPoolMan(); });
}

void Slot::openChest() {
    engine::AudioEngine::shared().playEffect("button.wav");
    User* profile = user();
    if (!chestWaiting_ || !profile) return;
    // A refusal leaves chestWaiting_ set, so the player can get gems and press again, or cancel.
    if (profile->getGems() < kChestGemPrice) {
        slotLayer_->showBuyGemsTips();
        return;
    }
    showSpecialWinChest();
    profile->consumeGems(kChestGemPrice);
    Game::sharedGame()->refreshUserLabel();
}

void Slot::openChestWatchAD() {
    // The chest keeps waiting while the advert runs; openChestWatchADComplete() decides what
    // becomes of it.
    if (!chestWaiting_) return;
    SlotADScreen* screen = slotLayer_->getSlotADScreen();
    if (!screen) {
        engine::log("Slot::openChestWatchAD the slot screen takes no adverts; the chest closes");
        openChestWatchADComplete(false);
        return;
    }
    RewardAD::sharedRewardAD()->openChestWatchAD(screen);
}

void Slot::openChestWatchADComplete(bool completed) {
    // A report that comes when no chest waits (a second report, a late one) does nothing.
    if (!chestWaiting_) return;
    // An advert that was not completed forfeits the chest: it closes without a prize and the cycle
    // goes on.
    if (completed) {
        showSpecialWinChest();
    } else {
        endChest();
    }
}

void Slot::skipChest() {
    engine::AudioEngine::shared().playEffect("button.wav");
    if (chestWaiting_) endChest();
}

// Unlike skipChest() this does not ask for chestWaiting_, which the opening has already cleared by
// the time OK is pressed.
void Slot::openChestOver() {
    engine::AudioEngine::shared().playEffect("button.wav");
    endChest();
}

void Slot::hideChest() {
    // This also cancels the pending call of showChestPanel(), which runs as an action of this
    // sprite and would bring the panel back.
    chestBigSymbol_->stopAllActions();
    chestBigSymbol_->setVisible(false);
    chestItemPicture_->setVisible(false);
    if (chestPanel_) chestPanel_->hide();
}

void Slot::endChest() {
    // Flag and pictures are settled before the cycle goes on, as onSlotSpinOver() may start a free
    // spin in the same call.
    chestWaiting_ = false;
    hideChest();
    onSlotSpinOver();
}

// Opens the chest and books its prize at once; the panel only shows it. The cycle stays open until
// OK leads to openChestOver(), except when the symbol or the profile is missing, where it ends
// right here.
void Slot::showSpecialWinChest() {
    chestWaiting_ = false;
    const Symbol* symbol = spinResult_ ? spinResult_->getspecialWinSymbol() : nullptr;
    User* profile = user();
    if (!symbol || !profile) {
        endChest();
        return;
    }
    const float totalBet = getTotalBet();
    if (symbol->getchestWintype() == ChestWinCoins) {
        (void)chestBigSymbol_->setSpriteFrame("ChestOpenCoins.png");
        slotLayer_->playEffect("chest_open.wav");
        // The player's very first coin chest pays its own amount, whatever was drawn.
        double prize = symbol->getchestWinCoinsReward() * totalBet;
        if (profile->getisFirstOpenChest()) {
            prize = totalBet * config_.specialWin.chestFirstOpenReward;
            profile->setisFirstOpenChest(false);
        }
        // The text drops the fraction while the balance gets the full prize: 37.5 is shown as 37.
        chestPanel_->showCoinsWon(static_cast<int>(prize));
        profile->earnCoins(prize);
        Game::sharedGame()->refreshUserLabel();
    } else {
        (void)chestBigSymbol_->setSpriteFrame("ChestOpen.png");
        chestPanel_->showItemWon();
        slotLayer_->playEffect("chest_open.wav");
        // The first item the collection's level still needs, or item 1 when none is short.
        const int level = profile->getSlotCollectionLevel(slotID_);
        // With needs of 2, 2, 1, 1, 1 and holdings of 2, 1, 0, 0, 0, item 2 is the first one short
        // and is chosen.
        int item = 1;
        for (int k = 1; k <= 5; ++k) {
            if (profile->getSlotCollectionItem(slotID_, k) < Game::sharedGame()->getCollectionNeedItem(slotID_, level, k)) {
                item = k;
                break;
            }
        }
        // When the picture file is missing the former texture stays, and the item is credited all
        // the same.
        if (engine::Sprite* picture = engine::Sprite::create(machineFile("SlotItem" + std::to_string(item) + ".png"))) {
            chestItemPicture_->setTexture(picture->getTexture());
            chestItemPicture_->setPosition(chestBigSymbol_->getContentSize().width / 2,
                                           chestBigSymbol_->getContentSize().height / 2);
        }
        chestItemPicture_->setVisible(true);
        profile->modifSlotCollectionItem(slotID_, 1, item);
    }
    chestPanel_->showOK();
}

// ==== End of a spin cycle ====================================================================

void Slot::onSlotSpinOver() {
    // The common end of a spin. Statistics and saving come first because they concern every spin,
    // free ones included. Free spins then return early, so the bet, the level-up, the double-up
    // offer and the end of a Lucky Mode run wait for the last of them.
    User* profile = user();
    if (profile) profile->setTotalWinCoins(profile->getTotalWinCoins() + lastWin_);
    cycleReport_.biggestWin = std::max(cycleReport_.biggestWin, lastWin_);
    // Free spins count here as well, since each of them passes through this function.
    if (++cycleEndsSinceSave_ >= kSaveEveryCycleEnds) {
        Game::sharedGame()->save();
        cycleEndsSinceSave_ = 0;
    }
    if (restOfFreeSpinTimes_ >= 1) {
        slotLayer_->notifactionFreeSpin(restOfFreeSpinTimes_);
        // Takes the free branch, because the count is at least 1, and uses one up: 3 here means 2
        // left while that spin runs.
        slotSpin();
        return;
    }
    // A booster that is still on keeps its icon and its notification for the next paid spin.
    if (!enableBooster_) {
        slotLayer_->closeNotification();
        slotLayer_->setSpinBoosterIcon(BoosterNone);
    }
    // Restored only now, so free spins won by an advert spin are played at the smallest bet too.
    if (restoreBetAfterCycle_) {
        restoreBetAfterCycle_ = false;
        selectBet(betAfterAdvertSpin_);
        slotLayer_->updateUI();
    }
    changeState2(SlotIdle);
    if (profile && profile->getisNeedLevelUp()) {
        const int level = profile->getUserLevel();
        // Level 12 brings 1200 coins. In Lucky Mode the dialog is left out, but the bonus is paid
        // all the same.
        const double bonus = level * 100.0;
        if (playType_ == PlayTypeNormal)
            slotLayer_->levelUp(level, bonus, profile->getisUnlockNewSlot() ? profile->getUnLockLevel() : -1);
        profile->earnCoins(bonus);
        // Clearing the flags keeps the next cycle from paying the same level again.
        profile->setisNeedLevelUp(false);
        profile->setisUnlockNewSlot(false);
        // The balance behind the dialog already holds the bonus.
        slotLayer_->updateUI();
        SlotUpdate::sharedSlotUpdate()->downloadSlots();
    }
    // After a series of free spins lastWin_ is the win of the last one alone, so a last spin
    // without a win offers no double-up.
    if (lastWin_ > 0) {
        slotLayer_->doubleButtonActive();
        cycleReport_.doubleOffered = true;
    }
    // Reached only when no free spins are left, so a run whose time is up in the middle of a
    // series still plays it to the end.
    if (playType_ == PlayTypeLuckyMode && run_.endsWithThisCycle()) matchModeEnd();
}

// ==== Lucky Mode run =========================================================================

void Slot::matchModeInit() {
    // The screen owns both the machine and the clock, and drops the clock with the
    // machine, so the clock's callback holds the machine without keeping it alive.
    run_.init(static_cast<float>(config_.matchModeTime), slotLayer_, [this] { matchModeTimeup(); });
}

void Slot::matchModeTimeup() {
    // In idle the run ends now; otherwise run_ remembers the moment and onSlotSpinOver() ends it
    // with the cycle.
    if (run_.timeUp(state_ == SlotIdle)) matchModeEnd();
}

void Slot::matchModeEnd() { run_.end(user(), slotLayer_); }

void Slot::matchModeReplay() {
    if (!slotLayer_) return;
    slotLayer_->doubleButtonDeactive();
    run_.replay(slotLayer_);
    // The name entry may have left the machine in SlotAskUserName with its buttons off; idle
    // enables them again.
    changeState2(SlotIdle);
    slotLayer_->updateUI();
}

// ==== Leaving ================================================================================

void Slot::onSlotExit() {
    // The board counts the pieces of one visit, so a player who has found one is asked before
    // leaving.
    if (getPieceFoundThisVisit()) {
        slotLayer_->showAreYouQuit();
    } else {
        slotExit();
    }
}

void Slot::slotExit() {
    Game::sharedGame()->save();
    if (Game::sharedGame()->getCurSlot() == this) Game::sharedGame()->setCurSlot(nullptr);
    // A run left before its end is not reported; the screen releases its clock.
    if (playType_ == PlayTypeLuckyMode) {
        slotLayer_->pauseMatchClock();
        // Passing no screen clears the counts and drops the ticket without setting the clock
        // again, which has just been paused.
        run_.replay(nullptr);
    }
    slotLayer_->doubleButtonDeactive();
    // The last call, so nothing here uses the machine after the screen has let go of it.
    slotLayer_->leaveMachine(slotID_);
}

// ==== Experience stars =======================================================================

void Slot::expAnimation(const engine::Vec2& start, const engine::Vec2& end, const engine::Vec2& control1,
                        const engine::Vec2& control2) {
    using namespace engine;
    Node* screen = slotLayer_->getSlotScreenNode();
    if (!screen) return;
    // The stars set off 0.15 seconds apart: the first at once, the fifth after 0.6 seconds,
    // arriving at 1.4.
    for (int i = 0; i < 5; ++i) {
        Sprite* star = Symbol::spriteForFrame("ExpStar.png");
        star->setPosition(start);
        star->setScale(2.0f);
        screen->addChild(star, 4);
        // Equals the star's delay plus its flight, so it spins until it arrives. The angle grows
        // along with it, which keeps the speed at 450 degrees a second: the third star turns for
        // 1.1 seconds, through 495 degrees.
        const float turn = 0.8f + 0.15f * static_cast<float>(i);
        BezierConfig path{control1, control2, end};
        // Scale, turn and flight run together; the star fades once all three are done.
        star->runAction(Sequence::create({
            Spawn::create({ScaleTo::create(0.8f, 0.8f), RotateBy::create(turn, -450.0f * turn),
                           Sequence::create({DelayTime::create(0.15f * static_cast<float>(i)), BezierTo::create(0.8f, path)})}),
            FadeOut::create(0.1f),
            RemoveSelf::create(),
        }));
    }
}
