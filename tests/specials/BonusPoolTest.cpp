// The diamond pool: the jackpot and the diamond's chance, the five hours in wall-clock
// time across widgets, expiry found when the widget is built and while it is shown,
// the fifth diamond paying at once, the advert paying again, and diamonds won on the
// reels flying into the widget.
#include <gtest/gtest.h>

#include <ostream>

#include "Classes/core/User.h"
#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "tests/specials/SpecialsFixture.h"

namespace specialstest {
namespace {

// Runs the diamond pool widget of a real machine against saved player state. Tests write the
// player's diamonds, start time and bets first and open the machine afterwards, because the widget
// works out expiry, remaining time and jackpot from that state as it is built. From there a
// diamond arrives either by a direct call to findOneDiamond or by spinning the reels. The results
// are read in three places: the player's saved values, the widget's labels and clock, and the wins
// and tips the screen recorded.
constexpr long long kFiveHours = BonusPool::kPoolSeconds;

class BonusPoolTest : public SpecialsTest {
protected:
    void SetUp() override {
        SpecialsTest::SetUp();
        writeQuietMachine();
        setSpecialValue("BONUS", "InitBonus", "5000");
    }
    // Call this before openMachine, since the widget looks at the start time while it is built.
    // The start is now, cut to whole seconds, minus secondsAgo: 60 gives a pool with 17940 of its
    // 18000 seconds left. The spin count of 7 is just a value other than zero, so that a test can
    // see it being reset.
    void holdPool(int diamonds, long long secondsAgo, double bets) {
        player()->setnumOfDiamond(diamonds);
        player()->setbeginCollectDiamondTime(static_cast<long long>(engine::Clock::now()) - secondsAgo);
        player()->setuserBetInDiamondBonus(bets);
        player()->setuserBonusPoolSpinCount(diamonds > 0 ? 7 : 0);
    }
    BonusPool* pool() { return screen_->pool.get(); }
    // Adds one for each diamond node that is visible, so it tells what the widget draws, which can
    // differ from the count the player holds.
    int shownDiamonds() {
        int n = 0;
        for (int i = 0; i < BonusPool::kDiamonds; ++i) n += pool()->getDiamond(i)->isVisible();
        return n;
    }
};

// The base is the 5000 that SetUp writes. Bets of 4000 or exactly 5000 do not exceed it, so the
// jackpot stays 5000; 6000 does, giving 5000 + 6000 = 11000. With 6000.9 the result is still
// 11000, so fractions of a coin are dropped.
struct JackpotCase {
    double bets;
    double jackpot;
    // GoogleTest finds this friend through the type of its argument and uses it to print the case
    // in a failure, in place of raw bytes.
    friend void PrintTo(const JackpotCase& c, std::ostream* os) { *os << "bets " << c.bets << " pay " << c.jackpot; }
};

class BonusPoolJackpotTest : public BonusPoolTest, public ::testing::WithParamInterface<JackpotCase> {};

TEST_P(BonusPoolJackpotTest, TheJackpotIsTheBaseOrTheBaseAndTheBetsOnceTheyExceedIt) {
    // Sixty seconds old, the pool is far from expiry, so the held bets still count towards the
    // jackpot.
    holdPool(2, 60, GetParam().bets);
    ASSERT_NE(openMachine(), nullptr);
    EXPECT_DOUBLE_EQ(slot_->getBonusCoins(), GetParam().jackpot);
    EXPECT_EQ(pool()->getAmountLabel()->getString(), std::to_string(static_cast<long long>(GetParam().jackpot)));
}

INSTANTIATE_TEST_SUITE_P(Bets, BonusPoolJackpotTest,
                         ::testing::Values(JackpotCase{4000, 5000}, JackpotCase{5000, 5000}, JackpotCase{6000, 11000},
                                           JackpotCase{6000.9, 11000}));

// With no diamond the chance is Diamond1 (60) and with one it is Diamond2 (40), however large the
// bets: the 90000 changes nothing. From two diamonds on the bets decide: two diamonds give 2
// without bets and 5 at 35000. The 16 at 200000 is still 16 at 1e9, so huge bets do not push it
// higher.
struct ChanceCase {
    int diamonds;
    double bets;
    int percent;
    friend void PrintTo(const ChanceCase& c, std::ostream* os) {
        *os << c.diamonds << " diamonds, bets " << c.bets << ": " << c.percent << "%";
    }
};

class BonusPoolChanceTest : public BonusPoolTest, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(BonusPoolChanceTest, TheDiamondsChanceFollowsTheDiamondsHeldAndTheBets) {
    // The two settings differ from each other and from the later percentages, so a result shows
    // which one was used. They have to be written before the machine opens.
    setSpecialValue("BONUS", "Diamond1", "60");
    setSpecialValue("BONUS", "Diamond2", "40");
    holdPool(GetParam().diamonds, 60, GetParam().bets);
    ASSERT_NE(openMachine(), nullptr);
    EXPECT_EQ(slot_->getBonusProbability(), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Pools, BonusPoolChanceTest,
                         ::testing::Values(ChanceCase{0, 0, 60}, ChanceCase{1, 90000, 40}, ChanceCase{2, 0, 2},
                                           ChanceCase{2, 35000, 5}, ChanceCase{4, 200000, 16}, ChanceCase{3, 1e9, 16}));

// The cases sit on both sides of the limit: an age of exactly 18000 seconds is expired, 17999 is
// not. The case a day past the limit checks that a long absence is no different.
struct ExpiryCase {
    long long secondsAgo;
    bool expired;
    friend void PrintTo(const ExpiryCase& c, std::ostream* os) {
        *os << "first diamond " << c.secondsAgo << " s ago" << (c.expired ? ", expired" : "");
    }
};

class BonusPoolExpiryTest : public BonusPoolTest, public ::testing::WithParamInterface<ExpiryCase> {};

// A widget built with zero seconds left empties the pool straight away. This is stricter than the
// running clock, which shows 00:00 for a second before the pool is lost.
TEST_P(BonusPoolExpiryTest, APoolFiveHoursOldIsEmptyWhenTheWidgetIsBuilt) {
    holdPool(3, GetParam().secondsAgo, 9000);
    ASSERT_NE(openMachine(), nullptr);
    if (GetParam().expired) {
        EXPECT_EQ(player()->getnumOfDiamond(), 0);
        EXPECT_EQ(player()->getuserBetInDiamondBonus(), 0) << "the bets are lost";
        EXPECT_EQ(player()->getuserBonusPoolSpinCount(), 0);
        // An empty pool shows the full five hours with the clock stopped, so the text alone cannot
        // tell it from a pool that has just begun.
        EXPECT_EQ(pool()->getTimeLabel()->getString(), "05:00:00");
        EXPECT_FALSE(pool()->isClockRunning());
        EXPECT_EQ(pool()->getAmountLabel()->getString(), "0");
        EXPECT_EQ(shownDiamonds(), 0);
    } else {
        EXPECT_EQ(player()->getnumOfDiamond(), 3);
        // An exact comparison: the youngest surviving age but one, 17999 seconds, must leave 1
        // second, not 0 or 2.
        EXPECT_EQ(pool()->getRemainingSeconds(), kFiveHours - GetParam().secondsAgo);
        EXPECT_TRUE(pool()->isClockRunning());
        EXPECT_EQ(shownDiamonds(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Ages, BonusPoolExpiryTest,
                         ::testing::Values(ExpiryCase{kFiveHours, true}, ExpiryCase{kFiveHours + 86400, true},
                                           ExpiryCase{kFiveHours - 1, false}, ExpiryCase{60, false}));

// Two seconds are left at the start. Reads at 1.05, 2.05 and 3.05 seconds fall just after a tick,
// so rounding in the frame steps cannot move them to the wrong side of it.
TEST_F(BonusPoolTest, TheClockCountsDownAndThePoolIsLostOneSecondAfterZero) {
    holdPool(2, kFiveHours - 2, 9000);
    ASSERT_NE(openMachine(), nullptr);
    EXPECT_EQ(pool()->getTimeLabel()->getString(), "00:02");
    advance(1.05);
    EXPECT_EQ(pool()->getTimeLabel()->getString(), "00:01");
    advance(1.0);
    EXPECT_EQ(pool()->getTimeLabel()->getString(), "00:00");
    // At 00:00 the diamonds are still held; the next tick is what clears them.
    EXPECT_EQ(player()->getnumOfDiamond(), 2);
    advance(1.0);
    EXPECT_EQ(player()->getnumOfDiamond(), 0);
    EXPECT_EQ(player()->getuserBetInDiamondBonus(), 0);
    EXPECT_EQ(shownDiamonds(), 0);
    EXPECT_EQ(pool()->getTimeLabel()->getString(), "05:00:00");
    EXPECT_FALSE(pool()->isClockRunning());
    EXPECT_TRUE(screen_->poolWins.empty()) << "a lost pool pays nothing";
}

// Four seconds are left, so the pool is lost on the fifth. The read at 2.05 seconds must show
// 00:02, and the one at 5.05 comes just after the loss, with the machine's scene still covered.
TEST_F(BonusPoolTest, TheClockKeepsCountingWhileAScreenIsPushedOverTheMachine) {
    holdPool(2, kFiveHours - 4, 9000);
    ASSERT_NE(openMachine(), nullptr);
    engine::Director& director = engine::Director::shared();
    engine::Scene* machine = director.getRunningScene();
    director.pushScene(engine::Scene::create());  // a pay table or double-up over the machine
    advance(2.05);
    // Without this check a push that had no effect would let the test pass on an ordinary running
    // scene.
    ASSERT_NE(director.getRunningScene(), machine);
    EXPECT_EQ(pool()->getTimeLabel()->getString(), "00:02");
    advance(3.0);
    EXPECT_EQ(player()->getnumOfDiamond(), 0) << "the pool runs out under the pushed screen too";
    director.popScene();
    advance(0.1);
    EXPECT_EQ(director.getRunningScene(), machine);
    EXPECT_EQ(pool()->getTimeLabel()->getString(), "05:00:00");
    EXPECT_FALSE(pool()->isClockRunning());
}

TEST(BonusPoolClockText, ShowsMinutesBelowAnHourThenHoursThenDays) {
    // The pairs stand at the edges where the format changes: 3599 is 59:59 but 3600 is 01:00:00,
    // and 86399 is 23:59:59 but 86400 is 1 Day. 172800 checks the plural.
    const std::pair<int, const char*> cases[] = {{18000, "05:00:00"}, {3600, "01:00:00"}, {3599, "59:59"},
                                                 {0, "00:00"},        {86400, "1 Day"},   {172800, "2 Days"},
                                                 {86399, "23:59:59"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(BonusPool::clockText(seconds), text) << seconds;
}

TEST_F(BonusPoolTest, TheFirstDiamondStartsTheFiveHoursMeasuredInWallClockTime) {
    ASSERT_NE(openMachine(), nullptr);
    EXPECT_FALSE(pool()->isClockRunning());
    // Hands the widget a diamond directly, so that no spin or bet takes part and the amount shown
    // is the bare base of 5000.
    pool()->findOneDiamond();
    EXPECT_EQ(player()->getnumOfDiamond(), 1);
    EXPECT_EQ(player()->getbeginCollectDiamondTime(), static_cast<long long>(engine::Clock::now()));
    EXPECT_EQ(player()->getuserBonusPoolSpinCount(), 1);
    EXPECT_TRUE(pool()->isClockRunning());
    EXPECT_EQ(pool()->getAmountLabel()->getString(), "5000");
    // Away from the machine for four hours: the next widget starts with one hour left.
    closeMachine();
    // No widget exists while the clock moves, so the hour that is left, 18000 - 14400 = 3600
    // seconds, can only come from the start time saved with the player.
    engine::Clock::advance(4 * 3600);
    ASSERT_NE(openMachine(), nullptr);
    EXPECT_EQ(pool()->getRemainingSeconds(), 3600);
    EXPECT_EQ(pool()->getTimeLabel()->getString(), "01:00:00");
    EXPECT_EQ(shownDiamonds(), 1);
}

// shown is both the single amount reported to the screen and the player's whole gain: 5000 + 6000
// = 11000, or 22000 when the advert pays it again. With an advert ready, an empty report stands
// for a player who declines, and the test taps adCancel.
struct PayoutCase {
    const char* report;  // "" with no advert ready
    bool advertReady;
    int shown;
    friend void PrintTo(const PayoutCase& c, std::ostream* os) {
        *os << (c.advertReady ? "advert ready" : "no advert") << " report \"" << c.report << "\" shows " << c.shown;
    }
};

class BonusPoolPayoutTest : public BonusPoolTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(BonusPoolPayoutTest, TheFifthDiamondPaysAtOnceAndAWatchedAdvertPaysAgain) {
    const PayoutCase& c = GetParam();
    if (c.advertReady) host.answer("is_ad_loaded", "true");
    const std::string report = c.report;
    // Plays the host's part: as soon as the game asks for the advert, the report goes back. The
    // lambda holds its own copy of the text.
    host.react("watchRewardAD", [report](const testsupport::ScriptedHost::Call&) {
        testsupport::ScriptedHost::sendReport("watchAdComplete", report);
    });
    holdPool(4, 600, 6000);
    ASSERT_NE(openMachine(), nullptr);
    const double coins = player()->getUserCoins();
    pool()->findOneDiamond();
    // Read before any frame runs, so the payment has to happen inside findOneDiamond itself.
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins + 11000) << "paid before any answer";
    EXPECT_EQ(player()->getnumOfDiamond(), 0);
    EXPECT_EQ(player()->getuserBonusPoolSpinCount(), 0);
    EXPECT_EQ(player()->getuserBetInDiamondBonus(), 6000) << "kept until the dialog has read it";
    EXPECT_EQ(shownDiamonds(), 0);
    EXPECT_EQ(pool()->getAmountLabel()->getString(), "0");
    EXPECT_FALSE(pool()->isClockRunning());
    advance(0.2);
    if (c.advertReady) {
        ASSERT_TRUE(isShown("adWatch")) << "the offer of a second payment";
        ASSERT_TRUE(isShown("adPrize")) << "the offer says what it pays again";
        EXPECT_EQ(static_cast<engine::Label*>(find("adPrize"))->getString(), "Your prize: 11000 coins");
        // The screen hears of the win only after the offer is answered, although the coins are
        // already paid.
        EXPECT_TRUE(screen_->poolWins.empty());
        tap(std::string(c.report).empty() ? "adCancel" : "adWatch");
        advance(0.1);
    }
    // One entry with the total: a doubled pool is reported as 22000, not as 11000 twice.
    EXPECT_EQ(screen_->poolWins, std::vector<int>{c.shown});
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins + c.shown);
    EXPECT_EQ(pool()->getdoubled(), c.shown == 22000);
    EXPECT_EQ(player()->getuserBetInDiamondBonus(), 0);
    EXPECT_FALSE(isShown("adWatch"));
}

INSTANTIATE_TEST_SUITE_P(Answers, BonusPoolPayoutTest,
                         ::testing::Values(PayoutCase{"true", true, 22000}, PayoutCase{"false", true, 11000},
                                           PayoutCase{"", true, 11000}, PayoutCase{"", false, 11000}));

// With both chances at 100, the first two spins each bring a diamond. The first starts the pool;
// the second shows a bet feeding a pool that already collects.
TEST_F(BonusPoolTest, DiamondsOnTheReelsFlyIntoThePoolAndBetsFeedItWhileItCollects) {
    forceSpecial("BONUS");
    setSpecialValue("BONUS", "Diamond1", "100");
    setSpecialValue("BONUS", "Diamond2", "100");
    ASSERT_NE(openMachine(), nullptr);
    ASSERT_TRUE(spin());
    ASSERT_TRUE(runUntil([this] { return slot_->getdiamondBigSymbol()->isVisible(); }));
    EXPECT_EQ(player()->getuserBetInDiamondBonus(), 0) << "no pool collects before the first diamond";
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(slot_->getdiamondBigSymbol()->isVisible());
    // The hidden symbol keeps its last position, so the end of its flight can still be read once
    // the machine is idle.
    const engine::Rect widget = pool()->getBoundingBox();
    EXPECT_NEAR(slot_->getdiamondBigSymbol()->getPositionX(), widget.midX(), 0.5) << "it lands in the widget's middle";
    EXPECT_NEAR(slot_->getdiamondBigSymbol()->getPositionY(), widget.midY(), 0.5);
    EXPECT_EQ(player()->getnumOfDiamond(), 1);
    EXPECT_TRUE(pool()->isClockRunning());
    advance(0.3);
    EXPECT_EQ(screen_->tips, std::vector<std::string>{"bonusPoolMan"});

    ASSERT_TRUE(spin());
    // Checked right after the spin starts: a tenth of the bet goes in at once, without waiting for
    // the reels to stop.
    EXPECT_DOUBLE_EQ(player()->getuserBetInDiamondBonus(), 0.1 * slot_->getTotalBet());
    EXPECT_EQ(player()->getuserBonusPoolSpinCount(), 2);
    ASSERT_TRUE(runUntilIdle());
    advance(0.3);
    EXPECT_EQ(player()->getnumOfDiamond(), 2);
    EXPECT_EQ(shownDiamonds(), 2);
    EXPECT_EQ(screen_->tips.size(), 1u) << "the tip follows the first diamond only";
    EXPECT_EQ(screenSound("diamond_out.wav"), 2);
    EXPECT_EQ(screenSound("diamond_fly.wav"), 2);
}

TEST_F(BonusPoolTest, TheFifthDiamondFromTheReelsPaysTheFullPool) {
    forceSpecial("BONUS");
    // Four diamonds and a large pool: 16 % a spin, so one comes within a few dozen.
    holdPool(4, 3600, 1e6);
    ASSERT_NE(openMachine(), nullptr);
    EXPECT_EQ(shownDiamonds(), 4);
    double jackpot = 0;
    // The fifth diamond resets the count to 0, which ends the loop. At 16 % a spin, 80 spins
    // without a diamond have a chance of 0.84^80, less than one in a million.
    for (int spins = 0; spins < 80 && player()->getnumOfDiamond() == 4; ++spins) {
        ASSERT_TRUE(spin());
        jackpot = slot_->getBonusCoins();  // every paid spin adds a tenth of its bet
        // Running out of the four seconds is an ordinary result here, a spin without a diamond, so
        // it is stored and not asserted.
        const bool diamond = runUntil([this] { return slot_->getdiamondBigSymbol()->isVisible(); }, 4);
        if (diamond) {
            advance(1.45);  // on its way from the grid's centre to the pool
            screenshot("bonus_pool_full");
        }
        ASSERT_TRUE(runUntilIdle());
    }
    ASSERT_EQ(player()->getnumOfDiamond(), 0) << "no diamond in 80 spins";
    advance(0.2);
    EXPECT_GT(jackpot, 5000 + 1e6);
    // The value kept from the last spin is the one paid, cut to whole coins. Reading it after the
    // loop would be too late, as the pool is empty by then.
    EXPECT_EQ(screen_->poolWins, std::vector<int>{static_cast<int>(jackpot)});
    EXPECT_EQ(player()->getuserBetInDiamondBonus(), 0);
}

}  // namespace
}  // namespace specialstest
