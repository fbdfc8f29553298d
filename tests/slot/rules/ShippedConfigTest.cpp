// The packaged balance files load through the game's loader and hold what every
// machine needs: 20 distinct lines with colours, a bet table for the starting coins,
// five strips, pays for the ordinary symbols and the wild only, free spins, upgrade
// steps, treasure-map multipliers, collections and the special-symbol chances.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "Classes/slot/rules/SpinCycle.h"
#include "engine/core/FileUtils.h"
#include "tests/support/TempDir.h"

namespace {

// Loads the packaged balance data through the game's own loader and checks it as shipped, damaged
// on purpose and with lengthened strips. Before each test the fixture points the shared file
// utilities at the source tree and reads the three dictionaries; afterwards it puts the old paths
// back, so other tests in the process are not affected. Tests that damage or lengthen the level
// data work on a deep copy. The long-strip test goes further and plays spins, comparing the landed
// cells with a shuffle done by hand from the same seed.
class ShippedConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils& files = engine::FileUtils::shared();
        // Saved before anything is changed, so TearDown has the right values even when an
        // assertion below ends the set-up early.
        savedRoot_ = files.getResourceRoot();
        savedPaths_ = files.getSearchPaths();
        // The source tree's packaged folder is the resource directory's "iPhone".
        files.setResourceRoot(QUILL_SOURCE_DIR);
        files.setSearchPaths({"iPhone"});
        level_ = SlotDataManager::shared()->getSlotData();
        match_ = SlotDataManager::shared()->getMatchModeData();
        special_ = SlotDataManager::shared()->getSpecialWinData();
        // A fatal failure in SetUp skips the test body, so the tests can use the three
        // dictionaries without checking them again.
        ASSERT_NE(level_.get(), nullptr);
        ASSERT_NE(match_.get(), nullptr);
        ASSERT_NE(special_.get(), nullptr);
    }
    void TearDown() override {
        engine::FileUtils::shared().setResourceRoot(savedRoot_);
        engine::FileUtils::shared().setSearchPaths(savedPaths_);
    }
    // The pointer is borrowed from level_ and is good only as long as the fixture holds that
    // dictionary.
    const engine::Dictionary* levelData() const { return level_->dictionaryForKey("LEVEL"); }

    engine::RefPtr<engine::Dictionary> level_, match_, special_;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

TEST_F(ShippedConfigTest, NormalPlayConfigurationIsComplete) {
    MachineConfig config;
    // Normal play passes the level data twice: as the source of the shared parts and as the source
    // of reels, bets, lines and pays.
    ASSERT_TRUE(config.load(levelData(), levelData(), special_.get()));
    EXPECT_EQ(config.numOfLines, 20);
    // A set drops duplicates, so two lines with the same rows would leave fewer than 20 entries.
    std::set<std::array<int, 5>> shapes;
    for (int line = 0; line < config.numOfLines; ++line) shapes.insert(config.lineRows[line]);
    EXPECT_EQ(shapes.size(), 20u) << "every payline is a different shape";
    const engine::Dictionary* lines = levelData()->dictionaryForKey("LinesData");
    // The keys in the file count lines from 1, while lineRows counts them from 0.
    for (int line = 1; line <= 20; ++line)
        EXPECT_NE(lines->dictionaryForKey("Line" + std::to_string(line) + "Color"), nullptr) << line;

    // Fatal on failure because bets[2] is read further down. With 20 lines, 30 spins at that bet
    // fit into 6000 coins only if it is at most 10.
    ASSERT_GE(config.bets.size(), 10u);
    for (size_t i = 1; i < config.bets.size(); ++i) EXPECT_LT(config.bets[i - 1], config.bets[i]);
    // A new player's starting bet leaves many spins out of the 6000 starting coins.
    EXPECT_LE(config.bets[2] * config.numOfLines * 30, 6000);

    // A landing takes three entries from the front of each strip.
    for (const auto& strip : config.strips) EXPECT_GE(strip.size(), 3u);
    for (int id = 0; id <= 9; ++id) EXPECT_GT(config.payTable.pay(id, 5), 0) << id;
    const engine::Dictionary* pays = levelData()->dictionaryForKey("PAYTABLE");
    // Only the presence of the key is checked, for runs of one to five; a run may be listed with a
    // pay of 0.
    for (int id = 0; id <= 9; ++id)
        for (int n = 1; n <= 5; ++n)
            EXPECT_TRUE(pays->dictionaryForKey(std::to_string(id))->hasKey(std::to_string(n) + "inaR")) << id << " " << n;
    EXPECT_FALSE(pays->hasKey("100"));
    EXPECT_FALSE(pays->hasKey("200"));

    EXPECT_EQ(config.freeSpinsForScatters(3), 5);
    EXPECT_EQ(config.freeSpinsForScatters(4), 10);
    EXPECT_EQ(config.freeSpinsForScatters(5), 20);
    // Six scatters give 6, so a count above five is not held at the 20 that five are worth.
    EXPECT_EQ(config.freeSpinsForScatters(6), 6);
    EXPECT_EQ(config.slotUpgrade.size(), 5u);
    EXPECT_GE(config.treasureMap.size(), 9u);
    EXPECT_EQ(levelData()->arrayForKey("Collection")->count(), 5u);
    EXPECT_GT(config.specialWin.chestOpenProbability, 0);
    EXPECT_GT(config.specialWin.initBonus, 0);
}

TEST_F(ShippedConfigTest, LuckyModeTakesReelsBetsLinesAndPaysFromItsOwnFile) {
    engine::Dictionary* matchMode = match_->dictionaryForKey("MatchMode");
    ASSERT_NE(matchMode, nullptr);
    // Make the Lucky Mode data recognisable, then check each part comes from the right file.
    matchMode->arrayForKey("bet")->replaceObjectAtIndex(0, engine::String::create("7"));
    // 7 and 77 are markers put into the data in memory; finding them in the loaded configuration
    // shows that bets and pays were read from this dictionary.
    matchMode->dictionaryForKey("PAYTABLE")->dictionaryForKey("1")->setString("77", "5inaR");
    MachineConfig config;
    ASSERT_TRUE(config.load(levelData(), matchMode, special_.get()));
    EXPECT_EQ(config.bets.front(), 7);
    EXPECT_EQ(config.payTable.pay(1, 5), 77);
    EXPECT_EQ(config.matchModeTime, 180);
    // Free spins, line shapes, upgrade steps and multipliers stay those of the level data.
    MachineConfig normal;
    // Compared with a normal load instead of fixed numbers, so the test survives a change of
    // balance.
    ASSERT_TRUE(normal.load(levelData(), levelData(), special_.get()));
    EXPECT_EQ(config.freeSpin3, normal.freeSpin3);
    EXPECT_EQ(config.lineRows, normal.lineRows);
    EXPECT_EQ(config.slotUpgrade, normal.slotUpgrade);
    EXPECT_EQ(config.treasureMap, normal.treasureMap);
    EXPECT_EQ(config.specialWin.chestOpenProbability, normal.specialWin.chestOpenProbability);
}

TEST_F(ShippedConfigTest, CachedSlotDataIsReadOnce) {
    engine::Dictionary* first = SlotDataManager::shared()->getSlotDataFastWithCache();
    // Both checks compare addresses, not contents: the cached call must return the same object,
    // the plain call a different one.
    EXPECT_EQ(SlotDataManager::shared()->getSlotDataFastWithCache(), first);
    EXPECT_NE(SlotDataManager::shared()->getSlotData(), first) << "getSlotData reads the file anew";
}

// What the rules cannot run without is refused with a log line, not read past.
TEST_F(ShippedConfigTest, IncompleteConfigurationIsRefused) {
    // Each entry spoils one thing in an otherwise complete level, so a refusal can be traced to
    // that rule. The lambdas capture nothing, which lets them convert to the plain function
    // pointer.
    struct Damage {
        const char* name;
        void (*apply)(engine::Dictionary* level);
    } damages[] = {
        {"short strip",
         [](engine::Dictionary* l) {
             // Leaves two entries, one fewer than the window has rows.
             auto* strip = l->dictionaryForKey("REELS")->arrayForKey("reel3");
             while (strip->count() > 2) strip->removeLastObject();
         }},
        {"strip longer than the shuffle reads",
         [](engine::Dictionary* l) {
             // Stops at 65536 entries, one more than 0xFFFF. The added symbol is a known one, so
             // the length is all that is wrong.
             auto* strip = l->dictionaryForKey("REELS")->arrayForKey("reel2");
             while (strip->count() <= 0xFFFF) strip->addObject(engine::String::create("1"));
         }},
        {"unknown symbol on a strip",
         [](engine::Dictionary* l) {
             // Replaces an entry instead of adding one, which keeps the length of the strip as it
             // was.
             l->dictionaryForKey("REELS")->arrayForKey("reel1")->replaceObjectAtIndex(0, engine::String::create("300"));
         }},
        {"empty bet table", [](engine::Dictionary* l) { l->arrayForKey("bet")->removeAllObjects(); }},
        {"line count beyond the shapes", [](engine::Dictionary* l) { l->setString("21", "line"); }},
        {"row outside the window",
         [](engine::Dictionary* l) {
             // The window's rows are 0 to 2, so 3 is the first value outside it.
             l->dictionaryForKey("LinesData")->arrayForKey("Line4")->replaceObjectAtIndex(2, engine::String::create("3"));
         }},
    };
    for (const Damage& damage : damages) {
        // A new copy for every case, otherwise damage from an earlier one would remain and could
        // cause the refusal by itself.
        engine::RefPtr<engine::Dictionary> copy = level_->deepCopy();
        engine::Dictionary* l = copy->dictionaryForKey("LEVEL");
        damage.apply(l);
        MachineConfig config;
        // The damaged level is passed for both arguments, so it is met whichever of them load
        // reads the part from.
        EXPECT_FALSE(config.load(l, l, special_.get())) << damage.name;
    }
}

// Strips longer than the trace's byte lanes still load, and their reels land what the
// whole shuffle puts first, batched or each reel alone.
TEST_F(ShippedConfigTest, LongStripsLoadAndLandWhatTheShuffleGives) {
    // The lengths sit on both sides of the limit: 255 is the last one traced and 256 the first
    // beyond it. The third case mixes one long strip with shipped ones.
    struct Lengths {
        const char* name;
        size_t reel[MachineConfig::kReels];  // 0: the shipped strip
    } cases[] = {
        {"all at the longest traced", {255, 255, 255, 255, 255}},
        {"all past it", {300, 300, 300, 300, 300}},
        {"one past it, the others shipped", {0, 256, 0, 0, 0}},
    };
    for (const Lengths& lengths : cases) {
        engine::RefPtr<engine::Dictionary> copy = level_->deepCopy();
        engine::Dictionary* l = copy->dictionaryForKey("LEVEL");
        for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
            auto* strip = l->dictionaryForKey("REELS")->arrayForKey("reel" + std::to_string(reel + 1));
            // The strip again and again, so the symbols keep their shares.
            const size_t shipped = strip->count();
            // The modulus uses the length from before the loop, so the copies repeat the shipped
            // entries in order. A wanted length of 0 ends the loop at once and leaves the strip
            // alone.
            for (size_t k = 0; strip->count() < lengths.reel[reel]; ++k)
                strip->addObject(strip->objectAtIndex(k % shipped));
        }
        MachineConfig config;
        ASSERT_TRUE(config.load(l, l, special_.get())) << lengths.name;
        SpinCycle cycle(config, PlayTypeLuckyMode);
        int compared = 0;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            // Two sources with the same seed: one is used up by the cycle, the other repeats the
            // draws by hand.
            SeededRandomSource random(seed), direct(seed);
            SpinCycleOutcome out;
            cycle.play(random, {}, out);
            // Skipping is harmless to later seeds, because both sources are created anew for each
            // one.
            if (out.coinSteps > 0) continue;  // the grid has cascaded since it landed
            ++compared;
            for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
                std::vector<int> strip = config.strips[reel];
                // Each entry swaps with one strictly below it, so a strip of n entries takes n - 1
                // draws, 299 for 300. The direct source then stands where the next reel's shuffle
                // begins, which is why the reels must be handled in order and no draw may be left
                // out.
                for (size_t i = strip.size(); i-- > 1;) std::swap(strip[i], strip[direct.next32() % i]);
                // Bottom, middle, top from the front of the shuffled strip.
                for (int row = 0; row < MachineConfig::kRows; ++row)
                    ASSERT_EQ(cycle.grid().idAt(reel, row), strip[static_cast<size_t>(2 - row)])
                        << lengths.name << ", seed " << seed << ", reel " << reel << ", row " << row;
            }
        }
        // Keeps the test from passing with nearly every seed skipped: at least 11 of the 40 must
        // have been compared.
        EXPECT_GT(compared, 10) << lengths.name;
    }
}

TEST_F(ShippedConfigTest, SlotInfoSwitchesWithDefaults) {
    testsupport::TempDir dir;
    // A missing file is no error and gives the default of 1.
    EXPECT_EQ(SlotDataManager::readSlotInfo(dir.file("none.plist")).symbolSelect, 1);
    std::FILE* f = std::fopen(dir.file("slotinfo.plist").c_str(), "w");
    std::fputs("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>isSpinBtnRotate</key><true/>"
               "<key>SymbolSelect</key><string>4</string><key>SymbolBomb</key><string>7</string></dict></plist>",
               f);
    // Closing writes out the buffered text, which has to be on disk before readSlotInfo opens the
    // file.
    std::fclose(f);
    const SlotInfo info = SlotDataManager::readSlotInfo(dir.file("slotinfo.plist"));
    EXPECT_TRUE(info.isSpinBtnRotate);
    // The value 4 is kept although the bomb value in the same file is refused, so the fallback
    // works on one field and not on the whole file.
    EXPECT_EQ(info.symbolSelect, 4);
    EXPECT_EQ(info.symbolBomb, 1) << "an explosion style that would not empty the cell falls back to 1";
}

}  // namespace
