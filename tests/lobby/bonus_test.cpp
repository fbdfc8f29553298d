// The free bonus on the home screen: when it is ready, the countdown otherwise, a
// clock turned back, collecting, and the return to the foreground.
#include <gtest/gtest.h>

#include "Classes/core/GameStartup.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/TurnTableLayer.h"
#include "Classes/ui/Click.h"
#include "engine/core/Clock.h"
#include "engine/scene/Label.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

// The tests set the stored collection time directly and compare what the home screen makes of it
// with the fixed three hours, 10800 seconds.
class BonusTest : public LobbyTest {
protected:
    // The last collection `ago` seconds before now, then the lobby looks again.
    void collectedAgo(long long ago) {
        // A negative `ago` puts the collection in the future: -1 stores now + 1.
        ZephConfig::sharedConfig()->setLastBonusTime(engine::Clock::now() - ago);
        home()->refreshBonusClick();
    }
    bool collectShown() {
        engine::Node* button = node("collectBonusMenu");
        return button && button->isVisible();
    }
    // Reads the label without a null check, so the home screen must already be up.
    std::string countdownText() { return static_cast<engine::Label*>(node("bonusCountdown"))->getString(); }
};

// The remaining time is 10800 minus `ago`, except that the bonus is already ready with one second
// left: 10798 leaves 2 and counts down, while 10799 leaves 1 and shows the button. A countdown
// therefore never starts at 1.
TEST_F(BonusTest, ReadinessFollowsTheTimeSinceTheLastCollection) {
    startGame();
    struct Case {
        long long ago;
        bool ready;
        int remaining;
        const char* text;
    };
    const Case cases[] = {
        {10799, true, 0, nullptr},  // ready one second before the full three hours
        {10800, true, 0, nullptr},       {20000, true, 0, nullptr}, {10798, false, 2, "00:02"},  // two seconds to go
        {0, false, 10800, "03:00:00"},                                                           // just collected
        {7200, false, 3600, "01:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ago);
        collectedAgo(c.ago);
        EXPECT_EQ(home()->isBonusReady(), c.ready);
        EXPECT_EQ(collectShown(), c.ready);
        // A ready bonus stops the clock, so the remaining time and text of those rows are
        // placeholders and are not compared.
        if (c.ready) {
            EXPECT_TRUE(home()->getBonusClock()->isPaused());
        } else {
            EXPECT_FALSE(home()->getBonusClock()->isPaused());
            EXPECT_EQ(home()->getBonusClock()->getRemaining(), c.remaining);
            EXPECT_EQ(home()->getBonusClock()->getTotal(), 10800);
            EXPECT_EQ(countdownText(), c.text);
        }
    }
}

// The stored time now + 1 is replaced by now - 10800, yet this same refresh starts a full
// countdown instead of offering the bonus. Turning the clock back thus gains the player nothing at
// once.
TEST_F(BonusTest, AStoredTimeInTheFutureCountsAgainFromThreeHoursAgo) {
    startGame();
    const long long now = engine::Clock::now();
    collectedAgo(-1);
    EXPECT_EQ(ZephConfig::sharedConfig()->getLastBonusTime(), now - 10800);
    EXPECT_FALSE(collectShown());
    EXPECT_EQ(home()->getBonusClock()->getRemaining(), 10800);
    EXPECT_EQ(home()->getBonusClock()->getTotal(), 10800);

    // Kept at once: a restart reads the corrected time.
    ZephConfig::sharedConfig()->setLastBonusTime(0);
    // The zero was set in memory only, so loading brings back what the refresh saved. Had the
    // refresh not saved its correction, this would not read now - 10800.
    ZephConfig::sharedConfig()->loadState();
    EXPECT_EQ(ZephConfig::sharedConfig()->getLastBonusTime(), now - 10800);
}

// It is the countdown's callback that reveals the button. Starting from 10800 - 10797 = 3 seconds,
// the button is still hidden after 3.5 seconds and shows by 4.5.
TEST_F(BonusTest, TheCountdownShowsTheButtonWhenItRunsOut) {
    startGame();
    collectedAgo(10797);
    EXPECT_FALSE(collectShown());
    advance(3.5);  // 3, 2, 1 ... 0 shown, and the callback a second after 0
    EXPECT_FALSE(collectShown());
    advance(1.0);
    EXPECT_TRUE(collectShown());
    EXPECT_TRUE(home()->isBonusReady());
}

TEST_F(BonusTest, CollectingOpensTheWheelAndStartsAFullCountdownWhateverItPays) {
    startGame();
    collectedAgo(10799);
    ASSERT_TRUE(collectShown());
    // Taken before the tap, since collecting must store this very second.
    const long long now = engine::Clock::now();
    tapNode("collectBonus");

    EXPECT_FALSE(collectShown());
    EXPECT_EQ(ZephConfig::sharedConfig()->getLastBonusTime(), now);
    EXPECT_EQ(home()->getBonusClock()->getRemaining(), 10800);
    EXPECT_EQ(played("button.wav"), 1);
    ASSERT_NE(node("wheelFrame"), nullptr);

    // The wheel's spin and payout change nothing of the countdown.
    advance(1.0);
    tapNode("wheelSpin");
    advance(6.5);
    tapNode("tipsCentre");
    advance(0.1);
    EXPECT_EQ(node("wheelFrame"), nullptr);
    EXPECT_EQ(ZephConfig::sharedConfig()->getLastBonusTime(), now);
    EXPECT_FALSE(collectShown());
    // The three advances come to 7.6 seconds, so a countdown from 10800 may have lost up to eight
    // but must not have restarted or jumped.
    EXPECT_GE(home()->getBonusClock()->getRemaining(), 10792);
}

TEST_F(BonusTest, ReturningToTheForegroundWithTheBonusReadyShowsTheButton) {
    startGame();
    collectedAgo(100);
    ASSERT_FALSE(collectShown());
    GameStartup::applicationDidEnterBackground();
    // Moves the clock without running frames, so the countdown cannot tick down to its callback
    // and the return to the foreground has to find the bonus ready itself.
    engine::Clock::advance(10800);
    GameStartup::applicationWillEnterForeground();
    EXPECT_TRUE(collectShown());
    // The host's record is not cleared in this test, so the count spans the start as well as the
    // return.
    EXPECT_EQ(host.count("easyJavaCall", "checkservercmd"), 2u);
}

// Hours appear only from 3600 seconds on, and from 86400 the text is whole days rounded down:
// 172799 / 86400 gives 1, so it still reads "1 Day".
TEST(CountdownFormat, WholeSecondsAsTheClockReadsThem) {
    struct Case {
        int seconds;
        const char* text;
    };
    const Case cases[] = {{0, "00:00"},        {59, "00:59"},       {3599, "59:59"},  {3600, "01:00:00"},
                          {10800, "03:00:00"}, {86399, "23:59:59"}, {86400, "1 Day"}, {172799, "1 Day"},
                          {172800, "2 Days"},  {432000, "5 Days"}};
    for (const Case& c : cases) EXPECT_EQ(Click::format(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace lobbytest
