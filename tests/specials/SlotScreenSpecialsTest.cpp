// The special symbols on the game's own slot screen: each one forced onto the reels
// plays its whole flow there and pays, and the screenshots show the chest panel, the
// map board completing and the pool filling as a player sees them.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/specials/ChestPanel.h"
#include "Classes/specials/PuzzleGame.h"
#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "tests/specials/SpecialsFixture.h"

namespace specialstest {
namespace {

class SlotScreenSpecialsTest : public SpecialsTest {
protected:
    void SetUp() override {
        SpecialsTest::SetUp();
        writeQuietMachine();
    }
    void TearDown() override {
        screen = nullptr;
        SpecialsTest::TearDown();
    }
    void openScreen() {
        engine::Scene* scene = SlotLayer::scene(PlayTypeNormal, 1);
        ASSERT_NE(scene, nullptr);
        engine::Director::shared().replaceScene(scene);
        advance(0.1);
        screen = dynamic_cast<SlotLayer*>(find("slotScreen"));
        ASSERT_NE(screen, nullptr);
        machine = screen->getslot();
        ASSERT_TRUE(runUntil([this] { return machine->getstate() == SlotIdle; }, 10));
    }
    // One spin to its end; a tip the screen shows after it (the first piece) is closed
    // as a player would.
    bool spinCycle() {
        tap("spin");
        if (!runUntil([this] { return machine->getstate() == SlotIdle; })) return false;
        advance(0.5);
        if (isShown("tipsCentre")) tap("tipsCentre");
        return true;
    }

    engine::RefPtr<SlotLayer> screen;
    Slot* machine = nullptr;
};

TEST_F(SlotScreenSpecialsTest, AChestOpensOnTheSlotScreenForFiveGems) {
    forceSpecial("Chest");
    openScreen();
    const double coins = player()->getUserCoins();
    tap("spin");
    ASSERT_TRUE(runUntil([this] {
        auto* panel = static_cast<ChestPanel*>(machine->getChestPanel());
        return panel->isShown() && panel->getPanel()->getOpacity() == 255;
    }));
    screenshot("screen_chest_panel");
    // The panel stands between the bars: the balances and the buttons stay readable.
    const engine::Rect box = static_cast<ChestPanel*>(machine->getChestPanel())->getPanel()->getWorldBoundingBox();
    for (const char* name : {"coinBalance", "gemBalance", "topBar", "spin", "winAmount"})
        EXPECT_FALSE(box.intersectsRect(find(name)->getWorldBoundingBox())) << name;
    tap("chestOpen");
    EXPECT_EQ(player()->getGems(), 95);
    EXPECT_GT(player()->getUserCoins(), coins - machine->getTotalBet());
    tap("chestOK");
    EXPECT_EQ(machine->getstate(), SlotIdle);
}

TEST_F(SlotScreenSpecialsTest, NinePiecesCompleteTheMapOnTheSlotScreen) {
    forceSpecial("Puzzle");
    setSpecialArray("Puzzle", "PatchProbability", std::vector<std::string>(9, "100"));
    openScreen();
    for (int piece = 1; piece <= 8; ++piece) ASSERT_TRUE(spinCycle()) << piece;
    EXPECT_EQ(machine->getpuzzleGame()->getFindPatchCount(), 8);
    screenshot("screen_puzzle_board_eight");
    tap("spin");
    ASSERT_TRUE(runUntil([this] { return machine->getpuzzleGame()->getFindPatchCount() == 9; }));
    advance(2.2);
    screenshot("screen_puzzle_board_completing");
    ASSERT_TRUE(runUntil([this] { return find("treasureChest0") != nullptr; }, 10));
    for (int k = 0; k < 5; ++k) tap("treasureChest" + std::to_string(k));
    ASSERT_TRUE(runUntil([this] { return isShown("treasureWin"); }, 10));
    tap("tipsCentre");
    ASSERT_TRUE(runUntil([this] { return machine->getstate() == SlotIdle; }, 2));
}

TEST_F(SlotScreenSpecialsTest, TheFifthDiamondFillsThePoolOnTheSlotScreen) {
    forceSpecial("BONUS");
    player()->setnumOfDiamond(4);
    player()->setbeginCollectDiamondTime(static_cast<long long>(engine::Clock::now()) - 3600);
    player()->setuserBetInDiamondBonus(1e6);
    openScreen();
    bool shot = false;
    for (int spins = 0; spins < 80 && player()->getnumOfDiamond() == 4; ++spins) {
        tap("spin");
        if (!shot && runUntil([this] { return machine->getdiamondBigSymbol()->isVisible(); }, 4)) {
            advance(1.45);
            screenshot("screen_bonus_pool_full");
            shot = true;
        }
        ASSERT_TRUE(runUntil([this] { return machine->getstate() == SlotIdle; }));
    }
    EXPECT_TRUE(shot);
    EXPECT_EQ(player()->getnumOfDiamond(), 0);
    advance(0.3);
    screenshot("screen_bonus_pool_won");
}

}  // namespace
}  // namespace specialstest
