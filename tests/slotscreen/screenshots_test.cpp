// Screenshots of the machine screen as a player sees it: idle, in the middle of a
// cascade with its lines and coins, the big win, the booster and level-up dialogs and
// the four pay-table pages. Written to <build>/screenshots/slotscreen.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/BoosterUserLayer.h"
#include "Classes/slotscreen/PayTableLayer.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "engine/scene/Director.h"
#include "tests/slotscreen/SlotScreenFixture.h"

namespace slotscreentest {
namespace {

TEST_F(SlotScreenTest, ScreenshotsOfTheMachine) {
    shot("idle");

    // Spin until a step pays, then show the moment its lines blink and coins fly.
    bool paid = false;
    for (int spin = 0; spin < 60 && !paid; ++spin) {
        const double before = user()->getUserCoins();
        screen()->actionSpin();
        for (int frame = 0; frame < 60 * 8 && !paid; ++frame) {
            advance(1.0 / 60);
            paid = slot()->getstate() == SlotSpinEnd && user()->getUserCoins() > before - slot()->getTotalBet();
        }
        if (!paid) {
            ASSERT_TRUE(runUntilIdle());
        }
    }
    ASSERT_TRUE(paid) << "no paying spin";
    advance(1.1);  // the lines are in their shown half of a blink
    shot("mid_cascade");
    ASSERT_TRUE(runUntilIdle());

    screen()->showBigWin(48250);
    advance(0.8);
    shot("big_win");
    ASSERT_TRUE(runUntilIdle(10));

    screen()->actionBooster();
    advance(0.1);
    shot("booster_dialog");
    screen()->getBoosterDialog()->actionClose(nullptr);

    screen()->levelUp(12, 1200, -1);
    advance(0.5);
    shot("level_up");
}

TEST_F(SlotScreenTest, ScreenshotsOfThePayTable) {
    screen()->actionPaytable();
    advance(1.0 / 60);
    auto* table =
        dynamic_cast<PayTableLayer*>(engine::Director::shared().getRunningScene()->findDescendantByName("payTable"));
    ASSERT_NE(table, nullptr);
    for (int page = 1; page <= 4; ++page) {
        shot("paytable_page" + std::to_string(page));
        table->next();
    }
}

}  // namespace
}  // namespace slotscreentest
