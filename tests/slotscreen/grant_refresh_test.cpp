// What the player reads after coins come or go outside a spin's payment: the balance
// behind the level-up dialog and after each way out of it, and LAST WIN after the card
// double-up was lost, given up or taken.
#include <gtest/gtest.h>

#include <cstdio>

#include "Classes/core/User.h"
#include "Classes/minigames/PokerDoubleLayer.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/LevelUpLayer.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "tests/slotscreen/SlotScreenFixture.h"

namespace slotscreentest {
namespace {

std::string money(double amount) {
    char text[48];
    std::snprintf(text, sizeof text, "%0.0f", amount);
    return text;
}

class GrantTest : public SlotScreenTest {
protected:
    std::string balance() { return screen()->numberText("coinBalance"); }
    // A spin that reaches the next level: the dialog shows when it ends.
    void spinToTheNextLevel() {
        user()->setUserExp(user()->requireTotalExpToLevel(user()->getUserLevel() + 1) - 1);
        press("spin");
        ASSERT_TRUE(runUntilIdle());
        ASSERT_EQ(screen()->getLevelUpDialog()->getParent(), screen());
    }
    // Spins until one wins (slam-stopped and skipped: the same coins, sooner).
    void winASpin() {
        for (int spin = 0; spin < 60 && slot()->getlastWin() <= 0; ++spin) {
            press("spin");
            ASSERT_TRUE(runUntilIdle());
        }
        ASSERT_GT(slot()->getlastWin(), 0);
    }
    // The double-up over the machine with every card a club (black).
    void openDoubleUp() {
        engine::Random::setSource([] { return 1u; });
        engine::Director::shared().pushScene(PokerDoubleLayer::scene(static_cast<int>(slot()->getlastWin())));
        advance(1.0 / 60);
        scene = engine::Director::shared().getRunningScene();  // taps and finds go to the game
    }
    void backFromDoubleUp() {
        advance(2.5);
        engine::Random::setSource({});
        scene = engine::Director::shared().getRunningScene();
        ASSERT_NE(screen(), nullptr) << "the double-up has gone";
    }
};

TEST_F(GrantTest, TheBalanceShowsTheLevelBonusBehindTheDialogAndOnEveryWayOut) {
    for (const char* way : {"back", "no thanks", "watched"}) {
        SCOPED_TRACE(way);
        host.answer("is_ad_loaded", std::string(way) == "back" ? "false" : "true");
        spinToTheNextLevel();
        EXPECT_EQ(balance(), money(user()->getUserCoins())) << "the bonus is on the balance at once";
        press("levelUpBack");
        if (std::string(way) == "no thanks") press("adCancel");
        if (std::string(way) == "watched") {
            press("adWatch");
            finishAdvert(true);
            EXPECT_EQ(balance(), money(user()->getUserCoins())) << "the second bonus too";
            press("levelUpBack");
        }
        EXPECT_EQ(screen()->getLevelUpDialog()->getParent(), nullptr);
        EXPECT_EQ(balance(), money(user()->getUserCoins()));
    }
}

TEST_F(GrantTest, ALostDoubleUpLeavesNoLastWinAndATakenOneShowsTheDoubledWin) {
    setPlayer(1e6, 0);
    winASpin();
    openDoubleUp();
    tap(centreOf("doubleRed"));  // the card is black: lost; no gems, no advert: continue?
    advance(2.0);
    tap(centreOf("tipsLeft"));  // Cancel: the stake goes back
    backFromDoubleUp();
    EXPECT_EQ(screen()->numberText("winAmount"), "0");
    EXPECT_EQ(balance(), money(user()->getUserCoins()));

    winASpin();
    const double win = slot()->getlastWin();
    openDoubleUp();
    tap(centreOf("doubleBlack"));
    advance(2.5);
    tap(centreOf("doubleTake"));
    backFromDoubleUp();
    EXPECT_EQ(screen()->numberText("winAmount"), money(2 * static_cast<long long>(win)));
    EXPECT_EQ(balance(), money(user()->getUserCoins()));
}

}  // namespace
}  // namespace slotscreentest
