/*
 * Pays the starter pack's fixed coins and gems to the current user; without a user, nothing is
 * paid, marked or saved.
 */
#include "Classes/NewbiePackerLayer.h"

#include "Classes/Game.h"

namespace {
constexpr double kCoins = 7200;
constexpr int kGems = 50;
}  // namespace

void NewbiePackerLayer::rewardUser4NewbiePack() {
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    if (!user) return;
    user->earnCoins(kCoins);
    user->addGems(kGems);
    game->refreshUserLabel();
    user->setIsBuyNewbiePack(1);
    game->save();
}
