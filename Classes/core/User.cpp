/*
 * Turns play into a profile that survives restarts: experience becomes levels through one shared
 * table of totals, and amounts, flags and per-machine entries move between memory and storage. A
 * load either sets up and saves a starting profile or reads the stored one, pulling damaged
 * numbers back into range on the way. Play then changes the fields and the two machine arrays in
 * memory, and nothing reaches storage until a save method runs. Both arrays keep machine n at
 * position n - 1, so they must grow together. Loading and saving spell their keys separately, so a
 * key changed in one must change in the other.
 */
#include "Classes/core/User.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/core/SlotOnScreen.h"
#include "Classes/core/ZephConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

namespace {

// Items sit at positions 1 to 5 of a machine's collection entry, because position 0 holds the
// collection level; a full entry therefore has six texts.
constexpr int kCollectionItems = 5;
constexpr int kCollectionLevels = 5;  // a machine whose five are claimed stands at 6
// addSlotExp stops at this level, and a stored machine level above it is cut back to it on
// loading.
constexpr int kMaxSlotLevel = 5;
// The largest whole number a double holds exactly: the bound of stored amounts and times.
constexpr double kMaxWhole = 9007199254740992.0;

// The total experience from level 1 to each level up to User::kMaxUserLevel + 1.
const std::vector<double>& experienceTotals() {
    // A function-local static is built on the first call and shared afterwards, so the 10,000
    // power and line computations run once.
    static const std::vector<double> totals = [] {
        // Position level - 1 holds the total for that level. Level 1 keeps its 0, level 2 costs
        // 18000 and level 3 costs 39000, so the table starts 0, 18000, 57000. The sums are whole
        // numbers far below 2^53, so adding them as doubles loses nothing.
        std::vector<double> t(User::kMaxUserLevel + 1, 0.0);
        for (size_t level = 2; level <= t.size(); ++level)
            t[level - 1] = t[level - 2] + User::requireExpForSingleLevel(static_cast<int>(level));
        return t;
    }();
    return totals;
}

// A stored number as the game may use it: outside [low, high], or not a number, it
// becomes the nearest end (NaN the low one) and the log says so.
double checked(const std::string& key, double value, double low, double high) {
    // NaN is handled first because std::clamp would hand it back unchanged: its comparisons with
    // both bounds are false. A stored -500 with bounds 0 and 100 becomes 0, and 250 becomes 100.
    double kept = std::isnan(value) ? low : std::clamp(value, low, high);
    if (kept != value || std::isnan(value))
        engine::log("User::loadUserInfo %s holds %.17g, outside %.17g to %.17g; %.17g is used", key.c_str(), value, low,
                    high, kept);
    return kept;
}

// Both bounds are ints, so the clamped value fits and the narrowing cast is well defined; a
// fraction is dropped.
int checkedInt(const std::string& key, double value, int low, int high) {
    return static_cast<int>(checked(key, value, low, high));
}

// A scrambled whole number (the fraction of a value written with decimals dropped).
long long scrambled(const std::string& key, double low, double high) {
    // The range check comes before the cast, since converting a double beyond long long is
    // undefined. The callers' bounds stay within 2^53. A stored 1234.56 gives 1234.
    return static_cast<long long>(checked(key, SaveAppData::decodeDoubleForKey(key), low, high));
}

// Builds a storage key from a machine number counted from 1: "User_Slot%dExp" with 3 gives
// "User_Slot3Exp". The longest pattern used here, with two numbers of any int size, fits the 64
// bytes.
std::string machineKey(const char* pattern, int n) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, n);
    return key;
}

// The second number is the item, or 0 for the collection level: machine 3, item 2 gives
// "User_Slot3Item2".
std::string machineKey(const char* pattern, int n, int second) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, n, second);
    return key;
}

// Machine entries hold decimal text rather than numbers; the getters turn it back with intValue().
engine::String* text(long long value) {
    return engine::String::create(std::to_string(value));
}

// Coins go to disk as a 32-bit whole number: the fraction is dropped and a balance
// beyond the range keeps the nearest end of it instead of wrapping.
int storableCoins(double coins) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it, so it
    // is stored as 0.
    if (std::isnan(coins)) return 0;
    // The bounds are tested on the double, before the cast, because casting an out-of-range double
    // to int is undefined. 2500.75 is stored as 2500 and 3,000,000,000 as 2,147,483,647. A
    // negative balance is stored as it is, but loading raises it to 0.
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

// Each call builds a new array. The modif methods change a collection entry in place, so an entry
// shared by two machines would change for both.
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

// Both arrays exist from the start, so the per-machine methods work before any load and simply
// find no machines.
User::User() : slotUpgradeArray_(engine::Array::create()), slotCollectionArray_(engine::Array::create()) {}

// ---- Experience and level -----------------------------------------------------------

double User::requireExpForSingleLevel(int level) {
    // The first level is where a player starts, so it costs nothing; this also keeps zero and
    // negative levels out of the power below.
    if (level <= 1) return 0;
    if (level <= 60) {
        // Level 2 gives 5000 * 2^1.877, about 18365, which is cut to 18000. At level 60 the result
        // is about 10.9 million, well within an int.
        int exp = static_cast<int>(5000.0 * std::pow(static_cast<double>(level), 1.877));
        int wholeThousands = exp / 1000 * 1000;  // levels cost whole thousands
        return static_cast<double>(wholeThousands);
    }
    // Above level 60 the curve goes on in a straight line with the slope it has at 60
    // (10878271.689515127 is 5000 * 60^1.877).
    long long exp = static_cast<long long>(level * 10878271.689515127 / 60.0);
    // Level 61 gives about 11059576, cut to 11059000, against 10878000 for level 60, so the curve
    // does not jump where the formulas meet.
    long long wholeThousands = exp / 1000 * 1000;
    return static_cast<double>(wholeThousands);
}

double User::requireTotalExpToLevel(int level) const {
    if (level < 1) return 0;
    const std::vector<double>& totals = experienceTotals();
    // The cap keeps the position inside the table: level 10001 and anything above it read the last
    // entry.
    return totals[static_cast<size_t>(std::min(level, kMaxUserLevel + 1)) - 1];
}

int User::levelForExp(double experience) const {
    const std::vector<double>& totals = experienceTotals();
    // The first level whose total is beyond the experience, less one.
    auto beyond = std::upper_bound(totals.begin(), totals.begin() + kMaxUserLevel, experience);
    // Position and level differ by one, so the position of the first greater total is the level
    // itself: 20000 lies between 18000 and 57000, the position is 2 and the level is 2. The search
    // leaves out the last entry, so the result never passes kMaxUserLevel; the lower bound of 1
    // covers negative experience.
    return std::max(1, static_cast<int>(beyond - totals.begin()));
}

// One large amount can earn several levels, so the loop tests again after each. With exactly 18000
// the player stays at level 1, and one more point gives level 2. The experience itself keeps
// growing after the top level is reached.
void User::addExp(double amount) {
    userExp_ += amount;
    while (userLevel_ < kMaxUserLevel && userExp_ > requireTotalExpToLevel(userLevel_ + 1)) {
        ++userLevel_;
        isNeedLevelUp_ = true;
        // Every tenth level opens one more machine of the lobby.
        if (userLevel_ / 10 >= unLockLevel_) {
            // Starting at 1, the unlock level becomes 2 at level 10 (10 / 10 >= 1) and 3 at level
            // 20, the same as level / 10 + 1 in synchroUserLevelAndUnlockLevel.
            ++unLockLevel_;
            isUnlockNewSlot_ = true;
        } else {
            isUnlockNewSlot_ = false;
        }
    }
}

// Progress inside the current level: 20000 experience at level 2 is 20000 - 18000 = 2000, out of
// the 39000 that curLevelTotalExp gives.
double User::curLevelExp() const {
    return userExp_ - requireTotalExpToLevel(userLevel_);
}

// At kMaxUserLevel this needs the total of one level more, which is why the table has an extra
// entry; without it the span would be 0.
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

// A number outside the array gives null, and the callers must test for it; the level and
// experience getters turn it into 0.
engine::Dictionary* User::upgradeEntry(int n) const {
    if (!GUARD_CHECK(n >= 1 && n <= static_cast<int>(slotUpgradeArray_->count()))) return nullptr;
    return slotUpgradeArray_->dictionaryAt(static_cast<size_t>(n - 1));
}

// An unknown machine is an ordinary answer here: the getters turn null into 0 or 9999 and the
// modif methods leave everything unchanged.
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

// Adds to the machine's running total, which is not reset at a level-up. Since one call raises the
// level by at most one, experience that passes two thresholds earns the second level on the next
// call.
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
    // The new dictionary starts empty, so both values must be written even when only the
    // experience changed. It takes the old one's place in the array, and a dictionary fetched
    // earlier no longer shows the current values.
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
    // The sum is made as a long long so that adding delta cannot overflow an int. A negative delta
    // lowers the level; no range is applied here.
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
    // Position 0 is the collection level, so item 5 needs an entry of at least six texts; a
    // shorter one is left alone.
    if (!entry || static_cast<int>(entry->count()) <= item) return;
    entry->replaceObjectAtIndex(static_cast<size_t>(item),
                                text(static_cast<long long>(getSlotCollectionItem(n, item)) + delta));
}

int User::getSlotCollectionTotalItem(int n) const {
    // An unknown machine must not look like one with nothing collected, so it answers 9999 instead
    // of 0.
    if (!collectionEntry(n)) return 9999;
    int total = 0;
    for (int item = 1; item <= kCollectionItems; ++item) total += getSlotCollectionItem(n, item);
    return total;
}

// Both arrays get their entry in the same call, so one position keeps meaning the same machine in
// each.
void User::addSlotInfo() {
    slotUpgradeArray_->addObject(defaultUpgradeEntry());
    slotCollectionArray_->addObject(defaultCollectionEntry());
}

// ---- Storage --------------------------------------------------------------------------

void User::loadUserInfo() {
    // A fresh install, or a store that holds no profile (a damaged store set aside, or
    // a first start killed before its first save): set up the starting profile.
    bool neverStored = !engine::SettingsStore::shared().hasKey("User_UserLevel");
    // The coins tested are those in memory, which are 0 in a new User. A profile object that
    // already holds coins goes on to the normal load and is not reset.
    if ((!ZephConfig::sharedConfig()->getLaunchedBefore() || neverStored) && getUserCoins() == 0) {
        setupDefaultUserInfo();
        // Saved at once, so that a start which ends early still leaves a profile for the next one
        // to read.
        saveUserInfo();
        return;
    }

    loadScrambledValues();
    loadPlainValues();
    loadSlotArrays();
}

void User::loadScrambledValues() {
    // Experience and the first-launch time are written with decimals and read back as
    // whole numbers. The level must be one the experience has earned: a stored level
    // beyond it (or beyond the curve) is clamped, so nothing loops on it.
    userExp_ = static_cast<double>(scrambled("User_UserExp", 0, kMaxWhole));
    // Needs userExp_ from the line above, since the experience sets the upper bound. With 20000
    // experience a stored level 50 becomes 2, while a stored level 1 stays 1.
    userLevel_ = static_cast<int>(scrambled("User_UserLevel", 1, levelForExp(userExp_)));
    unLockLevel_ = SaveAppData::decodeIntForKey("User_UnlockSlot");
    isBuyNewbiePack_ = static_cast<int>(scrambled("User_IsBuyNewbiePack", 0, 1));
    // Coins are a 32-bit whole number on disk.
    userCoins_ = static_cast<double>(scrambled("User_UserCoins", 0, INT_MAX));
    userGems_ = static_cast<int>(scrambled("User_UserGems", 0, INT_MAX));
    numOfDiamond_ = static_cast<int>(scrambled("numOfDiamond", 0, INT_MAX));
    firstLaunchTime_ = scrambled("firstLaunchTime", 0, kMaxWhole);
}

void User::loadPlainValues() {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    // Amounts and counts are sums of what was won, bet, bought or collected: never
    // negative, and within what a double keeps exact.
    auto amount = [&store](const char* key) { return checked(key, store.getDoubleForKey(key), 0, kMaxWhole); };
    // Counts are read as doubles so that a value too large for an int is seen and clamped, not
    // narrowed first.
    auto count = [&store](const char* key) { return checkedInt(key, store.getDoubleForKey(key), 0, INT_MAX); };
    matchModeWinCoins_ = amount("MatchModeWinCoins");
    matchModeBetCoins_ = amount("MatchModeBetCoins");
    totalMatchModeWin_ = amount("TotalMatchModeWin");
    totalMatchModeBet_ = amount("TotalMatchModeBet");
    totalCollectBonusCount_ = count("TotalCollectBonusCount");
    totalCollectBonusCoins_ = amount("TotalCollectBonusCoins");
    totalCollectBonusGems_ = count("totalCollectBonusGems");
    totalBuyCoins_ = amount("TotalBuyCoins");
    totalBuyGems_ = count("totalBuyGems");
    freeCoinsFromTapjoy_ = amount("FreeCoinsFromTapjoy");
    initCoins_ = amount("InitCoins");
    totalWinCoins_ = amount("TotalWinCoins");
    totalBetCoins_ = amount("TotalBetCoins");
    facebookGift_ = amount("FacebookGift");
    isFirstPlayMatchMode_ = store.getBoolForKey("IsFirstPlayMatchMode");
    isFirstGetPatch_ = store.getBoolForKey("isFirstGetPatch");
    isFirstOpenChest_ = store.getBoolForKey("isFirstOpenChest");
    isNeedUploadMatchScore_ = store.getBoolForKey("isNeedUploadMatchScore");
    beginCollectDiamondTime_ = static_cast<long long>(amount("beginCollectDiamondTime"));
    userBetInDiamondBonus_ = amount("userBetInDiamondBonus");
    userBonusPoolSpinCount_ = count("userBonusPoolSpinCount");
}

// Builds both arrays aside and installs them at the end. Each pass of the loop adds exactly one
// entry to each, which keeps positions and machine numbers in step, and loading again replaces the
// entries instead of appending to them.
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
        upgrade->setObject(text(scrambled(machineKey("User_Slot%dLevel", n), 0, kMaxSlotLevel)), "SlotLevel");
        upgrade->setObject(text(scrambled(machineKey("User_Slot%dExp", n), 0, INT_MAX)), "SlotExp");
        upgrades->addObject(upgrade);

        engine::Array* collection = engine::Array::create();
        collection->addObject(
            text(scrambled(machineKey("User_Slot%dCollectionLevel%d", n, 0), 1, kCollectionLevels + 1)));
        // The five counts are added up as an int.
        for (int item = 1; item <= kCollectionItems; ++item)
            collection->addObject(
                text(scrambled(machineKey("User_Slot%dItem%d", n, item), 0, INT_MAX / kCollectionItems)));
        collections->addObject(collection);
    }
    setslotUpgradeArray(upgrades);
    setslotCollectionArray(collections);
}

// Meant for a new profile: the coins are added to the balance and the machine entries are
// appended, so both must be empty beforehand for the result to be 6000 coins and one entry per
// machine.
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
    // The bonus time belongs to the configuration, not to the profile, so it is saved here on its
    // own; the rest waits for saveUserInfo.
    config->setLastBonusTime(engine::Clock::now());
    config->saveState();
    firstLaunchTime_ = engine::Clock::now();
}

// Takes n without a range check. The callers keep it between 1 and machineCount(): one bounds its
// loop, the other tests isMachineNumber first.
void User::saveSlotLevel(int n) const {
    engine::Dictionary* entry = slotUpgradeArray_->dictionaryAt(static_cast<size_t>(n - 1));
    if (!entry) return;
    SaveAppData::encodeInt(entry->valueForKey("SlotLevel")->intValue(), machineKey("User_Slot%dLevel", n));
    SaveAppData::encodeInt(entry->valueForKey("SlotExp")->intValue(), machineKey("User_Slot%dExp", n));
}

// Goes through the getters, so a missing value is written as 0.
void User::saveSlotCollection(int n) const {
    SaveAppData::encodeInt(getSlotCollectionLevel(n), machineKey("User_Slot%dCollectionLevel%d", n, 0));
    for (int item = 1; item <= kCollectionItems; ++item)
        SaveAppData::encodeInt(getSlotCollectionItem(n, item), machineKey("User_Slot%dItem%d", n, item));
}

// The order of the writes is free, but the flush must come last so that it covers them all.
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
    // Kept as an integer although the field is a double: 2500.75 comes back as 2500.
    store.setIntegerForKey("FacebookGift", clampToInt(static_cast<long long>(facebookGift_)));
    store.setBoolForKey("IsFirstPlayMatchMode", isFirstPlayMatchMode_);
    store.setBoolForKey("isFirstGetPatch", isFirstGetPatch_);
    store.setBoolForKey("isFirstOpenChest", isFirstOpenChest_);
    store.setBoolForKey("isNeedUploadMatchScore", isNeedUploadMatchScore_);
    store.setDoubleForKey("beginCollectDiamondTime", static_cast<double>(beginCollectDiamondTime_));
    store.setDoubleForKey("userBetInDiamondBonus", userBetInDiamondBonus_);
    store.setIntegerForKey("userBonusPoolSpinCount", userBonusPoolSpinCount_);
    // A failed write is only logged; play goes on with the values in memory, and a later save
    // tries again with all of them.
    if (!store.flush())
        engine::log("User::saveUserInfo the settings store could not be written; the profile stays in memory");
}

// The machine needs its entry before this call, normally from addSlotInfo; otherwise the number is
// refused with a log line. Only this machine's values are written, and there is no flush here as
// there is in saveUserInfo.
void User::saveJustDownloadedSlotLevel(int n) {
    if (!isMachineNumber(n)) {
        engine::log("saveJustDownloadedSlotLevel invalid slotID %d", n);
        return;
    }
    saveSlotLevel(n);
    saveSlotCollection(n);
}
