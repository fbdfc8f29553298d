// The home screen's buttons: shop pages, settings, free coins, more apps, the
// leaderboard, and the balances they show.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SettingLayer.h"
#include "Classes/store/BuyLayer.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressBar.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

// Taps the home screen's buttons and checks what follows: which layer hangs under the home layer
// and at what order, which commands reached the host, and how many button sounds played. Each test
// starts its own game, so the counts begin with that test's taps. The glyph helper casts without
// checking, so it needs the name of an existing glyph label.
class HomeButtonsTest : public LobbyTest {
protected:
    std::string glyphs(const std::string& name) { return static_cast<engine::GlyphLabel*>(node(name))->getString(); }
};

TEST_F(HomeButtonsTest, TheTopBarShowsTheProfile) {
    startGame();
    EXPECT_EQ(glyphs("coinBalance"), "6000");
    EXPECT_EQ(glyphs("gemBalance"), "20");
    EXPECT_EQ(glyphs("levelNumber"), "1");
    // Taking off the experience already held lands the total exactly on level 5 plus a quarter of
    // what level 6 needs, hence the 25 percent on the bar; the tolerance absorbs rounding.
    user()->addExp(user()->requireTotalExpToLevel(5) - user()->getUserExp() + User::requireExpForSingleLevel(6) / 4);
    // 6000 + 123.4 is 6123.4, and the bar shows whole coins only.
    user()->earnCoins(123.4);
    home()->refreshTopUIOnly();
    EXPECT_EQ(glyphs("levelNumber"), "5");
    EXPECT_EQ(glyphs("coinBalance"), "6123");
    EXPECT_NEAR(static_cast<engine::ProgressBar*>(node("expBar"))->getPercentage(), 25, 0.5);
}

TEST_F(HomeButtonsTest, TheShopOpensOnThePageOfItsButton) {
    startGame();
    tapNode("buyGems");
    ASSERT_NE(home()->getbuyView(), nullptr);
    EXPECT_FALSE(home()->getbuyView()->isShowingCoins());
    EXPECT_EQ(home()->getbuyView()->getLayer()->getParent(), home());
    EXPECT_EQ(home()->getbuyView()->getLayer()->getZOrder(), 5);
    tapNode("buyClose");
    tapNode("buyCoins");
    EXPECT_TRUE(home()->getbuyView()->isShowingCoins());
    // The shop was opened twice, for gems and then for coins, yet the host is told once.
    EXPECT_EQ(host.count("storeOpening"), 1u);
}

TEST_F(HomeButtonsTest, HostButtonsSendTheirCommands) {
    startGame();
    tapNode("freeCoins");
    EXPECT_EQ(host.count("getTapjoyFreeCash"), 1u);
    tapNode("moreApps");
    EXPECT_EQ(host.count("easyJavaCall", "showmoreapps"), 1u);
    EXPECT_EQ(played("button.wav"), 2);
}

TEST_F(HomeButtonsTest, SettingsOpenAtPopUpOrder) {
    startGame();
    tapNode("settings");
    ASSERT_EQ(home()->getSettingLayer()->getParent(), home());
    EXPECT_EQ(home()->getSettingLayer()->getZOrder(), 5);
}

TEST_F(HomeButtonsTest, TheRankingButtonOpensTheLeaderboardTheTournamentProvides) {
    int made = 0;
    // The maker is static and outlives the home layer. It captures a local by reference, so it has
    // to be cleared before this test returns.
    HomeLayer::setRankingListMaker([&made]() -> engine::Node* {
        ++made;
        auto* board = engine::Layer::create();
        board->setName("leaderboardStandIn");
        return board;
    });
    startGame();
    tapNode("ranking");
    EXPECT_EQ(made, 1);
    ASSERT_NE(home()->getrankingList(), nullptr);
    EXPECT_EQ(home()->getrankingList()->getParent(), home());
    EXPECT_EQ(home()->getrankingList()->getZOrder(), 4);
    // A rename opens a fresh one in its place, without a sound.
    const int sounds = played("button.wav");
    home()->renameActionLearderBoard();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(played("button.wav"), sounds);
    HomeLayer::setRankingListMaker(nullptr);
}

TEST_F(HomeButtonsTest, AHostWithNoMoreGamesGetsNoMoreGamesButton) {
    // Set before the start, so the lobby is built with this answer in place.
    host.answer("has_more_apps", "false");
    startGame();
    EXPECT_EQ(node("moreApps"), nullptr) << "a button that would do nothing";
    ASSERT_NE(node("ranking"), nullptr);
    EXPECT_TRUE(node("ranking")->isVisibleOnScreen());
}

}  // namespace
}  // namespace lobbytest
