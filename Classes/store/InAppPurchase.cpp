/*
 * Sends purchase requests to the host and turns each reported product identifier into its reward.
 * The identifier is all that joins the two halves: nothing is remembered between a request and its
 * report. Reports arrive through a handler that is registered with Game when the shared instance
 * is first asked for, so that has to happen before a report can be handled here. Each grant is
 * measured by comparing the balances before and after it.
 */
#include "Classes/store/InAppPurchase.h"

#include <climits>

#include "Classes/core/Game.h"
#include "Classes/store/BuyItem.h"
#include "Classes/store/NewPromotionsLayer.h"
#include "Classes/store/NewbiePackerLayer.h"
#include "Classes/store/ProductCatalogue.h"
#include "Classes/store/PromotionsLayer.h"
#include "Classes/ui/GrantToast.h"
#include "bridge/StoreController.h"
#include "engine/core/Log.h"

namespace {

constexpr size_t kOfferWallPrefixLength = 15;
constexpr int kNewPromotions = 6;

// The whole number of the leading decimal digits (0 when there are none). An absurd
// amount saturates instead of overflowing.
long long leadingNumber(const std::string& text) {
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        int digit = c - '0';
        // Tests the bound without computing the product, so the test itself cannot overflow. With
        // n at 922337203685477580 a digit 7 still fits and gives exactly LLONG_MAX, while a digit
        // 8 saturates.
        if (n > (LLONG_MAX - digit) / 10) return LLONG_MAX;
        n = n * 10 + digit;
    }
    return n;
}

// An offer-wall reward: the amount after the prefix, granted and stored when it is 1 or more.
void grantOfferWall(const std::string& productId, bool gems) {
    // The caller has already matched the 15 characters of the prefix, so the cut is within the
    // text. An identifier that ends there leaves an empty string, which reads as 0 and grants
    // nothing.
    long long n = leadingNumber(productId.substr(kOfferWallPrefixLength));
    if (n < 1) {
        engine::log("InAppPurchase::grantPurchase %s grants nothing", productId.c_str());
        return;
    }
    User* user = Game::sharedGame()->getUser();
    if (!user) return;
    if (gems) {
        // Gems are an int, so the grant is cut to the room left below INT_MAX: with 2147483600
        // gems, a reward of 100 adds only 47.
        user->addGems(static_cast<int>(n > INT_MAX - user->getGems() ? INT_MAX - user->getGems() : n));
    } else {
        user->earnCoins(static_cast<double>(n));
    }
    user->saveUserInfo();
}

}  // namespace

InAppPurchase* InAppPurchase::sharedInAppPurchase() {
    // The initialiser of a local static runs once, so the handler is registered once. It keeps a
    // plain pointer, which stays valid because the instance is never deleted.
    static InAppPurchase* instance = [] {
        auto* store = new InAppPurchase();  // lives as long as the process
        Game::sharedGame()->setPurchaseHandler([store](const std::string& id) { store->grantPurchase(id); });
        return store;
    }();
    return instance;
}

void InAppPurchase::buy(const std::string& productId) {
    engine::log("InAppPurchase::buy %s", productId.c_str());
    StoreController::buyCurrencyPack(productId);
}

void InAppPurchase::grantPurchase(const std::string& productId) {
    engine::log("InAppPurchase::grantPurchase %s", productId.c_str());
    Game* game = Game::sharedGame();
    const User* user = game->getUser();
    // Both balances must be read before the grant, as the toast shows the differences. An
    // identifier that matches nothing leaves both at 0.
    const double coinsBefore = user ? user->getUserCoins() : 0;
    const long long gemsBefore = user ? user->getGems() : 0;
    grant(productId);
    if (!user) return;
    game->refreshUserLabel();
    GrantToast::show(user->getUserCoins() - coinsBefore, user->getGems() - gemsBefore);
}

void InAppPurchase::grant(const std::string& productId) {
    // Each lookup answers "none" for an identifier outside its family, and the first family that
    // matches ends the search, so one report is granted once.
    const BuyCoinsType coins = ProductCatalogue::coinIndexOf(productId);
    const BuyGemsType gems = ProductCatalogue::gemIndexOf(productId);
    if (coins != BuyCoinsNone) {
        BuyItem::rewardUser4Purchase(BuyTypeCoins, coins, BuyGemsNone);
        return;
    }
    if (gems != BuyGemsNone) {
        BuyItem::rewardUser4Purchase(BuyTypeGems, BuyCoinsNone, gems);
        return;
    }
    if (productId == ProductCatalogue::kNewbiePack) return NewbiePackerLayer::rewardUser4NewbiePack();
    if (productId == ProductCatalogue::kPromotion1) return PromotionsLayer::rewardUser4Promotion(1);
    if (productId == ProductCatalogue::kPromotion2) return PromotionsLayer::rewardUser4Promotion(2);
    if (productId.compare(0, kOfferWallPrefixLength, ProductCatalogue::kFreeCashPrefix) == 0)
        return grantOfferWall(productId, false);
    if (productId.compare(0, kOfferWallPrefixLength, ProductCatalogue::kFreeGemsPrefix) == 0)
        return grantOfferWall(productId, true);
    // Promotion numbers start at 1, not 0, and the same number picks both the identifier and the
    // reward.
    for (int n = 1; n <= kNewPromotions; ++n)
        if (productId == ProductCatalogue::newPromotionId(n)) return NewPromotionsLayer::rewardUser4Promotion(n);
    engine::log("InAppPurchase::grantPurchase %s is no product of this game; ignored", productId.c_str());
}
