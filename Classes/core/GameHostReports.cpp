/*
 * Passes the host's reports on: purchases and refunds go straight to the game context, while an
 * advert's end goes to whichever handler was last installed, or is only logged when there is none.
 */
#include "Classes/core/GameHostReports.h"

#include "Classes/core/Game.h"
#include "engine/core/Log.h"

GameHostReports& GameHostReports::shared() {
    static GameHostReports instance;
    return instance;
}

void GameHostReports::advertFinished(bool watched) {
    if (!advertHandler_) {
        engine::log("GameHostReports::advertFinished no advert is waiting for the result (%s)",
                    watched ? "true" : "false");
        return;
    }
    advertHandler_(watched);
}

void GameHostReports::marketItemPurchased(const std::string& productId) {
    // The grant runs first, so the label is refreshed after the balance changes.
    Game::sharedGame()->onMarketItemPurchased(productId);
    Game::sharedGame()->refreshUserLabel();
}

void GameHostReports::marketItemRefunded(const std::string&) {
    // Nothing is taken back; the balances on screen are only brought up to date.
    Game::sharedGame()->refreshUserLabel();
}
