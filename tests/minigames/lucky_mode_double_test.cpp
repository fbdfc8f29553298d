// The card double-up and the risk game played from a machine: the Lucky Mode run win
// follows the double-up's taken win and lost stake, the risk game plays at the
// machine's bet per line and pays into the balance only.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/core/Game.h"
#include "Classes/minigames/BonusGameLayer.h"
#include "Classes/minigames/PokerDoubleLayer.h"
#include "Classes/slot/Slot.h"
#include "tests/minigames/MiniGameFixture.h"
#include "tests/slot/RecordingScreen.h"

namespace {

class FromAMachine : public minigametest::MiniGameTest {
protected:
    // The slot was made with a plain pointer to machineScreen. The slot and the game's reference
    // to it are therefore let go first, and the screen is destroyed last.
    void TearDown() override {
        slot = nullptr;
        Game::sharedGame()->setCurSlot(nullptr);
        minigametest::MiniGameTest::TearDown();
        machineScreen.reset();
    }
    Slot* openMachine(PlayType playType) {
        machineScreen = std::make_unique<RecordingScreen>(slotScreen);
        slot = Slot::makeWithSlotLayer(machineScreen.get(), 1, playType);
        if (slot) slot->loadAfterUIBuild();
        return slot.get();
    }
    // A double-up of `stake` whose table card is hearts.
    void openDouble(int stake) {
        // A later scriptRandom replaces whatever is left of this script, so a test that wants its
        // own next card calls it after openDouble.
        scriptRandom({9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        push(PokerDoubleLayer::scene(stake));
    }

    std::unique_ptr<RecordingScreen> machineScreen;
    engine::RefPtr<Slot> slot;
};

TEST_F(FromAMachine, ALuckyModeRunWinGrowsByATakenWinAndFallsByALostStake) {
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    ASSERT_EQ(dynamic_cast<Slot*>(Game::sharedGame()->getCurSlot()), slot.get());
    slot->setMatchModeWinCoins(300);

    openDouble(300);
    scriptRandom({0, 0});
    taps("doubleRed");
    advance(2.1);
    taps("doubleTake");
    // The run win already held the 300 that became the stake, so taking 600 adds the difference:
    // 300 + (600 - 300) = 600.
    EXPECT_FLOAT_EQ(slot->getMatchModeWinCoins(), 600) << "300 more for the taken 600";
    advance(2.0);
    ASSERT_TRUE(backOnSlotScreen());
    // push left `scene` pointing at the game that has just closed, so it is set back before
    // anything else is looked up.
    scene = slotScreen;

    openDouble(600);
    taps("doubleBlack");
    advance(1.1);
    taps("tipsLeft");
    // The whole stake is taken off: 600 - 600 = 0.
    EXPECT_FLOAT_EQ(slot->getMatchModeWinCoins(), 0) << "the lost stake leaves the run";
    EXPECT_TRUE(backOnSlotScreen());
}

TEST_F(FromAMachine, NormalPlayLeavesTheRunWinAlone) {
    ASSERT_NE(openMachine(PlayTypeNormal), nullptr);
    setPlayer(1000, 0);
    openDouble(200);
    scriptRandom({0, 0});
    taps("doubleHearts");
    advance(2.1);
    taps("doubleTake");
    // The balance rises by 600, which is four times the stake of 200 less the stake itself.
    EXPECT_EQ(user().getUserCoins(), 1600);
    EXPECT_FLOAT_EQ(slot->getMatchModeWinCoins(), 0);
}

TEST_F(FromAMachine, TheRiskGamePlaysAtTheMachinesWholeBetPerLineAndPaysTheBalanceOnly) {
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    // The bet has to be set before the scene is built, which reads it from the current slot and
    // keeps the whole part, 25.
    slot->setbetPerLine(25.75f);
    slot->setMatchModeWinCoins(100);
    setPlayer(1000, 0);
    push(BonusGameLayer::scene(1));
    auto* game = static_cast<BonusGameLayer*>(find("bonusGameLayer"));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getBet(), 25);
    scriptRandom({9});
    taps("bonusRisk");
    advance(4.0);
    taps("bonusTake");
    // Index 9 rolls a 10, and 10 * 25 = 250 on top of 1000; with the fraction kept it would have
    // been 257.5.
    EXPECT_EQ(user().getUserCoins(), 1250);
    EXPECT_FLOAT_EQ(slot->getMatchModeWinCoins(), 100) << "the risk prize is no part of the run";
}

}  // namespace
