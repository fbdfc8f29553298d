#pragma once
// Purchases through the host's store. The game never sees a payment: it asks the host
// to buy a product by its identifier and grants the product when the host reports the
// purchase ("marketPurchase"), on whatever screen is showing. Nothing is kept between
// the request and the report; the same identifier reported twice is granted twice.
//
// The first use installs the grant with the game context (Game::setPurchaseHandler),
// so call sharedInAppPurchase() once at start-up; a purchase reported before then is
// kept by the game context and granted at that moment.
#include <string>

#include "engine/core/Ref.h"

class InAppPurchase : public engine::Ref {
public:
    static InAppPurchase* sharedInAppPurchase();

    // Sends the host "buyCurrencyPack" with the identifier; nothing waits for an answer.
    void buy(const std::string& productId);

    // Grants a reported purchase. Identifiers are compared whole: a coin pack, else a
    // gem pack, else the starter pack and the two promotions, else an offer-wall reward
    // ("tapjoyfreecash_<n>" / "tapjoyfreegems_<n>", n from the leading digits, nothing
    // when n < 1), else the six new promotions; anything else is ignored. What was
    // granted is shown at once over the screen (GrantToast) and the balances on it are
    // brought up to date.
    void grantPurchase(const std::string& productId);

private:
    void grant(const std::string& productId);
    InAppPurchase() = default;
};
