// A seeded run of the shipped machine, pinned: the same seed must keep giving the same
// coins, the same features and the same grids, and must leave the random stream where
// it left it before, whatever is done to make a spin cheaper. The figures below were
// recorded with the plain shuffle and evaluator the game first shipped with.
#include <gtest/gtest.h>

#include <cstdint>

#include "Classes/slot/rules/MachineConfig.h"
#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "Classes/slot/rules/SpinCycle.h"
#include "engine/core/FileUtils.h"

namespace {

// Plays long seeded runs of the packaged machine and compares the totals, a hash of the grids and
// the next random number with pinned figures. The configuration is loaded from the packaged files,
// then one random source and one spin cycle serve the whole run, so a single changed draw shifts
// what follows it. Totals catch a changed payout, the hash a changed grid, and the last draw a
// changed number of draws. The figures rest on the balance files as well as on the code, so an
// intended change to either means recording them again.
struct RunFigures {
    double winCoins = 0;
    long long coinSteps = 0, fiveInARow = 0, bonusGames = 0, freeSpinGrants = 0, freeSpinsGranted = 0;
    long long specials[4] = {};
    long long placements = 0;
    uint64_t gridHash = 1469598103934665603ull;  // FNV-1a over every cycle's last grid
    uint32_t nextDraw = 0;                       // where the stream stands after the run

    // Mixes in a whole 64-bit value at a time, xor first and then the multiplication. The result
    // depends on the order of the calls, so reordering them changes the pinned hashes.
    void hash(uint64_t value) {
        gridHash ^= value;
        gridHash *= 1099511628211ull;
    }
};

MachineConfig shippedMachine(PlayType playType) {
    // The root and search path have to be set before the data manager is asked for its files.
    engine::FileUtils& files = engine::FileUtils::shared();
    files.setResourceRoot(QUILL_SOURCE_DIR);
    files.setSearchPaths({"iPhone"});
    SlotDataManager* data = SlotDataManager::shared();
    engine::RefPtr<engine::Dictionary> level = data->getSlotData();
    engine::RefPtr<engine::Dictionary> match = data->getMatchModeData();
    engine::RefPtr<engine::Dictionary> special = data->getSpecialWinData();
    const engine::Dictionary* levelData = level->dictionaryForKey("LEVEL");
    // Lucky Mode hands load its own play data next to the level data; normal play passes the level
    // data for both.
    const engine::Dictionary* playData =
        playType == PlayTypeLuckyMode ? match->dictionaryForKey("MatchMode") : levelData;
    MachineConfig config;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. After a failed load the run therefore goes on and its figures fail as well.
    EXPECT_TRUE(config.load(levelData, playData, special.get()));
    return config;
}

// Plays paid spins with their free spins, as the simulator does, counting pieces
// found so that the map's falling chances are played too.
RunFigures play(const MachineConfig& config, PlayType playType, uint64_t seed, int paidSpins) {
    RunFigures figures;
    SeededRandomSource random(seed);
    SpinCycle cycle(config, playType);
    PlacementContext context;
    context.bonusProbability = config.specialWin.diamond1;
    int piecesFound = 0;
    SpinCycleOutcome out;
    for (int spin = 0; spin < paidSpins; ++spin) {
        // The paid spin is played first, then the free spins it earned. A grant of 5 makes six
        // cycles: the counter goes to 5 and is lowered before each free spin, until the fifth one
        // finds it at 0 and leaves the loop. Free spins granted during a free spin join the same
        // counter.
        int freeSpinsLeft = 0;
        do {
            // Read again before every cycle, since a piece found in the last one moves the index.
            // The index runs from 0 to 8, so the table needs at least nine entries.
            context.puzzleProbability = config.specialWin.puzzlePatchProbability[piecesFound];
            cycle.play(random, context, out);
            figures.winCoins += out.winCoins;
            figures.coinSteps += out.coinSteps;
            figures.fiveInARow += out.fiveInARow;
            figures.bonusGames += out.bonus;
            figures.placements += out.specialPlaced;
            // Counts the cycles that granted free spins, while the next line adds up how many they
            // granted.
            if (out.freeSpinsGranted > 0) ++figures.freeSpinGrants;
            figures.freeSpinsGranted += out.freeSpinsGranted;
            if (out.special) ++figures.specials[out.specialWinType];
            // After the ninth piece the count returns to 0 and the chances start over.
            if (out.special && out.specialWinType == SpecialWinPuzzle) piecesFound = (piecesFound + 1) % 9;
            for (int reel = 0; reel < MachineConfig::kReels; ++reel)
                for (int row = 0; row < MachineConfig::kRows; ++row)
                    figures.hash(static_cast<uint64_t>(cycle.grid().idAt(reel, row)));
            // Gives every cell its own number, for instance 2 * 3 + 1 + 1 = 8 for reel 2, row 1,
            // so a special symbol placed elsewhere changes the hash.
            figures.hash(static_cast<uint64_t>(out.placement.reel * 3 + out.placement.row + 1));
            freeSpinsLeft += out.freeSpinsGranted;
            if (freeSpinsLeft == 0) break;
            --freeSpinsLeft;
        } while (true);
    }
    // Takes one more number once the run is over. A shortcut that draws once too often or too
    // seldom is caught here even if the last grids came out the same.
    figures.nextDraw = random.next32();
    return figures;
}

// The table below fills this by position, so the order of the fields must stay in step with it.
struct PinnedRun {
    const char* name;
    PlayType playType;
    uint64_t seed;
    int paidSpins;
    double winCoins;
    long long coinSteps, fiveInARow, bonusGames, freeSpinGrants, freeSpinsGranted;
    long long specials[4];
    long long placements;
    uint64_t gridHash;
    uint32_t nextDraw;
};

class SeededOutcomesTest : public ::testing::TestWithParam<PinnedRun> {};

TEST_P(SeededOutcomesTest, SameSeedKeepsItsCoinsFeaturesGridsAndStream) {
    const PinnedRun& pin = GetParam();
    const MachineConfig config = shippedMachine(pin.playType);
    const RunFigures run = play(config, pin.playType, pin.seed, pin.paidSpins);
    // Compared exactly, without a tolerance for rounding.
    EXPECT_EQ(run.winCoins, pin.winCoins);
    EXPECT_EQ(run.coinSteps, pin.coinSteps);
    EXPECT_EQ(run.fiveInARow, pin.fiveInARow);
    EXPECT_EQ(run.bonusGames, pin.bonusGames);
    EXPECT_EQ(run.freeSpinGrants, pin.freeSpinGrants);
    EXPECT_EQ(run.freeSpinsGranted, pin.freeSpinsGranted);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run.specials[i], pin.specials[i]) << "special kind " << i;
    EXPECT_EQ(run.placements, pin.placements);
    EXPECT_EQ(run.gridHash, pin.gridHash);
    EXPECT_EQ(run.nextDraw, pin.nextDraw);
}

// In the normal run the four kinds of special add up to the placements: 1159 + 571 + 306 + 350 =
// 2386. The lucky run pins both at zero, so a special symbol that turned up in that mode would
// fail it.
INSTANTIATE_TEST_SUITE_P(ShippedMachine, SeededOutcomesTest,
                         ::testing::Values(PinnedRun{"normal",
                                                     PlayTypeNormal,
                                                     20240601,
                                                     30000,
                                                     588051,
                                                     15171,
                                                     662,
                                                     482,
                                                     149,
                                                     760,
                                                     {1159, 571, 306, 350},
                                                     2386,
                                                     17293302618473162283ull,
                                                     2062360650u},
                                           PinnedRun{"lucky",
                                                     PlayTypeLuckyMode,
                                                     99,
                                                     20000,
                                                     360426,
                                                     9986,
                                                     399,
                                                     301,
                                                     76,
                                                     405,
                                                     {0, 0, 0, 0},
                                                     0,
                                                     13534940468654101276ull,
                                                     3307444774u}),
                         [](const ::testing::TestParamInfo<PinnedRun>& run) { return std::string(run.param.name); });

}  // namespace
