// A player's first minute: a fresh start shows the lobby with 6000 coins and 20 gems,
// the first machine opens through the loading screen, one spin, and back in the lobby
// the balance is the one the machine left.
#include <gtest/gtest.h>

#include <cstdio>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/LoadingLayer.h"
#include "Classes/slot/Slot.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "engine/scene/GlyphLabel.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

// Plays one spin on a real machine and follows the money from the lobby to the machine and back.
// SetUp gives the loading screen a maker that builds the slot screen, and TearDown clears it
// because it is static and would otherwise reach later tests. The outcome of the spin is not
// fixed, so the expected balance is worked out from the player's running totals of bets and wins.
class MachineRoundTrip : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        LoadingLayer::setSlotSceneMaker(
            [](int playType, int slotID) { return SlotLayer::scene(static_cast<PlayType>(playType), slotID); });
    }
    void TearDown() override {
        LoadingLayer::setSlotSceneMaker(nullptr);
        LobbyTest::TearDown();
    }
    std::string glyphs(const std::string& name) {
        auto* label = dynamic_cast<engine::GlyphLabel*>(node(name));
        return label ? label->getString() : std::string();
    }
    // Looks before advancing, so an idle machine costs no frame, and one without its slot yet
    // counts as busy. Gives up after 20 seconds of game time.
    bool runUntilIdle(SlotLayer* machine) {
        for (double t = 0; t < 20; t += 1.0 / 60) {
            if (machine->getslot() && machine->getslot()->getstate() == SlotIdle) return true;
            advance(1.0 / 60);
        }
        return false;
    }
    static std::string coinsText(double coins) {
        char text[32];
        std::snprintf(text, sizeof text, "%0.0f", coins);
        return text;
    }
};

TEST_F(MachineRoundTrip, FreshStartSpinOnceAndBackWithTheBalanceCarriedOver) {
    startGame();
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(glyphs("coinBalance"), "6000");
    EXPECT_EQ(glyphs("gemBalance"), "20");

    tapNode("cardButton1");
    tapNode("cardNormal1");
    EXPECT_EQ(home(), nullptr) << "the lobby lets go as it leaves";
    advance(1.5);
    auto* machine = dynamic_cast<SlotLayer*>(node("slotScreen"));
    ASSERT_NE(machine, nullptr) << "the loading screen opened the machine";
    EXPECT_EQ(host.count("easyJavaCall", "on_single_slot_enter"), 1u);

    // Read before the opening draw ends, so anything it charged or won would be part of the
    // differences too, and the sum from 6000 would still hold.
    const double betBefore = user()->gettotalBetCoins();
    const double winBefore = user()->getTotalWinCoins();
    // The machine opens with a first draw that is shown, not played.
    ASSERT_TRUE(runUntilIdle(machine));
    tapNode("spin");
    // If the state were still idle here, the next wait would return at once and the totals would
    // be read before the spin was played.
    EXPECT_NE(machine->getslot()->getstate(), SlotIdle);
    ASSERT_TRUE(runUntilIdle(machine));
    const double charged = user()->gettotalBetCoins() - betBefore;
    const double won = user()->getTotalWinCoins() - winBefore;
    EXPECT_GT(charged, 0) << "the spin charged its bet";
    // For example, a bet of 100 that wins 40 must leave 5940.
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), 6000 - charged + won);
    const double coins = user()->getUserCoins();

    tapNode("home");
    advance(2.0);
    ASSERT_NE(home(), nullptr) << "back in the lobby";
    EXPECT_EQ(host.count("easyJavaCall", "on_single_slot_backhome"), 1u);
    EXPECT_EQ(glyphs("coinBalance"), coinsText(coins));
    // An exact match: nothing may be charged or granted on the way back.
    EXPECT_EQ(user()->getUserCoins(), coins);
    EXPECT_EQ(glyphs("gemBalance"), std::to_string(user()->getGems()));
    screenshotLobby("lobby_after_a_machine");
}

}  // namespace
}  // namespace lobbytest
