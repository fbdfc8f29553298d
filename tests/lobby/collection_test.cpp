// Collections: the reward formats, the claim, the last level, hidden items and the pulse
// on the lobby card.
#include <gtest/gtest.h>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/lobby/CollectionLayer.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SlotCard.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

// Machine 1 has five kinds of item. Amounts passed to the user add to what is held, which lets a
// test fill a level and then put spares on top.
class CollectionTest : public LobbyTest {
protected:
    bool shown(const std::string& name) {
        engine::Node* n = node(name);
        return n && n->isVisibleOnScreen();
    }
    std::string text(const std::string& name) { return static_cast<ShadowLabelTTF*>(node(name))->getString(); }
    // Gives machine 1 every item its current collection level needs.
    void fillLevel() {
        // What is needed depends on the level, so the level is read before any item is given.
        const int level = user()->getSlotCollectionLevel(1);
        for (int k = 1; k <= 5; ++k)
            user()->modifSlotCollectionItem(1, Game::sharedGame()->getCollectionNeedItem(1, level, k), k);
    }
    void openCollection() {
        // Brings the cards up to date with items given behind the lobby's back before the
        // collection is opened from one.
        home()->updateUI();
        tapNode("cardCollection1");
        ASSERT_NE(node("collectionBackground"), nullptr);
    }
};

// From 1000 on the amount is divided by 1000 and rounded down, so 1999 reads "x1K"; below that it
// is shown in full.
TEST(CollectionRewardText, ThousandsAreShortened) {
    struct Case {
        int amount;
        const char* text;
    };
    const Case cases[] = {{10000, "x10K"}, {999, "x999"}, {1999, "x1K"}, {1000, "x1K"}, {0, "x0"}, {250000, "x250K"}};
    for (const Case& c : cases) EXPECT_EQ(CollectionLayer::rewardText(c.amount), c.text) << c.amount;
}

TEST_F(CollectionTest, ClaimingTakesTheItemsRaisesTheLevelAndPaysTheLevelJustCompleted) {
    startGame();
    Game* game = Game::sharedGame();
    fillLevel();
    // The spares tell taking the needed amount apart from emptying the store: one of each must be
    // left after the claim.
    for (int k = 1; k <= 5; ++k) user()->modifSlotCollectionItem(1, 1, k);  // one spare of each
    openCollection();
    ASSERT_TRUE(shown("collectionClaim"));

    const double coins = user()->getUserCoins();
    const int gems = user()->getGems();
    const int level = user()->getUserLevel();
    const double exp = user()->curLevelExp();
    // The rewards are those of level 1, the level being completed. The last argument picks coins,
    // gems or experience, in that order.
    const int rewardCoins = game->getCollectionReward(1, 1, 1);
    const int rewardGems = game->getCollectionReward(1, 1, 2);
    const int rewardExp = game->getCollectionReward(1, 1, 3);
    // With a reward of zero the coin comparison below would pass without any payment.
    ASSERT_GT(rewardCoins, 0);
    tapNode("collectionClaim");

    EXPECT_EQ(user()->getSlotCollectionLevel(1), 2);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(user()->getSlotCollectionItem(1, k), 1) << "item " << k << " keeps its spare";
    EXPECT_EQ(user()->getUserCoins(), coins + rewardCoins);
    EXPECT_EQ(user()->getGems(), gems + rewardGems);
    // The experience may itself raise the player's level, after which the experience within the
    // level is no longer the old value plus the reward, so either outcome is accepted.
    EXPECT_TRUE(user()->getUserLevel() > level || user()->curLevelExp() == exp + rewardExp);
    EXPECT_FALSE(shown("collectionClaim")) << "the next level needs more";
    // The five spares count towards level 2 straight away.
    EXPECT_EQ(text("collectionProgress"), "5/" + std::to_string(game->getCollectionTotalItem(1, 2)));
    EXPECT_EQ(played("win_voice.wav"), 1);
}

TEST_F(CollectionTest, TheLevelAfterTheFifthShowsNoRewardAndNeverOffersAClaim) {
    startGame();
    user()->modifSlotCollectionLevel(1, 5);
    for (int k = 1; k <= 5; ++k) user()->modifSlotCollectionItem(1, 500, k);
    openCollection();
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FALSE(shown("collectionReward" + std::to_string(k))) << k;
        EXPECT_FALSE(shown("collectionRewardIcon" + std::to_string(k))) << k;
    }
    EXPECT_FALSE(shown("collectionClaim"));
    // Progress is the plain sum over the items, 5 * 500, and even this many stays below the total
    // shown for this level.
    EXPECT_EQ(text("collectionProgress"), "2500/99999");
}

// The progress text adds up all items and so reads 10 of 5, but a claim needs enough of every
// kind, and four kinds are at zero.
TEST_F(CollectionTest, ATotalMadeOfTheWrongItemsOffersNoClaim) {
    startGame();
    // Level 1 needs one of each; ten of the first item reach the total but not the set.
    user()->modifSlotCollectionItem(1, 10, 1);
    openCollection();
    EXPECT_FALSE(shown("collectionClaim"));
    EXPECT_EQ(text("collectionProgress"), "10/5");
    // Calls the handler directly, past the hidden button, so the claim has to check the items
    // again itself.
    static_cast<CollectionLayer*>(node("collectionBackground")->getParent())->actionClaim(nullptr);
    EXPECT_EQ(user()->getSlotCollectionLevel(1), 1) << "a stray claim takes nothing";
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(user()->getSlotCollectionItem(1, k), 0) << k;
    EXPECT_EQ(node("cardCollection1Menu")->getNumberOfRunningActions(), 0u) << "no pulse either";
}

TEST_F(CollectionTest, ItemsThePlayerHasNoneOfAreHidden) {
    startGame();
    // Three of item 2 and none of the others, so exactly one of the five places may show.
    user()->modifSlotCollectionItem(1, 3, 2);
    openCollection();
    for (int k = 1; k <= 5; ++k) {
        const std::string n = std::to_string(k);
        EXPECT_EQ(shown("collectionItem" + n), k == 2) << k;
        EXPECT_EQ(shown("collectionItemCount" + n), k == 2) << k;
    }
    EXPECT_EQ(text("collectionItemCount2"), "x3");
    EXPECT_FALSE(shown("collectionClaim"));
}

TEST_F(CollectionTest, TheCardPulsesOnceTheItemsAreThere) {
    startGame();
    engine::Node* button = node("cardCollection1Menu");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
    fillLevel();
    // Updates the card in place, so the button found earlier is still the one that starts to
    // pulse.
    card(1)->updateUI();
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u);
    advance(0.5);
    // Half a second in, the pulse is near its 1.15 scale; the tolerance allows for where the last
    // frame falls.
    EXPECT_NEAR(button->getScale(), 1.15f, 0.02f);
}

TEST_F(CollectionTest, CloseRemovesTheScreen) {
    startGame();
    openCollection();
    tapNode("collectionClose");
    // The screen's nodes are gone from the scene rather than hidden, while the home screen beneath
    // stays current.
    EXPECT_EQ(node("collectionBackground"), nullptr);
    EXPECT_NE(home(), nullptr);
}

}  // namespace
}  // namespace lobbytest
