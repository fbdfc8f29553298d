#include "Classes/core/User.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/core/SlotOnScreen.h"
#include "Classes/core/ZephConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

namespace {

constexpr int kCollectionItems = 5;
constexpr int kMaxSlotLevel = 5;

std::string machineKey(const char* pattern, int n) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, n);
    return key;
}

std::string machineKey(const char* pattern, int n, int second) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, n, second);
    return key;
}

engine::String* text(long long value) {
    return engine::String::create(std::to_string(value));
}

// Coins go to disk as a 32-bit whole number: the fraction is dropped and a balance
// beyond the range keeps the nearest end of it instead of wrapping.
int storableCoins(double coins) {
    if (std::isnan(coins)) return 0;
    if (coins >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (coins <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(coins);
}

int clampToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

engine::Dictionary* defaultUpgradeEntry() {
    engine::Dictionary* entry = engine::Dictionary::create();
    entry->setString("0", "SlotLevel");
    entry->setString("0", "SlotExp");
    return entry;
}

engine::Array* defaultCollectionEntry() {
    engine::Array* entry = engine::Array::create();
    entry->addObject(engine::String::create("1"));
    for (int item = 1; item <= kCollectionItems; ++item) entry->addObject(engine::String::create("0"));
    return entry;
}

}  // namespace

User* User::create() {
    return engine::makeAutoreleased<User>();
}

User::User() : slotUpgradeArray_(engine::Array::create()), slotCollectionArray_(engine::Array::create()) {
    expTable_[0] = 0;
    for (int level = 2; level <= kExpTableSize; ++level)
        expTable_[level - 1] = expTable_[level - 2] + requireExpForSingleLevel(level);
}

// ---- Experience and level -----------------------------------------------------------

double User::requireExpForSingleLevel(int level) {
    if (level <= 1) return 0;
    if (level <= 60) {
        int exp = static_cast<int>(5000.0 * std::pow(static_cast<double>(level), 1.877));
        int wholeThousands = exp / 1000 * 1000;  // levels cost whole thousands
        return static_cast<double>(wholeThousands);
    }
    // Above level 60 the curve goes on in a straight line with the slope it has at 60
    // (10878271.689515127 is 5000 * 60^1.877).
    long long exp = static_cast<long long>(level * 10878271.689515127 / 60.0);
    long long wholeThousands = exp / 1000 * 1000;
    return static_cast<double>(wholeThousands);
}

double User::requireTotalExpToLevel(int level) const {
    if (level < 1) return 0;
    if (level <= kExpTableSize) return expTable_[level - 1];
    double total = expTable_[kExpTableSize - 1];
    for (int k = kExpTableSize + 1; k <= level; ++k) total += requireExpForSingleLevel(k);
    return total;
}

void User::addExp(double amount) {
    userExp_ += amount;
    while (userExp_ > requireTotalExpToLevel(userLevel_ + 1)) {
        ++userLevel_;
        isNeedLevelUp_ = true;
        // Every tenth level opens one more machine of the lobby.
        if (userLevel_ / 10 >= unLockLevel_) {
            ++unLockLevel_;
            isUnlockNewSlot_ = true;
        } else {
            isUnlockNewSlot_ = false;
        }
    }
}

double User::curLevelExp() const {
    return userExp_ - requireTotalExpToLevel(userLevel_);
}

double User::curLevelTotalExp() const {
    return requireTotalExpToLevel(userLevel_ + 1) - requireTotalExpToLevel(userLevel_);
}

void User::synchroUserLevelAndUnlockLevel() {
    unLockLevel_ = userLevel_ / 10 + 1;
}

// ---- Per machine ----------------------------------------------------------------------

int User::machineCount() const {
    return static_cast<int>(slotUpgradeArray_->count());
}

bool User::isMachineNumber(int n) const {
    return n >= 1 && n <= machineCount();
}

engine::Dictionary* User::upgradeEntry(int n) const {
    if (!GUARD_CHECK(n >= 1 && n <= static_cast<int>(slotUpgradeArray_->count()))) return nullptr;
    return slotUpgradeArray_->dictionaryAt(static_cast<size_t>(n - 1));
}

engine::Array* User::collectionEntry(int n) const {
    if (n < 1 || n > static_cast<int>(slotCollectionArray_->count())) return nullptr;
    return slotCollectionArray_->arrayAt(static_cast<size_t>(n - 1));
}

int User::getSlotLevelWithID(int n) const {
    engine::Dictionary* entry = upgradeEntry(n);
    return entry ? entry->valueForKey("SlotLevel")->intValue() : 0;
}

int User::getSlotExpWithID(int n) const {
    engine::Dictionary* entry = upgradeEntry(n);
    return entry ? entry->valueForKey("SlotExp")->intValue() : 0;
}

void User::addSlotExp(int n, double amount) {
    engine::Dictionary* entry = upgradeEntry(n);
    if (!entry) return;
    int level = entry->valueForKey("SlotLevel")->intValue();
    if (level >= kMaxSlotLevel) return;  // a top-level machine gains nothing more
    long long exp = static_cast<long long>(entry->valueForKey("SlotExp")->intValue() + amount);

    SlotOnScreen* slot = Game::sharedGame()->getCurSlot();
    if (!slot) {
        engine::log("User::addSlotExp no machine on screen for machine %d; experience kept, level unchanged", n);
    } else if (static_cast<double>(exp) > slot->needExpToLevel(level + 1)) {
        ++level;
        slot->setisSlotNeedLevelUp(true);
    }
    engine::Dictionary* updated = engine::Dictionary::create();
    updated->setObject(text(clampToInt(exp)), "SlotExp");
    updated->setObject(text(level), "SlotLevel");
    slotUpgradeArray_->replaceObjectAtIndex(static_cast<size_t>(n - 1), updated);
}

int User::getSlotCollectionLevel(int n) const {
    engine::Array* entry = collectionEntry(n);
    engine::String* value = entry ? entry->stringAt(0) : nullptr;
    return value ? value->intValue() : 0;
}

void User::modifSlotCollectionLevel(int n, int delta) {
    engine::Array* entry = collectionEntry(n);
    if (!entry || entry->count() < 1) return;
    entry->replaceObjectAtIndex(0, text(static_cast<long long>(getSlotCollectionLevel(n)) + delta));
}

int User::getSlotCollectionItem(int n, int item) const {
    if (item < 1 || item > kCollectionItems) return 0;
    engine::Array* entry = collectionEntry(n);
    engine::String* value = entry ? entry->stringAt(static_cast<size_t>(item)) : nullptr;
    return value ? value->intValue() : 0;
}

void User::modifSlotCollectionItem(int n, int delta, int item) {
    if (item < 1 || item > kCollectionItems) return;
    engine::Array* entry = collectionEntry(n);
    if (!entry || static_cast<int>(entry->count()) <= item) return;
    entry->replaceObjectAtIndex(static_cast<size_t>(item),
                                text(static_cast<long long>(getSlotCollectionItem(n, item)) + delta));
}

int User::getSlotCollectionTotalItem(int n) const {
    if (!collectionEntry(n)) return 9999;
    int total = 0;
    for (int item = 1; item <= kCollectionItems; ++item) total += getSlotCollectionItem(n, item);
    return total;
}

void User::addSlotInfo() {
    slotUpgradeArray_->addObject(defaultUpgradeEntry());
    slotCollectionArray_->addObject(defaultCollectionEntry());
}

// ---- Storage --------------------------------------------------------------------------

void User::loadUserInfo() {
    // A fresh install, or a store that holds no profile (a damaged store set aside, or
    // a first start killed before its first save): set up the starting profile.
    bool neverStored = !engine::SettingsStore::shared().hasKey("User_UserLevel");
    if ((!ZephConfig::sharedConfig()->getLaunchedBefore() || neverStored) && getUserCoins() == 0) {
        setupDefaultUserInfo();
        saveUserInfo();
        return;
    }

    // Experience and the first-launch time are written with decimals and read back as
    // whole numbers; the 64-bit reader keeps values beyond the 32-bit range intact.
    userExp_ = static_cast<double>(SaveAppData::decodeLongLongForKey("User_UserExp"));
    userLevel_ = SaveAppData::decodeIntForKey("User_UserLevel");
    unLockLevel_ = SaveAppData::decodeIntForKey("User_UnlockSlot");
    isBuyNewbiePack_ = SaveAppData::decodeIntForKey("User_IsBuyNewbiePack");
    userCoins_ = SaveAppData::decodeIntForKey("User_UserCoins");
    userGems_ = SaveAppData::decodeIntForKey("User_UserGems");
    numOfDiamond_ = SaveAppData::decodeIntForKey("numOfDiamond");
    firstLaunchTime_ = SaveAppData::decodeLongLongForKey("firstLaunchTime");

    engine::SettingsStore& store = engine::SettingsStore::shared();
    matchModeWinCoins_ = store.getDoubleForKey("MatchModeWinCoins");
    matchModeBetCoins_ = store.getDoubleForKey("MatchModeBetCoins");
    totalMatchModeWin_ = store.getDoubleForKey("TotalMatchModeWin");
    totalMatchModeBet_ = store.getDoubleForKey("TotalMatchModeBet");
    totalCollectBonusCount_ = store.getIntegerForKey("TotalCollectBonusCount");
    totalCollectBonusCoins_ = store.getDoubleForKey("TotalCollectBonusCoins");
    totalCollectBonusGems_ = store.getIntegerForKey("totalCollectBonusGems");
    totalBuyCoins_ = store.getDoubleForKey("TotalBuyCoins");
    totalBuyGems_ = store.getIntegerForKey("totalBuyGems");
    freeCoinsFromTapjoy_ = store.getDoubleForKey("FreeCoinsFromTapjoy");
    initCoins_ = store.getDoubleForKey("InitCoins");
    totalWinCoins_ = store.getDoubleForKey("TotalWinCoins");
    totalBetCoins_ = store.getDoubleForKey("TotalBetCoins");
    facebookGift_ = store.getDoubleForKey("FacebookGift");
    isFirstPlayMatchMode_ = store.getBoolForKey("IsFirstPlayMatchMode");
    isFirstGetPatch_ = store.getBoolForKey("isFirstGetPatch");
    isFirstOpenChest_ = store.getBoolForKey("isFirstOpenChest");
    isNeedUploadMatchScore_ = store.getBoolForKey("isNeedUploadMatchScore");
    beginCollectDiamondTime_ = static_cast<long long>(store.getDoubleForKey("beginCollectDiamondTime"));
    userBetInDiamondBonus_ = store.getDoubleForKey("userBetInDiamondBonus");
    userBonusPoolSpinCount_ = store.getIntegerForKey("userBonusPoolSpinCount");

    loadSlotArrays();
}

void User::loadSlotArrays() {
    engine::Array* upgrades = engine::Array::create();
    engine::Array* collections = engine::Array::create();
    engine::SettingsStore& store = engine::SettingsStore::shared();
    int count = GameDataManager::sharedGameDataManager()->getSlotlistCount();
    for (int n = 1; n <= count; ++n) {
        // A machine the registry learned of but whose entry was never saved (the app
        // ended between the two saves) starts as a new machine, not at collection level 0.
        if (!store.hasKey(machineKey("User_Slot%dCollectionLevel%d", n, 0))) {
            upgrades->addObject(defaultUpgradeEntry());
            collections->addObject(defaultCollectionEntry());
            continue;
        }
        engine::Dictionary* upgrade = engine::Dictionary::create();
        upgrade->setObject(text(SaveAppData::decodeIntForKey(machineKey("User_Slot%dLevel", n))), "SlotLevel");
        upgrade->setObject(text(SaveAppData::decodeIntForKey(machineKey("User_Slot%dExp", n))), "SlotExp");
        upgrades->addObject(upgrade);

        engine::Array* collection = engine::Array::create();
        collection->addObject(text(SaveAppData::decodeIntForKey(machineKey("User_Slot%dCollectionLevel%d", n, 0))));
        for (int item = 1; item <= kCollectionItems; ++item)
            collection->addObject(text(SaveAppData::decodeIntForKey(machineKey("User_Slot%dItem%d", n, item))));
        collections->addObject(collection);
    }
    setslotUpgradeArray(upgrades);
    setslotCollectionArray(collections);
}

void User::setupDefaultUserInfo() {
    userCoins_ += 6000;
    initCoins_ = 6000;
    userGems_ = 20;
    userLevel_ = 1;
    unLockLevel_ = 1;
    userExp_ = 0;
    isBuyNewbiePack_ = 0;
    isFirstPlayMatchMode_ = true;
    isFirstGetPatch_ = true;
    isFirstOpenChest_ = true;
    matchModeWinCoins_ = matchModeBetCoins_ = totalMatchModeWin_ = totalMatchModeBet_ = 0;
    totalCollectBonusCount_ = 0;
    totalCollectBonusCoins_ = 0;
    totalCollectBonusGems_ = 0;
    totalBuyCoins_ = 0;
    totalBuyGems_ = 0;
    freeCoinsFromTapjoy_ = 0;
    totalWinCoins_ = totalBetCoins_ = 0;
    facebookGift_ = 0;
    numOfDiamond_ = 0;
    beginCollectDiamondTime_ = 0;
    userBetInDiamondBonus_ = 0;
    userBonusPoolSpinCount_ = 0;
    isNeedLevelUp_ = false;
    isUnlockNewSlot_ = false;

    int count = GameDataManager::sharedGameDataManager()->getSlotlistCount();
    for (int n = 1; n <= count; ++n) addSlotInfo();

    isNeedUploadMatchScore_ = false;
    ZephConfig* config = ZephConfig::sharedConfig();
    config->setLastBonusTime(engine::Clock::now());
    config->saveState();
    firstLaunchTime_ = engine::Clock::now();
}

void User::saveSlotLevel(int n) const {
    engine::Dictionary* entry = slotUpgradeArray_->dictionaryAt(static_cast<size_t>(n - 1));
    if (!entry) return;
    SaveAppData::encodeInt(entry->valueForKey("SlotLevel")->intValue(), machineKey("User_Slot%dLevel", n));
    SaveAppData::encodeInt(entry->valueForKey("SlotExp")->intValue(), machineKey("User_Slot%dExp", n));
}

void User::saveSlotCollection(int n) const {
    SaveAppData::encodeInt(getSlotCollectionLevel(n), machineKey("User_Slot%dCollectionLevel%d", n, 0));
    for (int item = 1; item <= kCollectionItems; ++item)
        SaveAppData::encodeInt(getSlotCollectionItem(n, item), machineKey("User_Slot%dItem%d", n, item));
}

void User::saveUserInfo() {
    SaveAppData::encodeDouble(userExp_, "User_UserExp");
    SaveAppData::encodeInt(userLevel_, "User_UserLevel");
    SaveAppData::encodeInt(unLockLevel_, "User_UnlockSlot");
    SaveAppData::encodeBool(isBuyNewbiePack_ != 0, "User_IsBuyNewbiePack");
    SaveAppData::encodeInt(storableCoins(userCoins_), "User_UserCoins");
    SaveAppData::encodeInt(userGems_, "User_UserGems");
    SaveAppData::encodeInt(numOfDiamond_, "numOfDiamond");
    SaveAppData::encodeDouble(static_cast<double>(firstLaunchTime_), "firstLaunchTime");

    // Only as many machines as both the registry and the profile know.
    int count = std::min(GameDataManager::sharedGameDataManager()->getSlotlistCount(), machineCount());
    for (int n = 1; n <= count; ++n) saveSlotLevel(n);
    for (int n = 1; n <= count; ++n) saveSlotCollection(n);

    engine::SettingsStore& store = engine::SettingsStore::shared();
    store.setDoubleForKey("MatchModeWinCoins", matchModeWinCoins_);
    store.setDoubleForKey("MatchModeBetCoins", matchModeBetCoins_);
    store.setDoubleForKey("TotalMatchModeWin", totalMatchModeWin_);
    store.setDoubleForKey("TotalMatchModeBet", totalMatchModeBet_);
    store.setIntegerForKey("TotalCollectBonusCount", totalCollectBonusCount_);
    store.setDoubleForKey("TotalCollectBonusCoins", totalCollectBonusCoins_);
    store.setIntegerForKey("totalCollectBonusGems", totalCollectBonusGems_);
    store.setDoubleForKey("TotalBuyCoins", totalBuyCoins_);
    store.setIntegerForKey("totalBuyGems", totalBuyGems_);
    store.setDoubleForKey("FreeCoinsFromTapjoy", freeCoinsFromTapjoy_);
    store.setDoubleForKey("InitCoins", initCoins_);
    store.setDoubleForKey("TotalWinCoins", totalWinCoins_);
    store.setDoubleForKey("TotalBetCoins", totalBetCoins_);
    store.setIntegerForKey("FacebookGift", clampToInt(static_cast<long long>(facebookGift_)));
    store.setBoolForKey("IsFirstPlayMatchMode", isFirstPlayMatchMode_);
    store.setBoolForKey("isFirstGetPatch", isFirstGetPatch_);
    store.setBoolForKey("isFirstOpenChest", isFirstOpenChest_);
    store.setBoolForKey("isNeedUploadMatchScore", isNeedUploadMatchScore_);
    store.setDoubleForKey("beginCollectDiamondTime", static_cast<double>(beginCollectDiamondTime_));
    store.setDoubleForKey("userBetInDiamondBonus", userBetInDiamondBonus_);
    store.setIntegerForKey("userBonusPoolSpinCount", userBonusPoolSpinCount_);
    if (!store.flush())
        engine::log("User::saveUserInfo the settings store could not be written; the profile stays in memory");
}

void User::saveJustDownloadedSlotLevel(int n) {
    if (!isMachineNumber(n)) {
        engine::log("saveJustDownloadedSlotLevel invalid slotID %d", n);
        return;
    }
    saveSlotLevel(n);
    saveSlotCollection(n);
}
