/*
 * Pays one of six fixed rewards to the current user and saves the game; a number outside the
 * table, or no user, changes nothing.
 */
#include "Classes/store/NewPromotionsLayer.h"

#include "Classes/core/Game.h"
#include "engine/core/Log.h"

void NewPromotionsLayer::rewardUser4Promotion(int n) {
    struct Reward {
        double coins;
        int gems;
    };
    static constexpr Reward kRewards[] = {{4000, 0}, {15000, 0}, {40000, 0}, {0, 1000}, {0, 3500}, {900000, 0}};
    if (n < 1 || n > 6) {
        engine::log("NewPromotionsLayer::rewardUser4Promotion no promotion %d", n);
        return;
    }
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    if (!user) return;
    // Promotion numbers start at 1 and the table at 0: n = 5 reads entry 4, giving 0 coins and
    // 3500 gems.
    user->earnCoins(kRewards[n - 1].coins);
    user->addGems(kRewards[n - 1].gems);
    game->save();
}
