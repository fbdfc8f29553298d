// The screen in Lucky Mode play: the clock in the corner instead of the diamond pool,
// the run's total as the win number under "TotalWinWord.png", the help on the first
// run, one pace for every player; and the congratulation dialogs the special wins ask
// for.
#include <gtest/gtest.h>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/PaceSettings.h"
#include "Classes/slotscreen/PlayPace.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/specials/BonusPool.h"
#include "Classes/store/RewardAD.h"
#include "Classes/ui/Click.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "tests/slotscreen/SlotScreenFixture.h"

namespace slotscreentest {
namespace {

// Opens Lucky Mode and normal play on a live slot screen, drives them by button actions, key
// presses and single frames of 1/60 s, and reads back the named nodes, the slot and the user. The
// helper here swaps the fixture's normal screen for a Lucky Mode one, so whatever a test sets
// before calling it belongs to the old screen, and saved settings or user flags carry over. Tests
// that use the plain fixture stay on the normal screen and cover the contrasting display, the
// dialogs and the chest advert count. Adverts, settings and sounds are shared state, so several
// checks compare against a value read just before.
class LuckyModeScreen : public SlotScreenTest {
protected:
    void openLuckyMode(bool firstRun) {
        // The flag has to be set before the scene is built, because building and entering the
        // scene is what may show the help and clear it.
        user()->setisFirstPlayMatchMode(firstRun);
        engine::Scene* lucky = SlotLayer::scene(PlayTypeLuckyMode, 1);
        ASSERT_NE(lucky, nullptr);
        engine::Director::shared().replaceScene(lucky);
        // The director needs a frame to make the replacement the running scene; only then is the
        // fixture's scene pointer refreshed, since screen(), slot() and find() must look at the
        // new one.
        advance(1.0 / 60);
        scene = engine::Director::shared().getRunningScene();
        ASSERT_EQ(screen()->getslot()->getplayType(), PlayTypeLuckyMode);
        ASSERT_TRUE(runUntilIdle(10));
    }
};

TEST_F(LuckyModeScreen, ShowsTheClockAndTheRunsTotal) {
    openLuckyMode(false);
    EXPECT_NE(find("matchClockBg"), nullptr);
    EXPECT_NE(find("matchClockIcon"), nullptr);
    auto* clock = dynamic_cast<engine::Label*>(find("matchClock"));
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(screen()->getmatchClick(), nullptr);
    // The label is compared with the slot's own run length put through the same formatter, so the
    // test holds whatever length is configured.
    EXPECT_EQ(clock->getString(), Click::format(slot()->getMatchModeTime()));
    EXPECT_TRUE(screen()->getmatchClick()->isPaused()) << "the clock waits for the first paid spin";
    ASSERT_NE(screen()->getBonusPool(), nullptr);
    EXPECT_FALSE(screen()->getBonusPool()->isVisible());
    EXPECT_EQ(find("MatchModeHelpLayer"), nullptr);
    EXPECT_FALSE(find("autoplay")->isVisibleOnScreen()) << "every Lucky Mode spin is pressed by hand";
    // The action is called directly because the button is hidden: hiding it is not enough, the
    // action itself must also refuse to open the panel.
    screen()->actionAutoplay();
    EXPECT_EQ(find("autoplayPanel"), nullptr);

    // Two different values, 4321 for the run and 17 for the last win, show which of them the win
    // label reads.
    slot()->setMatchModeWinCoins(4321);
    slot()->setlastWin(17);
    screen()->updateUI();
    EXPECT_EQ(screen()->numberText("winAmount"), "4321");

    screen()->actionSpin();
    EXPECT_FALSE(screen()->getmatchClick()->isPaused()) << "the first paid spin starts the run's clock";
}

// The run's clock is game time, and the server counts a run's spins by wall time: the
// largest bet once per shortest spin cycle (2.4 s) since the ticket, a report no sooner
// than the run's length after it. So in Lucky Mode neither turbo (saved on from normal
// play) nor Spin or Space pressed every frame may run game time ahead.
TEST_F(LuckyModeScreen, TurboAndPressesCannotShortenASpinCycleOrTheRun) {
    // At 60 frames a second this is 144 frames: a cycle of 144 passes, one of 143 (2.383 s) fails.
    constexpr double kShortestSpinCycle = 2.4;
    // Turbo is switched on at the normal screen, so it reaches Lucky Mode through the saved
    // settings. The assertion after opening confirms it is still on there, otherwise the rest
    // would prove nothing about turbo.
    screen()->getPace().setTurbo(true);
    openLuckyMode(false);
    engine::Director& director = engine::Director::shared();
    ASSERT_TRUE(screen()->getPace().isTurboOn());
    EXPECT_FALSE(find("turbo")->isVisibleOnScreen()) << "no turbo toggle in a timed run";
    // One press followed by exactly one frame, so counting calls counts wall frames.
    auto key = [&] {
        director.getKeypadDispatcher().dispatchKey(engine::Key::Space);
        advance(1.0 / 60);
    };

    key();  // the first paid spin starts the run's clock
    ASSERT_TRUE(slot()->isCycleRunning());
    const int clockAtStart = screen()->getmatchClick()->getRemaining();
    // Starts at 1 because the press above has already advanced one frame.
    int wallFrames = 1;
    for (int cycle = 0; cycle < 4; ++cycle) {
        // The first cycle was started before the loop; later ones are started here, and that frame
        // is added to the wall count.
        if (cycle > 0) {
            ASSERT_EQ(slot()->getstate(), SlotIdle);
            key();
            ++wallFrames;
        }
        // Counts the frame of the press that started the cycle. The bound of 3,600 frames, one
        // minute, keeps a cycle that does not end from hanging the test.
        int frames = 1;
        while (slot()->getstate() != SlotIdle && frames < 60 * 60) {
            EXPECT_FALSE(screen()->getButton("spin")->isEnabled()) << "Spin is off during the cycle";
            key();
            ++frames;
            EXPECT_EQ(director.getFramesPerStep(), 1) << "turbo ran in a timed run";
            EXPECT_FALSE(director.isRunningAhead()) << "a press ran the cycle ahead";
        }
        // The starting frame is already in wallFrames, so it is taken off here. A cycle of 150
        // frames adds 149.
        wallFrames += frames - 1;
        EXPECT_GE(frames / 60.0, kShortestSpinCycle) << "cycle " << cycle << " took " << frames << " frames";
        EXPECT_TRUE(screen()->getButton("spin")->isEnabled()) << "Spin is back at rest";
    }
    // A clock that ran faster than the wall would end the run before the server allows.
    const int clockRan = clockAtStart - screen()->getmatchClick()->getRemaining();
    // Both sides are whole seconds, so one second of rounding is allowed either way: after 600
    // wall frames the clock may have run 9 to 11 seconds.
    EXPECT_LE(clockRan, wallFrames / 60 + 1) << wallFrames << " frames";
    EXPECT_GE(clockRan, wallFrames / 60 - 1) << wallFrames << " frames";
    // Reads the store again rather than the screen's pace, to show that the timed run did not
    // overwrite the saved choice.
    EXPECT_TRUE(PaceSettings::load().turbo) << "normal play keeps the player's turbo";
}

TEST_F(LuckyModeScreen, FirstRunShowsTheHelpOnce) {
    openLuckyMode(true);
    // The children are counted by type name because finding one node would not reveal a second
    // help layer.
    int helps = 0;
    for (const auto& child : screen()->getChildren())
        if (std::string(child->getTypeName()) == "MatchModeHelpLayer") ++helps;
    EXPECT_EQ(helps, 1);
    EXPECT_FALSE(user()->getisFirstPlayMatchMode());
}

// The counterpart of the Lucky Mode display test: no clock exists, the pool is visible, and the
// same last win of 17 now reaches the label.
TEST_F(SlotScreenTest, NormalPlayShowsThePoolAndTheLastWin) {
    EXPECT_EQ(screen()->getmatchClick(), nullptr);
    EXPECT_EQ(find("matchClock"), nullptr);
    ASSERT_NE(screen()->getBonusPool(), nullptr);
    EXPECT_TRUE(screen()->getBonusPool()->isVisible());
    slot()->setlastWin(17);
    screen()->updateUI();
    EXPECT_EQ(screen()->numberText("winAmount"), "17");
}

// One row of the dialog table: the node name to find, the call that opens it, the exact text and
// the sound file expected to play once.
struct TipsCase {
    const char* dialog;
    std::function<void(SlotLayer*)> show;
    const char* text;
    const char* sound;
};

TEST_F(SlotScreenTest, CongratulationDialogsSayWhatWasWon) {
    // A nonzero amount, so that the zero checked after the loop proves it was cleared.
    user()->setuserBetInDiamondBonus(5000);
    const TipsCase cases[] = {
        {"puzzleTipsDialog", [](SlotLayer* s) { s->showFirstGetPuzzlePatchTips(); },
         "You have collected 1 piece of the treasure map. Collect all 9 pieces to win the mysterious treasure.",
         "congrats_voice.wav"},
        {"infoDialog", [](SlotLayer* s) { s->showBonusPoolMan(); },
         "Collect all 5 diamonds in 5 hours to win the big bonus.", "win_voice.wav"},
        {"poolWinDialog", [](SlotLayer* s) { s->showWinBonusPool(24000); }, "You have won 24000 coins!",
         "congrats_voice.wav"},
    };
    for (const TipsCase& c : cases) {
        // Two rows share congrats_voice.wav and the play count accumulates, so each row is
        // measured from its own starting count.
        const int sounds = played(c.sound);
        c.show(screen());
        advance(0.5);
        auto* dialog = dynamic_cast<TipsLayer*>(find(c.dialog));
        ASSERT_NE(dialog, nullptr) << c.dialog;
        EXPECT_EQ(dialog->getTitleLabel()->getString(), "Congratulations!");
        EXPECT_EQ(dialog->getTipsLabel()->getString(), c.text);
        EXPECT_EQ(played(c.sound), sounds + 1) << c.dialog;
        // Closing the dialog is part of the check and also leaves the screen clear for the next
        // row.
        press("tipsCentre");
        EXPECT_EQ(find(c.dialog), nullptr) << "OK closes " << c.dialog;
    }
    EXPECT_EQ(user()->getuserBetInDiamondBonus(), 0) << "the paid pool starts again from nothing";

    screen()->showSlotLevelupDialog();
    advance(0.5);
    // Built from the current star level and maximum bet, so no particular player state is assumed.
    // The cast drops any fraction, as the text shows whole coins.
    const std::string expected = "You now have " + std::to_string(user()->getSlotLevelWithID(1)) +
                                 " of 5 stars on this machine. Your max bet has been raised to " +
                                 std::to_string(static_cast<int>(slot()->getNowMaxBet())) + "!";
    EXPECT_EQ(screen()->getSlotLevelDialog()->getTipsLabel()->getString(), expected);
}

TEST_F(SlotScreenTest, ChestAdvertResultIsCountedOnlyWhenWatched) {
    RewardAD* adverts = RewardAD::sharedRewardAD();
    // Starting from 1, an unwatched advert must leave 1 and a watched one must make it 2.
    adverts->setopenChestWatchADCount(1);
    screen()->openChestWatchADCallback(false);
    EXPECT_EQ(adverts->getopenChestWatchADCount(), 1);
    screen()->openChestWatchADCallback(true);
    EXPECT_EQ(adverts->getopenChestWatchADCount(), 2);
}

}  // namespace
}  // namespace slotscreentest
