/*
 * Starts rewarded adverts for the game's screens and routes each result back to the screen that
 * asked. A request stores the screen in the field for its kind, sets the pending type and calls
 * the host; the host's report later picks the field by that type, clears it and calls the screen.
 * The two slot machine adverts share one field, so only the pending type tells them apart. One
 * pending type serves all adverts, so a new request redirects the next report. The daily counts
 * are loaded at creation and written after slot reports.
 */
#include "Classes/store/RewardAD.h"

#include <string>

#include "Classes/core/GameHostReports.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/store/BonusGameADScreen.h"
#include "Classes/store/CollectDiamondADScreen.h"
#include "Classes/store/DoubleGameADScreen.h"
#include "Classes/store/LevelUpADScreen.h"
#include "Classes/store/LuckyWheelADScreen.h"
#include "Classes/store/PuzzleGameADScreen.h"
#include "Classes/store/SlotADScreen.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "bridge/StoreController.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

// Gives access to the instance without creating it. The forget functions rely on this: a screen
// destroyed before any advert was used must not bring the coordinator to life.
RewardAD*& existing() {
    static RewardAD* instance = nullptr;
    return instance;
}

// Takes the remembered screen and forgets it before it is told, so a screen that
// asks for another advert from inside its result handler is remembered again.
template <class Screen>
Screen* take(Screen*& field) {
    Screen* screen = field;
    field = nullptr;
    return screen;
}

}  // namespace

RewardAD* RewardAD::sharedRewardAD() {
    if (!existing()) {
        auto* coordinator = new RewardAD();  // lives as long as the process
        coordinator->load();
        // Published before the handler is installed, because the handler calls sharedRewardAD()
        // itself; a report delivered at once then finds this instance instead of building a second
        // one.
        existing() = coordinator;
        GameHostReports::shared().setAdvertHandler(
            [](bool completed) { RewardAD::sharedRewardAD()->watchADCallback(completed); });
    }
    return existing();
}

void RewardAD::load() {
    const long long expiry = SaveAppData::decodeLongLongForKey(kExpireTimeKey);
    // Once the stored time has passed, the counts are not read and stay at their initial 0, which
    // starts a new day's allowance. The old values remain in storage until the next storeCounts().
    if (expiry >= static_cast<long long>(engine::Clock::now())) {
        noCoinSpinCount_ = SaveAppData::decodeIntForKey(kNoCoinSpinCountKey);
        openChestCount_ = SaveAppData::decodeIntForKey(kOpenChestCountKey);
    }
    if (!engine::SpriteFrameCache::shared().addSpriteFramesWithFile("RewardADTipsLayer.plist"))
        engine::log("RewardAD::load the offer pictures RewardADTipsLayer.plist are missing");
}

bool RewardAD::isADLoaded() {
    StoreController::easyJavaCall("update_is_ad_loaded");
    const std::string answer = StoreController::easyJavaStringCall("is_ad_loaded");
    engine::log("RewardAD::isADLoaded  33 return:%s", answer.c_str());
    return answer == "true";
}

WatchADTipsLayer* RewardAD::buildWatchADTipsLayer(RewardADType type, ButtonCallback* cancel, ButtonCallback* watch) {
    WatchADTipsLayer* offer = WatchADTipsLayer::make(type);
    // When no dialog can be made, the current offer stays the current one.
    if (!offer) return nullptr;
    offer->setRBtCallback(watch);
    offer->setLBtCallback(cancel);
    offer_ = offer;  // an offer still shown stays where it is; only the reference moves
    return offer;
}

void RewardAD::cleanWatchADTipsLayer() {
    if (!offer_) return;
    // This reference keeps the dialog alive until the function ends, even if its parent held the
    // last other one. The field is cleared first, so the dialog's own forgetOffer() call finds
    // nothing to undo. Callbacks go before the removal, so the dialog no longer points at handlers
    // of the screen beneath it.
    engine::RefPtr<WatchADTipsLayer> offer(offer_);
    offer_ = nullptr;
    offer->setAllCallbackNULL();
    offer->removeFromParent(true);
}

// The type is set before the host is called, and the callers store their screen before calling
// this, so a report arriving during the call would already find its target.
void RewardAD::startAD(RewardADType type) {
    pendingType_ = type;
    StoreController::watchRewardAD();
}

void RewardAD::doubleGameWatchAD(DoubleGameADScreen* screen) {
    doubleGame_ = screen;
    startAD(RewardADDoubleGame);
}

void RewardAD::noCoinSpinWatchAD(SlotADScreen* screen) {
    slot_ = screen;
    startAD(RewardADNoCoinSpin);
}

void RewardAD::collectDiamondWatchAD(CollectDiamondADScreen* screen) {
    pool_ = screen;
    startAD(RewardADCollectDiamond);
}

void RewardAD::puzzleGameWatchAD(PuzzleGameADScreen* screen) {
    puzzle_ = screen;
    startAD(RewardADPuzzleGame);
}

void RewardAD::openChestWatchAD(SlotADScreen* screen) {
    // Same field as the no-coin advert: whichever request came last owns it.
    slot_ = screen;
    startAD(RewardADOpenChest);
}

void RewardAD::levelupWatchAD(LevelUpADScreen* screen) {
    levelUp_ = screen;
    startAD(RewardADLevelUp);
}

void RewardAD::luckyWheelWatchAD(LuckyWheelADScreen* screen) {
    luckyWheel_ = screen;
    startAD(RewardADLuckyWheel);
}

void RewardAD::bonusGameWatchAD(BonusGameADScreen* screen) {
    bonusGame_ = screen;
    startAD(RewardADBonusGame);
}

// Each branch empties its field before calling the screen, so a repeated report for the same
// advert finds null and does nothing. The same happens when the screen was destroyed while the
// advert played.
void RewardAD::watchADCallback(bool completed) {
    engine::log("RewardAD::watchADCallback curType:%d", pendingType_);
    // The pending type stays as it is until the next advert starts.
    switch (pendingType_) {
        case RewardADDoubleGame:
            if (DoubleGameADScreen* screen = take(doubleGame_)) screen->watchADCallback(completed);
            break;
        case RewardADPuzzleGame:
            if (PuzzleGameADScreen* screen = take(puzzle_)) screen->watchADCallback(completed);
            break;
        case RewardADCollectDiamond:
            if (CollectDiamondADScreen* screen = take(pool_)) screen->watchADCallback(completed);
            break;
        case RewardADOpenChest:
            if (SlotADScreen* screen = take(slot_)) {
                screen->openChestWatchADCallback(completed);
                // Stored after the handler returns, so a count the screen changes inside it is
                // included. If the screen is gone, nothing is written.
                storeCounts();
            }
            break;
        case RewardADLevelUp:
            if (LevelUpADScreen* screen = take(levelUp_)) screen->levelupWatchADCallback(completed);
            break;
        case RewardADBonusGame:
            if (BonusGameADScreen* screen = take(bonusGame_)) screen->bonusGameWatchADCallback(completed);
            break;
        case RewardADLuckyWheel:
            if (LuckyWheelADScreen* screen = take(luckyWheel_)) screen->collectBonusWatchADCallback(completed);
            break;
        case RewardADNoCoinSpin:
            if (SlotADScreen* screen = take(slot_)) {
                screen->watchADCallback(completed);
                storeCounts();
            }
            break;
        // A report that comes before any advert was started has no pending type and is dropped.
        default:
            break;
    }
}

// The counts belong to today: they expire at its last second, local time.
void RewardAD::storeCounts() {
    // Both counts share one expiry time, so they are written together even when only one of them
    // changed.
    SaveAppData::encodeInt(noCoinSpinCount_, kNoCoinSpinCountKey);
    SaveAppData::encodeInt(openChestCount_, kOpenChestCountKey);
    // If the next local day starts at second 1000000, 999999 is stored. load() accepts a time
    // equal to the expiry, so the counts hold through that second and lapse at 1000000.
    const long long endOfToday = static_cast<long long>(engine::Clock::startOfNextLocalDay(engine::Clock::now())) - 1;
    SaveAppData::encodeLongLong(endOfToday, kExpireTimeKey);
    if (!engine::SettingsStore::shared().flush())
        engine::log("RewardAD::storeCounts the advert counts could not be written; they stay for this run");
}

// Clears the field only if it still holds this very screen, so destroying an older screen does not
// cancel the wait of a newer one. The pointer is compared and never followed, which matters
// because the caller is already being destroyed.
void RewardAD::forgetScreen(const DoubleGameADScreen* screen) {
    if (RewardAD* ad = existing(); ad && ad->doubleGame_ == screen) ad->doubleGame_ = nullptr;
}
// One call covers both the no-coin and the chest advert, since they wait in the same field.
void RewardAD::forgetScreen(const SlotADScreen* screen) {
    if (RewardAD* ad = existing(); ad && ad->slot_ == screen) ad->slot_ = nullptr;
}
void RewardAD::forgetScreen(const CollectDiamondADScreen* screen) {
    if (RewardAD* ad = existing(); ad && ad->pool_ == screen) ad->pool_ = nullptr;
}
void RewardAD::forgetScreen(const PuzzleGameADScreen* screen) {
    if (RewardAD* ad = existing(); ad && ad->puzzle_ == screen) ad->puzzle_ = nullptr;
}
void RewardAD::forgetScreen(const LevelUpADScreen* screen) {
    if (RewardAD* ad = existing(); ad && ad->levelUp_ == screen) ad->levelUp_ = nullptr;
}
void RewardAD::forgetScreen(const LuckyWheelADScreen* screen) {
    if (RewardAD* ad = existing(); ad && ad->luckyWheel_ == screen) ad->luckyWheel_ = nullptr;
}
void RewardAD::forgetScreen(const BonusGameADScreen* screen) {
    if (RewardAD* ad = existing(); ad && ad->bonusGame_ == screen) ad->bonusGame_ = nullptr;
}

// An earlier dialog may outlive its place as the current offer; its destruction then leaves the
// newer one remembered.
void RewardAD::forgetOffer(const WatchADTipsLayer* offer) {
    if (RewardAD* ad = existing(); ad && ad->offer_ == offer) ad->offer_ = nullptr;
}
