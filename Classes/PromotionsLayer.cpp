/*
 * Looks up a promotion's fixed coins and gems by number, pays them to the current user and saves
 * the game.
 */
#include "Classes/PromotionsLayer.h"

#include "Classes/Game.h"
#include "engine/core/Log.h"

void PromotionsLayer::rewardUser4Promotion(int n) {
    struct Reward {
        double coins;
        int gems;
    };
    static constexpr Reward kRewards[] = {{60000, 60}, {750000, 350}};
    if (n < 1 || n > 2) {
        engine::log("PromotionsLayer::rewardUser4Promotion no promotion %d", n);
        return;
    }
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    if (!user) return;
    // Promotion numbers start at 1, so promotion 2 reads kRewards[1].
    user->earnCoins(kRewards[n - 1].coins);
    user->addGems(kRewards[n - 1].gems);
    game->save();
}
