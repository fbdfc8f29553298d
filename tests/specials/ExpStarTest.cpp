// The experience star: it rises to the grid's centre, goes back into its cell, and
// five small stars fly to the level while the player gains total bet x the reward.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "tests/specials/SpecialsFixture.h"

namespace specialstest {
namespace {

class ExpStarTest : public SpecialsTest {};

TEST_F(ExpStarTest, TheStarPaysTotalBetTimesItsRewardAndEndsTheSpinCycle) {
    writeQuietMachine();
    forceSpecial("Exp");
    setSpecialValue("Exp", "Reward", "0.5");
    ASSERT_NE(openMachine(), nullptr);
    const double exp = player()->getUserExp();
    const double coins = player()->getUserCoins();
    ASSERT_TRUE(spin());
    ASSERT_TRUE(runUntil([this] { return slot_->getstate() == SlotSpinEnd; }));
    ASSERT_EQ(slot_->getspinResult()->getspecialWinType(), SpecialWinExp);
    EXPECT_TRUE(slot_->getexpBigSymbol()->isVisible());
    EXPECT_EQ(player()->getUserExp(), exp + slot_->getTotalBet()) << "only the bet so far";
    ASSERT_TRUE(runUntilIdle());
    EXPECT_DOUBLE_EQ(player()->getUserExp(), exp + 1.5 * slot_->getTotalBet());
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins - slot_->getTotalBet());
    EXPECT_FALSE(slot_->getexpBigSymbol()->isVisible());
    EXPECT_EQ(screenSound("exp_out.wav"), 1);
    EXPECT_EQ(screenSound("exp_fly.wav"), 1);
    EXPECT_EQ(screen_->count("animationLevelStarRotate"), 2) << "at the spin and at the star";
}

}  // namespace
}  // namespace specialstest
