// What a grant does on screen: the balances in the lobby's top bar follow at once and a
// short note says what came, for every way the lobby's player is given coins or gems
// (a pack, a bundle or an offer-wall reward reported by the store, a collection claim).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/store/InAppPurchase.h"
#include "Classes/ui/GrantToast.h"
#include "bridge/StoreEventHandler.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Label.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

class GrantTest : public LobbyTest {
protected:
    std::string glyphs(const std::string& name) {
        auto* label = dynamic_cast<engine::GlyphLabel*>(node(name));
        return label ? label->getString() : "<none>";
    }
    static std::string whole(double coins) {
        char text[48];
        std::snprintf(text, sizeof text, "%0.0f", coins);
        return text;
    }
};

TEST(GrantToastText, NamesWhatCameInTheRightNumber) {
    EXPECT_EQ(GrantToast::textFor(7200, 0), "+7200 coins");
    EXPECT_EQ(GrantToast::textFor(1, 0), "+1 coin");
    EXPECT_EQ(GrantToast::textFor(0, 1), "+1 gem");
    EXPECT_EQ(GrantToast::textFor(7200, 50), "+7200 coins  +50 gems");
    EXPECT_EQ(GrantToast::textFor(0, 0), "") << "nothing granted, nothing shown";
}

TEST_F(GrantTest, EveryGrantShowsWhatItGaveAndTheBalancesFollowAtOnce) {
    startGame();
    InAppPurchase::sharedInAppPurchase();  // the store's reports are granted from now on
    Game* game = Game::sharedGame();
    auto report = [](const char* productId) { return [productId] { StoreEventHandler::onMarketPurchase(productId); }; };
    const double claimCoins = game->getCollectionReward(1, 1, 1);
    const int claimGems = game->getCollectionReward(1, 1, 2);
    struct Case {
        const char* what;
        std::function<void()> grant;
        double coins;
        int gems;
    };
    const Case cases[] = {
        {"a coin pack", report("com.velcaro.quillreels.coins2"), 7200, 0},
        {"a gem pack", report("com.velcaro.quillreels.gems2"), 0, 33},
        {"the starter pack", report("com.velcaro.quillreels.newbiepack"), 7200, 50},
        {"promotion 2", report("com.velcaro.quillreels.promotion2"), 750000, 350},
        {"a new promotion", report("com.velcaro.quillreels.newPromotion4"), 0, 1000},
        {"the free-coins offer wall", report("tapjoyfreecash_250"), 250, 0},
        {"a collection claim",
         [&] {
             for (int k = 1; k <= 5; ++k) user()->modifSlotCollectionItem(1, game->getCollectionNeedItem(1, 1, k), k);
             home()->updateUI();
             tapNode("cardCollection1");
             tapNode("collectionClaim");
         },
         claimCoins, claimGems},
    };
    for (const Case& c : cases) {
        const double coins = user()->getUserCoins();
        const int gems = user()->getGems();
        c.grant();
        EXPECT_EQ(user()->getUserCoins(), coins + c.coins) << c.what;
        EXPECT_EQ(user()->getGems(), gems + c.gems) << c.what;
        EXPECT_EQ(glyphs("coinBalance"), whole(user()->getUserCoins())) << c.what << ": the top bar is not stale";
        EXPECT_EQ(glyphs("gemBalance"), std::to_string(user()->getGems())) << c.what;

        advance(0.5);
        engine::Node* note = node("grantToastText");
        ASSERT_NE(note, nullptr) << c.what << ": no word of what was granted";
        EXPECT_TRUE(note->isVisibleOnScreen()) << c.what;
        EXPECT_GT(note->getDisplayedOpacity(), 200) << c.what;
        EXPECT_EQ(static_cast<engine::Label*>(note)->getString(), GrantToast::textFor(c.coins, c.gems)) << c.what;
        advance(GrantToast::kShowSeconds + 1);
        EXPECT_EQ(node("grantToast"), nullptr) << c.what << ": the note goes by itself";
        if (engine::Node* collection = node("collectionBackground")) collection->getParent()->removeFromParent();
    }
}

TEST_F(GrantTest, AReportThatGrantsNothingShowsNothing) {
    startGame();
    InAppPurchase::sharedInAppPurchase();
    for (const char* id : {"tapjoyfreecash_0", "tapjoyfreecash_x", "com.velcaro.quillreels.coins22"}) {
        StoreEventHandler::onMarketPurchase(id);
        advance(0.5);
        EXPECT_EQ(node("grantToast"), nullptr) << id;
    }
}

}  // namespace
}  // namespace lobbytest
