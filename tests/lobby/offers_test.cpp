// The way back from a machine: the loading screen, then the starter pack during the
// first five days until it is bought, a promotion otherwise; the offers' countdown,
// close and buy.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/LoadingLayer.h"
#include "Classes/store/NewbiePackerLayer.h"
#include "Classes/store/PromotionsLayer.h"
#include "Classes/ui/Click.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

// Sets the engine clock relative to the player's first launch, brings the player back through the
// loading screen and looks at which offer hangs under the home layer. Two kinds of time are
// involved: engine::Clock gives the age of the profile, while advance() runs the frames that the
// loading screen and the offer's delay need. An offer counts as shown only while the home layer is
// its parent, because a closed one is still held there. Tests that don't need the journey call
// showNewbiePackOrPromotion directly.
class OffersTest : public LobbyTest {
protected:
    // Back from machine 1 `days` (and `seconds`) after the first launch.
    void comeBack(long long seconds) {
        // The clock moves before the lobby is loaded, so the offer is chosen at the new time.
        engine::Clock::advance(seconds);
        LoadingLayer::LoadHome(1);
        advance(0.5);
        ASSERT_NE(home(), nullptr);
        EXPECT_EQ(shownOffer(), nullptr) << "the offer waits a second";
        advance(1.0);
    }
    OfferLayer* shownOffer() {
        // There is no home layer while a loading screen or a machine has taken over.
        if (!home()) return nullptr;
        for (OfferLayer* offer : {static_cast<OfferLayer*>(home()->getNewbiePackerLayer()),
                                  static_cast<OfferLayer*>(home()->getPromotionsLayer(1)),
                                  static_cast<OfferLayer*>(home()->getPromotionsLayer(2))})
            if (offer && offer->getParent() == home()) return offer;
        return nullptr;
    }
};

TEST_F(OffersTest, TheLoadingScreenReportsBothWays) {
    startGame();
    LoadingLayer::LoadHome(1);
    advance(0.2);
    EXPECT_NE(node("loadingBackground"), nullptr);
    EXPECT_NE(node("loadingIcon"), nullptr);
    EXPECT_EQ(host.count("easyJavaCall", "on_single_slot_backhome"), 1u);
    advance(1.0);
    EXPECT_EQ(node("loadingBackground"), nullptr);

    // A machine that cannot be opened leads back to the lobby instead of a dead end.
    home()->releaseObject();
    // No slot scene maker is set in this test, so there is no machine to open: the entry is
    // reported first, and half a second later the lobby is back.
    LoadingLayer::LoadSlot(1, 0);
    EXPECT_EQ(home(), nullptr) << "the lobby stops being the current home screen at once";
    advance(0.5);
    EXPECT_EQ(host.count("easyJavaCall", "on_single_slot_enter"), 1u);
    advance(0.5);
    EXPECT_NE(home(), nullptr);
}

TEST_F(OffersTest, TheStarterPackDuringTheFirstFiveDaysAPromotionAfter) {
    struct Case {
        long long since;
        bool bought;
        bool starterPack;
    };
    // 432000 is 5 * 86400, so the second and third cases sit on either side of the limit, one
    // second apart. The last is well inside the five days, so only the purchase can rule the
    // starter pack out.
    const Case cases[] = {
        {4 * 86400, false, true},
        {432000, false, true},  // five days exactly still offer it
        {432001, false, false},
        {86400, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        if (!home()) startGame();
        const long long first = user()->getfirstLaunchTime();
        user()->setIsBuyNewbiePack(c.bought ? 1 : 0);
        // Puts the clock back to the first launch on each pass. Otherwise the times would add up,
        // and the second case would run at 345600 + 432000 seconds instead of at the limit.
        engine::Clock::setFixed(first);
        comeBack(c.since);
        OfferLayer* offer = shownOffer();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(dynamic_cast<NewbiePackerLayer*>(offer) != nullptr, c.starterPack);
        offer->close();
    }
}

TEST_F(OffersTest, EitherPromotionWithEqualChance) {
    startGame();
    user()->setIsBuyNewbiePack(1);
    for (uint32_t bit : {0u, 1u}) {
        // The bit is captured by value because the source stays installed after the loop variable
        // is gone. A draw of 0 gives promotion 1 and a draw of 1 gives promotion 2.
        engine::Random::setSource([bit] { return bit; });
        home()->showNewbiePackOrPromotion();
        auto* promotion = dynamic_cast<PromotionsLayer*>(shownOffer());
        ASSERT_NE(promotion, nullptr);
        EXPECT_EQ(promotion->getPromotionNumber(), bit == 0 ? 1 : 2);
        EXPECT_EQ(static_cast<engine::Label*>(node("offerCountdown"))->getString(), "00:00:00");
        promotion->close();
    }
}

TEST_F(OffersTest, AStarterPackFourDaysInCountsDownTheLastDay) {
    startGame();
    comeBack(4 * 86400);
    auto* pack = dynamic_cast<NewbiePackerLayer*>(shownOffer());
    ASSERT_NE(pack, nullptr);
    // Five days less four: 432000 - 345600 = 86400 seconds. A full day reads "1 Day", and one
    // second later the label changes to hours, minutes and seconds.
    EXPECT_EQ(pack->getClock()->getRemaining(), 86400);
    EXPECT_EQ(pack->getCountdownLabel()->getString(), "1 Day");
    advance(1.0);
    EXPECT_EQ(pack->getCountdownLabel()->getString(), "23:59:59");

    // Closing keeps the offer; leaving pauses its clock.
    tapNode("offerClose");
    EXPECT_EQ(pack->getParent(), nullptr);
    // The home layer still holds the closed pack, which is why the pointer can be used after it
    // has left the scene.
    EXPECT_EQ(home()->getNewbiePackerLayer(), pack);
    EXPECT_TRUE(pack->getClock()->isPaused());
}

TEST_F(OffersTest, PressingThePictureBuysLikeTheBuyButton) {
    startGame();
    home()->showNewbiePackOrPromotion();
    advance(0.6);
    ASSERT_NE(shownOffer(), nullptr);
    tapNode("offerBuy");
    const engine::Rect picture = node("offerBackground")->getWorldBoundingBox();
    // A point set in from the picture's edges, so that the press lands on the picture and not on
    // the buy button.
    tap({picture.minX() + 60, picture.maxY() - 200});
    // One purchase command from the button and one from the picture.
    EXPECT_EQ(host.count("buyCurrencyPack", "com.velcaro.quillreels.newbiepack"), 2u);
    EXPECT_EQ(host.count("storeOpening"), 1u);
    EXPECT_NE(shownOffer(), nullptr) << "the offer stays open";
}

}  // namespace
}  // namespace lobbytest
