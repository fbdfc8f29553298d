// The two requests of the start: the pending report of a run the last session could
// not send, and the prize of a closed leaderboard with its message.
#include <gtest/gtest.h>

#include "Classes/content/GameNetworking.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/tournament/TournamentStartup.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/core/Plist.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Value.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Layer.h"
#include "tests/tournament/TournamentFixture.h"

namespace tournamenttest {
namespace {

// A lobby on screen: the game context knows it while it exists.
class TestLobby : public engine::Layer, public LobbyOnScreen {
public:
    // Autoreleased like other layers, so showLobby gives it to the scene to keep it alive.
    static TestLobby* create() { return engine::autoreleased(new TestLobby()); }
    // Clears the context's pointer just when it still means this lobby, so no dangling pointer
    // stays and a newer lobby keeps its place.
    ~TestLobby() override {
        if (Game::sharedGame()->getCurHomeLayer() == this) Game::sharedGame()->setCurHomeLayer(nullptr);
    }
    void updateUI() override {}
    void refreshTopUIOnly() override { ++refreshes; }
    void refreshBonusClick() override {}
    int refreshes = 0;
};

class StartupTest : public TournamentTest {
protected:
    void SetUp() override {
        TournamentTest::SetUp();
        // Sets the start hooks the tests call through GameStartup. start() fails the test if the
        // hook it gets is empty.
        TournamentStartup::installHooks();
        ZephConfig::sharedConfig()->setUserName(engine::String::create("Ada"));
        // Paying all but 5000 leaves a known balance, whatever the profile began with. The prize
        // tests count from it.
        user()->payCoins(user()->getUserCoins() - 5000);
    }
    void TearDown() override {
        Game::sharedGame()->setCurHomeLayer(nullptr);
        TournamentTest::TearDown();
    }
    static User* user() { return Game::sharedGame()->getUser(); }
    void finishedRun(double bet, double win) { finishRun(bet, win); }
    // The request a start makes, run until it completes.
    void start(const std::function<void()>& hook) {
        // A failed ASSERT leaves just this helper and the test goes on after it, so an empty hook
        // is reported and never called.
        ASSERT_TRUE(hook);
        hook();
        ASSERT_TRUE(settle());
        advance(0.1);
    }
    // Shows a lobby in both senses the prize message needs: a node in the scene to hang on, and
    // the home layer known to the game context.
    TestLobby* showLobby() {
        TestLobby* lobby = TestLobby::create();
        scene->addChild(lobby);
        Game::sharedGame()->setCurHomeLayer(lobby);
        return lobby;
    }
    // Asks the server for the rank and returns one figure of the player's standing. It gives -1
    // when the answer is no plist or has no standing, so a missing entry is not mistaken for a
    // score of 0.
    long long board(const std::string& field) {
        std::string body;
        bool done = false;
        GameNetworking::sharedNetworking()->requestRank([&](const engine::HttpResponse& r) {
            body = r.body;
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }));
        engine::Dictionary* root = engine::plist::readDictionaryFromText(body);
        const engine::Dictionary* user =
            root ? root->dictionaryForKey("RankData")->dictionaryForKey("UserData") : nullptr;
        return user ? user->valueForKey(field)->intValue() : -1;
    }
};

// One run goes through five starts in a row. Four fail in ways that may pass, so the report stays
// pending. The stored case has to come last, since it clears the flag and leaves nothing to send.
TEST_F(StartupTest, APendingReportIsSentAtEachStartWithItsTicketUntilTheServerStoresIt) {
    finishedRun(2400, 3100);
    // Kept before the first attempt, to compare with what the later ones send. If the ticket
    // changed between starts, the server could not tell a repeated report from a new run.
    const std::string ticket = GameNetworking::keptRunTicket();
    ASSERT_EQ(ticket.size(), 32u) << "the run has its ticket from the reference server";
    struct Case {
        const char* what;
        Server server;
        int status;  // what the scripted server answers
        bool stillPending;
    };
    for (const Case& c :
         {Case{"refused connection", Server::Refused, 0, true}, Case{"server error", Server::Scripted, 500, true},
          Case{"wrong key", Server::Scripted, 403, true}, Case{"too many requests", Server::Scripted, 429, true},
          Case{"stored", Server::Reference, 0, false}}) {
        useServer(c.server);
        scriptAnswer("reportscore.php", c.status, "");
        start(GameStartup::hooks().uploadMatchScoreAtLaunch);
        EXPECT_EQ(user()->getisNeedUploadMatchScore(), c.stillPending) << c.what;
        // The flag is saved with the profile, so the next start sees it too.
        EXPECT_EQ(engine::SettingsStore::shared().getBoolForKey("isNeedUploadMatchScore"), c.stillPending) << c.what;
    }
    EXPECT_EQ(board("UserTodayBestScore"), 3100) << "the reference server stored the run";
    for (const Received& sent : received()) EXPECT_EQ(sent.field("runid"), ticket) << "every attempt names the run";
}

// Statuses 401 and 422 drop the report at once, while 403, 429 and 500 in the test above keep it
// pending. A new status has to be put into one of these two groups.
TEST_F(StartupTest, AReportTheServerRefusesForGoodIsDropped) {
    useServer(Server::Scripted);
    for (int status : {401, 422}) {
        // The round before dropped its report, so each status needs a run of its own to have
        // something pending.
        finishedRun(2400, 3100);
        scriptAnswer("reportscore.php", status, "");
        start(GameStartup::hooks().uploadMatchScoreAtLaunch);
        EXPECT_FALSE(user()->getisNeedUploadMatchScore()) << status;
        EXPECT_FALSE(engine::SettingsStore::shared().getBoolForKey("isNeedUploadMatchScore")) << status;
    }
    // A run whose report the reference server refuses (its ticket unknown there) is
    // dropped too, not sent at every start for ever.
    useServer(Server::Reference);
    user()->setisNeedUploadMatchScore(true);
    // The ticket has the 32 characters of a real one, so it is refused for being unknown and not
    // for its length.
    GameNetworking::keepRunTicket(std::string(32, 'e'));
    start(GameStartup::hooks().uploadMatchScoreAtLaunch);
    EXPECT_FALSE(user()->getisNeedUploadMatchScore());
    EXPECT_EQ(board("UserTodayBestScore"), 0) << "nothing reached the board";
}

TEST_F(StartupTest, APrizeOfYesterdaysBoardIsPaidOnceWithItsMessageOnTheLobby) {
    finishedRun(10000, 7000);
    start(GameStartup::hooks().uploadMatchScoreAtLaunch);
    ASSERT_EQ(reportAs("device-b", "Bea", 30000, 2000), 200);
    // The board has to close before it pays a prize, and both reports must be in by then. Ada's
    // 7000 beats Bea's 2000, which makes her first.
    nextDay();
    TestLobby* lobby = showLobby();
    // Pool 100,000 + 5 % of 40,000 bet; first place takes 30 %.
    const double prize = (100000 + 2000) * 0.30;
    start(GameStartup::hooks().getMatchWinData);
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), 5000 + prize);
    EXPECT_EQ(SaveAppData::decodeIntForKey("User_UserCoins"), static_cast<int>(5000 + prize)) << "saved at once";
    auto* dialog = dynamic_cast<TipsLayer*>(lobby->getChildByName("prizeDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "Congratulations!");
    EXPECT_EQ(dialog->getTipsLabel()->getString(), "You have won 30600 coins in the last Lucky Mode tournament!");
    EXPECT_EQ(played("congrats_voice.wav"), 1);
    EXPECT_GE(lobby->refreshes, 1) << "the balance labels follow";
    // Gives the message time to slide in, so that the picture shows it at rest and the tap below
    // finds the button in place.
    advance(0.6);
    writeScreenshot("prize_message");

    // OK slides the message away; the server reports the prize only once.
    tap(centreOf("tipsCentre"));
    advance(0.7);
    EXPECT_EQ(lobby->getChildByName("prizeDialog"), nullptr);
    // The second request finds the prize already reported, so the balance stays at 35600.
    start(GameStartup::hooks().getMatchWinData);
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), 5000 + prize);
}

// With Ada as the sole player the pool is 100000 + 500, and 30 % of it is 30150. No lobby is
// shown, so the coins are paid and saved without dialog or voice.
TEST_F(StartupTest, APrizeWithNoLobbyOrIdleMachineShowingIsPaidSilently) {
    finishedRun(10000, 7000);
    start(GameStartup::hooks().uploadMatchScoreAtLaunch);
    nextDay();
    start(GameStartup::hooks().getMatchWinData);
    EXPECT_DOUBLE_EQ(user()->getUserCoins(), 5000 + 100500 * 0.30);
    EXPECT_EQ(SaveAppData::decodeIntForKey("User_UserCoins"), static_cast<int>(5000 + 100500 * 0.30));
    EXPECT_EQ(scene->findDescendantByName("prizeDialog"), nullptr);
    EXPECT_EQ(played("congrats_voice.wav"), 0);
}

TEST_F(StartupTest, NoPrizeNoMessage) {
    useServer(Server::Scripted);
    TestLobby* lobby = showLobby();
    // Here UserData sits at the top of the answer, not inside RankData as in a rank answer.
    auto answer = [](const std::string& userData) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UserData</key>" + userData + "</dict></plist>";
    };
    struct Case {
        int status;
        std::string body;
    };
    // A bonus of zero, a negative one, a missing one and a text that is no plist all pay nothing;
    // the negative one must not take coins away either. The last case has a real bonus of 900
    // under status 500, so the status has to count before the body.
    for (const Case& c : {Case{200, answer("<dict><key>UserBonus</key><integer>0</integer></dict>")},
                          Case{200, answer("<dict><key>UserBonus</key><integer>-2500</integer></dict>")},
                          Case{200, answer("<dict/>")}, Case{200, "<html>busy</html>"},
                          Case{500, answer("<dict><key>UserBonus</key><integer>900</integer></dict>")}}) {
        scriptAnswer("getwin.php", c.status, c.body);
        start(GameStartup::hooks().getMatchWinData);
        // The balance is not reset between cases, so a wrong payment would show in the later ones
        // as well.
        EXPECT_DOUBLE_EQ(user()->getUserCoins(), 5000) << c.body;
        EXPECT_EQ(lobby->getChildByName("prizeDialog"), nullptr) << c.body;
    }
    EXPECT_EQ(played("congrats_voice.wav"), 0);
}

}  // namespace
}  // namespace tournamenttest
