#include "host/DesktopStore.h"

#include <SDL.h>

#include "Classes/store/ProductCatalogue.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace host {

DesktopStore::DesktopStore(Decision decision) : decision_(decision), ask_(askWithMessageBox) {}

bool DesktopStore::parseDecision(const std::string& text, Decision& out) {
    if (text == "confirm") {
        out = Decision::Confirm;
        return true;
    }
    if (text == "cancel") {
        out = Decision::Cancel;
        return true;
    }
    return false;
}

void DesktopStore::storeOpening() {
    engine::log("DesktopStore: the sandbox store is open; purchases are confirmed here and cost nothing");
    engine::MainThreadQueue::shared().post([] { StoreEventHandler::onStoreOpened(); });
}

std::string DesktopStore::describe(const std::string& productId) {
    if (const StorePack* pack = ProductCatalogue::coinPack(ProductCatalogue::coinIndexOf(productId)))
        return std::to_string(pack->amount) + " coins for " + pack->price;
    if (const StorePack* pack = ProductCatalogue::gemPack(ProductCatalogue::gemIndexOf(productId)))
        return std::to_string(pack->amount) + " gems for " + pack->price;
    // Bundles and offers carry their price on their own pop-ups, not in the catalogue.
    if (productId == ProductCatalogue::kNewbiePack) return "the starter pack (7200 coins and 50 gems)";
    return "the offer " + productId;
}

void DesktopStore::buyCurrencyPack(const std::string& productId) {
    if (productId.empty()) {
        engine::log("DesktopStore: a purchase without a product identifier is refused");
        return;
    }
    if (!confirmed(productId)) {
        engine::log("DesktopStore: purchase of %s cancelled", productId.c_str());
        return;
    }
    engine::log("DesktopStore: purchase of %s confirmed (sandbox, nothing charged)", productId.c_str());
    // Reported after the call returns, as a store's answer would be.
    engine::MainThreadQueue::shared().post([productId] { StoreEventHandler::onMarketPurchase(productId); });
}

bool DesktopStore::confirmed(const std::string& productId) {
    switch (decision_) {
        case Decision::Confirm:
            return true;
        case Decision::Cancel:
            return false;
        case Decision::Ask:
            break;
    }
    return ask_ && ask_("Sandbox store", "Buy " + describe(productId) +
                                             "?\n\nThis is the desktop sandbox store: "
                                             "nothing is charged.");
}

bool DesktopStore::askWithMessageBox(const std::string& title, const std::string& message) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Buy"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = SDL_GetKeyboardFocus();
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        engine::log("DesktopStore: the confirmation could not be shown (%s); purchase cancelled", SDL_GetError());
        return false;
    }
    return pressed == 1;
}

}  // namespace host
