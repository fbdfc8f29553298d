// The tournament screens through the real classes: the waiting screen in its four
// modes against the reference and the scripted server, the leaderboard filled from
// answers, its buttons, the help, and the name entry; and their pictures.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/content/GameNetworking.h"
#include "Classes/core/Game.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/LeaderboardLobby.h"
#include "Classes/tournament/AskUserNameLayer.h"
#include "Classes/tournament/MatchModeHelpLayer.h"
#include "Classes/tournament/RankingLayer.h"
#include "Classes/tournament/WaitingLayer.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Value.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "tests/tournament/TournamentFixture.h"

namespace tournamenttest {
namespace {

class RenamingLobby : public engine::Layer, public LobbyOnScreen, public LeaderboardLobby {
public:
    // The new layer goes to the autorelease pool, so a caller has to give it a parent or hold a
    // RefPtr to keep it beyond that.
    static RenamingLobby* create() { return engine::autoreleased(new RenamingLobby()); }
    // The game context holds a plain pointer that would dangle once the lobby is gone. The
    // comparison keeps a lobby that dies late from clearing the entry of another one registered
    // since.
    ~RenamingLobby() override {
        if (Game::sharedGame()->getCurHomeLayer() == this) Game::sharedGame()->setCurHomeLayer(nullptr);
    }
    void updateUI() override {}
    void refreshTopUIOnly() override {}
    void refreshBonusClick() override {}
    void renameActionLearderBoard() override { ++renames; }
    int renames = 0;
};

// A getrank.php answer with `rows` leaders and the given UserData body.
std::string rankAnswer(int rows, const std::string& userData, long remain = 3723) {
    std::string list;
    // Leader i scores 100000 - i * 1000 and gets a bonus of 5000 - i * 100, so the first has 99000
    // and 4900. The third is given rank 2, a tie that lets a test tell a badge chosen by row from
    // one chosen by rank. With no rows the list stays empty, but its array is still written.
    for (int i = 1; i <= rows; ++i)
        list += "<dict><key>name</key><string>Player " + std::to_string(i) + "</string><key>score</key><integer>" +
                std::to_string(100000 - i * 1000) + "</integer><key>Bonus</key><integer>" +
                std::to_string(5000 - i * 100) + "</integer><key>Ranking</key><integer>" +
                std::to_string(i == 3 ? 2 : i) + "</integer></dict>";
    // userData goes in unescaped right after its key, so it must be one complete plist value,
    // "<dict/>" at the least. The default remaining time of 3723 seconds is 1 * 3600 + 2 * 60 + 3,
    // which the board shows as 01:02:03.
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>RankData</key><dict><key>UserData</key>" +
           userData + "<key>RemainTime</key><integer>" + std::to_string(remain) +
           "</integer><key>PrizePool</key><integer>125000</integer><key>RankingList</key><array>" + list +
           "</array></dict></dict></plist>";
}
const char* kMe =
    "<dict><key>UserTodayBestScore</key><integer>64000</integer><key>UserBonus</key><integer>3750</integer>"
    "<key>UserRanking</key><integer>5</integer></dict>";

class ScreensTest : public TournamentTest {
protected:
    // The pending flag starts cleared, so a mode-2 screen has nothing to send unless the test
    // calls finishRun or sets the flag itself.
    void SetUp() override {
        TournamentTest::SetUp();
        ZephConfig::sharedConfig()->setUserName(engine::String::create("Ada"));
        user()->setisNeedUploadMatchScore(false);
    }
    // The game singleton outlives the test, so its lobby pointer is cleared before the base class
    // takes the rest down.
    void TearDown() override {
        Game::sharedGame()->setCurHomeLayer(nullptr);
        TournamentTest::TearDown();
    }
    static User* user() { return Game::sharedGame()->getUser(); }
    // A missing label is recorded as a failure under its name, and the empty string returned for
    // it lets the test run on without touching a null pointer.
    std::string text(const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(find(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->getString() : "";
    }
    // Looks through the direct children of the scene and returns the first of the wanted type, or
    // null. A layer nested in another node is not found. The tests poll it in runUntil to wait for
    // a screen to come up.
    template <class T>
    T* child() {
        for (const auto& node : scene->getChildren())
            if (auto* found = dynamic_cast<T*>(node.get())) return found;
        return nullptr;
    }
    // The scene owns the returned screen. As the screen leaves the scene by itself when its work
    // is over, tests that look at it afterwards wrap the pointer in a RefPtr at once.
    WaitingLayer* openWaiting(int mode) {
        WaitingLayer* waiting = WaitingLayer::create(mode);
        EXPECT_NE(waiting, nullptr);
        if (waiting) scene->addChild(waiting, 4);
        return waiting;
    }
    // Fills a board straight from an answer, with no waiting screen involved. The data goes in
    // before the board joins the scene, so the one frame run here already lays out the final rows
    // and labels.
    RankingLayer* boardFrom(const std::string& answer, bool replay = false) {
        RankingLayer* board = replay ? RankingLayer::create4Replay() : RankingLayer::create4Home();
        EXPECT_NE(board, nullptr);
        board->refreshWithData(answer);
        scene->addChild(board, 4);
        advance(1.0 / 60);
        return board;
    }
};

// Three players report to the reference server with wins of 15500, 12250 and 9000, so Ada, with
// the middle one, must come out second of three rows.
TEST_F(ScreensTest, TheLobbysWaitingScreenShowsTheBoardOfTheReferenceServer) {
    ASSERT_EQ(reportAs("device-b", "Bea", 20000, 9000), 200);
    ASSERT_EQ(reportAs("device-c", "Cy & Co", 60000, 15500), 200);
    finishRun(10000, 12250);
    bool reported = false;
    // Ada's report has to be stored before the waiting screen asks for the board, or her row and
    // standing would be missing. The callback writes to a local by reference, so the test waits
    // for it here.
    GameNetworking::sharedNetworking()->reportScore(false, [&](const engine::HttpResponse& r) {
        EXPECT_EQ(r.statusCode, 200);
        reported = true;
    });
    ASSERT_TRUE(runUntil([&] { return reported; }));
    // 20:00 is second 72000 of 86400, which leaves 14400 seconds to the end of the day: the
    // 04:00:00 expected below.
    atSecondOfDay(20 * 3600);
    engine::RefPtr<WaitingLayer> waiting(openWaiting(1));
    advance(1.0 / 60);
    // A single frame has run, so the answer is not in yet and the connecting text is still up.
    EXPECT_EQ(text("waitingText"), "Connecting to service...");
    writeScreenshot("waiting");

    ASSERT_TRUE(runUntil([&] { return child<RankingLayer>() != nullptr; }));
    EXPECT_EQ(waiting->getParent(), nullptr) << "the waiting screen goes when the board comes";
    RankingLayer* board = child<RankingLayer>();
    EXPECT_FALSE(board->isReplayVariant());
    EXPECT_EQ(board->getZOrder(), 4);
    EXPECT_EQ(board->getCellNum(), 3);
    EXPECT_EQ(text("rankingBestScore"), "12250");
    EXPECT_EQ(text("rankingRank"), "2");
    // The pool is 100000 plus 5 % of the bets: 20000 + 60000 + 10000 = 90000, which adds 4500.
    EXPECT_EQ(text("rankingPool"), "104500");
    EXPECT_EQ(text("rankingCountdown"), "04:00:00");
    EXPECT_EQ(text("rankingName"), "Ada");
    advance(2.0);
    EXPECT_EQ(text("rankingCountdown"), "03:59:58");
    writeScreenshot("leaderboard");
}

// Mode 2 has two steps, the report and then the board. Showing 4321 as best score and rank 1
// proves the order, since a board fetched before the report could not hold this run.
TEST_F(ScreensTest, AfterARunTheReportIsSentThenTheBoardShownForReplay) {
    finishRun(9000, 4321);
    engine::RefPtr<WaitingLayer> waiting(openWaiting(2));
    ASSERT_TRUE(runUntil([&] { return child<RankingLayer>() != nullptr; }));
    // The flag lives in the profile in memory and in the settings store. Both are checked, since a
    // stale stored one would send the run again at the next start.
    EXPECT_FALSE(user()->getisNeedUploadMatchScore());
    EXPECT_FALSE(engine::SettingsStore::shared().getBoolForKey("isNeedUploadMatchScore"));
    RankingLayer* board = child<RankingLayer>();
    EXPECT_TRUE(board->isReplayVariant());
    EXPECT_EQ(text("rankingBestScore"), "4321");
    EXPECT_EQ(text("rankingRank"), "1");

    // OK asks about another run; the question sits on the board.
    tap(centreOf("rankingOK"));
    // The question is a child of the board, so the board stays under it. A left and a right button
    // with no centre one make it a choice, unlike the error dialog, which is closed with its
    // centre button.
    TipsLayer* question = board->getReplayQuestion();
    ASSERT_EQ(question->getParent(), board);
    EXPECT_EQ(question->getTipsLabel()->getString(), "Do you want to replay?");
    EXPECT_NE(question->getLeftButton(), nullptr);
    EXPECT_EQ(question->getCentreButton(), nullptr);
    EXPECT_NE(question->getRightButton(), nullptr);
    writeScreenshot("replay_question");
}

// A request is started when the screen is shown, and a screen can be shown more than once. This
// brings it back while the first request is still out and expects no second one.
TEST_F(ScreensTest, AScreenShownAgainWhileItsRequestIsOutAsksOnce) {
    useServer(Server::Scripted);
    scriptAnswer("getrank.php", 200, rankAnswer(2, kMe));
    engine::RefPtr<WaitingLayer> waiting(openWaiting(1));
    engine::Director& director = engine::Director::shared();
    // Pushing another scene takes the waiting screen off and popping it brings the screen back.
    // The frame after each step lets the director carry out the switch.
    director.pushScene(engine::Scene::create());
    advance(1.0 / 60);
    director.popScene();
    advance(1.0 / 60);
    ASSERT_TRUE(runUntil([&] { return child<RankingLayer>() != nullptr; }));
    // The board may come with the first answer while a second request is still on its way.
    // Settling before the count makes sure such a request would be seen.
    settle();
    EXPECT_EQ(received().size(), 1u);
}

// SetUp left the pending flag cleared, so the mode-2 screen has no run to report. It must leave
// the scene by itself rather than wait for an answer that never comes.
TEST_F(ScreensTest, AfterARunWithNothingPendingNoRequestIsMade) {
    useServer(Server::Scripted);
    engine::RefPtr<WaitingLayer> waiting(openWaiting(2));
    advance(0.5);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(waiting->getParent(), nullptr);
}

// Runs the four modes against a refused connection or an error status. Each must end the same way:
// the waiting screen gone, the error dialog on the scene and no board.
TEST_F(ScreensTest, AFailedRequestShowsTheErrorAndKeepsTheReportPending) {
    struct Case {
        int mode;
        Server server;
        int status;
    };
    for (const Case& c : {Case{1, Server::Refused, 0}, Case{2, Server::Refused, 0}, Case{2, Server::Scripted, 500},
                          Case{3, Server::Scripted, 403}, Case{4, Server::Scripted, 502}}) {
        useServer(c.server);
        // Modes 1 and 4 ask for the rank while 2 and 3 send a report first, so both paths get the
        // same status and the loop need not know which one is used. The status of 0 belongs to
        // refused connections, where no answer is given.
        scriptAnswer("getrank.php", c.status, "");
        scriptAnswer("reportscore.php", c.status, "");
        // Mode 2 makes no request without a pending report, so the flag is set for it. The other
        // modes run with it cleared.
        user()->setisNeedUploadMatchScore(c.mode == 2);
        // The RefPtr keeps the screen, and through it the error dialog, within reach after the
        // screen has left the scene.
        engine::RefPtr<WaitingLayer> waiting(openWaiting(c.mode));
        ASSERT_TRUE(runUntil([&] { return waiting->getErrorDialog()->getParent() != nullptr; })) << c.mode;
        EXPECT_EQ(waiting->getParent(), nullptr);
        // The dialog hangs on the scene, not on the waiting screen, which is already gone. Its
        // order of 5 puts it above the screens opened at 4.
        EXPECT_EQ(waiting->getErrorDialog()->getParent(), scene);
        EXPECT_EQ(waiting->getErrorDialog()->getZOrder(), 5);
        EXPECT_EQ(waiting->getErrorDialog()->getTipsLabel()->getString(), WaitingLayer::kErrorText);
        EXPECT_EQ(child<RankingLayer>(), nullptr);
        if (c.mode == 2) {
            // A failed report must stay pending, or the result of the run would be lost.
            EXPECT_TRUE(user()->getisNeedUploadMatchScore());
        }
        if (c.mode == 1 && c.server == Server::Refused) writeScreenshot("connection_error");
        // OK closes the dialog (mode 2 would also leave the machine; none is open here).
        tap(centreOf("tipsCentre"));
        EXPECT_EQ(waiting->getErrorDialog()->getParent(), nullptr) << c.mode;
    }
}

// A rename goes out as a score report with zero figures. The run values set here are not zero and
// the flag is pending, so the test would notice if the rename sent the run or marked it as sent.
TEST_F(ScreensTest, ARenameFromTheLobbySendsZerosThenTheLobbyOpensAFreshBoard) {
    useServer(Server::Scripted);
    scriptAnswer("reportscore.php", 200, "");
    scriptAnswer("getrank.php", 200, rankAnswer(2, kMe));
    user()->setMatchModeBetCoins(9000);
    user()->setMatchModeWinCoins(4321);
    user()->setisNeedUploadMatchScore(true);

    RenamingLobby* lobby = RenamingLobby::create();
    scene->addChild(lobby);
    Game::sharedGame()->setCurHomeLayer(lobby);
    // This screen is added to the lobby at order 10, so openWaiting, which adds to the scene, does
    // not fit here.
    engine::RefPtr<WaitingLayer> waiting(WaitingLayer::create(3));
    lobby->addChild(waiting.get(), 10);
    ASSERT_TRUE(runUntil([&] { return lobby->renames == 1; }));
    EXPECT_EQ(waiting->getParent(), nullptr);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].path, GameNetworking::kReportScorePath);
    EXPECT_EQ(received()[0].field("name"), "Ada");
    EXPECT_EQ(received()[0].field("curbet"), "0");
    EXPECT_EQ(received()[0].field("curwin"), "0");
    EXPECT_TRUE(user()->getisNeedUploadMatchScore()) << "a rename is no report of the run";

    // A lobby that cannot open boards itself gets a fresh mode-1 screen.
    lobby->removeFromParent();
    // From here on no lobby is registered and the lobby pointer must not be used, since leaving
    // its parent may have destroyed it.
    Game::sharedGame()->setCurHomeLayer(nullptr);
    engine::RefPtr<WaitingLayer> second(openWaiting(3));
    ASSERT_TRUE(runUntil([&] { return child<RankingLayer>() != nullptr; }));
    // The three are the first rename, the second rename and the rank request of the fresh screen.
    // That screen runs in mode 1, so its board is the lobby's variant and not the replay one.
    ASSERT_EQ(received().size(), 3u);
    EXPECT_EQ(received()[2].path, GameNetworking::kGetRankPath);
    EXPECT_FALSE(child<RankingLayer>()->isReplayVariant());
}

// Mode 4 follows a run whose report is already in. One rank request is expected and no report, and
// the board is the replay variant.
TEST_F(ScreensTest, ARenameAfterARunOnlyFetchesTheBoard) {
    useServer(Server::Scripted);
    scriptAnswer("getrank.php", 200, rankAnswer(1, kMe));
    engine::RefPtr<WaitingLayer> waiting(openWaiting(4));
    ASSERT_TRUE(runUntil([&] { return child<RankingLayer>() != nullptr; }));
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].path, GameNetworking::kGetRankPath);
    EXPECT_TRUE(child<RankingLayer>()->isReplayVariant());
}

// Each missing part falls back on its own: without a standing the player's figures read 0 and the
// rank says so in words, while rows and countdown still show. Text that is no plist gives an empty
// board with the countdown at zero.
TEST_F(ScreensTest, TheBoardShowsWhatTheAnswerHolds) {
    struct Case {
        const char* what;
        std::string answer;
        int rows;
        std::string best, prize, rank, countdown;
    };
    for (const Case& c : {Case{"no leaders", rankAnswer(0, kMe), 0, "64000", "3750", "5", "01:02:03"},
                          Case{"no standing", rankAnswer(4, "<dict/>"), 4, "0", "0", "Not ranked yet", "01:02:03"},
                          Case{"not a plist", "<html>", 0, "0", "0", "Not ranked yet", "00:00:00"}}) {
        RankingLayer* board = boardFrom(c.answer);
        EXPECT_EQ(board->getCellNum(), c.rows) << c.what;
        // Four rows fit into the view, so the cells in use equal the rows. With a longer list they
        // would not have to match.
        EXPECT_EQ(static_cast<int>(board->getTable()->getCellsInUse().size()), c.rows) << c.what;
        EXPECT_EQ(text("rankingBestScore"), c.best) << c.what;
        EXPECT_EQ(text("rankingPrize"), c.prize) << c.what;
        EXPECT_EQ(text("rankingRank"), c.rank) << c.what;
        EXPECT_EQ(text("rankingCountdown"), c.countdown) << c.what;
        EXPECT_EQ(board->findDescendantByName("rankingEmpty")->isVisibleOnScreen(), c.rows == 0)
            << c.what << ": an empty board says why";
        // The labels are looked up by name in the scene, so the old board has to go before the
        // next case, or its values could be read instead.
        board->removeFromParent();
    }
}

TEST_F(ScreensTest, RowsCarryTheirValuesAndOnlyTheFirstThreeTheirOwnBadges) {
    RankingLayer* board = boardFrom(rankAnswer(12, kMe));
    ASSERT_EQ(board->getCellNum(), 12);
    writeScreenshot("leaderboard_full");
    engine::TableView* table = board->getTable();
    engine::TextureCache& textures = engine::TextureCache::shared();
    // Seven rows are checked because they are on screen at the top of the list. A row that is not
    // in use has no cell to look at.
    for (long row = 0; row < 7; ++row) {
        engine::TableViewCell* cell = table->cellAtIndex(row);
        ASSERT_NE(cell, nullptr) << row;
        auto* badge = dynamic_cast<engine::Sprite*>(cell->findDescendantByName("rankBadge"));
        ASSERT_NE(badge, nullptr);
        const char* expected = row == 0 ? "rank1.png" : row == 1 ? "rank2.png" : row == 2 ? "rank3.png" : "rankN.png";
        // The texture cache returns the same object for the same file, so comparing pointers is
        // enough to tell which image the badge has.
        EXPECT_EQ(badge->getTexture(), textures.addImage(expected)) << row;
        auto label = [&](const char* name) {
            return static_cast<engine::Label*>(cell->findDescendantByName(name))->getString();
        };
        // Rows count from 0 and leaders from 1: row 0 is Player 1 with 99000 and 4900.
        EXPECT_EQ(label("rankName"), "Player " + std::to_string(row + 1));
        EXPECT_EQ(label("rankScore"), std::to_string(100000 - (row + 1) * 1000));
        EXPECT_EQ(label("rankBonus"), std::to_string(5000 - (row + 1) * 100));
    }
    // The third leader shares second place: the badge follows the row. From the fourth
    // row on the plain badge shows the rank.
    EXPECT_FALSE(table->cellAtIndex(2)->findDescendantByName("rankNumber")->isVisible());
    engine::Node* fourth = table->cellAtIndex(3)->findDescendantByName("rankNumber");
    EXPECT_TRUE(fourth->isVisible());
    EXPECT_EQ(static_cast<engine::Label*>(fourth)->getString(), "4");
    // Scrolled down, the later rows reuse cells and still carry the plain badge.
    table->setContentOffset({0, 0});
    advance(1.0 / 60);
    // Row 11 being in use shows that offset zero is the end of this list. Its cell may have
    // carried another row's badge before, so the table has to set the image afresh when it reuses
    // a cell.
    engine::TableViewCell* last = table->cellAtIndex(11);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(static_cast<engine::Sprite*>(last->findDescendantByName("rankBadge"))->getTexture(),
              textures.addImage("rankN.png"));
}

// From 10 seconds, 3 on screen leave 7, and 3 off screen change nothing. The last 9 are more than
// the 7 left, so the countdown must stop at 0 and not run below it. The RefPtr keeps the board
// alive while it has no parent.
TEST_F(ScreensTest, TheCountdownRunsOnlyWhileTheBoardIsShown) {
    engine::RefPtr<RankingLayer> board(boardFrom(rankAnswer(1, kMe, 10)));
    advance(3.0);
    EXPECT_EQ(board->getRemainTime(), 7);
    board->removeFromParent();
    advance(3.0);
    EXPECT_EQ(board->getRemainTime(), 7);
    scene->addChild(board.get(), 4);
    advance(9.0);
    EXPECT_EQ(board->getRemainTime(), 0);
    EXPECT_EQ(text("rankingCountdown"), "00:00:00");
}

TEST_F(ScreensTest, TheButtonsOfTheBoard) {
    RankingLayer* board = boardFrom(rankAnswer(3, kMe));
    tap(centreOf("rankingHelp"));
    // The help layer sits three parents above its title, so a change in the nesting of the help
    // has to be followed here.
    auto* help = dynamic_cast<MatchModeHelpLayer*>(
        board->findDescendantByName("helpTitle")->getParent()->getParent()->getParent());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getParent(), board);
    EXPECT_EQ(text("helpLine3"), "\u2022 Your total win in Lucky Mode is your");
    EXPECT_EQ(played("button.wav"), 1);
    writeScreenshot("help");
    tap(centreOf("helpClose"));
    EXPECT_EQ(board->findDescendantByName("helpTitle"), nullptr);

    // New name: the entry replaces the board, remembering it came from the lobby's board.
    engine::RefPtr<RankingLayer> keep(board);
    tap(centreOf("rankingNewName"));
    EXPECT_EQ(board->getParent(), nullptr);
    AskUserNameLayer* ask = child<AskUserNameLayer>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getZOrder(), 5);
    // A board made with create4Home sets both flags. They choose mode 3, which sends the new name
    // and then leaves the board to the lobby.
    EXPECT_TRUE(ask->getisFromLeaderboard());
    EXPECT_TRUE(ask->getisFromHomeLeaderboard());
    EXPECT_EQ(ask->nextMode(), 3);
    ask->removeFromParent();

    // OK on the lobby's board closes it.
    engine::RefPtr<RankingLayer> again(boardFrom(rankAnswer(1, kMe)));
    // The same button on the replay variant asks about another run instead, so the variant decides
    // what OK does.
    tap(centreOf("rankingOK"));
    EXPECT_EQ(again->getParent(), nullptr);
}

// The two flags of the entry choose the waiting screen that follows: 2 after a run without a
// board, 3 from the lobby's board, 4 from a run's board. Mode 3 alone is opened at order 10
// instead of 4.
TEST_F(ScreensTest, TheNameEntryTakesTenCharactersAndOpensTheNextStep) {
    struct Case {
        bool fromLeaderboard, fromHome;
        int mode, drawOrder;
    };
    useServer(Server::Scripted);
    for (const Case& c : {Case{false, false, 2, 4}, Case{true, true, 3, 10}, Case{true, false, 4, 4}}) {
        user()->setisNeedUploadMatchScore(true);  // a run has just ended
        AskUserNameLayer* ask = AskUserNameLayer::create(c.fromLeaderboard, c.fromHome);
        ASSERT_NE(ask, nullptr);
        engine::RefPtr<AskUserNameLayer> keep(ask);
        scene->addChild(ask, 6);
        advance(1.0 / 60);
        engine::EditBox* box = ask->getEditBox();
        ASSERT_TRUE(box->isEditing()) << "the keyboard comes up at once";
        EXPECT_EQ(box->getReturnType(), engine::KeyboardReturnType::Done);
        EXPECT_EQ(box->getPlaceholder(), "Your name");
        box->insertText("Ada Lovelace & Co");
        // The space counts too: "Ada" is three characters, the space the fourth and "Lovela" the
        // remaining six.
        EXPECT_EQ(box->getText(), "Ada Lovela");
        if (c.mode == 2) writeScreenshot("name_entry");
        box->done();
        advance(1.0 / 60);
        EXPECT_EQ(ZephConfig::sharedConfig()->getUserName()->getString(), "Ada Lovela");
        EXPECT_EQ(engine::SettingsStore::shared().getStringForKey("username"), "Ada Lovela");
        WaitingLayer* waiting = child<WaitingLayer>();
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->getMode(), c.mode);
        EXPECT_EQ(waiting->getZOrder(), c.drawOrder);
        // The entry stays a moment after it is accepted, while the waiting screen is already
        // there. With the earlier frame about 0.117 seconds have passed here, and about 0.237
        // after the next step, so it has to leave between the two.
        advance(0.1);
        EXPECT_EQ(ask->getParent(), scene);
        advance(0.12);
        EXPECT_EQ(ask->getParent(), nullptr);
        // The waiting screen is removed so that child() finds the new one in the next case, and
        // settling lets its request end before the server is used again.
        waiting->removeFromParent();
        settle();
    }

    // The OK button accepts the text like the return key.
    {
        AskUserNameLayer* ask = AskUserNameLayer::create(true, false);
        engine::RefPtr<AskUserNameLayer> keep(ask);
        scene->addChild(ask, 6);
        advance(1.0 / 60);
        ask->getEditBox()->insertText("Grace");
        tap(centreOf("nameOK"));
        advance(1.0 / 60);
        EXPECT_EQ(ZephConfig::sharedConfig()->getUserName()->getString(), "Grace");
        ASSERT_NE(child<WaitingLayer>(), nullptr);
        EXPECT_EQ(child<WaitingLayer>()->getMode(), 4);
        child<WaitingLayer>()->removeFromParent();
        // Longer than the entry needs to leave, so it cannot overlap with the last part.
        advance(0.3);
        settle();
    }

    // Taken off the screen unanswered, the entry stores nothing and opens nothing.
    AskUserNameLayer* ask = AskUserNameLayer::create(false, false);
    scene->addChild(ask, 6);
    advance(1.0 / 60);
    ask->getEditBox()->insertText("Nobody");
    ask->removeFromParent();
    advance(0.5);
    // Grace is the name the block before stored, so this part depends on running after it.
    EXPECT_EQ(ZephConfig::sharedConfig()->getUserName()->getString(), "Grace");
    EXPECT_EQ(child<WaitingLayer>(), nullptr);
}

// Cancelling leads to the same screens as accepting, except from the lobby's board: there mode 1
// follows instead of 3, since there is no new name to send. After a run mode 2 still follows, so
// the report is not lost.
TEST_F(ScreensTest, CancellingTheNameEntryKeepsTheNameAndGoesOnWithoutRenaming) {
    struct Case {
        const char* what;
        bool fromLeaderboard, fromHome;
        int mode;  // of the waiting screen that follows
        // Given the open entry, each case leaves it in its own way: by its button, by the back key
        // or by closing the edit box.
        std::function<void(AskUserNameLayer*)> cancel;
    };
    const Case cases[] = {
        {"Cancel after a run still reports", false, false, 2, [&](AskUserNameLayer*) { tap(centreOf("nameCancel")); }},
        {"the back key from a run's board", true, false, 4,
         [](AskUserNameLayer*) { engine::Director::shared().getKeypadDispatcher().dispatchBackClicked(); }},
        {"the keyboard put away (Escape) from the lobby's board", true, true, 1,
         [](AskUserNameLayer* ask) { ask->getEditBox()->close(); }},
    };
    useServer(Server::Scripted);
    ZephConfig::sharedConfig()->setUserName(engine::String::create("Ada"));
    Game::sharedGame()->setCurHomeLayer(nullptr);
    for (const Case& c : cases) {
        user()->setisNeedUploadMatchScore(true);
        AskUserNameLayer* ask = AskUserNameLayer::create(c.fromLeaderboard, c.fromHome);
        ASSERT_NE(ask, nullptr);
        engine::RefPtr<AskUserNameLayer> keep(ask);
        scene->addChild(ask, 6);
        advance(1.0 / 60);
        // Text is typed before cancelling, so a cancel that took it over would show up in the
        // stored name.
        ask->getEditBox()->insertText("Mallory");
        c.cancel(ask);
        advance(1.0 / 60);
        EXPECT_EQ(ZephConfig::sharedConfig()->getUserName()->getString(), "Ada") << c.what;
        WaitingLayer* waiting = child<WaitingLayer>();
        ASSERT_NE(waiting, nullptr) << c.what;
        EXPECT_EQ(waiting->getMode(), c.mode) << c.what;
        advance(0.3);
        EXPECT_EQ(ask->getParent(), nullptr) << c.what;
        waiting->removeFromParent();
        settle();
    }
}

// Two layers want the back key here. Each press must reach just the topmost one, and the
// dispatcher returns true when a layer has taken it. The RefPtr lets the board be checked after
// the second press has removed it.
TEST_F(ScreensTest, TheBackKeyClosesTheTopDialogFirst) {
    RankingLayer* board = boardFrom(rankAnswer(3, kMe));
    engine::RefPtr<RankingLayer> keep(board);
    tap(centreOf("rankingHelp"));
    ASSERT_NE(board->findDescendantByName("helpTitle"), nullptr);
    engine::KeypadDispatcher& keys = engine::Director::shared().getKeypadDispatcher();
    EXPECT_TRUE(keys.dispatchBackClicked()) << "taken by the help on top";
    EXPECT_EQ(board->findDescendantByName("helpTitle"), nullptr) << "the help went first";
    EXPECT_EQ(board->getParent(), scene) << "the board under it stays";
    EXPECT_TRUE(keys.dispatchBackClicked());
    EXPECT_EQ(board->getParent(), nullptr) << "then the lobby's board closes as its OK does";
}

}  // namespace
}  // namespace tournamenttest
