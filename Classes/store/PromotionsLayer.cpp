/*
 * Builds either of two promotion dialogs on the shared offer layer and pays their rewards. The
 * number chosen in make() selects the detail picture and the product, while the payout takes its
 * own number and needs no dialog.
 */
#include "Classes/store/PromotionsLayer.h"

#include "Classes/core/Game.h"
#include "Classes/store/ProductCatalogue.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"

void PromotionsLayer::rewardUser4Promotion(int n) {
    struct Reward {
        double coins;
        int gems;
    };
    static constexpr Reward kRewards[] = {{60000, 60}, {750000, 350}};
    if (n < 1 || n > 2) {
        engine::log("PromotionsLayer::rewardUser4Promotion no promotion %d", n);
        return;
    }
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    if (!user) return;
    // n = 2 reads entry 1: 750000 coins and 350 gems.
    user->earnCoins(kRewards[n - 1].coins);
    user->addGems(kRewards[n - 1].gems);
    game->save();
}

PromotionsLayer* PromotionsLayer::make(int n) {
    if (n < 1 || n > 2) {
        engine::log("PromotionsLayer::make no promotion %d", n);
        return nullptr;
    }
    auto* offer = engine::autoreleased(new PromotionsLayer(n));
    // Number 2 loads "PromotionDetail2.png".
    return offer->buildUI("PromotionDetail" + std::to_string(n) + ".png") ? offer : nullptr;
}

std::string PromotionsLayer::productId() const {
    // make() lets only 1 and 2 through, so anything but 1 is promotion 2.
    return number_ == 1 ? ProductCatalogue::kPromotion1 : ProductCatalogue::kPromotion2;
}
