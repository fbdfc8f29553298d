/*
 * Settles the game's purchase requests without real payment and hands the outcome back through the
 * main-thread queue. A request is answered at once by a fixed decision or put to the player as a
 * question; both ways end in report(), which posts a confirmed product to StoreEventHandler and
 * only logs a cancelled one. The asking_ flag spans question and answer, and a weak pointer to
 * alive_ tells a late answer whether the store still exists.
 */
#include "host/DesktopStore.h"

#include "Classes/store/ProductCatalogue.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "host/HostQuestion.h"

namespace host {

DesktopStore::DesktopStore(Decision decision, bool systemBoxAllowed) : decision_(decision) {
    ask_ = [systemBoxAllowed](const std::string& title, const std::string& message, Answer answer) {
        HostQuestion::ask({"storeQuestion", title, message, TipsBuy, "Buy"}, std::move(answer), systemBoxAllowed);
    };
}

// `out` is written only on a match, so the caller's default survives a failed parse. Matching is
// exact: "Confirm" is refused.
bool DesktopStore::parseDecision(const std::string& text, Decision& out) {
    if (text == "confirm") {
        out = Decision::Confirm;
        return true;
    }
    if (text == "cancel") {
        out = Decision::Cancel;
        return true;
    }
    if (text == "ask") {
        out = Decision::Ask;
        return true;
    }
    return false;
}

void DesktopStore::storeOpening() {
    engine::log("DesktopStore: the sandbox store is open; purchases are confirmed here and cost nothing");
    engine::MainThreadQueue::shared().post([] { StoreEventHandler::onStoreOpened(); });
}

// Tries coin packs, then gem packs, then the named offers. An identifier x that matches none still
// gets a text, "the offer x", without a price.
std::string DesktopStore::describe(const std::string& productId) {
    if (const StorePack* pack = ProductCatalogue::coinPack(ProductCatalogue::coinIndexOf(productId)))
        return std::to_string(pack->amount) + " coins for " + pack->price;
    if (const StorePack* pack = ProductCatalogue::gemPack(ProductCatalogue::gemIndexOf(productId)))
        return std::to_string(pack->amount) + " gems for " + pack->price;
    // Bundles and offers: the price their pop-ups show.
    const std::string price = ProductCatalogue::offerPrice(productId);
    // An empty price drops the whole phrase, so the question never ends in a bare "for".
    const std::string forPrice = price.empty() ? "" : " for " + price;
    if (productId == ProductCatalogue::kNewbiePack) return "the starter pack (7200 coins and 50 gems)" + forPrice;
    if (productId == ProductCatalogue::kPromotion1) return "the special offer (60000 coins and 60 gems)" + forPrice;
    if (productId == ProductCatalogue::kPromotion2) return "the mega offer (750000 coins and 350 gems)" + forPrice;
    return "the offer " + productId;
}

void DesktopStore::buyCurrencyPack(const std::string& productId) {
    if (productId.empty()) {
        engine::log("DesktopStore: a purchase without a product identifier is refused");
        return;
    }
    switch (decision_) {
        case Decision::Confirm:
            return report(productId, true);
        case Decision::Cancel:
            return report(productId, false);
        case Decision::Ask:
            break;
    }
    if (asking_ || !ask_) {
        engine::log("DesktopStore: purchase of %s refused: %s", productId.c_str(),
                    asking_ ? "another purchase waits for the player's answer" : "nobody to ask");
        return;
    }
    // Set before asking, because a question may be answered inside the call; set afterwards, it
    // would stay true and block later purchases.
    asking_ = true;
    ask_("Sandbox Store", "Buy " + describe(productId) + "?\n\nThis is the desktop sandbox store: nothing is charged.",
         [this, alive = std::weak_ptr<bool>(alive_), productId](bool bought) {
             // Must come before any member is touched: `this` dangles once the store is destroyed.
             if (alive.expired()) return;
             asking_ = false;
             report(productId, bought);
         });
}

void DesktopStore::report(const std::string& productId, bool bought) {
    if (!bought) {
        engine::log("DesktopStore: purchase of %s cancelled", productId.c_str());
        return;
    }
    engine::log("DesktopStore: purchase of %s confirmed (sandbox, nothing charged)", productId.c_str());
    // Reported after the call returns, as a store's answer would be.
    engine::MainThreadQueue::shared().post([productId] { StoreEventHandler::onMarketPurchase(productId); });
}

}  // namespace host
