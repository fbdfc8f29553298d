// A Lucky Mode run on the headless machine of the slot suites: the clock the first
// paid spin starts, what counts towards the run, when a run whose time is up ends,
// what the end hands to the profile, replay and leaving.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Value.h"
#include "engine/scene/Director.h"
#include "server/RunBounds.h"
#include "tests/slot/CraftedMachine.h"
#include "tests/slot/MachineFixture.h"

namespace {

constexpr int SC = SymbolID::Scatter;

User* player() {
    return Game::sharedGame()->getUser();
}

// The slot screen's side of a run: a clock the test runs out by hand.
class RunScreen : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    // Nothing counts down here: the duration and the callback are only recorded, and the clock is
    // left paused until resumeMatchClock. The callback is kept after it fires, so a test can let
    // the same clock expire twice.
    void resetMatchClock(float seconds, std::function<void()> onTimeUp) override {
        clockSeconds = seconds;
        clockPaused = true;
        timeUp_ = std::move(onTimeUp);
        ++resets;
    }
    void pauseMatchClock() override { clockPaused = true; }
    void resumeMatchClock() override {
        clockPaused = false;
        ++resumes;
    }
    void showAskUserName() override { ++askedName; }
    void showRankingList() override { ++rankings; }
    // The clock reaches zero.
    void runOut() {
        // Calling an empty std::function throws, so a test that runs the clock out before any
        // reset fails here instead. The assertion leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(timeUp_);
        timeUp_();
    }

    // A value of -1 means no reset has reached this screen yet.
    float clockSeconds = -1;
    bool clockPaused = false;
    int resets = 0, resumes = 0, askedName = 0, rankings = 0;

private:
    std::function<void()> timeUp_;
};

// Runs the machine without a real screen: RunScreen replaces the recorder of the base fixture, the
// tests craft the reels, and the end of a run is read from the screen's counters and from the
// player's profile.
class LuckyModeRunTest : public slottest::MachineFixture {
protected:
    // The base SetUp goes first because layer_ is needed to build the screen. The totals start at
    // 1000 and 500, not at zero, so that a run added to them can be told from a run that
    // overwrites them.
    void SetUp() override {
        MachineFixture::SetUp();
        auto screen = std::make_unique<RunScreen>(layer_.get());
        // The raw pointer is taken before the move, which empties the local unique_ptr. screen_
        // owns the object from then on, so run is valid only as long as screen_ keeps it.
        run = screen.get();
        screen_ = std::move(screen);
        ZephConfig::sharedConfig()->setUserName(engine::String::create("Ada"));
        player()->setisNeedUploadMatchScore(false);
        player()->setTotalMatchModeBet(1000);
        player()->setTotalMatchModeWin(500);
    }

    // Lucky Mode reels, lines and pays (the machine's own file is untouched).
    void writeMatchMode(const std::vector<std::vector<int>>& strips, int lines,
                        const std::vector<std::pair<int, std::vector<double>>>& pays) {
        // The match dictionary is edited as a part of root, and root is then written out whole, so
        // the other entries of the file survive. Call this before openMachine, as the tests do, so
        // that the machine opens on the crafted reels.
        engine::Dictionary* root = SlotDataManager::shared()->getMatchModeData();
        ASSERT_NE(root, nullptr);
        engine::Dictionary* match = root->dictionaryForKey("MatchMode");
        slottest::setCraftedReels(match, strips, lines, pays);
        ASSERT_TRUE(
            engine::plist::writeToFile(root, engine::FileUtils::shared().fullPathForFilename("MatchModeData.plist")));
        writeNoSpecialSymbols();
    }
    // A machine on which no line ever wins.
    void writeLosingMachine() { writeMatchMode({{1, 1, 1}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}}, 20, {}); }

    // Plays one whole spin. A machine that is still busy gives false without a new spin, so
    // callers wrap this in ASSERT_TRUE.
    bool spin() {
        if (slot_->getstate() != SlotIdle) return false;
        slot_->slotSpin();
        return runUntilIdle();
    }
    // A run ends either on the ranking list or, for a player without a name, on the question for
    // one. The sum therefore counts ends whichever way they went.
    int ends() const { return run->rankings + run->askedName; }

    RunScreen* run = nullptr;
};

TEST_F(LuckyModeRunTest, TheClockWaitsPausedForTheFirstPaidSpin) {
    writeLosingMachine();
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    EXPECT_EQ(run->resets, 1);
    EXPECT_FLOAT_EQ(run->clockSeconds, 180);
    EXPECT_TRUE(run->clockPaused);
    EXPECT_FALSE(slot_->getIsMatchModeStart());

    // A clock that fires before any spin ends nothing: a run never spun never ends.
    run->runOut();
    EXPECT_EQ(ends(), 0);
    EXPECT_FALSE(player()->getisNeedUploadMatchScore());

    // The first spin resumes the clock and the second must leave it alone, so resumes stays at 1
    // while the run bet grows by one total bet for each of the two spins.
    ASSERT_TRUE(spin());
    EXPECT_TRUE(slot_->getIsMatchModeStart());
    EXPECT_FALSE(run->clockPaused);
    ASSERT_TRUE(spin());
    EXPECT_EQ(run->resumes, 1) << "only the first paid spin starts the clock";
    EXPECT_FLOAT_EQ(slot_->getMatchModeBetCoins(), 2 * slot_->getTotalBet());
}

TEST_F(LuckyModeRunTest, NoSpinCycleIsQuickerThanTheServerCounts) {
    // The server allows the largest bet once per shortest spin cycle in a run's time;
    // a cycle the game plays faster would make an honest run's bet look forged.
    writeLosingMachine();
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    engine::Director& director = engine::Director::shared();
    for (int cycle = 0; cycle < 5; ++cycle) {
        ASSERT_EQ(slot_->getstate(), SlotIdle);
        slot_->slotSpin();
        // Frames are stepped by hand because their number is the measurement: steps times the
        // fixed step is the length of the cycle in game seconds. The bound of 6000 keeps a machine
        // that never comes to rest from hanging the test.
        int steps = 0;
        while (slot_->getstate() != SlotIdle && steps < 6000) {
            director.step(engine::Director::kFixedStep);
            ++steps;
        }
        EXPECT_GE(steps * engine::Director::kFixedStep, quillserver::RunBounds::kDefaultShortestSpinSeconds)
            << "cycle " << cycle;
    }
}

TEST_F(LuckyModeRunTest, TimeUpWhileIdleEndsTheRunAtOnceIntoTheProfile) {
    struct Case {
        const char* name;
        int asked, rankings;
    };
    // A named player goes straight to the ranking list, and one with an empty name is asked for it
    // first. What reaches the profile is the same in both cases.
    for (const Case& c : {Case{"Ada", 0, 1}, Case{"", 1, 0}}) {
        ZephConfig::sharedConfig()->setUserName(engine::String::create(c.name));
        writeLosingMachine();
        ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
        // The same screen and profile serve both cases, so the counters and totals of the first
        // are put back before the second is measured.
        run->askedName = run->rankings = 0;
        player()->setTotalMatchModeBet(1000);
        player()->setTotalMatchModeWin(500);
        player()->setisNeedUploadMatchScore(false);
        // Saving the lowered flag first means that the stored value read further down can only be
        // true if the end of the run saved it.
        Game::sharedGame()->save();
        ASSERT_TRUE(spin());
        // The losing machine pays nothing, so the win is set by hand: 500 already in the profile
        // plus 250 gives the 750 expected below.
        slot_->setMatchModeWinCoins(250);
        const float bet = slot_->getMatchModeBetCoins();
        run->runOut();
        EXPECT_EQ(run->askedName, c.asked) << c.name;
        EXPECT_EQ(run->rankings, c.rankings) << c.name;
        EXPECT_DOUBLE_EQ(player()->getMatchModeBetCoins(), bet);
        EXPECT_DOUBLE_EQ(player()->getMatchModeWinCoins(), 250);
        EXPECT_DOUBLE_EQ(player()->getTotalMatchModeBet(), 1000 + bet);
        EXPECT_DOUBLE_EQ(player()->getTotalMatchModeWin(), 750);
        EXPECT_TRUE(player()->getisNeedUploadMatchScore());
        EXPECT_TRUE(engine::SettingsStore::shared().getBoolForKey("isNeedUploadMatchScore")) << "saved at the end";
        EXPECT_FALSE(slot_->getIsMatchModeStart());
        // A second expiry of the same clock reports nothing twice.
        run->runOut();
        EXPECT_EQ(ends(), 1);
    }
}

TEST_F(LuckyModeRunTest, TimeUpDuringACascadeEndsTheRunAfterIt) {
    // Symbol 1 is on the first three reels only, so a line holds at most three of it, and the
    // third of its five pays is the only one that is not zero. A win is possible on any spin but
    // not certain, hence the loop of up to 60.
    writeMatchMode({{1, 6, 7}, {1, 6, 7}, {1, 8, 9}, {2, 3, 4}, {2, 3, 4}}, 20, {{1, {0, 0, 7, 0, 0}}});
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    bool ranOut = false;
    for (int spins = 0; spins < 60 && !ranOut; ++spins) {
        slot_->slotSpin();
        // The condition is checked while the spin is running, which lets the test act in the
        // middle of it. ranOut makes the clock expire once, although the recorded coin shower
        // still counts at later checks.
        ASSERT_TRUE(runUntil([&] {
            // The clock runs out the moment the first step has paid, mid-cascade.
            if (!ranOut && screen_->countStartingWith("showCoinShower") > 0) {
                ranOut = true;
                run->runOut();
                // EXPECT is used because an ASSERT returns without a value and cannot stand in a
                // lambda that returns bool.
                EXPECT_EQ(ends(), 0) << "the cascade is still running";
                EXPECT_TRUE(slot_->getIsMatchModeTimeUp());
            }
            return slot_->getstate() == SlotIdle;
        }));
        screen_->clear();
    }
    ASSERT_TRUE(ranOut) << "no spin paid a line";
    EXPECT_EQ(run->rankings, 1);
    EXPECT_GT(player()->getMatchModeWinCoins(), 0);
    // The profile must match the slot's final total, so coins paid by cascade steps after the
    // clock ran out count too.
    EXPECT_DOUBLE_EQ(player()->getMatchModeWinCoins(), slot_->getMatchModeWinCoins());
}

TEST_F(LuckyModeRunTest, TimeUpDuringFreeSpinsEndsTheRunAfterTheLastOne) {
    // The last reel has one scatter among 30 symbols, which keeps grants, and further grants
    // during the free spins, uncommon. The others cycle through 3 to 9: i = 6 gives 9 and i = 7
    // gives 3 again.
    std::vector<int> rare{SC};
    for (int i = 0; i < 29; ++i) rare.push_back(3 + i % 7);
    writeMatchMode({{1, 1, 1}, {2, 2, 2}, {SC, 3, 4}, {SC, 3, 4}, rare}, 20, {});
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    bool granted = false;
    float betAtGrant = 0;
    // The clock runs out at the first notice, after the paid spin's bet has been counted. Later
    // notices are ignored, so the time is up only once and betAtGrant keeps the bet of the paid
    // spins.
    screen_->onFreeSpinNotice = [&](int) {
        if (granted) return;
        granted = true;
        betAtGrant = slot_->getMatchModeBetCoins();
        run->runOut();
    };
    for (int spins = 0; spins < 200 && !granted; ++spins) {
        slot_->slotSpin();
        // Stops at the grant or at rest, whichever comes first. After a grant the free spins are
        // still to be played, which is why no end may have been counted yet.
        ASSERT_TRUE(runUntil([&] { return granted || slot_->getstate() == SlotIdle; }));
    }
    ASSERT_TRUE(granted);
    EXPECT_EQ(ends(), 0);
    ASSERT_TRUE(runUntilIdle(600));
    EXPECT_EQ(slot_->getrestOfFreeSpinTimes(), 0);
    EXPECT_EQ(run->rankings, 1) << "the run ends once, after the free spins";
    EXPECT_DOUBLE_EQ(player()->getMatchModeBetCoins(), betAtGrant) << "free spins add nothing to the run bet";
}

TEST_F(LuckyModeRunTest, ALostDoubleUpLowersTheRunWinBelowWhatTheReelsPaid) {
    writeMatchMode({{1, 6, 7}, {1, 6, 7}, {1, 8, 9}, {2, 3, 4}, {2, 3, 4}}, 20, {{1, {0, 0, 7, 0, 0}}});
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    // Stops at the first spin that wins, so lastWin is the stake a double-up would put at risk.
    for (int spins = 0; spins < 60 && slot_->getlastWin() <= 0; ++spins) ASSERT_TRUE(spin());
    ASSERT_GT(slot_->getlastWin(), 0);
    const float paid = slot_->getMatchModeWinCoins();
    // The double-up lost its stake, the whole last win.
    slot_->setMatchModeWinCoins(paid - slot_->getlastWin() - 100);
    run->runOut();
    // The lowered total must arrive as it stands. With 400 paid and a last win of 400, the run is
    // at -100, and the profile takes the negative figure.
    EXPECT_DOUBLE_EQ(player()->getMatchModeWinCoins(), paid - slot_->getlastWin() - 100);
    EXPECT_LT(player()->getMatchModeWinCoins(), paid);
}

TEST_F(LuckyModeRunTest, ReplayStartsAFreshRunAndKeepsTheProfileTotals) {
    writeLosingMachine();
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    ASSERT_TRUE(spin());
    run->runOut();
    // The totals are read after the run has been added to them, so any change below would come
    // from the replay itself.
    const double totalBet = player()->getTotalMatchModeBet();
    const double totalWin = player()->getTotalMatchModeWin();
    // Earlier screen calls are dropped so that each count of 1 below belongs to the replay alone.
    screen_->clear();

    slot_->matchModeReplay();
    EXPECT_FLOAT_EQ(slot_->getMatchModeBetCoins(), 0);
    EXPECT_FLOAT_EQ(slot_->getMatchModeWinCoins(), 0);
    // Opening the machine made the first reset and the replay makes the second.
    EXPECT_EQ(run->resets, 2);
    EXPECT_FLOAT_EQ(run->clockSeconds, 180);
    EXPECT_TRUE(run->clockPaused);
    EXPECT_EQ(slot_->getstate(), SlotIdle);
    EXPECT_EQ(screen_->count("slotSpinOverEnableButtons"), 1);
    EXPECT_EQ(screen_->count("doubleButtonDeactive"), 1);
    EXPECT_EQ(screen_->count("updateUI"), 1);
    EXPECT_DOUBLE_EQ(player()->getTotalMatchModeBet(), totalBet);
    EXPECT_DOUBLE_EQ(player()->getTotalMatchModeWin(), totalWin);

    ASSERT_TRUE(spin());
    EXPECT_FALSE(run->clockPaused) << "the next paid spin starts the clock again";
    EXPECT_EQ(run->resumes, 2);
}

TEST_F(LuckyModeRunTest, ARunLeftBeforeItsEndIsNotReported) {
    writeLosingMachine();
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    ASSERT_TRUE(spin());
    slot_->slotExit();
    EXPECT_TRUE(run->clockPaused);
    // The screen still holds the callback after the exit, so firing it shows that an abandoned run
    // ignores a late expiry. Its bet is not added either: the total stays at the 1000 from SetUp.
    run->runOut();
    EXPECT_EQ(ends(), 0);
    EXPECT_FALSE(player()->getisNeedUploadMatchScore());
    EXPECT_DOUBLE_EQ(player()->getTotalMatchModeBet(), 1000);
}

}  // namespace
