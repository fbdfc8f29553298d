#pragma once
// The host's reports to the game. The host delivers every report on the engine's
// main thread (reports run game code at once); a host on another thread posts them
// through engine::MainThreadQueue.
//
// "watchAdComplete" arrives through easyCallCPP with its parameter; every other
// easyCallCPP command is logged and ignored. Purchases and refunds have their own
// entry points. The remaining store reports (billing support, purchase started,
// store opened or closed, store error, virtual goods) change nothing.
#include <string>

#include "bridge/HostReports.h"

class StoreEventHandler {
public:
    // The game's receiver; not owned. Without one, reports are logged and dropped.
    static void setReceiver(HostReports* receiver);
    static HostReports* receiver();

    static void easyCallCPP(const std::string& command, const std::string& parameter);
    static void onMarketPurchase(const std::string& productId);
    static void onMarketRefund(const std::string& productId);

    static void onBillingSupported();
    static void onBillingNotSupported();
    static void onMarketPurchaseStarted(const std::string& productId);
    static void onMarketPurchaseCancelled(const std::string& productId);
    static void onStoreOpened();
    static void onStoreClosed();
    static void onUnexpectedErrorInStore(const std::string& message);
    static void onGoodBalanceChanged(const std::string& itemId, int balance);
};
