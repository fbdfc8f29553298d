// The shop: its pages, tabs, tiles and the requests it sends.
#include <gtest/gtest.h>

#include <string>

#include "Classes/core/Game.h"
#include "Classes/store/BuyLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/scene/Label.h"
#include "tests/store/StoreFixture.h"

namespace {

using storetest::StoreTest;

// Fixture for the shop tests. `scene`, `host` and `lobby` come from StoreTest. A test opens the
// shop with open(), taps nodes found by name, then reads the page state and the calls that reached
// `host`.
class Shop : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The flag is static, so it outlives a fixture. A value left by an earlier test in the
        // same process would upset the count of storeOpening calls, which starts from a shop never
        // opened.
        BuyLayer::isStoreOpened = false;  // as at the start of a process
    }
    // The caller owns the shop and must keep the result in a local: the scene is given only the
    // layer, and destroying the shop takes that layer away. EXPECT is used because a fatal ASSERT
    // cannot leave a function that returns a value.
    engine::RefPtr<BuyLayer> open() {
        engine::RefPtr<BuyLayer> shop(BuyLayer::make());
        EXPECT_TRUE(shop);
        if (shop) scene->addChild(shop->getLayer(), 5);
        advance(1.0 / 60);
        return shop;
    }
    static std::string textOf(engine::Node* tile, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(tile->findDescendantByName(name));
        return label ? label->getString() : "<none>";
    }
};

TEST_F(Shop, StoreOpeningIsSentOnceHoweverOftenTheShopOpens) {
    auto first = open();
    // `first` is still held here, so two shops exist at once and the count must stay at 1 for both
    // together.
    auto second = open();
    EXPECT_EQ(host.count("storeOpening"), 1u);
    BuyLayer::openStoreOnce();
    EXPECT_EQ(host.count("storeOpening"), 1u) << "an offer's buy button after the shop sends nothing more";
}

TEST_F(Shop, TabsSwitchPagesAndFreeCoinsStandsOnBoth) {
    auto shop = open();
    EXPECT_TRUE(shop->isShowingCoins());
    EXPECT_TRUE(shop->getCoinsPage()->isVisible());
    EXPECT_FALSE(shop->getGemsPage()->isVisible());
    EXPECT_FALSE(shop->getCoinsTab()->isEnabled()) << "the chosen tab cannot be pressed again";
    EXPECT_TRUE(shop->getCoinsTab()->isSelected());
    EXPECT_TRUE(shop->getGemsTab()->isEnabled());
    EXPECT_TRUE(find("buyFreeCoins")->isVisibleOnScreen());

    tap(centreOf("buyGemsTab"));
    EXPECT_FALSE(shop->isShowingCoins());
    EXPECT_TRUE(shop->getGemsPage()->isVisible());
    EXPECT_FALSE(shop->getCoinsPage()->isVisible());
    EXPECT_FALSE(shop->getGemsTab()->isEnabled());
    EXPECT_TRUE(shop->getCoinsTab()->isEnabled());
    EXPECT_FALSE(shop->getCoinsTab()->isSelected());
    EXPECT_TRUE(find("buyFreeCoins")->isVisibleOnScreen()) << "the row of tabs keeps all three";
    // One tab has been tapped so far, so one sound.
    EXPECT_EQ(played("button.wav"), 1);

    tap(centreOf("buyCoinsTab"));
    EXPECT_TRUE(shop->isShowingCoins());
    EXPECT_TRUE(find("buyFreeCoins")->isVisibleOnScreen());
    shop->showBuyGemsLayer();
    EXPECT_EQ(played("button.wav"), 2) << "switching from code makes no sound";
}

TEST_F(Shop, CheapestPackAtTheTopLeftAndEachTileShowsItsTexts) {
    struct Case {
        BuyType family;
        int index;
        const char* amount;
        const char* oldAmount;
        const char* price;
        const char* badge;  // nullptr: no badge at all
        bool struck;        // the smaller amount shows, struck through
    };
    // Index 0 is the dearest pack and 5 the cheapest. The badge is the gain over the old amount:
    // 18200 against 14000 is 4200 more, or 30%. Coin pack 2 expects a badge label with empty text,
    // which differs from nullptr, where the tile has no badge node.
    const Case cases[] = {
        {BuyTypeCoins, 0, "500000", "250000", "$99.99", "100%", true},
        {BuyTypeCoins, 1, "180000", "100000", "$49.99", "80%", true},
        {BuyTypeCoins, 2, "45000", "30000", "$19.99", "", true},
        {BuyTypeCoins, 3, "18200", "14000", "$9.99", "30%", true},
        {BuyTypeCoins, 4, "7200", "6000", "$4.99", "20%", true},
        {BuyTypeCoins, 5, "2200", "2000", "$1.99", "10%", true},
        {BuyTypeGems, 0, "750", "500", "$49.99", "50%", true},
        {BuyTypeGems, 4, "33", "30", "$2.99", "10%", true},
        // No bonus: striking out "10" beside 10 would read as a fault.
        {BuyTypeGems, 5, "10", "10", "$0.99", nullptr, false},
    };
    auto shop = open();
    for (const Case& c : cases) {
        // The gem rows are read while the coins page is showing: items of both families can be
        // fetched without switching tabs.
        BuyItem* item = shop->getItem(c.family, c.index);
        ASSERT_NE(item, nullptr);
        engine::Node* tile = item->getSprite();
        EXPECT_EQ(textOf(tile, "amount"), c.amount);
        EXPECT_EQ(textOf(tile, "oldAmount"), c.oldAmount);
        EXPECT_EQ(tile->findDescendantByName("oldAmount")->isVisible(), c.struck) << c.amount;
        EXPECT_EQ(tile->findDescendantByName("oldAmountStrike") != nullptr, c.struck) << c.amount;
        EXPECT_EQ(textOf(tile, "price"), c.price);
        if (c.badge) {
            EXPECT_EQ(textOf(tile, "badgeText"), c.badge) << c.amount;
        } else {
            EXPECT_EQ(tile->findDescendantByName("badge"), nullptr) << "gem pack 5 shows no badge";
        }
        EXPECT_EQ(tile->getContentSize(), (engine::Size{311, 92}));
    }
    // Columns: left 5, 4, 3 from the top; right 2, 1, 0.
    auto at = [&](int index) { return shop->getItem(BuyTypeCoins, index)->getSprite()->getPosition(); };
    // y grows upwards, so the greatest y is the top row. Pack 5 has the smaller x and the greatest
    // y, which puts the cheapest at the top left, level with pack 2.
    EXPECT_LT(at(5).x, at(2).x);
    EXPECT_EQ(at(5).x, at(4).x);
    EXPECT_GT(at(5).y, at(4).y);
    EXPECT_GT(at(4).y, at(3).y);
    EXPECT_GT(at(2).y, at(1).y);
    EXPECT_GT(at(1).y, at(0).y);
    EXPECT_EQ(at(5).y, at(2).y);
}

TEST_F(Shop, PressingAPackTwiceSendsTwoRequestsAndChangesNothingOnScreen) {
    struct Case {
        const char* tab;
        const char* tile;
        const char* productId;
    };
    // The number in a product id is not the tile's index: tile 0 asks for coins6, tile 5 for
    // coins0 and tile 4 for coins2. Rows for coins must stay before rows for gems, because the
    // loop only ever switches to the gems page.
    const Case cases[] = {
        {"buyCoinsTab", "buyCoins0", "com.velcaro.quillreels.coins6"},
        {"buyCoinsTab", "buyCoins5", "com.velcaro.quillreels.coins0"},
        {"buyCoinsTab", "buyCoins4", "com.velcaro.quillreels.coins2"},
        {"buyGemsTab", "buyGems0", "com.velcaro.quillreels.gems6"},
        {"buyGemsTab", "buyGems5", "com.velcaro.quillreels.gems1"},
    };
    auto shop = open();
    for (const Case& c : cases) {
        if (std::string(c.tab) == "buyGemsTab") shop->showBuyGemsLayer();
        const double coins = Game::sharedGame()->getUser()->getUserCoins();
        const size_t refreshes = lobby.coinsAtRefresh.size();
        // Drops the storeOpening call and the requests of earlier rows, so the total of 2 below
        // counts this tile's taps alone.
        host.clear();
        tap(centreOf(c.tile));
        tap(centreOf(c.tile));
        EXPECT_EQ(host.count("buyCurrencyPack", c.productId), 2u) << c.tile;
        EXPECT_EQ(host.calls().size(), 2u) << "nothing else is asked";
        // A tap only sends the request. No purchase report is scripted here, so the balance and
        // the lobby must stay as they were.
        EXPECT_EQ(Game::sharedGame()->getUser()->getUserCoins(), coins);
        EXPECT_EQ(lobby.coinsAtRefresh.size(), refreshes);
        EXPECT_EQ(shop->getLayer()->getParent(), scene);
    }
}

TEST_F(Shop, FreeCoinsOpensTheOfferWallAndCloseTakesTheShopAwayUntilShownAgain) {
    auto shop = open();
    tap(centreOf("buyFreeCoins"));
    EXPECT_EQ(host.count("getTapjoyFreeCash"), 1u);

    tap(centreOf("buyClose"));
    EXPECT_EQ(shop->getLayer()->getParent(), nullptr);
    // Closing only detached the layer; `shop` still holds it, so the same layer can go back into
    // the scene without making a new shop.
    scene->addChild(shop->getLayer(), 5);
    advance(1.0 / 60);
    tap(centreOf("buyCoins3"));
    EXPECT_EQ(host.count("buyCurrencyPack", "com.velcaro.quillreels.coins3"), 1u) << "shown again, it works";
}

TEST_F(Shop, TheScreenBelowTheShopCannotBeTouched) {
    int below = 0;
    // The button joins the scene without a z-order, while open() adds the shop's layer at 5, above
    // it. The tap lands exactly on the button's position, so a count of 0 means that the layer
    // swallowed the touch.
    engine::Menu* spin = UtilityTools::createButton("OK.png", [&](engine::MenuItem*) { ++below; });
    spin->setPosition(80, 60);  // beside the shop's dialog
    scene->addChild(spin);
    auto shop = open();
    tap({80, 60});
    EXPECT_EQ(below, 0);
    EXPECT_EQ(shop->getLayer()->getFillColor().a, 180);
}

TEST_F(Shop, DestroyingTheShopEmptiesAndRemovesItsLayer) {
    // This second reference keeps the layer alive after the shop has gone, so its parent and
    // children can still be read. The inner block ends the shop's life before the checks.
    engine::RefPtr<NoTouchLayer> layer;
    {
        auto shop = open();
        layer = shop->getLayer();
    }
    advance(1.0 / 60);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

}  // namespace
