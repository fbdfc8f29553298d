// A whole spin cycle by the rules: the same seed plays the same cycle, the cascade
// pays until a grid has no coin line, and what ends it is reported.
#include <gtest/gtest.h>

#include "Classes/slot/rules/GridEvaluator.h"
#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/SpinCycle.h"
#include "tests/slot/rules/TestMachine.h"

namespace {

using namespace slottest;

MachineConfig busyMachine() {
    // Few symbols, so cascades, scatters and bonus lines all happen in a few thousand spins.
    MachineConfig config = makeTestConfig({W, A, A, B, B, C, C, 4, BN, BN, SC, SC});
    config.specialWin.chestOpenProbability = 5;
    config.specialWin.expOpenProbability = 5;
    config.specialWin.chestNormalProbability = {100, 0, 0, 0, 0, 0, 0};
    config.specialWin.chestNormalReward = {1, 0, 0, 0, 0, 0, 0};
    return config;
}

TEST(SpinCycle, SameSeedPlaysTheSameCycles) {
    const MachineConfig config = busyMachine();
    SpinCycle first(config, PlayTypeNormal), second(config, PlayTypeNormal);
    SeededRandomSource a(77), b(77);
    for (int i = 0; i < 500; ++i) {
        SpinCycleOutcome x, y;
        first.play(a, {}, x);
        second.play(b, {}, y);
        ASSERT_EQ(x.winCoins, y.winCoins);
        ASSERT_EQ(x.coinSteps, y.coinSteps);
        ASSERT_EQ(x.freeSpinsGranted, y.freeSpinsGranted);
        ASSERT_EQ(x.special, y.special);
    }
}

// Over many cycles every ending is reached, and each one is consistent with the
// last grid: no coin line left, a bonus line before scatters, specials only on a
// landed grid that won nothing.
TEST(SpinCycle, EveryEndingMatchesTheLastGrid) {
    const MachineConfig config = busyMachine();
    SpinCycle cycle(config, PlayTypeNormal);
    SeededRandomSource random(2024);
    int cascades = 0, bonuses = 0, freeSpins = 0, specials = 0;
    for (int i = 0; i < 5000; ++i) {
        SpinCycleOutcome out;
        cycle.play(random, {}, out);
        const GridEvaluation& last = cycle.evaluation();
        ASSERT_FALSE(last.isWinCoins);
        ASSERT_EQ(out.coinSteps > 0, out.winCoins > 0);
        if (out.coinSteps > 1) ++cascades;
        if (out.bonus) {
            ++bonuses;
            ASSERT_TRUE(last.isWinBonus);
            ASSERT_EQ(out.freeSpinsGranted, 0) << "scatters beside a bonus line are not looked at";
        }
        if (out.freeSpinsGranted > 0) {
            ++freeSpins;
            ASSERT_GE(last.numOfScatter, 3);
            ASSERT_EQ(out.freeSpinsGranted, config.freeSpinsForScatters(last.numOfScatter));
        }
        if (out.special) {
            ++specials;
            ASSERT_TRUE(out.specialPlaced);
            ASSERT_EQ(out.coinSteps, 0);
        }
        // Recounting the final grid gives the same verdict.
        GridEvaluation again;
        GridEvaluator::evaluate(cycle.grid(), config, out.coinSteps ? SpinCheckFill : SpinCheckLanded, again);
        ASSERT_EQ(again.winType, last.winType);
    }
    EXPECT_GT(cascades, 0);
    EXPECT_GT(bonuses, 0);
    EXPECT_GT(freeSpins, 0);
    EXPECT_GT(specials, 0);
}

TEST(SpinCycle, LuckyModeNeverPlacesSpecialSymbols) {
    const MachineConfig config = busyMachine();
    SpinCycle cycle(config, PlayTypeLuckyMode);
    SeededRandomSource random(5);
    for (int i = 0; i < 3000; ++i) {
        SpinCycleOutcome out;
        cycle.play(random, {}, out);
        ASSERT_FALSE(out.specialPlaced);
        ASSERT_FALSE(out.special);
    }
}

// A strip where every grid wins would cascade for ever; the cycle stops and says so.
TEST(SpinCycle, EndlessCascadeIsCut) {
    const MachineConfig config = makeTestConfig({A, A, A});
    SpinCycle cycle(config, PlayTypeNormal);
    SeededRandomSource random(1);
    SpinCycleOutcome out;
    cycle.play(random, {}, out);
    EXPECT_TRUE(out.cascadeCut);
    EXPECT_EQ(out.coinSteps, SpinCycle::kMaxCascadeSteps);
}

}  // namespace
