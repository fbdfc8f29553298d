// The game context: refreshes of whatever is on screen, the host's purchase reports,
// the collection tables and the lifecycle reactions.
#include "Classes/core/Game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/core/GameHostReports.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/SlotOnScreen.h"
#include "Classes/core/User.h"
#include "bridge/StoreEventHandler.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/MainThread.h"
#include "engine/scene/Director.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/ScriptedHost.h"

namespace {

using coretest::GameDirs;
using coretest::runInFreshProcess;

// Both screens write what they were asked into one shared journal, so the order of
// calls across them is visible.
struct Journal {
    std::vector<std::string> lines;
};

// Holds a reference to the journal, so the journal must be declared before the lobby and outlive
// it.
struct RecordingLobby : LobbyOnScreen {
    explicit RecordingLobby(Journal& j) : journal(j) {}
    void updateUI() override { journal.lines.push_back("lobby.updateUI"); }
    void refreshTopUIOnly() override { journal.lines.push_back("lobby.refreshTopUIOnly"); }
    void refreshBonusClick() override { journal.lines.push_back("lobby.refreshBonusClick"); }
    Journal& journal;
};

// Writes to the same journal as the lobby; its updateSlotScreen appears there as "slot.updateUI".
struct RecordingSlot : SlotOnScreen {
    explicit RecordingSlot(Journal& j) : journal(j) {}
    double needExpToLevel(int) override { return 1e9; }
    void setisSlotNeedLevelUp(bool) override {}
    void updateSlotScreen() override { journal.lines.push_back("slot.updateUI"); }
    Journal& journal;
};

TEST(GameContext, RefreshesReachOnlyWhatIsOnScreen) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        Game* game = Game::sharedGame();
        Journal journal;
        RecordingLobby lobby(journal);
        RecordingSlot slot(journal);

        // With neither a lobby nor a slot set, both refreshes must do nothing.
        game->refreshUserLabel();
        game->refreshAllUIs();
        EXPECT_TRUE(journal.lines.empty());

        game->setCurHomeLayer(&lobby);
        game->refreshUserLabel();
        game->refreshAllUIs();
        game->setCurSlot(&slot);
        game->refreshUserLabel();
        game->setCurHomeLayer(nullptr);
        game->refreshAllUIs();
        // The five entries come from three stages. The lobby alone gives a top-bar refresh for the
        // label and a full update for refreshAllUIs. With both set, one label refresh reaches the
        // lobby first and then the slot. With the slot alone, refreshAllUIs gives the last entry.
        EXPECT_EQ(journal.lines,
                  (std::vector<std::string>{"lobby.refreshTopUIOnly", "lobby.updateUI", "lobby.refreshTopUIOnly",
                                            "slot.updateUI", "slot.updateUI"}));
        // The game context outlives this body and holds the address of a local object, so the
        // pointer is cleared before that object goes.
        game->setCurSlot(nullptr);
    }));
}

TEST(GameContext, PurchaseReportsAreGrantedThenShownAndRefundsOnlyShown) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        testsupport::ScriptedHost host;
        Game* game = Game::sharedGame();
        StoreEventHandler::setReceiver(&GameHostReports::shared());
        Journal journal;
        RecordingLobby lobby(journal);
        game->setCurHomeLayer(&lobby);
        // A purchase that arrives before the store's catalogue is kept, not dropped.
        testsupport::ScriptedHost::sendReport("marketPurchase", "coins_pack_early");
        // Delivers the early purchase while no purchase handler is set. The journal is then
        // cleared, so the next comparison covers just what setting the handler causes.
        engine::MainThreadQueue::shared().drain();
        journal.lines.clear();
        game->setPurchaseHandler([&](const std::string& id) {
            journal.lines.push_back("grant " + id);
            game->getUser()->earnCoins(1000);
        });
        // No drain stands between setting the handler and this check: the kept purchase is granted
        // from within setPurchaseHandler, and the lobby is refreshed after the grant so that it
        // shows the new coins.
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"grant coins_pack_early", "lobby.refreshTopUIOnly"}));
        journal.lines.clear();

        testsupport::ScriptedHost::sendReport("marketPurchase", "tapjoyfreecash_1000");
        testsupport::ScriptedHost::sendReport("marketRefund", "coins_pack_1");
        EXPECT_TRUE(journal.lines.empty());
        engine::MainThreadQueue::shared().drain();
        // The purchase gives two entries, grant then refresh. The refund gives the last refresh
        // without calling the handler.
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"grant tapjoyfreecash_1000", "lobby.refreshTopUIOnly",
                                                           "lobby.refreshTopUIOnly"}));
        // A new profile has 6000 coins and the two grants add 1000 each. The refund takes nothing
        // back.
        EXPECT_EQ(game->getUser()->getUserCoins(), 8000);

        bool watched = false;
        GameHostReports::shared().setAdvertHandler([&](bool w) { watched = w; });
        // The text "true" arrives at the handler as a bool, and again not before the queue is
        // drained.
        testsupport::ScriptedHost::sendReport("watchAdComplete", "true");
        engine::MainThreadQueue::shared().drain();
        EXPECT_TRUE(watched);
        game->setCurHomeLayer(nullptr);
    }));
}

TEST(GameContext, CollectionQueriesUseTheSharedTable) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        Game* game = Game::sharedGame();
        ASSERT_EQ(game->getcollectionData()->count(), 3u);
        struct Case {
            int n, level, item;
            int need;
        };
        // A query outside the table is answered with 99999 instead of failing. The rows step just
        // past both ends of each range: machines 0 and 4, levels 0 and 6, items 0 and 6.
        const std::vector<Case> cases = {
            {1, 1, 1, 1},     {3, 2, 4, 1},     {2, 5, 2, 4}, {1, 3, 1, 3}, {0, 1, 1, 99999},  // no machine 0
            {4, 1, 1, 99999},                                                                  // beyond the registry
            {1, 0, 1, 99999}, {1, 6, 1, 99999},                                                // levels 1 to 5 only
            {1, 1, 0, 99999}, {1, 1, 6, 99999},                                                // items 1 to 5
        };
        for (const Case& c : cases)
            EXPECT_EQ(game->getCollectionNeedItem(c.n, c.level, c.item), c.need)
                << c.n << "/" << c.level << "/" << c.item;
        EXPECT_EQ(game->getCollectionReward(2, 5, 2), 30);
        EXPECT_EQ(game->getCollectionReward(1, 1, 1), 20000);
        EXPECT_EQ(game->getCollectionReward(1, 1, 4), 20000);
        EXPECT_EQ(game->getCollectionReward(2, 2, 3), 10000);
        EXPECT_EQ(game->getCollectionReward(1, 1, 5), 0);
        // The reward for a machine beyond the registry is 0, where the needed count for the same
        // query is 99999.
        EXPECT_EQ(game->getCollectionReward(4, 1, 1), 0);
        EXPECT_EQ(game->getCollectionTotalItem(1, 1), 5);
        EXPECT_EQ(game->getCollectionTotalItem(1, 3), 11);
        // Totals share the 99999 answer of the item counts, here for a level above 5 and below for
        // machine 0.
        EXPECT_EQ(game->getCollectionTotalItem(1, 6), 99999);
        EXPECT_EQ(game->getCollectionTotalItem(0, 1), 99999);
    }));
}

TEST(GameLifecycle, GoingToTheBackgroundSavesWhatASpinHasAlreadyCharged) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        testsupport::ScriptedHost host;
        User* user = Game::sharedGame()->getUser();
        // A spin in progress: the bet is charged and the experience added, a first
        // cascade step paid; the app is sent away before the reels stop.
        user->payCoins(500);
        user->addExp(500);
        user->settotalBetCoins(500);
        user->earnCoins(120);
        engine::AudioEngine::shared().playBackgroundMusic("lobby_music.mp3");
        // Makes sure the music is really playing first, as the check after the background event
        // would otherwise pass without anything having been stopped.
        ASSERT_TRUE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
        // The body makes no save of its own, so whatever the second process finds must have been
        // written by this event.
        GameStartup::applicationDidEnterBackground();
        EXPECT_TRUE(engine::Director::shared().isPaused());
        EXPECT_FALSE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
    }));
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        User* user = Game::sharedGame()->getUser();
        // 5620 coins: the bet of 500 is off and the 120 already paid is kept, so the save takes
        // the spin as it stands, neither undone nor completed.
        EXPECT_EQ(user->getUserCoins(), 6000 - 500 + 120);
        EXPECT_EQ(user->getUserExp(), 500);
        EXPECT_EQ(user->gettotalBetCoins(), 500);
    }));
}

TEST(GameLifecycle, ComingBackAsksTheHostAndRefreshesOnlyTheLobbysBonus) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        testsupport::ScriptedHost host;
        Game* game = Game::sharedGame();
        Journal journal;
        RecordingSlot slot(journal);
        RecordingLobby lobby(journal);
        engine::AudioEngine::shared().playBackgroundMusic("slot_music.mp3");

        // A machine on screen, no lobby: the host hears of it and nothing is refreshed.
        game->setCurSlot(&slot);
        // Going to the background first leaves a paused director and stopped music, so the checks
        // below show that the return undoes both.
        GameStartup::applicationDidEnterBackground();
        GameStartup::applicationWillEnterForeground();
        EXPECT_FALSE(engine::Director::shared().isPaused());
        EXPECT_TRUE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
        // The list must match as a whole: the trip to the background and back sends this one
        // command and no other.
        EXPECT_EQ(host.commands(), std::vector<std::string>{"checkservercmd"});
        EXPECT_TRUE(journal.lines.empty());

        game->setCurSlot(nullptr);
        game->setCurHomeLayer(&lobby);
        GameStartup::applicationWillEnterForeground();
        // Coming back with a lobby on screen records the bonus refresh alone. A full update or a
        // top-bar refresh would add an entry and fail the comparison.
        EXPECT_EQ(journal.lines, std::vector<std::string>{"lobby.refreshBonusClick"});
        game->setCurHomeLayer(nullptr);
    }));
}

}  // namespace
