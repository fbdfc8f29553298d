// What each purchase report grants, and what it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/store/InAppPurchase.h"
#include "engine/core/SettingsStore.h"
#include "tests/store/StoreFixture.h"

namespace {

using storetest::StoreTest;

// Sends purchase and refund reports into the game and compares the player's balances before and
// after each one. Balances takes a copy of the user's coins, gems, purchase totals and
// starter-pack flag, so a test can subtract two snapshots without depending on the starting
// profile. The fixture supplies the way in for reports, a scripted host that records requests, and
// a lobby that notes the coins at each refresh.
struct Balances {
    double coins, totalBuyCoins;
    int gems, totalBuyGems, boughtNewbiePack;
    static Balances now() {
        User* user = Game::sharedGame()->getUser();
        return {user->getUserCoins(), user->getTotalBuyCoins(), user->getGems(), user->gettotalBuyGems(),
                user->getIsBuyNewbiePack()};
    }
};

class Purchases : public StoreTest {};

TEST_F(Purchases, EachReportGrantsExactlyItsProduct) {
    struct Case {
        const char* id;
        double coins, totalBuyCoins;
        int gems, totalBuyGems;
    };
    // The numbers are changes, not balances. Single packs also raise the purchase totals, while
    // promotions and offer-wall rewards do not: promotion1 gives 60000 coins and 60 gems but
    // leaves both totals alone. An offer-wall amount is read from its leading digits, so "40abc"
    // gives 40, while "x", an empty amount, 0 and -5 give nothing. Pack ids must match in full and
    // in case.
    const Case cases[] = {
        {"com.velcaro.quillreels.coins0", 2200, 2200, 0, 0},
        {"com.velcaro.quillreels.coins2", 7200, 7200, 0, 0},
        {"com.velcaro.quillreels.coins4", 45000, 45000, 0, 0},
        {"com.velcaro.quillreels.coins6", 500000, 500000, 0, 0},
        {"com.velcaro.quillreels.gems6", 0, 0, 750, 750},
        {"com.velcaro.quillreels.gems1", 0, 0, 10, 10},
        {"com.velcaro.quillreels.promotion1", 60000, 0, 60, 0},
        {"com.velcaro.quillreels.promotion2", 750000, 0, 350, 0},
        {"com.velcaro.quillreels.newPromotion1", 4000, 0, 0, 0},
        {"com.velcaro.quillreels.newPromotion3", 40000, 0, 0, 0},
        {"com.velcaro.quillreels.newPromotion4", 0, 0, 1000, 0},
        {"com.velcaro.quillreels.newPromotion5", 0, 0, 3500, 0},
        {"com.velcaro.quillreels.newPromotion6", 900000, 0, 0, 0},
        {"tapjoyfreecash_250", 250, 0, 0, 0},
        {"tapjoyfreecash_40abc", 40, 0, 0, 0},
        {"tapjoyfreegems_12", 0, 0, 12, 0},
        // Nothing for these:
        {"tapjoyfreecash_0", 0, 0, 0, 0},
        {"tapjoyfreecash_x", 0, 0, 0, 0},
        {"tapjoyfreecash_", 0, 0, 0, 0},
        {"tapjoyfreecash_-5", 0, 0, 0, 0},
        {"com.velcaro.quillreels.coins0x", 0, 0, 0, 0},
        {"com.velcaro.quillreels.gems66", 0, 0, 0, 0},
        {"com.velcaro.quillreels.coins1", 0, 0, 0, 0},
        {"com.velcaro.quillreels.newPromotion7", 0, 0, 0, 0},
        {"com.velcaro.quillreels.Coins0", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    // The user is not reset between rows, so grants pile up: after coins0 and coins2 the balance
    // is 9400 above the start, yet the second row still checks 7200 because each row takes its own
    // snapshot.
    for (const Case& c : cases) {
        const Balances before = Balances::now();
        report("marketPurchase", c.id);
        const Balances after = Balances::now();
        EXPECT_EQ(after.coins - before.coins, c.coins) << c.id;
        EXPECT_EQ(after.totalBuyCoins - before.totalBuyCoins, c.totalBuyCoins) << c.id;
        EXPECT_EQ(after.gems - before.gems, c.gems) << c.id;
        EXPECT_EQ(after.totalBuyGems - before.totalBuyGems, c.totalBuyGems) << c.id;
    }
}

TEST_F(Purchases, TheStarterPackMarksItselfBought) {
    // Clears the flag first, so the 1 read afterwards can only come from this report.
    Game::sharedGame()->getUser()->setIsBuyNewbiePack(0);
    const Balances before = Balances::now();
    report("marketPurchase", "com.velcaro.quillreels.newbiepack");
    const Balances after = Balances::now();
    EXPECT_EQ(after.coins - before.coins, 7200);
    EXPECT_EQ(after.gems - before.gems, 50);
    EXPECT_EQ(after.totalBuyCoins, before.totalBuyCoins) << "bundles change no statistic";
    EXPECT_EQ(after.boughtNewbiePack, 1);
    // Reads the stored value and not the user object, which shows that the flag would survive a
    // restart.
    EXPECT_EQ(SaveAppData::decodeIntForKey("User_IsBuyNewbiePack"), 1) << "and it is saved";
}

TEST_F(Purchases, AGrantIsStoredThenTheBalancesAreShown) {
    report("marketPurchase", "tapjoyfreecash_250");
    const double coins = Game::sharedGame()->getUser()->getUserCoins();
    EXPECT_EQ(SaveAppData::decodeDoubleForKey("User_UserCoins"), coins) << "the profile was stored";
    ASSERT_FALSE(lobby.coinsAtRefresh.empty());
    // The lobby notes the balance at the moment it is refreshed. A refresh made before the grant
    // would have noted the old amount.
    EXPECT_EQ(lobby.coinsAtRefresh.back(), coins) << "the refresh saw the granted coins";
}

TEST_F(Purchases, TheSameReportTwiceGrantsTwice) {
    const Balances before = Balances::now();
    report("marketPurchase", "com.velcaro.quillreels.gems2");
    report("marketPurchase", "com.velcaro.quillreels.gems2");
    // One gems2 pack is worth 33 gems, so two reports make 66. Reports are not checked for
    // duplicates, so whoever sends them must send one per purchase.
    EXPECT_EQ(Balances::now().gems - before.gems, 66);
    EXPECT_EQ(Balances::now().totalBuyGems - before.totalBuyGems, 66);
}

TEST_F(Purchases, ARefundOnlyRefreshesTheBalances) {
    report("marketPurchase", "com.velcaro.quillreels.coins3");
    const Balances before = Balances::now();
    // Counted after the purchase, which causes refreshes of its own, so that the one extra refresh
    // below belongs to the refund alone.
    const size_t refreshes = lobby.coinsAtRefresh.size();
    report("marketRefund", "com.velcaro.quillreels.coins3");
    const Balances after = Balances::now();
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.totalBuyCoins, before.totalBuyCoins);
    EXPECT_EQ(lobby.coinsAtRefresh.size(), refreshes + 1);
}

TEST_F(Purchases, BuyingAsksTheHostAndGrantsNothingUntilItReports) {
    const Balances before = Balances::now();
    InAppPurchase::sharedInAppPurchase()->buy("com.velcaro.quillreels.coins5");
    // The scripted host only records the request and sends no report back, so the coins must stay
    // as they were.
    EXPECT_EQ(host.count("buyCurrencyPack", "com.velcaro.quillreels.coins5"), 1u);
    EXPECT_EQ(Balances::now().coins, before.coins);
    // The host's other store reports change nothing either.
    report("onBillingNotSupported", "");
    EXPECT_EQ(Balances::now().coins, before.coins);
}

}  // namespace
