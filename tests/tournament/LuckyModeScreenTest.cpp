// A whole Lucky Mode run on the real machine screen against the reference server:
// spin, the clock runs out, the run is reported, the leaderboard shows it, and the
// replay question plays another run or leaves for the lobby.
#include <gtest/gtest.h>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/GameNetworking.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameHostReports.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/LobbyStartup.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/tournament/RankingLayer.h"
#include "Classes/tournament/TournamentStartup.h"
#include "Classes/tournament/WaitingLayer.h"
#include "Classes/ui/Click.h"
#include "Classes/ui/TipsLayer.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/Clock.h"
#include "engine/core/MainThread.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "tests/tournament/TournamentFixture.h"

namespace tournamenttest {
namespace {

// Starts the game through its own startup code with hooks that lead straight to the Lucky Mode
// screen. Presses go to named nodes, and requests go to the server the fixture has selected.
class LuckyModeScreenTest : public TournamentTest {
protected:
    // Hooks, routes and player settings must be in place before applicationDidFinishLaunching,
    // since the start runs through them. SetUp returns with the screen built, requests settled and
    // the machine idle, so a test can press spin at once.
    void SetUp() override {
        TournamentTest::SetUp();
        host.answer("screenRatio", "16:9");
        host.answer("is_ad_loaded", "false");
        StoreEventHandler::setReceiver(&GameHostReports::shared());
        GameStartup::hooks().installPreloadedSlot = [] { installPreloadedSlot(); };
        LobbyStartup::install();
        TournamentStartup::installHooks();
        // Set after the installs so that this version is the one in force: the start opens the
        // Lucky Mode machine where the lobby would come.
        GameStartup::hooks().runLobby = [] {
            engine::Director::shared().runWithScene(SlotLayer::scene(PlayTypeLuckyMode, 1));
        };
        // Leaving for the lobby only records the id it was given, so the machine scene stays up
        // and the tests can count the visits.
        SlotLayer::routes() = {[this](int id) { lobbyVisits.push_back(id); }, {}, {}};
        ZephConfig::sharedConfig()->setUserName(engine::String::create("Ada"));
        User* player = Game::sharedGame()->getUser();
        player->setisFirstPlayMatchMode(false);
        player->setisNeedUploadMatchScore(false);
        // Earning the difference brings the balance to exactly one million: a player with 5000
        // coins earns 995000.
        player->earnCoins(1e6 - player->getUserCoins());
        engine::Director::shared().reset();
        GameStartup::applicationDidFinishLaunching();
        advance(1.0 / 60);
        scene = engine::Director::shared().getRunningScene();
        ASSERT_NE(screen(), nullptr);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(runUntil([&] { return slot()->getstate() == SlotIdle; }));
    }
    // Outstanding requests settle while their screen still exists. Then the scene goes, and with
    // it the global pointers to it, the hooks and the routes. The lobby route captures this
    // fixture, so it must not outlive it.
    void TearDown() override {
        settle();
        engine::Director::shared().reset();
        Game::sharedGame()->setCurSlot(nullptr);
        Game::sharedGame()->setCurHomeLayer(nullptr);
        StoreEventHandler::setReceiver(nullptr);
        GameStartup::hooks() = {};
        SlotLayer::routes() = {};
        TournamentTest::TearDown();
    }
    // Looked up afresh on each call, and null when no scene runs or the node is no SlotLayer.
    // slot() uses the result unchecked, so it needs the machine screen to be up.
    SlotLayer* screen() const {
        engine::Scene* running = engine::Director::shared().getRunningScene();
        return running ? dynamic_cast<SlotLayer*>(running->findDescendantByName("slotScreen")) : nullptr;
    }
    Slot* slot() const { return screen()->getslot(); }
    void press(const std::string& name) { tap(centreOf(name)); }
    // The three minutes pass, on the run's clock and on the wall clock the server reads
    // (which the frames of the first spin did not move).
    void runOutTheClock() {
        // The wall clock first catches up with what the run's clock has already used. With 178 of
        // 180 seconds left it moves by 2, and the loop then adds one second for each tick, so both
        // clocks cover the same run.
        Click* clock = screen()->getmatchClick();
        engine::Clock::advance(clock->getTotal() - clock->getRemaining());
        // The loop ends as soon as the run is no longer started. The bound of 182 ticks is just
        // above the 180 seconds of a run, so a run that fails to end cannot hang the test.
        for (int s = 0; s <= 181 && slot()->getIsMatchModeStart(); ++s) {
            screen()->getmatchClick()->tick();
            engine::Clock::advance(1);
        }
    }
    // Returns once the clock has run out, with the report possibly still on its way. Callers wait
    // for the next dialog before they look at the result.
    void playARun() {
        press("spin");
        ASSERT_TRUE(slot()->getIsMatchModeStart());
        ASSERT_TRUE(runUntil([&] { return slot()->getstate() == SlotIdle; }));
        runOutTheClock();
    }
    // The name belongs to the background node, and the layer is its parent. Call this only when
    // the background is in the scene, because the lookup is not checked.
    RankingLayer* board() {
        return dynamic_cast<RankingLayer*>(scene->findDescendantByName("rankingBackground")->getParent());
    }

    std::vector<int> lobbyVisits;
};

TEST_F(LuckyModeScreenTest, ARunIsReportedShownAndReplayed) {
    playARun();
    const double won = Game::sharedGame()->getUser()->getMatchModeWinCoins();
    // The ticket is copied now so that it can be compared with the one the second run takes.
    const std::string ticket = GameNetworking::keptRunTicket();
    EXPECT_EQ(ticket.size(), 32u) << "the first paid spin took the run's ticket";
    ASSERT_TRUE(runUntil([&] { return scene->findDescendantByName("rankingBackground") != nullptr; }));
    EXPECT_FALSE(Game::sharedGame()->getUser()->getisNeedUploadMatchScore());
    ASSERT_NE(board(), nullptr);
    EXPECT_TRUE(board()->isReplayVariant());
    EXPECT_EQ(board()->getCellNum(), 1);
    // The board shows whole coins, so the fraction is cut off before comparing: a win of 1234.5
    // reads 1234.
    EXPECT_EQ(static_cast<engine::Label*>(find("rankingBestScore"))->getString(),
              std::to_string(static_cast<long long>(won)));
    EXPECT_EQ(static_cast<engine::Label*>(find("rankingRank"))->getString(), "1");
    writeScreenshot("leaderboard_after_run");

    // OK on the leaderboard brings up the replay question. Its right button plays again and its
    // left one leaves.
    press("rankingOK");
    press("tipsRight");
    EXPECT_EQ(scene->findDescendantByName("rankingBackground"), nullptr);
    EXPECT_EQ(slot()->getstate(), SlotIdle);
    EXPECT_FLOAT_EQ(slot()->getMatchModeWinCoins(), 0);
    EXPECT_FLOAT_EQ(slot()->getMatchModeBetCoins(), 0);
    EXPECT_FALSE(slot()->getIsMatchModeStart());
    EXPECT_TRUE(lobbyVisits.empty()) << "a replay stays on the machine";
    press("spin");
    EXPECT_TRUE(slot()->getIsMatchModeStart()) << "the next spin starts the clock again";
    ASSERT_TRUE(runUntil([&] { return slot()->getstate() == SlotIdle; }));
    runOutTheClock();
    EXPECT_NE(GameNetworking::keptRunTicket(), ticket) << "every run its own ticket";
    ASSERT_TRUE(runUntil([&] { return scene->findDescendantByName("rankingBackground") != nullptr; }));
    EXPECT_FALSE(Game::sharedGame()->getUser()->getisNeedUploadMatchScore()) << "the second run was stored too";
}

TEST_F(LuckyModeScreenTest, CancelOnTheReplayQuestionLeavesForTheLobby) {
    playARun();
    ASSERT_TRUE(runUntil([&] { return scene->findDescendantByName("rankingBackground") != nullptr; }));
    press("rankingOK");
    press("tipsLeft");
    // Comparing the whole list checks the id and also that the lobby was entered exactly once.
    EXPECT_EQ(lobbyVisits, std::vector<int>{1});
}

TEST_F(LuckyModeScreenTest, AnUnreachableServerKeepsTheRunForTheNextStartAndOkLeaves) {
    useServer(Server::Refused);
    playARun();
    ASSERT_TRUE(runUntil([&] { return scene->findDescendantByName("tipsText") != nullptr; }));
    EXPECT_EQ(static_cast<engine::Label*>(find("tipsText"))->getString(), WaitingLayer::kErrorText);
    // The flag stays up because the report did not get through, and it is what marks the run as
    // still to be sent.
    EXPECT_TRUE(Game::sharedGame()->getUser()->getisNeedUploadMatchScore());
    press("tipsCentre");
    EXPECT_EQ(lobbyVisits, std::vector<int>{1});
}

TEST_F(LuckyModeScreenTest, APrizeShowsOnAnIdleMachineAndIsPaidSilentlyDuringASpin) {
    // The switch comes after SetUp, so the start itself ran against the fixture's usual server and
    // only the prize requests get the scripted answer.
    useServer(Server::Scripted);
    scriptAnswer("getwin.php", 200,
                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UserData</key><dict>"
                 "<key>UserBonus</key><integer>2500</integer></dict></dict></plist>");
    User* player = Game::sharedGame()->getUser();
    const double before = player->getUserCoins();
    GameNetworking::sharedNetworking()->getMatchWinData();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(player->getUserCoins(), before + 2500);
    EXPECT_NE(screen()->getChildByName("prizeDialog"), nullptr) << "an idle machine shows the message";
    // The first dialog is taken away so that the check at the end can only find one raised by the
    // second prize.
    screen()->getChildByName("prizeDialog")->removeFromParent();

    press("spin");
    ASSERT_NE(slot()->getstate(), SlotIdle);
    // Read after the press so that whatever the spin has already taken from the balance does not
    // disturb the sum.
    const double during = player->getUserCoins();
    GameNetworking::sharedNetworking()->getMatchWinData();
    // The answer is delivered with the machine held mid-spin (no frames run meanwhile).
    ASSERT_TRUE(testsupport::pumpMainThreadUntil([&] { return engine::HttpClient::shared().pendingRequests() == 0; }));
    // No request being pending does not mean that its completion has run, since that may still be
    // queued for the main thread. Draining the queue delivers it without a frame.
    engine::MainThreadQueue::shared().drain();
    // Checked again after the delivery: had the spin ended meanwhile, the missing dialog would
    // prove nothing.
    ASSERT_NE(slot()->getstate(), SlotIdle);
    EXPECT_DOUBLE_EQ(player->getUserCoins(), during + 2500);
    EXPECT_EQ(screen()->getChildByName("prizeDialog"), nullptr) << "a spinning machine shows nothing";
}

}  // namespace
}  // namespace tournamenttest
