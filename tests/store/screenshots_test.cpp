// Pictures of both shop pages and every advert offer over the lobby's backdrop, written
// to <build>/screenshots/ui for a person to look at. The checks only make sure each
// picture was drawn.
#include <gtest/gtest.h>

#include <string>

#include "Classes/store/BuyLayer.h"
#include "Classes/store/WatchADTipsLayer.h"
#include "engine/scene/Sprite.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/UiFixture.h"

namespace {

class Screenshots : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Sprite* backdrop = engine::Sprite::create("HomeSceneBg1136.jpg");
        ASSERT_NE(backdrop, nullptr);
        backdrop->setPosition(568, 320);
        scene->addChild(backdrop, -1);
    }
    testsupport::ScriptedHost host;  // the shop tells the host it opens
};

TEST_F(Screenshots, ShopPages) {
    BuyLayer* shop = BuyLayer::make();
    ASSERT_NE(shop, nullptr);
    engine::RefPtr<BuyLayer> keep(shop);
    scene->addChild(shop->getLayer(), 5);
    advance(0.1);
    screenshot("shop_coins");
    shop->showBuyGemsLayer();
    advance(0.1);
    screenshot("shop_gems");
}

TEST_F(Screenshots, AdvertOffers) {
    struct Case {
        RewardADType type;
        const char* name;
    };
    for (const Case& c :
         {Case{RewardADDoubleGame, "advert_double_game"}, Case{RewardADPuzzleGame, "advert_puzzle_game"},
          Case{RewardADCollectDiamond, "advert_collect_diamond"}, Case{RewardADLevelUp, "advert_level_up"},
          Case{RewardADBonusGame, "advert_bonus_game"}, Case{RewardADLuckyWheel, "advert_lucky_wheel"},
          Case{RewardADNoCoinSpin, "advert_no_coin_spin"}}) {
        WatchADTipsLayer* offer = WatchADTipsLayer::make(c.type);
        ASSERT_NE(offer, nullptr) << c.name;
        scene->addChild(offer, 99);
        advance(0.1);
        screenshot(c.name);
        offer->shutOff();
    }
}

}  // namespace
