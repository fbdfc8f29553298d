// The player's pace on the slot screen: Spin pressed during the drop lands the reels at
// once on the symbols already drawn, pressed during a win's show ends it at once, turbo
// runs a spin cycle three times as fast, autoplay presses Spin for the player until a
// rule stops it, and Space or Enter press Spin. None of them changes what is paid.
#include <gtest/gtest.h>

#include "Classes/core/Game.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/User.h"
#include "Classes/slot/Reel.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/AnimationBigWin.h"
#include "Classes/slotscreen/LevelUpLayer.h"
#include "Classes/slotscreen/PlayPace.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/store/BuyLayer.h"
#include "engine/core/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemToggle.h"
#include "tests/slotscreen/SlotScreenFixture.h"
#include "tests/support/TempDir.h"

namespace slotscreentest {
namespace {

using Stop = AutoplayRun::Stop;
// Plays spins through the buttons, keys and pace object of a live slot screen, then checks reels,
// coins, labels and the reason an autoplay run stopped. Tests that need a certain outcome open a
// machine with crafted strips, which force a big win, no win or free spins. The fixture below
// advances in steps of 1/60 s until a wanted state is reached, with a limit on each wait. Pace
// settings must be set before a run starts, and they are also saved, so some tests read them back
// from the store or from a newly opened machine.
constexpr int SC = SymbolID::Scatter;

// Crafted machines: every spin a big win (one line of 1-1-1 pays 1000 bets a line, 50
// total bets); no win ever; scatters on reels 3 and 4 always and on reel 5
// one spin in ten, so free spins come now and then and end.
const std::vector<std::vector<int>> kBigWinStrips{{1, 6, 7}, {1, 6, 7}, {1, 8, 9}, {2, 3, 4}, {2, 3, 4}};
// The third entry is the pay for three of a kind. Reels 4 and 5 hold no 1, so a line of 1s cannot
// grow past three; 1000 line bets over 20 lines are the 50 total bets.
const std::vector<std::pair<int, std::vector<double>>> kBigWinPays{{1, {0, 0, 1000, 0, 0}}};
// Reel 1 holds only 1s and reel 2 only 2s, so a line counted from the left breaks at once. There
// is no scatter either, which keeps a spin free of features and shows.
const std::vector<std::vector<int>> kNoWinStrips{{1, 1, 1}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}};
// The first two reels block line wins as in the strips above, leaving the scatters to decide. The
// fifth strip has one scatter and 29 symbols running from 3 to 9, 30 in all; with three rows in
// view, three stops of the 30 show it.
std::vector<std::vector<int>> scatterStrips() {
    std::vector<int> rare{SC};
    for (int i = 0; i < 29; ++i) rare.push_back(3 + i % 7);
    return {{1, 1, 1}, {2, 2, 2}, {SC, 3, 4}, {SC, 3, 4}, rare};
}

class PaceTest : public SlotScreenTest {
protected:
    // Looked up through the current screen at each call, so it follows a newly opened machine.
    // Once another scene covers the machine screen() is null, and a test must have kept its own
    // reference.
    PlayPace& pace() { return screen()->getPace(); }
    // Sends the key through the dispatcher as a keyboard would, then gives the screen one frame to
    // react.
    void key(engine::Key which) {
        engine::Director::shared().getKeypadDispatcher().dispatchKey(which);
        advance(1.0 / 60);
    }
    bool allReels(ReelState state) {
        for (int r = 0; r < 5; ++r)
            if (slot()->reelAt(r)->getstate() != state) return false;
        return true;
    }
    // Frame by frame until every reel holds the symbols it will land on.
    bool runUntilDrawn() {
        // Gives up after 600 frames, ten seconds. All five reels must be in one of the two states
        // in the same frame, because the reels do not reach them together.
        for (int frame = 0; frame < 600; ++frame) {
            bool drawn = true;
            for (int r = 0; r < 5; ++r) {
                const ReelState state = slot()->reelAt(r)->getstate();
                drawn = drawn && (state == ReelSpinInit || state == ReelSpinning);
            }
            if (drawn) return true;
            advance(1.0 / 60);
        }
        return false;
    }
    // Counts calls to advance, not game frames: under turbo one step runs several game frames, so
    // the result is smaller for the same spin. It stops at 3,600 steps if the slot does not come
    // to rest.
    uint64_t stepsUntilIdle() {
        uint64_t steps = 0;
        while (slot()->getstate() != SlotIdle && steps < 60 * 60) {
            advance(1.0 / 60);
            ++steps;
        }
        return steps;
    }
    // Runs until autoplay is over (or `seconds` of steps have passed).
    bool runUntilAutoplayStops(double seconds = 180) {
        // The run is checked before each step, and once more after the loop so that a stop on the
        // last step still counts.
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            if (!pace().getAutoplay().isRunning()) return true;
            advance(1.0 / 60);
        }
        return !pace().getAutoplay().isRunning();
    }
    std::string autoplayLeft() {
        auto* label = dynamic_cast<engine::Label*>(find("autoplayLeft"));
        // A missing label gives an empty text, which fails the comparison in the test instead of
        // dereferencing null.
        return label ? label->getString() : "";
    }
};

// ---- Slam-stop ------------------------------------------------------------------------

TEST_F(PaceTest, SpinDuringTheDropLandsTheDrawnSymbolsAtOnce) {
    press("spin");
    ASSERT_TRUE(slot()->isDropping());
    ASSERT_TRUE(screen()->getButton("spin")->isEnabled()) << "Spin stays pressable during the drop";
    ASSERT_TRUE(runUntilDrawn());
    const std::vector<int> drawn = grid();
    // Read after the bet has been taken. The later check allows more coins, since the landing may
    // already pay a win, but not fewer, which would mean a second bet.
    const double charged = user()->getUserCoins();
    const int landings = played("reel_down.wav");
    press("spin");
    EXPECT_FALSE(slot()->isDropping()) << "landed within the frame of the press";
    EXPECT_EQ(grid(), drawn) << "the symbols already drawn; nothing is drawn again";
    for (int r = 0; r < 5; ++r) {
        const Reel* reel = slot()->reelAt(r);
        // The top and bottom symbols must sit exactly on their resting places, numbers 4 and 6, so
        // a symbol left partway through its fall would be caught.
        EXPECT_EQ(reel->gettopSymbol()->getsprite()->getPosition(), reel->getSymbolPositionWithNumber(4));
        EXPECT_EQ(reel->getbottomSymbol()->getsprite()->getPosition(), reel->getSymbolPositionWithNumber(6));
    }
    EXPECT_EQ(played("reel_down.wav") - landings, 1) << "five landings at once sound once";
    EXPECT_GE(user()->getUserCoins(), charged) << "no second charge";
    ASSERT_TRUE(runUntilIdle());
}

TEST_F(PaceTest, SpinBeforeTheOldSymbolsHaveFallenLandsTheWholeDrop) {
    press("spin");
    // This press comes right after the first, without waiting for the drawn symbols, so landing
    // has to work while old ones are still leaving.
    press("spin");
    EXPECT_FALSE(slot()->isDropping());
    // A spin without a win may already have finished its whole cycle within the press, so rest is
    // accepted as well as landed reels.
    EXPECT_TRUE(allReels(ReelSpinEnd) || slot()->getstate() == SlotIdle);
    for (int id : grid()) EXPECT_GE(id, 0) << "every cell holds a symbol";
}

// ---- Skipping a celebration -------------------------------------------------------------

// Five quick presses: spin, land, end the show, spin, land. None does nothing.
TEST_F(PaceTest, FiveQuickPressesEachCountAndEndTheCelebrationWithCoinsCredited) {
    openCraftedMachine(kBigWinStrips, 20, kBigWinPays);
    setPlayer(1e6, 100);
    const double coins = user()->getUserCoins();
    press("spin");
    EXPECT_TRUE(slot()->isDropping()) << "1st press spins";
    press("spin");
    EXPECT_FALSE(slot()->isDropping()) << "2nd press lands the reels";
    ASSERT_TRUE(slot()->isCycleRunning()) << "a win is being shown";
    press("spin");
    EXPECT_EQ(slot()->getstate(), SlotIdle) << "3rd press ends the show at once";
    EXPECT_GT(slot()->getlastWin(), 3 * slot()->getTotalBet()) << "the big win was shown and paid";
    EXPECT_FALSE(screen()->getBigWin()->isRunning());
    EXPECT_FALSE(screen()->getBigWin()->getBigWinImg()->isVisible());
    // One bet out and one win in: ending the show early must neither lose the win nor credit it
    // twice.
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), coins - slot()->getTotalBet() + slot()->getlastWin());
    char balance[48];
    // Whole coins without grouping, the form in which the balance label is expected to show its
    // final value.
    std::snprintf(balance, sizeof balance, "%0.0f", user()->getUserCoins());
    EXPECT_EQ(screen()->numberText("coinBalance"), balance) << "labels final";
    EXPECT_EQ(screen()->numberText("winAmount"), std::to_string(static_cast<long long>(slot()->getlastWin())));
    EXPECT_TRUE(screen()->getButton("double")->isEnabled());
    press("spin");
    EXPECT_TRUE(slot()->isDropping()) << "4th press spins";
    press("spin");
    EXPECT_FALSE(slot()->isDropping()) << "5th press lands";
}

TEST_F(PaceTest, SkippingStopsAtTheNextFreeSpinWhichThePlayerSeesDrop) {
    openCraftedMachine(scatterStrips(), 20, {});
    bool freeSpinDrops = false;
    for (int presses = 0; presses < 600 && !freeSpinDrops; ++presses) {
        // Both values are taken before the press, because the press changes them. A press at rest
        // also starts a spin, but then no show was running and it does not count; a press during a
        // drop only lands the reels.
        const bool showing = slot()->isCycleRunning() && !slot()->isDropping();
        const int spins = slot()->getSpinsStarted();
        press("spin");
        // Exactly one more spin must have started: a skip that ran on through several free spins
        // would raise the count by more.
        freeSpinDrops = showing && slot()->getSpinsStarted() == spins + 1;
    }
    ASSERT_TRUE(freeSpinDrops) << "no free spins were won";
    EXPECT_TRUE(slot()->isDropping()) << "the skip stopped where the free spin drops";
    EXPECT_TRUE(slot()->getCycleReport().freeSpinsWon);
}

// ---- Turbo ------------------------------------------------------------------------------

TEST_F(PaceTest, TurboPlaysASpinInAThirdOfTheTimeAndIsKept) {
    openCraftedMachine(kNoWinStrips, 20, {});
    press("spin");
    const uint64_t normal = stepsUntilIdle();
    // The spin has to be long enough for a third of it to stand clear of the three-step tolerance
    // used below.
    ASSERT_GT(normal, 60u);
    EXPECT_EQ(engine::Director::shared().getFramesPerStep(), 1) << "at rest nothing runs ahead";

    press("turbo");
    ASSERT_TRUE(pace().isTurboOn());
    EXPECT_TRUE(engine::SettingsStore::shared().getBoolForKey("turboOn"));
    press("spin");
    const uint64_t turbo = stepsUntilIdle();
    // With 150 steps at the normal pace, for example, turbo must take 47 to 53.
    EXPECT_NEAR(static_cast<double>(turbo), normal / 3.0, 3);
    EXPECT_EQ(engine::Director::shared().getFramesPerStep(), 1) << "turbo ends with the cycle";

    // The next visit starts with turbo on.
    openCraftedMachine(kNoWinStrips, 20, {});
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(find("turbo"));
    ASSERT_NE(toggle, nullptr);
    // Index 1 is the toggle's on position, so the button has to agree with the restored setting
    // and not just the pace behind it.
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_TRUE(pace().isTurboOn());
}

TEST_F(PaceTest, TurboWaitsWhileADialogIsOpen) {
    openCraftedMachine(kNoWinStrips, 20, {});
    pace().setTurbo(true);
    press("spin");
    // Confirms turbo is really running first, so that the drop to 1 below is due to the dialog.
    EXPECT_EQ(engine::Director::shared().getFramesPerStep(), PlayPace::kTurboFramesPerStep);
    screen()->actionBuyCoin(nullptr);
    advance(1.0 / 60);
    EXPECT_EQ(engine::Director::shared().getFramesPerStep(), 1) << "the shop runs at the normal pace";
}

// ---- Autoplay ---------------------------------------------------------------------------

TEST_F(PaceTest, AutoplayTenPlaysTenPaidSpinsAndCountsDown) {
    // These totals run on across spins, so the test keeps their starting values and compares
    // differences.
    const double bets = user()->gettotalBetCoins();
    const double start = user()->getUserCoins();
    const double wins = user()->getTotalWinCoins();
    press("autoplay");
    ASSERT_NE(find("autoplayPanel"), nullptr);
    press("autoplay10");
    EXPECT_EQ(find("autoplayPanel"), nullptr) << "a count starts the run and closes the panel";
    advance(0.1);
    EXPECT_TRUE(find("autoplayBadge")->isVisibleOnScreen());
    // The count drops when a spin starts, not when it ends: a tenth of a second in, the first of
    // ten is under way and 9 are left.
    EXPECT_EQ(autoplayLeft(), "9");
    EXPECT_FALSE(screen()->getButton("bet")->isEnabled()) << "an autoplay spin is a spin";
    ASSERT_TRUE(runUntilAutoplayStops());
    EXPECT_EQ(pace().getAutoplay().getLastStop(), Stop::Finished);
    EXPECT_EQ(autoplayLeft(), "0");
    EXPECT_FALSE(find("autoplayBadge")->isVisibleOnScreen());
    // Ten bets exactly, so with a bet of 100 the total grows by 1,000. The balance below must then
    // equal the start less those bets plus all wins added since.
    EXPECT_DOUBLE_EQ(user()->gettotalBetCoins() - bets, 10 * slot()->getTotalBet());
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), start - 10 * slot()->getTotalBet() + user()->getTotalWinCoins() - wins);
}

TEST_F(PaceTest, APressStopsAutoplayAndTheRunningSpinEndsAsUsual) {
    openCraftedMachine(kNoWinStrips, 20, {});
    pace().startAutoplay(25);
    advance(0.1);
    ASSERT_TRUE(slot()->isCycleRunning());
    // During autoplay the press is spent on stopping the run; it does not also land the reels.
    press("spin");
    EXPECT_FALSE(pace().getAutoplay().isRunning());
    EXPECT_EQ(pace().getAutoplay().getLastStop(), Stop::Pressed);
    EXPECT_TRUE(slot()->isCycleRunning()) << "the press only stopped the run";
    ASSERT_TRUE(runUntilIdle());
    const int spins = slot()->getSpinsStarted();
    // Three seconds at rest give a run that had not really stopped time to start another spin.
    advance(3);
    EXPECT_EQ(slot()->getSpinsStarted(), spins);
}

TEST_F(PaceTest, FreeSpinsWonPlayAsUsualUncountedAndAFeatureStopsTheRun) {
    openCraftedMachine(scatterStrips(), 20, {});
    pace().settings().stopOnFeature = true;
    pace().startAutoplay(100);
    // The fifth reel seldom shows its scatter, so many spins may pass before a feature; the limit
    // is raised to 1,200 seconds for that.
    ASSERT_TRUE(runUntilAutoplayStops(1200));
    EXPECT_EQ(pace().getAutoplay().getLastStop(), Stop::Feature);
    EXPECT_TRUE(slot()->getCycleReport().freeSpinsWon);
    EXPECT_EQ(slot()->getrestOfFreeSpinTimes(), 0) << "the free spins were played first";
    EXPECT_EQ(slot()->getstate(), SlotIdle);
    // Paid spins are worked out from the remaining count. If 92 are left, 8 were paid, and more
    // than 8 starts show that free spins ran outside the count.
    const int paid = 100 - pace().getAutoplay().getSpinsLeft();
    EXPECT_GT(slot()->getSpinsStarted(), paid) << "free spins ran and were not counted";
}

TEST_F(PaceTest, AWinAboveTheChosenMultipleStopsTheRun) {
    openCraftedMachine(kBigWinStrips, 20, kBigWinPays);
    // The crafted win of 50 total bets is well above 10, so the run ends after its first spin with
    // 9 left.
    pace().settings().stopOnWinTimes = 10;
    pace().startAutoplay(10);
    ASSERT_TRUE(runUntilAutoplayStops());
    EXPECT_EQ(pace().getAutoplay().getLastStop(), Stop::BigWin);
    EXPECT_EQ(pace().getAutoplay().getSpinsLeft(), 9);
}

TEST_F(PaceTest, TheBalanceLimitAndShortCoinsStopTheRun) {
    openCraftedMachine(kNoWinStrips, 20, {});
    const double bet = slot()->getTotalBet();
    // Three bets to start with and a limit of 75 percent put the line at 2.25 bets. After one
    // losing spin 2 bets remain, which is below it.
    setPlayer(3 * bet, 100);
    pace().settings().stopBelowPercent = 75;
    pace().startAutoplay(10);
    ASSERT_TRUE(runUntilAutoplayStops());
    EXPECT_EQ(pace().getAutoplay().getLastStop(), Stop::Balance);
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), 2 * bet) << "one spin, then below three quarters";

    // With the limit off, the remaining 2 bets pay for two more spins, and the third cannot be
    // charged.
    pace().settings().stopBelowPercent = 0;
    pace().startAutoplay(10);
    ASSERT_TRUE(runUntilAutoplayStops());
    EXPECT_EQ(pace().getAutoplay().getLastStop(), Stop::CoinsShort);
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), 0);
    EXPECT_EQ(screen()->getbuyView(), nullptr) << "the run stops; it does not open the shop by itself";
}

TEST_F(PaceTest, ADialogLeavingAndTheBackgroundStopTheRun) {
    openCraftedMachine(kNoWinStrips, 20, {});
    pace().startAutoplay(10);
    advance(0.1);
    screen()->actionBuyCoin(nullptr);
    advance(1.0 / 60);
    EXPECT_EQ(pace().getAutoplay().getLastStop(), Stop::Dialog);
    // Takes the shop away and lets the interrupted spin finish, so the next run starts from rest
    // and its stop reason is its own.
    screen()->getbuyView()->getLayer()->removeFromParent();
    ASSERT_TRUE(runUntilIdle());

    pace().startAutoplay(10);
    advance(0.1);
    GameStartup::applicationDidEnterBackground();
    advance(0.5);
    GameStartup::applicationWillEnterForeground();
    advance(1.0 / 60);
    EXPECT_EQ(pace().getAutoplay().getLastStop(), Stop::Background);
    ASSERT_TRUE(runUntilIdle());

    // The reference is taken now because pace() goes through screen(), which is null once the pay
    // table is on top, while the covered machine still exists beneath it.
    PlayPace& machinePace = pace();
    machinePace.startAutoplay(10);
    advance(0.1);
    ASSERT_TRUE(runUntilIdle());
    screen()->actionPaytable(nullptr);
    advance(1.0 / 60);
    EXPECT_EQ(screen(), nullptr) << "the pay table covers the machine";
    EXPECT_EQ(machinePace.getAutoplay().getLastStop(), Stop::Left);
}

TEST_F(PaceTest, ThePanelCyclesTheStopRulesAndKeepsThem) {
    press("autoplay");
    auto value = [&](const char* name) { return dynamic_cast<engine::Label*>(find(name))->getString(); };
    EXPECT_EQ(value("autoplayStopFeatureValue"), "OFF");
    press("autoplayStopFeature");
    EXPECT_EQ(value("autoplayStopFeatureValue"), "ON");
    press("autoplayStopWin");
    EXPECT_EQ(value("autoplayStopWinValue"), "x10 BET");
    press("autoplayStopBalance");
    // The balance is changed between the two presses, so 4,000 shows that the label uses the coins
    // held at the second press, when the choice reaches 50 percent.
    setPlayer(8000, 100);
    press("autoplayStopBalance");
    EXPECT_EQ(value("autoplayStopBalanceValue"), "4,000") << "half of 8,000";
    // Loaded afresh from the store, which proves each press saved its rule without a run being
    // started.
    EXPECT_EQ(PaceSettings::load().stopBelowPercent, 50);
    EXPECT_TRUE(PaceSettings::load().stopOnFeature);
    EXPECT_EQ(PaceSettings::load().stopOnWinTimes, 10);
    press("autoplayClose");
    EXPECT_EQ(find("autoplayPanel"), nullptr);
    EXPECT_FALSE(pace().getAutoplay().isRunning());
}

// The back key closes the slot screen's own pop-ups first, one a press, and Space does
// not spin beneath them.
TEST_F(PaceTest, TheBackKeyClosesTheAutoplayPanelTheBoosterAndTheLevelUp) {
    engine::KeypadDispatcher& keys = engine::Director::shared().getKeypadDispatcher();
    press("autoplay");
    key(engine::Key::Space);
    EXPECT_EQ(slot()->getstate(), SlotIdle) << "no spin under the panel";
    // A true result means a pop-up took the back key, so it goes no further.
    EXPECT_TRUE(keys.dispatchBackClicked());
    EXPECT_EQ(find("autoplayPanel"), nullptr);
    EXPECT_FALSE(pace().getAutoplay().isRunning());

    press("booster");
    EXPECT_TRUE(keys.dispatchBackClicked());
    EXPECT_EQ(find("boosterDialog"), nullptr);

    screen()->levelUp(3, 300, -1);
    EXPECT_TRUE(keys.dispatchBackClicked());
    // The screen keeps the level-up dialog object after closing it, so the check is that it has no
    // parent rather than that it is gone.
    EXPECT_EQ(screen()->getLevelUpDialog()->getParent(), nullptr);
    EXPECT_EQ(host.count("easyJavaCall", "keybackclicked"), 0u) << "the quit question waits for a back key with no pop-up";
}

TEST(PaceSettingsStore, ValuesOutsideTheChoicesReadAsOff) {
    testsupport::TempDir dir;
    engine::SettingsStore& store = engine::SettingsStore::shared();
    // This test has no slot screen; it points the shared store at a file in its own temporary
    // directory, so nothing is stored at first.
    store.open(dir.file("Settings.plist"));
    EXPECT_FALSE(PaceSettings::load().turbo) << "nothing stored: all off";
    // 7 and -50 are not among the offered choices and must read as 0, which means off, rather than
    // being rounded to a neighbour. The text "true" still reads as a set flag.
    store.setIntegerForKey("autoplayStopOnWinTimes", 7);
    store.setIntegerForKey("autoplayStopBelowPercent", -50);
    store.setStringForKey("turboOn", "true");
    const PaceSettings read = PaceSettings::load();
    EXPECT_TRUE(read.turbo);
    EXPECT_EQ(read.stopOnWinTimes, 0);
    EXPECT_EQ(read.stopBelowPercent, 0);
    // The choices form a ring: 10 follows off, and after 100, the last, comes off again.
    EXPECT_EQ(PaceSettings::nextChoice(PaceSettings::winTimesChoices(), 0), 10);
    EXPECT_EQ(PaceSettings::nextChoice(PaceSettings::winTimesChoices(), 100), 0);
}

// ---- Keys -------------------------------------------------------------------------------

TEST_F(PaceTest, SpaceAndEnterPressSpinButNotUnderADialog) {
    key(engine::Key::Space);
    EXPECT_TRUE(slot()->isDropping()) << "Space spins";
    key(engine::Key::Enter);
    EXPECT_FALSE(slot()->isDropping()) << "Enter lands the reels";
    ASSERT_TRUE(runUntilIdle());

    press("booster");
    const int spins = slot()->getSpinsStarted();
    key(engine::Key::Space);
    EXPECT_EQ(slot()->getSpinsStarted(), spins) << "the booster dialog is open";
    press("boosterClose");
    // Once the dialog is closed the same keys spin again, so the block lasted only as long as the
    // dialog.
    key(engine::Key::Enter);
    EXPECT_EQ(slot()->getSpinsStarted(), spins + 1);
    ASSERT_TRUE(runUntilIdle());

    // The slot is kept by pointer because slot() can no longer be reached through the screen after
    // the pay table covers it, yet its spin count must still be read.
    Slot* machine = slot();
    const int before = machine->getSpinsStarted();
    screen()->actionPaytable(nullptr);
    advance(1.0 / 60);
    key(engine::Key::Space);
    EXPECT_EQ(machine->getSpinsStarted(), before) << "the pay table covers the machine";
}

}  // namespace
}  // namespace slotscreentest
