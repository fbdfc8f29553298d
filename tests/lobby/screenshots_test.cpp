// Pictures of the lobby as a player sees it, written to <build>/screenshots/lobby: a
// fresh start, a player some levels on with cards in every state, the wheel, a
// collection, the settings and an offer.
#include <gtest/gtest.h>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SlotCard.h"
#include "Classes/lobby/SlotScrollView.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Value.h"
#include "engine/scene/ScrollView.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

class LobbyScreenshots : public LobbyTest {};

TEST_F(LobbyScreenshots, FreshStart) {
    startGame();
    advance(2.0);  // a few background sparkles
    screenshotLobby("lobby_fresh");
}

TEST_F(LobbyScreenshots, AfterLevelsWithEveryCardState) {
    startGame();
    User* player = user();
    player->addExp(player->requireTotalExpToLevel(17) - player->getUserExp() + User::requireExpForSingleLevel(18) / 2);
    player->setUnLockLevel(2);
    player->earnCoins(1234567);
    player->addGems(85);
    // Machine 1 at level 3 of 5 with its collection complete.
    player->getslotUpgradeArray()->dictionaryAt(0)->setString("3", "SlotLevel");
    for (int k = 1; k <= 5; ++k) player->modifSlotCollectionItem(1, 50, k);
    ZephConfig::sharedConfig()->setLastBonusTime(engine::Clock::now() - 3 * 3600);
    home()->updateUI();
    home()->refreshBonusClick();
    // Machine 1 chosen, machine 2 downloading an update.
    tapNode("cardButton1");
    home()->setSlotDownloadProgress(2, 62);
    advance(0.4);
    screenshotLobby("lobby_levels_cards");
}

TEST_F(LobbyScreenshots, DownloadableAndComingSoonCards) {
    startGame();
    GameDataManager::sharedGameDataManager()->setisInstalledWithID(2, false);
    useMachines(2, {2});
    advance(0.1);
    screenshotLobby("lobby_card_downloadable");
    engine::ScrollView* view = home()->getSlotScrollView()->getScrollView();
    view->setContentOffset(view->minContainerOffset());
    advance(0.1);
    screenshotLobby("lobby_card_coming_soon");
}

TEST_F(LobbyScreenshots, LuckyWheel) {
    startGame();
    home()->actionCollectBonus(nullptr);
    advance(0.6);
    screenshotLobby("wheel");
    engine::Random::setSource([] { return 340u; });  // the 2 gems sector
    tapNode("wheelSpin");
    advance(5.2);
    screenshotLobby("wheel_stopped_on_2_gems");
    advance(1.3);
    screenshotLobby("wheel_prize");
}

TEST_F(LobbyScreenshots, Collection) {
    startGame();
    user()->modifSlotCollectionItem(1, 2, 1);
    user()->modifSlotCollectionItem(1, 1, 3);
    user()->modifSlotCollectionItem(1, 1, 5);
    home()->updateUI();
    tapNode("cardCollection1");
    advance(0.1);
    screenshotLobby("collection");
}

TEST_F(LobbyScreenshots, Settings) {
    startGame();
    tapNode("settings");
    advance(0.1);
    screenshotLobby("settings");
}

TEST_F(LobbyScreenshots, StarterPackOffer) {
    startGame();
    engine::Clock::advance(2 * 86400 + 3600);
    home()->showNewbiePackOrPromotion();
    advance(0.8);
    screenshotLobby("offer_starter_pack");
}

}  // namespace
}  // namespace lobbytest
