/*
 * Turns each game request into a host operation name plus text arguments and hands it to
 * HostCalls, keeping no state of its own. The success flag of callVoid is dropped, so a caller of
 * these void methods cannot tell that the host failed.
 */
#include "bridge/StoreController.h"

#include "bridge/HostCalls.h"

void StoreController::initialize(bool ready) {
    HostCalls::callVoid("initialize", {ready ? "true" : "false"});
}

void StoreController::easyJavaCall(const std::string& command) {
    HostCalls::callVoid("easyJavaCall", {command});
}

// An empty result is ambiguous: the host may have answered with empty text, or failed, or not be
// set.
std::string StoreController::easyJavaStringCall(const std::string& command) {
    return HostCalls::callString("easyJavaStringCall", {command});
}

void StoreController::storeOpening() {
    HostCalls::callVoid("storeOpening");
}

void StoreController::buyCurrencyPack(const std::string& productId) {
    HostCalls::callVoid("buyCurrencyPack", {productId});
}

void StoreController::getTapjoyFreeCash() {
    HostCalls::callVoid("getTapjoyFreeCash");
}

void StoreController::watchRewardAD() {
    HostCalls::callVoid("watchRewardAD");
}
