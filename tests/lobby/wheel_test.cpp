// The lucky wheel: sectors from the draw, the spin and where it stops, one spin only,
// the advert that doubles the prize, and the payout with its statistics.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/TurnTableLayer.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Sprite.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

class WheelTest : public LobbyTest {
protected:
    // Opens the wheel from the ready bonus with the draw fixed to `degrees`.
    TurnTableLayer* openWheel(uint32_t degrees) {
        // The source returns the same number on every call, so the result does not depend on how
        // many draws come before the one for the spin.
        engine::Random::setSource([degrees] { return degrees; });
        home()->actionCollectBonus(nullptr);
        advance(1.0);
        // wheelFrame must be on screen by now, as its parent is taken unchecked. The result is
        // null if that parent is not a TurnTableLayer.
        return dynamic_cast<TurnTableLayer*>(node("wheelFrame")->getParent());
    }
    // Gives an empty string while no prize is shown, so a comparison fails cleanly instead of
    // reading a null label.
    std::string prizeText() {
        auto* label = static_cast<ShadowLabelTTF*>(node("tipsText"));
        return label ? label->getString() : std::string();
    }
};

TEST(WheelSectors, TheDrawPicksTheSectorUnderThePointer) {
    struct Case {
        int degrees, sector;
    };
    // The pairs sit on both sides of sector borders. They fit (degrees + 1) / 30 in whole numbers,
    // modulo 12: 28 gives 29 / 30 = 0, 29 gives 1, and 359 gives 12, which wraps to 0.
    const Case cases[] = {{0, 0}, {28, 0}, {29, 1}, {58, 1}, {59, 2}, {149, 5}, {329, 11}, {358, 11}, {359, 0}};
    for (const Case& c : cases) EXPECT_EQ(TurnTableLayer::sectorForAngle(c.degrees), c.sector) << c.degrees;
}

TEST(WheelSectors, TheTurnStartsAheadAndComesBackToTheTarget) {
    // The three values fit 1 + 0.99 * (1 - t) * (1 - t): at 0.5 that is 1 + 0.2475. The end value
    // must be exactly 1, or the wheel would rest off its target.
    EXPECT_FLOAT_EQ(TurnTableLayer::spinEasing(0), 1.99f);
    EXPECT_FLOAT_EQ(TurnTableLayer::spinEasing(0.5f), 1.2475f);
    EXPECT_FLOAT_EQ(TurnTableLayer::spinEasing(1), 1);
}

TEST_F(WheelTest, ASpinPaysItsSectorAndStopsOnIt) {
    startGame();
    TurnTableLayer* wheel = openWheel(29);
    ASSERT_NE(wheel, nullptr);
    const double coins = user()->getUserCoins();
    const int count = user()->getTotalCollectBonusCount();
    tapNode("wheelSpin");
    EXPECT_EQ(wheel->getSector(), 1);
    EXPECT_EQ(played("wheel.wav"), 1);
    advance(5.0);
    // fmod drops the whole turns. What remains is the middle of the sector: 15 + 30 = 45 degrees
    // for sector 1.
    EXPECT_NEAR(std::fmod(wheel->getWheel()->getRotation(), 360.0f), 15 + 30 * 1, 0.01);
    EXPECT_EQ(node("tipsText"), nullptr) << "the prize shows a second after the wheel stops";
    advance(1.1);
    EXPECT_EQ(prizeText(), "You have won 500 coins!");
    EXPECT_EQ(static_cast<ShadowLabelTTF*>(node("tipsTitle"))->getString(), "Congratulations!");

    tapNode("tipsCentre");
    EXPECT_EQ(user()->getUserCoins(), coins + 500);
    // Compared with a plain 500, so the player must start without any earlier bonus coins; the
    // count is compared with its value before the spin.
    EXPECT_EQ(user()->getTotalCollectBonusCoins(), 500);
    EXPECT_EQ(user()->getTotalCollectBonusCount(), count + 1);
    EXPECT_EQ(played("win_coins.wav"), 1);
    EXPECT_EQ(node("wheelFrame"), nullptr) << "the wheel removes itself";
}

TEST_F(WheelTest, OnlyTheFirstPressSpins) {
    startGame();
    TurnTableLayer* wheel = openWheel(28);
    tapNode("wheelSpin");
    ASSERT_EQ(wheel->getSector(), 0);
    // If the second press drew again, 200 would give sector 201 / 30 = 6, so a sector still at 0
    // shows that the press was ignored.
    engine::Random::setSource([] { return 200u; });
    tapNode("wheelSpin");  // during the spin
    advance(6.5);
    EXPECT_EQ(wheel->getSector(), 0);
    EXPECT_EQ(played("wheel.wav"), 1);
    EXPECT_EQ(prizeText(), "You have won 300 coins!");
}

TEST_F(WheelTest, GemSectorPaysTwoOrFourAfterAWatchedAdvert) {
    struct Case {
        bool advertReady;
        bool watched;
        int gems;
    };
    const Case cases[] = {{false, false, 2}, {true, true, 4}, {true, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gems);
        // Each case in a fresh lobby, as a player sees it every three hours.
        if (!home()) startGame();
        host.answer("is_ad_loaded", c.advertReady ? "true" : "false");
        // The reaction sends its report as soon as the advert is requested, but the game gets it
        // when the main thread's queue is drained below.
        host.react("watchRewardAD", [c](const testsupport::ScriptedHost::Call&) {
            testsupport::ScriptedHost::sendReport("watchAdComplete", c.watched ? "true" : "false");
        });
        TurnTableLayer* wheel = openWheel(340);
        // Read again in each case, because the payout of one case can raise the balance the next
        // one starts from.
        const int gems = user()->getGems();
        tapNode("wheelSpin");
        ASSERT_EQ(wheel->getSector(), 11);
        // Five seconds of spin and one second of pause, with a little to spare.
        advance(6.1);
        if (c.advertReady) {
            ASSERT_NE(node("adWatch"), nullptr) << "the advert is offered once";
            tapNode("adWatch");
            engine::MainThreadQueue::shared().drain();
            advance(0.1);
            EXPECT_EQ(node("adWatch"), nullptr);
        }
        EXPECT_EQ(prizeText(), "You have won " + std::to_string(c.gems) + " gems!");
        tapNode("tipsCentre");
        EXPECT_EQ(user()->getGems(), gems + c.gems);
        EXPECT_EQ(static_cast<engine::GlyphLabel*>(node("gemBalance"))->getString(), std::to_string(gems + c.gems));
        EXPECT_EQ(node("wheelFrame"), nullptr);
    }
}

TEST_F(WheelTest, RefusingTheAdvertShowsThePrizeWithoutAnotherOffer) {
    startGame();
    host.answer("is_ad_loaded", "true");
    // A draw of 100 gives sector 101 / 30 = 3, whose plain prize is 10 gems. A refusal must leave
    // that amount undoubled and must not ask the host for an advert.
    TurnTableLayer* wheel = openWheel(100);
    tapNode("wheelSpin");
    advance(6.1);
    ASSERT_NE(node("adCancel"), nullptr);
    tapNode("adCancel");
    EXPECT_EQ(node("adCancel"), nullptr);
    EXPECT_EQ(prizeText(), "You have won 10 gems!");
    EXPECT_EQ(wheel->getPrizeAmount(), 10);
    EXPECT_EQ(host.count("watchRewardAD"), 0u);
}

}  // namespace
}  // namespace lobbytest
