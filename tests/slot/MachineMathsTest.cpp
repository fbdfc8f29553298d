// A machine's own maths: a machine folder that carries "SlotData.plist" plays its
// strips, bets, lines and pays in normal play while the rest of the level data and
// Lucky Mode stay shared; a folder without one plays the shared maths; a file that
// would not run is refused and the shared maths played. Two machines with their own
// maths give different outcomes for one seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Reel.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "engine/core/Random.h"
#include "tests/slot/MachineFixture.h"

namespace slottest {
namespace {

namespace fs = std::filesystem;

// Points into the source tree rather than the writable path, so tests can read a machine's file
// without installing it. For n = 3 the path ends in "/assets/machines/Slot3Data.plist".
std::string machineMaths(int n) {
    return std::string(QUILL_SOURCE_DIR) + "/assets/machines/Slot" + std::to_string(n) + "Data.plist";
}

// Reads a strip straight from the property list, as the expected value for the machine's parsed
// configuration. Reels count from 1 here, as in the key "reel1", while config().strips counts from
// 0, hence the `reel - 1` in the callers. The level must hold "REELS" with that reel's array, and
// its entries must be strings.
std::vector<int> stripOf(const engine::Dictionary* level, int reel) {
    std::vector<int> ids;
    for (const auto& entry : *level->dictionaryForKey("REELS")->arrayForKey("reel" + std::to_string(reel)))
        ids.push_back(static_cast<const engine::String*>(entry.get())->intValue());
    return ids;
}

// A test first puts a machine folder into the writable path, then opens that machine and compares
// its configuration or its seeded outcomes.
class MachineMathsTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        // The profile knows machines 1 to 4 at level 0, as after their installs.
        engine::Array* machines = Game::sharedGame()->getUser()->getslotUpgradeArray();
        // Adds only the missing entries: with one machine already known, three more follow and the
        // first keeps its values. Each pass creates its own dictionary, so no two of the added
        // machines share a level.
        while (machines->count() < 4) {
            engine::Dictionary* entry = engine::Dictionary::create();
            entry->setString("0", "SlotLevel");
            entry->setString("0", "SlotExp");
            machines->addObject(entry);
        }
    }
    void TearDown() override {
        // These are the machines the tests install. Their folders must go, or one test's maths
        // file would still be there for the next test. Removing a folder that was never made is no
        // error.
        for (int n : {2, 3, 4})
            fs::remove_all(engine::FileUtils::shared().getWritablePath() + "Slot" + std::to_string(n));
        MachineFixture::TearDown();
    }
    // Machine n's folder with the given "SlotData.plist" text (none when empty).
    void installMachine(int n, const std::string& mathsFile) {
        const fs::path folder = engine::FileUtils::shared().getWritablePath() + "Slot" + std::to_string(n);
        fs::create_directories(folder);
        // Without overwrite_existing the copy would throw when the folder already holds a maths
        // file.
        if (!mathsFile.empty())
            fs::copy_file(mathsFile, folder / "SlotData.plist", fs::copy_options::overwrite_existing);
    }
    // Takes the file's content instead of a path, for files that exist nowhere on disk, such as
    // the broken ones.
    void writeMachineText(int n, const std::string& text) {
        const fs::path folder = engine::FileUtils::shared().getWritablePath() + "Slot" + std::to_string(n);
        fs::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a machine is opened. Opening it also truncates, so nothing of a longer earlier text
        // remains.
        std::ofstream(folder / "SlotData.plist") << text;
    }
    // Gives null when the machine could not be made. Otherwise slot_ owns the machine and the
    // returned pointer is borrowed: it must not be used after the next open() or after slot_ is
    // cleared.
    Slot* open(int n, PlayType playType = PlayTypeNormal) {
        slot_ = Slot::makeWithSlotLayer(screen_.get(), n, playType);
        if (!slot_) return nullptr;
        slot_->loadAfterUIBuild();
        // The opening draw costs nothing but has to finish first, because a paid spin is started
        // from idle.
        slot_->slotReadySpin();
        runUntilIdle(10);
        return slot_.get();
    }
    // Coins and grids of `spins` seeded paid spins, as one text.
    std::string play(int spins) {
        // The recording screen has no banner that could close itself, so the callback ends the big
        // win in its place. It looks up slot_ when it runs and therefore acts on the machine
        // opened last.
        screen_->onBigWin = [this] { slot_->changeState2(SlotBigWinOver); };
        User* user = Game::sharedGame()->getUser();
        std::string record;
        for (int spin = 0; spin < spins; ++spin) {
            slot_->slotSpin();
            // A fatal assertion needs a void function, so a spin that does not come to rest is
            // reported in the text, and callers search for "stuck".
            if (!runUntilIdle(600)) return record + " stuck";
            // One spin adds the five middle symbols and then the whole coins, for example
            // "3,1,7,2,5,9980;".
            for (int reel = 0; reel < 5; ++reel)
                record += std::to_string(slot_->reelAt(reel)->getmiddleSymbol()->getID()) + ",";
            record += std::to_string(static_cast<long long>(user->getUserCoins())) + ";";
        }
        return record;
    }
    // Needs an open machine, and the reference is good only as long as slot_ keeps that machine.
    const MachineConfig& config() const { return slot_->getMachineConfig(); }
};

TEST_F(MachineMathsTest, FolderWithoutMathsPlaysTheSharedMaths) {
    installMachine(2, "");
    ASSERT_NE(open(2), nullptr);
    engine::RefPtr<engine::Dictionary> shared = SlotDataManager::shared()->getSlotData();
    const engine::Dictionary* level = shared->dictionaryForKey("LEVEL");
    for (int reel = 1; reel <= 5; ++reel) EXPECT_EQ(config().strips[reel - 1], stripOf(level, reel));
    // Five of symbol 0 in the shared pay table. The figure is written out, so a change to that pay
    // has to be made here too.
    EXPECT_EQ(config().payTable.pay(0, 5), 7500);
}

TEST_F(MachineMathsTest, FolderWithMathsPlaysItsStripsBetsLinesAndPaysAndSharesTheRest) {
    installMachine(3, machineMaths(3));
    ASSERT_NE(open(3), nullptr);
    engine::RefPtr<engine::Dictionary> own = engine::plist::readDictionaryFromFile(machineMaths(3));
    const engine::Dictionary* ownLevel = own->dictionaryForKey("LEVEL");
    for (int reel = 1; reel <= 5; ++reel) EXPECT_EQ(config().strips[reel - 1], stripOf(ownLevel, reel));
    const engine::Dictionary* ownFives = ownLevel->dictionaryForKey("PAYTABLE")->dictionaryForKey("0");
    // The same pay is checked in three places: the parsed table, the coin calculation, which is
    // compared as a float, and the raw text of the pay table the machine hands out.
    EXPECT_EQ(config().payTable.pay(0, 5), ownFives->valueForKey("5inaR")->doubleValue());
    EXPECT_EQ(slot_->getWinCoinsWithSymbolID(0, 5), ownFives->valueForKey("5inaR")->floatValue());
    EXPECT_EQ(slot_->getPaytable()->dictionaryForKey("0")->valueForKey("5inaR")->getString(),
              ownFives->valueForKey("5inaR")->getString());
    // The free spins, upgrade steps, treasure map and specials stay the shared ones.
    engine::RefPtr<engine::Dictionary> shared = SlotDataManager::shared()->getSlotData();
    const engine::Dictionary* sharedLevel = shared->dictionaryForKey("LEVEL");
    EXPECT_EQ(config().freeSpin5, sharedLevel->valueForKey("FreeSpin5")->intValue());
    // Compares the number of upgrade steps, not their contents.
    EXPECT_EQ(config().slotUpgrade.size(), sharedLevel->arrayForKey("SlotUpgrade")->count());
    EXPECT_NE(slot_->getTreasureMapData(), nullptr);
    EXPECT_EQ(config().specialWin.chestOpenProbability, SlotDataManager::shared()
                                                            ->getSpecialWinData()
                                                            ->dictionaryForKey("Chest")
                                                            ->valueForKey("OpenProbability")
                                                            ->intValue());
}

// The folder holds machine 3's own maths, as in the test before, yet all five strips must come
// from the "MatchMode" data.
TEST_F(MachineMathsTest, LuckyModeStaysShared) {
    installMachine(3, machineMaths(3));
    ASSERT_NE(open(3, PlayTypeLuckyMode), nullptr);
    engine::RefPtr<engine::Dictionary> match = SlotDataManager::shared()->getMatchModeData();
    const engine::Dictionary* lucky = match->dictionaryForKey("MatchMode");
    for (int reel = 1; reel <= 5; ++reel) EXPECT_EQ(config().strips[reel - 1], stripOf(lucky, reel));
}

// A machine file that would not run (or cannot be read) is refused: the machine opens
// and plays the shared maths.
TEST_F(MachineMathsTest, BrokenMachineFileFallsBackToTheSharedMaths) {
    engine::RefPtr<engine::Dictionary> shared = SlotDataManager::shared()->getSlotData();
    const std::vector<int> sharedStrip = stripOf(shared->dictionaryForKey("LEVEL"), 1);
    std::ifstream good(machineMaths(3));
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    const std::string damaged = engine::FileUtils::shared().getWritablePath() + "damaged.plist";
    // Reads the good file anew for each case, so one damage never adds to another. `apply` changes
    // the level in place inside `root`, which is then written out and read back as text. Being a
    // plain function pointer, it accepts only lambdas that capture nothing.
    auto damage = [&](void (*apply)(engine::Dictionary * level)) {
        engine::RefPtr<engine::Dictionary> root = engine::plist::readDictionaryFromFile(machineMaths(3));
        apply(root->dictionaryForKey("LEVEL"));
        EXPECT_TRUE(engine::plist::writeToFile(root.get(), damaged));
        std::ifstream in(damaged);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not a property list", "this is no plist"},
        {"cut short", text.substr(0, text.size() / 2)},
        {"no level data", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>X</key><dict/></dict></plist>"},
        {"a symbol no reel can show", damage([](engine::Dictionary* l) {
             l->dictionaryForKey("REELS")->arrayForKey("reel2")->replaceObjectAtIndex(5, engine::String::create("700"));
         })},
        {"a strip of two", damage([](engine::Dictionary* l) {
             // A reel shows a top, a middle and a bottom symbol, so two entries cannot fill it.
             auto* strip = l->dictionaryForKey("REELS")->arrayForKey("reel5");
             while (strip->count() > 2) strip->removeLastObject();
         })},
        {"more lines than shapes", damage([](engine::Dictionary* l) { l->setString("40", "line"); })},
        {"an empty bet table", damage([](engine::Dictionary* l) { l->arrayForKey("bet")->removeAllObjects(); })},
        {"no pay table", damage([](engine::Dictionary* l) { l->removeObjectForKey("PAYTABLE"); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses machine 4 and replaces the file of the case before.
        writeMachineText(4, c.text);
        ASSERT_NE(open(4), nullptr);
        EXPECT_EQ(config().strips[0], sharedStrip);
        // Had the file with 40 lines been accepted, this would not be 20.
        EXPECT_EQ(config().numOfLines, 20);
        slot_ = nullptr;
    }
}

TEST_F(MachineMathsTest, OneSeedGivesDifferentOutcomesOnTwoMachinesWithTheirOwnMaths) {
    installMachine(3, machineMaths(3));
    installMachine(4, machineMaths(4));
    // Seeded before opening, because the opening draw already takes numbers from the random
    // stream.
    engine::Random::seed(777);
    ASSERT_NE(open(3), nullptr);
    const std::string fruits = play(30);
    // The record contains the coins, so both runs need the same starting balance; otherwise they
    // would differ through the balance alone.
    setPlayer(1e7, 100);
    engine::Random::seed(777);
    ASSERT_NE(open(4), nullptr);
    const std::string dragon = play(30);
    // A stuck run would also differ from a complete one, so both must be ruled out before the
    // difference means anything.
    EXPECT_EQ(fruits.find("stuck"), std::string::npos);
    EXPECT_EQ(dragon.find("stuck"), std::string::npos);
    EXPECT_NE(fruits, dragon);
    // The same machine replays the same outcomes for the seed.
    setPlayer(1e7, 100);
    engine::Random::seed(777);
    ASSERT_NE(open(3), nullptr);
    EXPECT_EQ(play(30), fruits);
}

}  // namespace
}  // namespace slottest
