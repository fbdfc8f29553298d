// The carousel and its cards: open rules, lock labels, stars and pearls, the play
// buttons, downloads, the layout formulas, the visible window and scrolling to a card.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/LoadingLayer.h"
#include "Classes/lobby/SlotCard.h"
#include "Classes/lobby/SlotScrollView.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "engine/scene/Director.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/ScrollView.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

class CarouselTest : public LobbyTest {
protected:
    bool shown(const std::string& name) {
        engine::Node* n = node(name);
        return n && n->isVisibleOnScreen();
    }
    float offsetX() { return home()->getSlotScrollView()->getScrollView()->getContentOffset().x; }
};

TEST_F(CarouselTest, AFreshStartShowsBothPreloadedMachinesAndTheComingSoonCard) {
    startGame();
    const auto& cards = home()->getSlotScrollView()->getCards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0]->getSlotID(), 1);
    EXPECT_EQ(cards[1]->getSlotID(), 2);
    EXPECT_TRUE(cards[2]->isComingSoon());
    EXPECT_TRUE(shown("cardComingSoon"));
    EXPECT_EQ(offsetX(), 0) << "a fresh start does not scroll";
}

TEST_F(CarouselTest, UnlockLevelOneOpensOnlyTheFirstBaseMachineAndTheLimitedOnes) {
    startGame();
    useMachines(5, {5});
    ASSERT_EQ(user()->getUnLockLevel(), 1);
    struct Case {
        int slotID;
        bool locked;
        const char* level;
    };
    const Case cases[] = {
        {5, false, nullptr}, {1, false, nullptr}, {2, true, "Lv 10"}, {3, true, "Lv 20"}, {4, true, "Lv 30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slotID);
        const std::string n = std::to_string(c.slotID);
        ASSERT_NE(card(c.slotID), nullptr);
        EXPECT_EQ(card(c.slotID)->isLocked(), c.locked);
        EXPECT_EQ(shown("cardLock" + n), c.locked);
        EXPECT_EQ(shown("cardLockLevel" + n), c.locked);
        if (c.level) {
            EXPECT_EQ(static_cast<ShadowLabelTTF*>(node("cardLockLevel" + n))->getString(), c.level);
        }
    }
    EXPECT_EQ(home()->getSlotScrollView()->getCards()[0]->getSlotID(), 5) << "the limited machines come first";
    EXPECT_TRUE(shown("cardDownload5")) << "open but not installed";
    EXPECT_TRUE(shown("cardCollection1Menu")) << "open and installed";
    EXPECT_FALSE(shown("cardCollection4Menu"));
    EXPECT_FALSE(shown("cardDownload4"));
}

TEST(PearlRule, TheFiveLevelsAfterAMachineOpensFillThePearls) {
    struct Case {
        int level, baseIndex, pearls;
    };
    const Case cases[] = {{9, 1, 0},  {10, 1, 0}, {11, 1, 1}, {12, 1, 1}, {13, 1, 2}, {14, 1, 2},
                          {15, 1, 3}, {16, 1, 3}, {17, 1, 4}, {18, 1, 4}, {19, 1, 5}, {20, 1, 5},
                          {60, 1, 5}, {17, 2, 0}, {1, 0, 1},  {9, 0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(SlotCard::pearlCount(c.level, c.baseIndex), c.pearls) << c.level << " at base index " << c.baseIndex;
}

TEST_F(CarouselTest, PearlsAndStarsFollowThePlayerAndTheMachine) {
    startGame();
    useMachines(3);
    user()->setUserLevel(17);
    home()->updateUI();
    EXPECT_EQ(card(2)->visiblePearls(), 4);
    EXPECT_EQ(card(3)->visiblePearls(), 0);
    user()->setUserLevel(19);
    home()->updateUI();
    EXPECT_EQ(card(2)->visiblePearls(), 5);

    EXPECT_EQ(card(1)->visibleStars(), user()->getSlotLevelWithID(1));
}

TEST_F(CarouselTest, TappingInstalledCardsMovesThePlayButtons) {
    startGame();
    user()->setUnLockLevel(2);
    home()->updateUI();
    ASSERT_FALSE(card(1)->arePlayButtonsShown());
    tapNode("cardButton1");
    EXPECT_TRUE(card(1)->arePlayButtonsShown());
    tapNode("cardButton1");
    EXPECT_TRUE(card(1)->arePlayButtonsShown()) << "a second tap keeps them";
    tapNode("cardButton2");
    EXPECT_FALSE(card(1)->arePlayButtonsShown());
    EXPECT_TRUE(card(2)->arePlayButtonsShown());
    EXPECT_EQ(played("button.wav"), 3);
}

TEST_F(CarouselTest, TappingALockedCardHidesThePlayButtons) {
    startGame();
    tapNode("cardButton1");
    ASSERT_TRUE(card(1)->arePlayButtonsShown());
    tapNode("cardButton2");
    EXPECT_TRUE(card(2)->isLocked());
    EXPECT_FALSE(card(1)->arePlayButtonsShown());
    EXPECT_FALSE(card(2)->arePlayButtonsShown());
}

TEST_F(CarouselTest, DownloadReportsMoveACardThroughItsStates) {
    startGame();
    useMachines(4, {3});
    // An open machine without its package: the tap asks the updater, silently.
    ASSERT_TRUE(shown("cardDownload3"));
    const int sounds = played("button.wav");
    tapNode("cardDownload3");
    EXPECT_FALSE(shown("cardDownload3"));
    EXPECT_TRUE(shown("cardDownloadBar3"));
    EXPECT_EQ(played("button.wav"), sounds);

    home()->setSlotDownloadProgress(3, 40);
    EXPECT_FLOAT_EQ(static_cast<engine::ProgressBar*>(node("cardDownloadBar3"))->getPercentage(), 40);
    home()->reloadSlotCard(3);
    EXPECT_FALSE(shown("cardDownloadBar3"));
    EXPECT_TRUE(shown("cardCollection3Menu"));

    // A locked machine fetched in the background shows its collection beside the lock
    // until the carousel is rebuilt.
    home()->setSlotDownloadProgress(4, 55);
    EXPECT_TRUE(shown("cardDownloadBar4"));
    home()->reloadSlotCard(4);
    EXPECT_TRUE(shown("cardCollection4Menu"));
    EXPECT_TRUE(shown("cardLock4"));

    // Reports for machines without a card change nothing.
    home()->setSlotDownloadProgress(42, 10);
    home()->reloadSlotCard(42);
}

TEST(CarouselLayout, TheMarginCentresFewMachinesAndLeavesRoomForMany) {
    struct Case {
        int machines;
        float width, margin;
    };
    const Case cases[] = {{1, 1136, 358}, {2, 1136, 100}, {5, 1136, 100}, {2, 1344, 252}, {3, 1344, 100}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SlotScrollView::leftMargin(c.machines, c.width), c.margin) << c.machines << " on " << c.width;
}

TEST_F(CarouselTest, TheContainerIsTheScreenForOneMachineAndGrowsWithMore) {
    startGame();
    useMachines(1);
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    EXPECT_EQ(home()->getSlotScrollView()->getContainer()->getContentSize(), visible);

    useMachines(2);
    EXPECT_FLOAT_EQ(home()->getSlotScrollView()->getMargin(), 100);
    EXPECT_FLOAT_EQ(home()->getSlotScrollView()->getContainer()->getContentSize().width, 2 * 100 + 420 * 3);
    EXPECT_FLOAT_EQ(card(2)->getSprite()->getPositionX(), 100 + 210 + 420);
    EXPECT_FLOAT_EQ(card(2)->getSprite()->getPositionY(), 640 / 2 + 20);
}

TEST_F(CarouselTest, OnlyCardsNearTheViewAreDrawn) {
    startGame();
    useMachines(12);
    const auto& cards = home()->getSlotScrollView()->getCards();
    ASSERT_EQ(cards.size(), 13u);
    auto visibleRange = [&] {
        std::vector<int> shownCards;
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards[i]->getSprite()->isVisible()) shownCards.push_back(static_cast<int>(i));
        return shownCards;
    };
    EXPECT_EQ(visibleRange(), (std::vector<int>{0, 1, 2, 3, 4}));
    home()->getSlotScrollView()->scrollToSlotCard(9);
    EXPECT_FLOAT_EQ(offsetX(), 420 - (100 + 210 + 420 * 8));
    EXPECT_EQ(visibleRange(), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(CarouselTest, ReturningFromAMachineScrollsToItsCard) {
    startGame();
    useMachines(8);
    LoadingLayer::LoadHome(7);
    advance(1.0);
    ASSERT_NE(home(), nullptr);
    EXPECT_FLOAT_EQ(offsetX(), 420 - (100 + 210 + 420 * 6));
    EXPECT_EQ(home()->getSlotIdToShow(), -1) << "used once";

    // The first card leaves the carousel at its start.
    home()->getSlotScrollView()->scrollToSlotCard(1);
    EXPECT_FLOAT_EQ(offsetX(), 0);
}

}  // namespace
}  // namespace lobbytest
