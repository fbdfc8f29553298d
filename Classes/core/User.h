#pragma once
// The player's profile: coins, gems, experience and level, the unlock level that opens
// lobby machines, each machine's level, experience and collection counts, statistics,
// the diamond-pool state and first-time flags. One instance, owned by the game
// context (Game::getUser). Main thread only.
//
// Storage: the valuable numbers go through the scrambled value store (SaveAppData),
// statistics and flags are plain settings; saveUserInfo writes everything and then
// flushes the settings store, whose file is replaced atomically.
//
// Limits that bite:
// - coins are stored as a 32-bit whole number: the fraction is dropped and a balance
//   beyond the 32-bit range is kept as 2,147,483,647 (or -2,147,483,648);
// - experience is stored with six decimals and reloads as a whole number;
// - every stored number is checked as it is loaded: one outside its range (negative,
//   not a number, beyond an integer's range, a level the experience has not earned)
//   is clamped to the nearest valid value with a log line, so a damaged or edited
//   file can neither hang the game nor show a balance of -500;
// - the level curve ends at kMaxUserLevel: nothing loops on a stored level;
// - per-machine accessors take machine numbers from 1 to getSlotlistCount(); the
//   collection accessors answer 0 (9999 for the total) beyond that.
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

class User : public engine::Ref {
public:
    // The highest player level; the experience table reaches one level beyond it.
    static constexpr int kMaxUserLevel = 10000;

    static User* create();
    User();

    // ---- Currency -------------------------------------------------------------------
    double getUserCoins() const { return userCoins_; }
    // No bounds checks: callers check the balance before they charge.
    void payCoins(double amount) { userCoins_ -= amount; }
    void earnCoins(double amount) { userCoins_ += amount; }
    int getGems() const { return userGems_; }
    void addGems(int n) { userGems_ += n; }
    void consumeGems(int n) { userGems_ -= n; }

    // ---- Properties -----------------------------------------------------------------
    virtual double getUserExp() const { return userExp_; }
    virtual void setUserExp(double v) { userExp_ = v; }
    virtual int getUserLevel() const { return userLevel_; }
    virtual void setUserLevel(int v) { userLevel_ = v; }
    virtual int getUnLockLevel() const { return unLockLevel_; }
    virtual void setUnLockLevel(int v) { unLockLevel_ = v; }
    virtual int getIsBuyNewbiePack() const { return isBuyNewbiePack_; }
    virtual void setIsBuyNewbiePack(int v) { isBuyNewbiePack_ = v; }
    virtual int getuserGems() const { return userGems_; }
    virtual void setuserGems(int v) { userGems_ = v; }
    // Machine n at position n - 1: a dictionary {"SlotLevel", "SlotExp"} of decimal text.
    virtual engine::Array* getslotUpgradeArray() const { return slotUpgradeArray_.get(); }
    virtual void setslotUpgradeArray(engine::Array* a) { slotUpgradeArray_ = a; }
    // Machine n at position n - 1: six decimal texts, the collection level then items 1-5.
    virtual engine::Array* getslotCollectionArray() const { return slotCollectionArray_.get(); }
    virtual void setslotCollectionArray(engine::Array* a) { slotCollectionArray_ = a; }
    virtual double getMatchModeWinCoins() const { return matchModeWinCoins_; }
    virtual void setMatchModeWinCoins(double v) { matchModeWinCoins_ = v; }
    virtual double getMatchModeBetCoins() const { return matchModeBetCoins_; }
    virtual void setMatchModeBetCoins(double v) { matchModeBetCoins_ = v; }
    virtual double getTotalMatchModeWin() const { return totalMatchModeWin_; }
    virtual void setTotalMatchModeWin(double v) { totalMatchModeWin_ = v; }
    virtual double getTotalMatchModeBet() const { return totalMatchModeBet_; }
    virtual void setTotalMatchModeBet(double v) { totalMatchModeBet_ = v; }
    virtual int getTotalCollectBonusCount() const { return totalCollectBonusCount_; }
    virtual void setTotalCollectBonusCount(int v) { totalCollectBonusCount_ = v; }
    virtual double getTotalCollectBonusCoins() const { return totalCollectBonusCoins_; }
    virtual void setTotalCollectBonusCoins(double v) { totalCollectBonusCoins_ = v; }
    virtual int gettotalCollectBonusGems() const { return totalCollectBonusGems_; }
    virtual void settotalCollectBonusGems(int v) { totalCollectBonusGems_ = v; }
    virtual double getTotalBuyCoins() const { return totalBuyCoins_; }
    virtual void setTotalBuyCoins(double v) { totalBuyCoins_ = v; }
    virtual int gettotalBuyGems() const { return totalBuyGems_; }
    virtual void settotalBuyGems(int v) { totalBuyGems_ = v; }
    virtual double getFreeCoinsFromTapjoy() const { return freeCoinsFromTapjoy_; }
    virtual void setFreeCoinsFromTapjoy(double v) { freeCoinsFromTapjoy_ = v; }
    virtual double getInitCoins() const { return initCoins_; }
    virtual void setInitCoins(double v) { initCoins_ = v; }
    virtual double getTotalWinCoins() const { return totalWinCoins_; }
    virtual void setTotalWinCoins(double v) { totalWinCoins_ = v; }
    virtual double gettotalBetCoins() const { return totalBetCoins_; }
    virtual void settotalBetCoins(double v) { totalBetCoins_ = v; }
    virtual double getFacebookGift() const { return facebookGift_; }
    virtual void setFacebookGift(double v) { facebookGift_ = v; }
    virtual bool getisFirstPlayMatchMode() const { return isFirstPlayMatchMode_; }
    virtual void setisFirstPlayMatchMode(bool v) { isFirstPlayMatchMode_ = v; }
    virtual bool getisFirstGetPatch() const { return isFirstGetPatch_; }
    virtual void setisFirstGetPatch(bool v) { isFirstGetPatch_ = v; }
    virtual bool getisFirstOpenChest() const { return isFirstOpenChest_; }
    virtual void setisFirstOpenChest(bool v) { isFirstOpenChest_ = v; }
    virtual bool getisNeedUploadMatchScore() const { return isNeedUploadMatchScore_; }
    virtual void setisNeedUploadMatchScore(bool v) { isNeedUploadMatchScore_ = v; }
    virtual int getnumOfDiamond() const { return numOfDiamond_; }
    virtual void setnumOfDiamond(int v) { numOfDiamond_ = v; }
    virtual long long getbeginCollectDiamondTime() const { return beginCollectDiamondTime_; }
    virtual void setbeginCollectDiamondTime(long long v) { beginCollectDiamondTime_ = v; }
    virtual double getuserBetInDiamondBonus() const { return userBetInDiamondBonus_; }
    virtual void setuserBetInDiamondBonus(double v) { userBetInDiamondBonus_ = v; }
    virtual long long getfirstLaunchTime() const { return firstLaunchTime_; }
    virtual void setfirstLaunchTime(long long v) { firstLaunchTime_ = v; }
    virtual int getuserBonusPoolSpinCount() const { return userBonusPoolSpinCount_; }
    virtual void setuserBonusPoolSpinCount(int v) { userBonusPoolSpinCount_ = v; }
    // Set by addExp; the spin controller reads and clears them to show the level-up.
    virtual bool getisNeedLevelUp() const { return isNeedLevelUp_; }
    virtual void setisNeedLevelUp(bool v) { isNeedLevelUp_ = v; }
    virtual bool getisUnlockNewSlot() const { return isUnlockNewSlot_; }
    virtual void setisUnlockNewSlot(bool v) { isUnlockNewSlot_ = v; }

    // ---- Experience and level ---------------------------------------------------------
    // From level - 1 to level: 0 for level 1 (and below), 5000 * L^1.877 up to level 60,
    // linear above it with the slope of level 60; whole thousands.
    static double requireExpForSingleLevel(int level);
    // From level 1 to `level`: 0 below level 1, from a table built once; a level beyond
    // kMaxUserLevel + 1 costs what that one does.
    double requireTotalExpToLevel(int level) const;
    // Adds experience and takes every level it earns (a threshold must be exceeded,
    // not just reached), up to kMaxUserLevel; each tenth level opens one more machine.
    void addExp(double amount);
    double curLevelExp() const;
    double curLevelTotalExp() const;
    // The unlock level the player level gives: level / 10 + 1.
    void synchroUserLevelAndUnlockLevel();

    // ---- Per machine (numbers from 1) -------------------------------------------------
    int getSlotLevelWithID(int n) const;
    int getSlotExpWithID(int n) const;
    // Adds machine experience; a level-5 machine gains nothing. The level rises by at
    // most one per call, by the curve of the machine on screen.
    void addSlotExp(int n, double amount);
    int getSlotCollectionLevel(int n) const;
    void modifSlotCollectionLevel(int n, int delta);
    int getSlotCollectionItem(int n, int item) const;
    void modifSlotCollectionItem(int n, int delta, int item);
    int getSlotCollectionTotalItem(int n) const;
    // Appends a default entry for one more machine: level 0, experience 0, collection
    // level 1 and no items.
    void addSlotInfo();

    // ---- Storage ----------------------------------------------------------------------
    // Has no effect; kept as the first step of the profile's creation.
    void islaunchedBefore() {}
    // Reads the whole profile; a first launch (or a store without a profile) sets up
    // the defaults and saves them instead.
    void loadUserInfo();
    // Writes the whole profile and flushes the settings store.
    void saveUserInfo();
    void setupDefaultUserInfo();
    // Stores machine n's level, experience and collection values (after an install).
    void saveJustDownloadedSlotLevel(int n);

private:
    // The highest level `experience` has reached (at least 1).
    int levelForExp(double experience) const;
    void loadScrambledValues();
    void loadPlainValues();
    int machineCount() const;
    bool isMachineNumber(int n) const;
    engine::Dictionary* upgradeEntry(int n) const;
    engine::Array* collectionEntry(int n) const;
    void loadSlotArrays();
    void saveSlotLevel(int n) const;
    void saveSlotCollection(int n) const;

    double userCoins_ = 0;
    double userExp_ = 0;
    int userLevel_ = 0;
    int unLockLevel_ = 0;
    int isBuyNewbiePack_ = 0;
    int userGems_ = 0;
    engine::RefPtr<engine::Array> slotUpgradeArray_;
    engine::RefPtr<engine::Array> slotCollectionArray_;
    double matchModeWinCoins_ = 0;
    double matchModeBetCoins_ = 0;
    double totalMatchModeWin_ = 0;
    double totalMatchModeBet_ = 0;
    int totalCollectBonusCount_ = 0;
    double totalCollectBonusCoins_ = 0;
    int totalCollectBonusGems_ = 0;
    double totalBuyCoins_ = 0;
    int totalBuyGems_ = 0;
    double freeCoinsFromTapjoy_ = 0;
    double initCoins_ = 0;
    double totalWinCoins_ = 0;
    double totalBetCoins_ = 0;
    double facebookGift_ = 0;
    bool isFirstPlayMatchMode_ = true;
    bool isFirstGetPatch_ = false;
    bool isFirstOpenChest_ = false;
    bool isNeedUploadMatchScore_ = false;
    int numOfDiamond_ = 0;
    long long beginCollectDiamondTime_ = 0;
    double userBetInDiamondBonus_ = 0;
    long long firstLaunchTime_ = 0;
    int userBonusPoolSpinCount_ = 0;
    bool isNeedLevelUp_ = false;
    bool isUnlockNewSlot_ = false;
};
