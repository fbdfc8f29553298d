// The player profile: the experience curve and level-ups, per-machine data, and what
// survives a save and a new start.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/core/ScrambledText.h"
#include "Classes/core/SlotOnScreen.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "tests/core/CoreFixture.h"

namespace {

using coretest::GameDirs;
using coretest::runInFreshProcess;

// ---- Experience (no storage involved) ---------------------------------------------------

TEST(ProfileExperience, SingleLevelStepsFollowTheCurve) {
    // The 61 row shows that the rounding goes down: 61 * 10878271.689515127 / 60 is about
    // 11059576, which rounding to the nearest thousand would make 11060000, while the table
    // expects 11059000. The rows for 0 and 1 hold because a player starts at level 1 and pays
    // nothing to reach it.
    const std::vector<std::pair<int, double>> cases = {
        {0, 0},
        {1, 0},
        {2, 18000},
        {10, 376000},
        {60, 10878000},
        // above 60: level * 10878271.689515127 / 60, in whole thousands
        {61, 11059000},
        {120, 21756000},
        {700, 126913000},
    };
    for (const auto& [level, exp] : cases) EXPECT_DOUBLE_EQ(User::requireExpForSingleLevel(level), exp) << level;
}

// A total is the running sum of the single steps, so the difference of two neighbouring totals
// must give back exactly one step. The levels 700, 701 and 702 sit on both sides of the point
// where the totals could change their way of counting.
TEST(ProfileExperience, TotalsAddTheStepsAndKeepGrowingLinearlyAbove700) {
    User user;
    EXPECT_EQ(user.requireTotalExpToLevel(0), 0);
    EXPECT_EQ(user.requireTotalExpToLevel(1), 0);
    EXPECT_EQ(user.requireTotalExpToLevel(2), 18000);
    for (int level : {3, 61, 700, 701, 702, 1000})
        EXPECT_DOUBLE_EQ(user.requireTotalExpToLevel(level) - user.requireTotalExpToLevel(level - 1),
                         User::requireExpForSingleLevel(level))
            << level;
    // The steps above 700 grow by the slope of level 60, give or take the rounding.
    double step = User::requireExpForSingleLevel(802) - User::requireExpForSingleLevel(801);
    // Steps are whole thousands, so the difference of two of them is one too and cannot equal the
    // slope of about 181304.5. By the formula, level 801 costs 145224000 and level 802 costs
    // 145406000, a difference of 182000, which is about 695 off and within the tolerance.
    EXPECT_NEAR(step, 10878271.689515127 / 60, 1000);
}

TEST(ProfileExperience, LevelOneBar) {
    User user;
    user.setUserLevel(1);
    // The bar counts from the start of the current level, not from zero experience. At level 1
    // both starts coincide, and the full width is the 18000 needed for level 2.
    EXPECT_EQ(user.curLevelExp(), 0);
    EXPECT_EQ(user.curLevelTotalExp(), 18000);
}

// The comparison is strict: with 18000 in total the player stays at level 1, and 18001 gives level
// 2. The bar then shows 18001 - 18000 = 1, so the point that tipped the level already counts
// towards the next one.
TEST(ProfileExperience, TheThresholdMustBeExceeded) {
    User user;
    user.setUserLevel(1);
    user.setUnLockLevel(1);
    user.addExp(18000);
    EXPECT_EQ(user.getUserLevel(), 1);
    EXPECT_FALSE(user.getisNeedLevelUp());
    user.addExp(1);
    EXPECT_EQ(user.getUserLevel(), 2);
    EXPECT_TRUE(user.getisNeedLevelUp());
    EXPECT_EQ(user.curLevelExp(), 1);
}

// The unlock level rises once for each multiple of ten that is passed, but the flag for a new
// machine tells only about the last level reached. Going from 9 to 11 passes 10 and raises the
// unlock level to 2, yet the flag ends false because 11 is no multiple of ten.
TEST(ProfileExperience, OneCallCanTakeSeveralLevelsAndUnlocksEveryTenth) {
    struct Case {
        int fromLevel, unlock;
        int toLevel;  // experience is set just past this level's threshold
        int expectedUnlock;
        bool unlockedByLast;
    };
    // From 1 to 25 the levels 10 and 20 are both passed, so the unlock level goes from 1 to 3. The
    // rows that stop exactly on 10 and 20 are the ones that leave the flag set.
    const std::vector<Case> cases = {
        {9, 1, 11, 2, false},
        {9, 1, 10, 2, true},
        {1, 1, 25, 3, false},
        {19, 2, 20, 3, true},
    };
    for (const Case& c : cases) {
        User user;
        user.setUserLevel(c.fromLevel);
        user.setUnLockLevel(c.unlock);
        user.setUserExp(user.requireTotalExpToLevel(c.fromLevel));
        // One point past the target's threshold is enough to reach it and far too little for the
        // next level. The experience already held is subtracted, since addExp takes a gain and not
        // a new total.
        user.addExp(user.requireTotalExpToLevel(c.toLevel) + 1 - user.getUserExp());
        EXPECT_EQ(user.getUserLevel(), c.toLevel) << c.fromLevel << "->" << c.toLevel;
        EXPECT_EQ(user.getUnLockLevel(), c.expectedUnlock) << c.fromLevel << "->" << c.toLevel;
        EXPECT_TRUE(user.getisNeedLevelUp());
        EXPECT_EQ(user.getisUnlockNewSlot(), c.unlockedByLast) << c.fromLevel << "->" << c.toLevel;
    }
}

TEST(ProfileExperience, UnlockLevelFollowsTheLevel) {
    // The unlock level is the level divided by ten, cut to a whole number, plus one: 9 gives 0 + 1
    // = 1, 57 gives 5 + 1 = 6 and 700 gives 70 + 1 = 71.
    for (auto [level, unlock] : std::vector<std::pair<int, int>>{{1, 1}, {9, 1}, {10, 2}, {57, 6}, {700, 71}}) {
        User user;
        user.setUserLevel(level);
        user.synchroUserLevelAndUnlockLevel();
        EXPECT_EQ(user.getUnLockLevel(), unlock) << level;
    }
}

// ---- Per machine -------------------------------------------------------------------------

TEST(ProfileMachines, CollectionAccessorsBeyondTheRegistryAnswerSafely) {
    // Machine IDs count from 1, so two added entries make 1 and 2 valid and 3 the first ID without
    // an entry. The user is built directly, which keeps the registry and the stored profile out of
    // the test.
    User user;
    user.addSlotInfo();
    user.addSlotInfo();
    EXPECT_EQ(user.getSlotCollectionLevel(2), 1);
    EXPECT_EQ(user.getSlotCollectionTotalItem(2), 0);
    // The amount comes before the item here, while the getter takes the item straight after the
    // machine: 3 pieces of item 5, then 1 piece of item 1, for a total of 4. Swapping the two
    // arguments still compiles.
    user.modifSlotCollectionItem(2, 3, 5);
    user.modifSlotCollectionItem(2, 1, 1);
    user.modifSlotCollectionLevel(2, 1);
    EXPECT_EQ(user.getSlotCollectionItem(2, 5), 3);
    EXPECT_EQ(user.getSlotCollectionTotalItem(2), 4);
    EXPECT_EQ(user.getSlotCollectionLevel(2), 2);

    // Items run from 1 to 5. An amount given for 0, 6 or -1 is dropped, and the total checked
    // below stays at 4, so nothing spills over into a neighbouring item.
    for (int item : {0, 6, -1}) {
        user.modifSlotCollectionItem(2, 9, item);
        EXPECT_EQ(user.getSlotCollectionItem(2, item), 0);
    }
    EXPECT_EQ(user.getSlotCollectionTotalItem(2), 4);
    // The total of an unknown machine is 9999, not 0, so a caller cannot take it for an empty
    // collection. The level and the single items do answer 0, and changing them must not create an
    // entry: the array still holds two afterwards.
    EXPECT_EQ(user.getSlotCollectionTotalItem(3), 9999);
    EXPECT_EQ(user.getSlotCollectionLevel(3), 0);
    EXPECT_EQ(user.getSlotCollectionItem(3, 1), 0);
    user.modifSlotCollectionLevel(3, 1);
    user.modifSlotCollectionItem(3, 1, 1);
    EXPECT_EQ(user.getslotCollectionArray()->count(), 2u);
}

TEST(ProfileMachines, ATopLevelMachineGainsNothing) {
    User user;
    user.addSlotInfo();
    // The entry is built by hand because a machine's numbers are kept as text in a dictionary,
    // with the value given before the key. Level 5 is the top, and from there even the experience
    // stays as it was: 777, not 5777.
    engine::Dictionary* top = engine::Dictionary::create();
    top->setString("5", "SlotLevel");
    top->setString("777", "SlotExp");
    user.getslotUpgradeArray()->replaceObjectAtIndex(0, top);
    user.addSlotExp(1, 5000);
    EXPECT_EQ(user.getSlotLevelWithID(1), 5);
    EXPECT_EQ(user.getSlotExpWithID(1), 777);
}

// A machine on screen whose levels cost 100, 200, 300, ... in total.
struct StepMachine : SlotOnScreen {
    bool levelUpShown = false;
    int refreshes = 0;
    // The need is counted from zero and not from the previous level: 100 for level 1, 300 for
    // level 2, 600 for level 3 and 1000 for level 4.
    double needExpToLevel(int level) override { return 100.0 * level * (level + 1) / 2; }
    void setisSlotNeedLevelUp(bool v) override { levelUpShown = v; }
    void updateSlotScreen() override { ++refreshes; }
};

TEST(ProfileMachines, MachineExperienceRaisesAtMostOneLevelPerCall) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        StepMachine machine;
        // The game holds a plain pointer to an object that lives in this block, so it must be set
        // back to null before the block ends.
        Game::sharedGame()->setCurSlot(&machine);
        User* user = Game::sharedGame()->getUser();
        user->addSlotExp(2, 100);  // exactly the need: not yet
        EXPECT_EQ(user->getSlotLevelWithID(2), 0);
        EXPECT_FALSE(machine.levelUpShown);
        // The experience is now 1100, above even the 1000 for level 4, yet the machine goes only
        // from 0 to 1. The surplus is kept whole, so later calls can still raise the level from
        // it.
        user->addSlotExp(2, 1000);  // far past two levels, but one per call
        EXPECT_EQ(user->getSlotLevelWithID(2), 1);
        EXPECT_EQ(user->getSlotExpWithID(2), 1100);
        EXPECT_TRUE(machine.levelUpShown);
        EXPECT_EQ(user->getSlotLevelWithID(1), 0);
        Game::sharedGame()->setCurSlot(nullptr);
    }));
}

// ---- Storage -----------------------------------------------------------------------------

TEST(ProfileStorage, AFreshInstallStartsWithTheStartingProfile) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        // The clock must stand still before the first use of the game, because the first launch
        // time and the last bonus time are both taken from it as the objects are created.
        engine::Clock::setFixed(1'750'000'000);
        User* user = Game::sharedGame()->getUser();
        EXPECT_EQ(user->getUserCoins(), 6000);
        EXPECT_EQ(user->getInitCoins(), 6000);
        EXPECT_EQ(user->getGems(), 20);
        EXPECT_EQ(user->getUserLevel(), 1);
        EXPECT_EQ(user->getUnLockLevel(), 1);
        EXPECT_EQ(user->getUserExp(), 0);
        EXPECT_TRUE(user->getisFirstPlayMatchMode());
        EXPECT_TRUE(user->getisFirstGetPatch());
        EXPECT_TRUE(user->getisFirstOpenChest());
        EXPECT_FALSE(user->getisNeedUploadMatchScore());
        EXPECT_EQ(user->getfirstLaunchTime(), 1'750'000'000);
        EXPECT_EQ(ZephConfig::sharedConfig()->getLastBonusTime(), 1'750'000'000);
        ASSERT_EQ(user->getslotUpgradeArray()->count(), 3u);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(user->getSlotLevelWithID(n), 0);
            EXPECT_EQ(user->getSlotExpWithID(n), 0);
            EXPECT_EQ(user->getSlotCollectionLevel(n), 1);
            EXPECT_EQ(user->getSlotCollectionTotalItem(n), 0);
        }
        // The valuable numbers are not in the file as plain text.
        EXPECT_NE(engine::SettingsStore::shared().getStringForKey("User_UserCoins"), "6000");
        // Decoding the same key shows that the value is really there. The inequality above would
        // hold just as well if nothing had been stored.
        EXPECT_EQ(SaveAppData::decodeIntForKey("User_UserCoins"), 6000);
    }));
}

TEST(ProfileStorage, StoredValuesKeepTheirLimitsAcrossAStart) {
    struct Case {
        double coins;
        double exp;
        double expectedCoins;
        double expectedExp;
    };
    // Coins are held within 32 bits and lose their fraction, so 100.75 comes back as 100.
    // Experience loses its fraction too but may exceed 32 bits: 5000000000.5 comes back as
    // 5000000000.
    const std::vector<Case> cases = {
        {3'000'000'000.0, 0, 2'147'483'647.0, 0},
        // Stored as the 32-bit end, and a balance below zero loads as none.
        {-3'000'000'000.0, 0, 0, 0},
        {100.75, 1234.5, 100, 1234},
        {6000, 5'000'000'000.5, 6000, 5'000'000'000.0},  // beyond 32 bits: kept whole
    };
    for (const Case& c : cases) {
        GameDirs dirs;
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            User* user = Game::sharedGame()->getUser();
            // The starting 6000 coins are paid away first, so that the amount earned next is the
            // whole balance and can be compared directly with the expected value.
            user->payCoins(user->getUserCoins());
            user->earnCoins(c.coins);
            user->setUserExp(c.exp);
            user->setFacebookGift(12.7);
            user->setTotalWinCoins(98765.25);
            user->setbeginCollectDiamondTime(1'750'000'123);
            // Both flags are set to the opposite of their starting values, so a flag that was not
            // stored would show up after the restart. The patch flag is left alone and must still
            // be true.
            user->setisNeedUploadMatchScore(true);
            user->setisFirstOpenChest(false);
            user->settotalBuyGems(44);
            user->setnumOfDiamond(7);
            user->setIsBuyNewbiePack(1);
            user->modifSlotCollectionItem(3, 2, 4);
            Game::sharedGame()->save();
        }));
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            User* user = Game::sharedGame()->getUser();
            EXPECT_EQ(user->getUserCoins(), c.expectedCoins) << c.coins;
            EXPECT_EQ(user->getUserExp(), c.expectedExp) << c.exp;
            // The gift is stored as a whole number, so 12.7 comes back as 12, while the total of
            // won coins keeps its fraction.
            EXPECT_EQ(user->getFacebookGift(), 12);
            EXPECT_EQ(user->getTotalWinCoins(), 98765.25);
            EXPECT_EQ(user->getbeginCollectDiamondTime(), 1'750'000'123);
            EXPECT_TRUE(user->getisNeedUploadMatchScore());
            EXPECT_FALSE(user->getisFirstOpenChest());
            EXPECT_TRUE(user->getisFirstGetPatch());
            EXPECT_EQ(user->gettotalBuyGems(), 44);
            EXPECT_EQ(user->getnumOfDiamond(), 7);
            EXPECT_EQ(user->getIsBuyNewbiePack(), 1);
            EXPECT_EQ(user->getSlotCollectionItem(3, 4), 2);
        }));
    }
}

TEST(ProfileStorage, AnInstalledMachinesEntryIsStoredOnItsOwn) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        User* user = Game::sharedGame()->getUser();
        user->modifSlotCollectionItem(2, 3, 1);
        coretest::LogCapture log;
        // Only the entry of machine 2 is written here. With three machines, the IDs 0, 4 and -1
        // lie outside the list and must be refused with a log line before a key is made from them.
        Game::sharedGame()->saveJustInstalledSlot(2);
        for (int bad : {0, 4, -1}) Game::sharedGame()->saveJustInstalledSlot(bad);
        EXPECT_TRUE(log.contains("saveJustDownloadedSlotLevel invalid slotID 4"));
        EXPECT_TRUE(log.contains("saveJustDownloadedSlotLevel invalid slotID 0"));
        EXPECT_EQ(SaveAppData::decodeIntForKey("User_Slot2Item1"), 3);
        EXPECT_EQ(SaveAppData::decodeIntForKey("User_Slot3CollectionLevel0"), 1);
        // A key for machine 4 would mean that a refused ID had still been written.
        EXPECT_FALSE(engine::SettingsStore::shared().hasKey("User_Slot4Level"));
    }));
}

TEST(ProfileStorage, AMachineWhoseEntryWasNeverSavedStartsAsANewMachine) {
    // The registry gained machine 4 and was saved; the app ended before the profile was.
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        Game::sharedGame()->getUser()->modifSlotCollectionLevel(1, 2);
        Game::sharedGame()->save();
        // Machine 4 is added after the profile was saved, and only the registry is saved
        // afterwards. On disk the registry then lists four machines while the profile knows three.
        GameDataManager::sharedGameDataManager()->addItem2GameData(4, true, false, true, false, true, "", "");
        GameDataManager::sharedGameDataManager()->save();
    }));
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        User* user = Game::sharedGame()->getUser();
        // The number of entries follows the registry, so machine 4 gets one although the profile
        // has no keys for it. Its collection level must be 1 as for a new machine, not the 0 that
        // a missing number could give. Machine 1 keeps its stored 1 + 2 = 3.
        ASSERT_EQ(user->getslotCollectionArray()->count(), 4u);
        EXPECT_EQ(user->getSlotCollectionLevel(1), 3);
        EXPECT_EQ(user->getSlotCollectionLevel(4), 1);
        EXPECT_EQ(user->getSlotLevelWithID(4), 0);
        EXPECT_EQ(user->getSlotCollectionTotalItem(4), 0);
    }));
}

TEST(ProfileStorage, AStoreWithoutAProfileStartsFromTheStartingProfile) {
    // The first start was killed after the settings object marked the launch but before
    // the profile's first save: the next start must not come up with 0 coins and level 0.
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        (void)ZephConfig::sharedConfig();
    }));
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        // The launch mark is set although no profile was ever written, so the mark alone cannot
        // decide whether there is a profile to load.
        EXPECT_TRUE(ZephConfig::sharedConfig()->getLaunchedBefore());
        User* user = Game::sharedGame()->getUser();
        EXPECT_EQ(user->getUserCoins(), 6000);
        EXPECT_EQ(user->getUserLevel(), 1);
        EXPECT_EQ(user->getGems(), 20);
    }));
}

TEST(ProfileStorage, ADamagedSettingsFileIsKeptAsideAndThePlayerStartsAgain) {
    GameDirs dirs;
    // The text stops in the middle of a key and no last good copy exists beside it, which leaves
    // the starting profile as the only way on.
    coretest::writeFile(dirs.settingsFile(), "<?xml version=\"1.0\"?><plist><dict><key>User_UserCoins");
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        User* user = Game::sharedGame()->getUser();
        EXPECT_EQ(user->getUserCoins(), 6000);
        EXPECT_EQ(user->getUserLevel(), 1);
    }));
    EXPECT_EQ(dirs.writableFilesStartingWith("Settings.plist.damaged-").size(), 1u);
}

// ---- A damaged profile ------------------------------------------------------------------

// What a player of a few weeks has; `check` expects exactly that back.
void playForAWhile() {
    User* user = Game::sharedGame()->getUser();
    user->earnCoins(5'000'000 - user->getUserCoins());
    user->addExp(user->requireTotalExpToLevel(23) + 10);
    user->addGems(130);
    user->modifSlotCollectionLevel(2, 2);
    user->modifSlotCollectionItem(2, 4, 3);
    // One save is all there is before the damage. The last good copy must therefore hold this very
    // save and not the one before it, or the check would find the starting profile.
    Game::sharedGame()->save();
}
void expectWhatWasPlayed() {
    User* user = Game::sharedGame()->getUser();
    EXPECT_EQ(user->getUserCoins(), 5'000'000);
    EXPECT_EQ(user->getUserLevel(), 23);
    EXPECT_EQ(user->getGems(), 150);
    EXPECT_EQ(user->getSlotCollectionLevel(2), 3);
    EXPECT_EQ(user->getSlotCollectionItem(2, 3), 4);
}

TEST(ProfileDamage, ADamagedProfileComesBackWholeFromItsLastGoodCopy) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"cut inside its closing tag", [](const std::string& f) { return f.substr(0, f.rfind("</plist>") + 3); }},
        {"cut in half", [](const std::string& f) { return f.substr(0, f.size() / 2); }},
        {"emptied", [](const std::string&) { return std::string(); }},
        {"overwritten with garbage", [](const std::string& f) { return std::string(f.size(), '\x7f'); }},
    };
    // Each kind of damage gets its own directories, so the count of files set aside belongs to
    // that case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirs dirs;
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            playForAWhile();
        }));
        // The file is damaged from outside, between two starts, so no running game can write over
        // it. The first case keeps all the data and loses only the end of the closing tag, which
        // must still count as damage.
        coretest::writeFile(dirs.settingsFile(), c.damage(coretest::readFile(dirs.settingsFile())));
        ASSERT_FRESH_START(([&] {
            coretest::LogCapture log;  // the store opens its file in apply()
            dirs.apply();
            expectWhatWasPlayed();
            EXPECT_TRUE(log.contains("loaded the last good copy"));
            EXPECT_TRUE(ZephConfig::sharedConfig()->getLaunchedBefore()) << "no second first launch";
            Game::sharedGame()->save();
        }));
        EXPECT_EQ(dirs.writableFilesStartingWith("Settings.plist.damaged-").size(), 1u) << "kept for inspection";
        // The next save wrote the main file whole again.
        ASSERT_FRESH_START(([&] {
            // A third start proves that the save in the second one repaired the main file: the
            // values are the same, and the log no longer speaks of damage.
            coretest::LogCapture log;
            dirs.apply();
            expectWhatWasPlayed();
            EXPECT_FALSE(log.contains("damaged"));
        }));
    }
}

TEST(ProfileDamage, WhenBothCopiesAreDamagedThePlayerStartsAfreshAndBothAreKept) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        playForAWhile();
    }));
    coretest::writeFile(dirs.settingsFile(), "<plist><dict><key>User_UserCoins");
    coretest::writeFile(dirs.settingsFile() + ".last-good", "");
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        User* user = Game::sharedGame()->getUser();
        EXPECT_EQ(user->getUserCoins(), 6000);
        EXPECT_EQ(user->getUserLevel(), 1);
        EXPECT_EQ(user->getGems(), 20);
    }));
    // The two prefixes do not overlap, since the name of the copy goes on with "last-good" where
    // the other has "damaged". Each count therefore stands for one of the two files.
    EXPECT_EQ(dirs.writableFilesStartingWith("Settings.plist.damaged-").size(), 1u);
    EXPECT_EQ(dirs.writableFilesStartingWith("Settings.plist.last-good.damaged-").size(), 1u);
}

// ---- Values checked as they load --------------------------------------------------------

// Stores `text` as the scrambled value under `key`, as a damaged or edited file would.
void storeScrambledText(const std::string& key, const std::string& text) {
    // Writing straight to the store goes round the limits in the setters, and using the default
    // key makes the loader decode the text as if the game had written it. Nothing reaches the disk
    // until the caller flushes.
    engine::SettingsStore::shared().setStringForKey(key, zeph_encrypt(text, SaveAppData::defaultScrambleKey()));
}

TEST(ProfileValues, NumbersOutsideTheirRangeAreClampedAsTheyLoad) {
    // A 1 with 400 zeros is beyond the largest double, about 1.8e308, so it tests a number that is
    // finite as text but overflows when it is read.
    const std::string huge = "1" + std::string(400, '0');
    struct Case {
        const char* key;
        std::string stored;
        bool scrambled;
        std::function<double(User*)> read;
        double expected;
    };
    auto coins = [](User* u) { return u->getUserCoins(); };
    // Negative amounts and nan become 0, and too large ones the upper end of their range. An
    // item's limit is 2147483647 / 5 = 429496729, so five full items add up to 2147483645 and
    // still fit in 32 bits. Plain doubles and times end at 9007199254740992, which is 2 to the
    // power 53, up to which a double holds every whole number exactly.
    const Case cases[] = {
        {"User_UserCoins", "-500", true, coins, 0},
        {"User_UserCoins", "nan", true, coins, 0},
        {"User_UserCoins", "100000000000000000000", true, coins, 2147483647},
        {"User_UserCoins", huge, true, coins, 2147483647},
        {"User_UserCoins", "inf", true, coins, 2147483647},
        {"User_UserGems", "-3", true, [](User* u) { return u->getGems(); }, 0},
        {"User_UserGems", "99999999999", true, [](User* u) { return u->getGems(); }, 2147483647},
        {"User_UserExp", "-100.000000", true, [](User* u) { return u->getUserExp(); }, 0},
        {"User_UserExp", "nan", true, [](User* u) { return u->getUserExp(); }, 0},
        // A level the experience (0 here) has not earned.
        {"User_UserLevel", "2147483647", true, [](User* u) { return u->getUserLevel(); }, 1},
        {"User_UserLevel", "-4", true, [](User* u) { return u->getUserLevel(); }, 1},
        {"numOfDiamond", "-1", true, [](User* u) { return u->getnumOfDiamond(); }, 0},
        {"User_Slot1Level", "9", true, [](User* u) { return u->getSlotLevelWithID(1); }, 5},
        {"User_Slot1Exp", "-20", true, [](User* u) { return u->getSlotExpWithID(1); }, 0},
        {"User_Slot2CollectionLevel0", "0", true, [](User* u) { return u->getSlotCollectionLevel(2); }, 1},
        {"User_Slot2Item3", "2147483647", true, [](User* u) { return u->getSlotCollectionItem(2, 3); }, 2147483647 / 5},
        {"TotalWinCoins", "nan", false, [](User* u) { return u->getTotalWinCoins(); }, 0},
        {"TotalBetCoins", "-1e9", false, [](User* u) { return u->gettotalBetCoins(); }, 0},
        {"userBetInDiamondBonus", "1e300", false, [](User* u) { return u->getuserBetInDiamondBonus(); },
         9007199254740992.0},
        {"userBonusPoolSpinCount", "-4", false, [](User* u) { return u->getuserBonusPoolSpinCount(); }, 0},
        {"beginCollectDiamondTime", "inf", false,
         [](User* u) { return static_cast<double>(u->getbeginCollectDiamondTime()); }, 9007199254740992.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.substr(0, 30));
        GameDirs dirs;
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            (void)Game::sharedGame();
            if (c.scrambled) {
                storeScrambledText(c.key, c.stored);
            } else {
                engine::SettingsStore::shared().setStringForKey(c.key, c.stored);
            }
            // The game was created first, so a complete starting profile is in the store and only
            // the one key under test differs from it.
            ASSERT_TRUE(engine::SettingsStore::shared().flush());
        }));
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            coretest::LogCapture log;
            User* user = Game::sharedGame()->getUser();
            EXPECT_EQ(c.read(user), c.expected);
            // A corrected value must not pass silently: the log line names the key, which also
            // shows that this key was the one corrected and not another.
            EXPECT_TRUE(log.contains(std::string("User::loadUserInfo ") + c.key + " holds"));
        }));
    }
}

TEST(ProfileValues, AStoredLevelBeyondTheExperienceIsTheOneItEarnedAndTheStartEndsAtOnce) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        User* user = Game::sharedGame()->getUser();
        user->addExp(user->requireTotalExpToLevel(12) + 5);
        Game::sharedGame()->save();
        // The level is overwritten after the save, because the save would put the earned 12 back.
        // The experience stays at 5 points past level 12, and the loader must trust it over the
        // stored level.
        storeScrambledText("User_UserLevel", "2147483647");
        ASSERT_TRUE(engine::SettingsStore::shared().flush());
    }));
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        User* user = Game::sharedGame()->getUser();
        EXPECT_EQ(user->getUserLevel(), 12);
        // The unlock level is worked out from the corrected level, 12 / 10 + 1 = 2, and not from
        // the huge stored one.
        EXPECT_EQ(user->getUnLockLevel(), 2);
        EXPECT_GT(user->curLevelTotalExp(), 0);
    }));
}

TEST(ProfileValues, NothingLoopsOnAHugeLevelOrExperience) {
    User user;
    user.setUserLevel(User::kMaxUserLevel);
    user.setUnLockLevel(User::kMaxUserLevel / 10 + 1);
    // The user already stands at the top level, so even an absurd gain must end without a further
    // step.
    user.addExp(1e300);
    EXPECT_EQ(user.getUserLevel(), User::kMaxUserLevel) << "the curve ends at the top level";
    // Beyond the level after the top one the total stops growing, so asking for the largest int
    // does not add up two billion steps.
    EXPECT_EQ(user.requireTotalExpToLevel(2147483647), user.requireTotalExpToLevel(User::kMaxUserLevel + 1));
    User climber;
    climber.setUserLevel(1);
    climber.setUnLockLevel(1);
    // The opposite case climbs the whole curve from level 1 in a single call and must stop exactly
    // at the top.
    climber.addExp(climber.requireTotalExpToLevel(User::kMaxUserLevel) + 1);
    EXPECT_EQ(climber.getUserLevel(), User::kMaxUserLevel);
}

}  // namespace
