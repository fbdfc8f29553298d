// Twenty spins played like a player on a preloaded machine: press Spin, wait, close
// the level-up dialog when it shows. Every coin is accounted for: the balance ends at
// the starting coins minus the bets plus the wins the spins reported.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/LevelUpLayer.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "tests/slotscreen/SlotScreenFixture.h"

namespace slotscreentest {
namespace {

TEST_F(SlotScreenTest, TwentySpinsPayExactlyWhatTheyReport) {
    const double start = user()->getUserCoins();
    const double betBefore = user()->gettotalBetCoins();
    const double winBefore = user()->getTotalWinCoins();
    double bets = 0, wins = 0, levelBonus = 0;
    int paidSteps = 0;
    for (int spin = 0; spin < 20; ++spin) {
        ASSERT_EQ(slot()->getstate(), SlotIdle) << "spin " << spin;
        bets += slot()->getTotalBet();
        press("spin");
        ASSERT_NE(slot()->getstate(), SlotIdle) << "spin " << spin << " did not start";
        EXPECT_EQ(screen()->numberText("winAmount"), "0");
        for (double t = 0; t < 90 && slot()->getstate() != SlotIdle; t += 1.0 / 60) {
            advance(1.0 / 60);
            engine::Node* chest = find("chestPanel");
            ASSERT_FALSE(chest && chest->isVisibleOnScreen()) << "a chest needs a choice; this seed draws none";
        }
        ASSERT_EQ(slot()->getstate(), SlotIdle) << "spin " << spin << " did not end";
        wins += slot()->getlastWin();
        if (slot()->getlastWin() > 0) ++paidSteps;
        EXPECT_EQ(screen()->numberText("winAmount"), std::to_string(static_cast<long long>(slot()->getlastWin())));
        if (LevelUpLayer* dialog = screen()->getLevelUpDialog(); dialog && dialog->getParent()) {
            levelBonus += dialog->getBonusCoins();
            press("levelUpBack");
        }
        advance(1.5);  // the last coins of a shower land
    }
    EXPECT_GT(paidSteps, 0) << "twenty spins without a single win";
    EXPECT_DOUBLE_EQ(user()->gettotalBetCoins() - betBefore, bets);
    EXPECT_DOUBLE_EQ(user()->getTotalWinCoins() - winBefore, wins);
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), start - bets + wins + levelBonus);
    char balance[48];
    std::snprintf(balance, sizeof balance, "%0.0f", user()->getUserCoins());
    EXPECT_EQ(screen()->numberText("coinBalance"), balance);
}

}  // namespace
}  // namespace slotscreentest
