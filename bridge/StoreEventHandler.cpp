/*
 * Takes the host's reports, logs each one, and forwards finished adverts, purchases and refunds to
 * the single registered receiver. The receiver pointer is shared process-wide and read afresh for
 * each forwarded report, so setReceiver takes effect from the next one. Forwarding is a direct
 * call: the game's handler has run before the report method returns to the host.
 */
#include "bridge/StoreEventHandler.h"

#include <atomic>

#include "engine/core/Log.h"

namespace {

// The function-local static is built on first use, so setReceiver works even when called while
// other files' globals are still being initialized.
std::atomic<HostReports*>& currentReceiver() {
    static std::atomic<HostReports*> receiver{nullptr};
    return receiver;
}

}  // namespace

void StoreEventHandler::setReceiver(HostReports* receiver) {
    currentReceiver().store(receiver);
}

HostReports* StoreEventHandler::receiver() {
    return currentReceiver().load();
}

// Logs before filtering, so ignored commands still show up in the log. For example,
// "watchAdComplete" with "true" calls advertFinished(true), while "True", "1" or an empty
// parameter calls advertFinished(false).
void StoreEventHandler::easyCallCPP(const std::string& command, const std::string& parameter) {
    engine::log("StoreEventHandler::easyCallCPP %s %s", command.c_str(), parameter.c_str());
    if (command != "watchAdComplete") return;  // the only report the game answers here
    HostReports* game = receiver();
    if (!game) {
        engine::log("StoreEventHandler::easyCallCPP no receiver for %s", command.c_str());
        return;
    }
    // Only the exact text "true" means the advert was watched to the end.
    game->advertFinished(parameter == "true");
}

void StoreEventHandler::onMarketPurchase(const std::string& productId) {
    engine::log("StoreEventHandler::onMarketPurchase %s", productId.c_str());
    // The pointer is read once and then used for both the test and the call. Without a receiver
    // the purchase is not queued, so one registered later does not hear of it.
    if (HostReports* game = receiver()) {
        game->marketItemPurchased(productId);
    } else {
        engine::log("StoreEventHandler::onMarketPurchase no receiver for %s", productId.c_str());
    }
}

void StoreEventHandler::onMarketRefund(const std::string& productId) {
    engine::log("StoreEventHandler::onMarketRefund %s", productId.c_str());
    if (HostReports* game = receiver()) {
        game->marketItemRefunded(productId);
    } else {
        engine::log("StoreEventHandler::onMarketRefund no receiver for %s", productId.c_str());
    }
}

// Store state reports the game has no use for; logged so a host session can be followed.
void StoreEventHandler::onBillingSupported() {
    engine::log("StoreEventHandler::onBillingSupported");
}
void StoreEventHandler::onBillingNotSupported() {
    engine::log("StoreEventHandler::onBillingNotSupported");
}
void StoreEventHandler::onMarketPurchaseStarted(const std::string& productId) {
    engine::log("StoreEventHandler::onMarketPurchaseStarted %s", productId.c_str());
}
void StoreEventHandler::onMarketPurchaseCancelled(const std::string& productId) {
    engine::log("StoreEventHandler::onMarketPurchaseCancelled %s", productId.c_str());
}
void StoreEventHandler::onStoreOpened() {
    engine::log("StoreEventHandler::onStoreOpened");
}
void StoreEventHandler::onStoreClosed() {
    engine::log("StoreEventHandler::onStoreClosed");
}
void StoreEventHandler::onUnexpectedErrorInStore(const std::string& message) {
    engine::log("StoreEventHandler::onUnexpectedErrorInStore %s", message.c_str());
}
void StoreEventHandler::onGoodBalanceChanged(const std::string& itemId, int balance) {
    engine::log("StoreEventHandler::onGoodBalanceChanged %s %d", itemId.c_str(), balance);
}
