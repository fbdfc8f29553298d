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
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/ScrollView.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

// Cards sit 420 apart and the content offset goes negative as the carousel moves on, so -420 * i
// puts the card at index i leftmost in the window. Indices start at 0, which makes machine n in
// the plain base order index n - 1.
class CarouselTest : public LobbyTest {
protected:
    bool shown(const std::string& name) {
        engine::Node* n = node(name);
        return n && n->isVisibleOnScreen();
    }
    float offsetX() { return home()->getSlotScrollView()->getScrollView()->getContentOffset().x; }
};

// The coming-soon card is an extra entry after the machines, so the list is one longer than the
// number of machines.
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

// A base machine's lock label is ten times its index in the base order: machine 2 at index 1 reads
// "Lv 10", machine 4 at index 3 reads "Lv 30". Machine 5 would be locked by its place in that
// order and is open only because it is in the limited list.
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
        // Open machines have no level text to compare, which the null marks.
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

// The rows fit (level - 10 * index + 1) / 2 in whole division, kept within 0 and 5. Level 17 at
// index 1 gives 8 / 2 = 4 pearls, level 60 is capped at 5, and level 17 at index 2 is below its
// opening level 20 and gives 0.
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
    // The cards take up a changed player level when the home screen updates, so each new level is
    // followed by this call before the pearls are read.
    home()->updateUI();
    // Machine 2 has base index 1, so level 17 is seven past its opening level 10; machine 3 opens
    // at 20 and has no pearls yet.
    EXPECT_EQ(card(2)->visiblePearls(), 4);
    EXPECT_EQ(card(3)->visiblePearls(), 0);
    user()->setUserLevel(19);
    home()->updateUI();
    EXPECT_EQ(card(2)->visiblePearls(), 5);

    EXPECT_EQ(card(1)->visibleStars(), user()->getSlotLevelWithID(1));
}

TEST_F(CarouselTest, TappingInstalledCardsMovesThePlayButtons) {
    startGame();
    // At unlock level 1 machine 2 is locked, and tapping it would hide the play buttons instead of
    // moving them.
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
    // The repeated tap on card 1 changes nothing on screen but still sounds, so three taps give
    // three.
    EXPECT_EQ(played("button.wav"), 3);
}

// The unlock level stays at 1 here, which keeps machine 2 locked. Tapping it clears the selection
// on card 1 and takes none itself, so no card is left with play buttons.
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
    // The limited list opens machine 3 while machine 4 stays locked, giving one card for each
    // download path below.
    useMachines(4, {3});
    // An open machine without its package: the tap asks the updater, silently.
    ASSERT_TRUE(shown("cardDownload3"));
    // Counted before the tap, because the check is that the number does not grow.
    const int sounds = played("button.wav");
    tapNode("cardDownload3");
    EXPECT_FALSE(shown("cardDownload3"));
    EXPECT_TRUE(shown("cardDownloadBar3"));
    EXPECT_EQ(played("button.wav"), sounds);

    home()->setSlotDownloadProgress(3, 40);
    EXPECT_FLOAT_EQ(static_cast<engine::ProgressBar*>(node("cardDownloadBar3"))->getPercentage(), 40);
    // Reloading the card ends the download state: the bar goes and the collection button takes its
    // place.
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
    // No expectation follows these two calls; the test holds if both return with no card to act
    // on.
    home()->reloadSlotCard(42);
}

// The number of whole cards is the width divided by 420 and rounded down, but at least 1: 1136
// gives 2, 1344 gives 3, and 400 would give 0. The window is that many cards wide, so 2 * 420 =
// 840. The left margin is half the width the cards leave free and never negative: one card in 840
// leaves 420, hence 210, while six cards leave nothing and give 0.
TEST(CarouselLayout, TheWindowHoldsWholeCardsAndFewCardsAreCentredInIt) {
    EXPECT_EQ(SlotScrollView::wholeCards(1136), 2);
    EXPECT_EQ(SlotScrollView::wholeCards(1344), 3);
    EXPECT_EQ(SlotScrollView::wholeCards(400), 1) << "at least one";
    EXPECT_FLOAT_EQ(SlotScrollView::windowWidth(1136), 840);
    struct Case {
        int cards;
        float window, margin;
    };
    const Case cases[] = {{1, 840, 210}, {2, 840, 0}, {6, 840, 0}, {2, 1260, 210}, {3, 1260, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SlotScrollView::leftMargin(c.cards, c.window), c.margin) << c.cards << " in " << c.window;
}

TEST_F(CarouselTest, TheContainerIsTheWindowForCardsThatFitAndGrowsWithMore) {
    startGame();
    useMachines(1);  // and the coming-soon card: two, as many as fit
    engine::ScrollView* view = home()->getSlotScrollView()->getScrollView();
    EXPECT_EQ(view->getViewSize(), (engine::Size{840, 640}));
    // The 296 units left over on the 1136 wide screen are split evenly, which puts the window at
    // 148.
    EXPECT_FLOAT_EQ(view->getPositionX(), (1136 - 840) / 2) << "the window is centred";
    EXPECT_EQ(home()->getSlotScrollView()->getContainer()->getContentSize(), view->getViewSize());

    useMachines(2);
    // Two machines and the coming-soon card make three, one more than fits. The margin is then 0
    // and the container takes the full 1260, which is what gives the view something to scroll.
    EXPECT_FLOAT_EQ(home()->getSlotScrollView()->getMargin(), 0);
    EXPECT_FLOAT_EQ(home()->getSlotScrollView()->getContainer()->getContentSize().width, 420 * 3);
    // A card is placed by its centre, half a card plus one full step for each card before it;
    // machine 2 has one before it.
    EXPECT_FLOAT_EQ(card(2)->getSprite()->getPositionX(), 210 + 420);
    EXPECT_FLOAT_EQ(card(2)->getSprite()->getPositionY(), 640 / 2 + 20);
}

// Cards up to three places outside the two in the window stay visible. At the start that is 0 and
// 1 plus 2 to 4; with index 8 leftmost it is 8 and 9, with 5 to 7 before them and 10 to 12 after.
TEST_F(CarouselTest, OnlyCardsNearTheViewAreDrawn) {
    startGame();
    useMachines(12);
    const auto& cards = home()->getSlotScrollView()->getCards();
    ASSERT_EQ(cards.size(), 13u);
    // Reads the sprite's own visible flag, which is how the carousel hides distant cards, and
    // returns list indices, not machine numbers.
    auto visibleRange = [&] {
        std::vector<int> shownCards;
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards[i]->getSprite()->isVisible()) shownCards.push_back(static_cast<int>(i));
        return shownCards;
    };
    EXPECT_EQ(visibleRange(), (std::vector<int>{0, 1, 2, 3, 4}));
    home()->getSlotScrollView()->scrollToSlotCard(9);
    EXPECT_FLOAT_EQ(offsetX(), -420 * 8) << "machine 9 leftmost of the two whole cards";
    EXPECT_EQ(visibleRange(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(CarouselTest, ReturningFromAMachineScrollsToItsCard) {
    startGame();
    useMachines(8);
    // Loads the home screen anew with machine 7 as the card to show. Everything after it calls
    // home() again, since a pointer taken earlier would refer to the previous screen.
    LoadingLayer::LoadHome(7);
    advance(1.0);
    ASSERT_NE(home(), nullptr);
    EXPECT_FLOAT_EQ(offsetX(), -420 * 6);
    // Back at -1 once the scroll is done, so a later update does not pull the carousel to this
    // card again.
    EXPECT_EQ(home()->getSlotIdToShow(), -1) << "used once";

    home()->getSlotScrollView()->scrollToSlotCard(1);
    EXPECT_FLOAT_EQ(offsetX(), 0);
    home()->getSlotScrollView()->scrollToSlotCard(8);
    // Nine cards are 3780 wide and the window 840, so 2940 is the furthest the content can travel
    // and the last machine lands exactly on that limit.
    EXPECT_FLOAT_EQ(offsetX(), -420 * 7) << "the last machine with the coming-soon card beside it";
}

// Every card that shows in the window shows whole.
void expectWholeCards(SlotScrollView* carousel, const std::string& what) {
    const engine::Rect window = carousel->getScrollView()->getViewRect();
    int inside = 0;
    for (const auto& card : carousel->getCards()) {
        const engine::Rect box = card->getSprite()->getWorldBoundingBox();
        // Neighbours that merely touch the window's edge are outside. The half unit absorbs
        // rounding, since a settled carousel has the next card starting right at the window's
        // right edge.
        if (!card->getSprite()->isVisibleOnScreen() || box.maxX() <= window.minX() + 0.5f ||
            box.minX() >= window.maxX() - 0.5f)
            continue;
        ++inside;
        EXPECT_GE(box.minX(), window.minX() - 0.5f) << what << ": card " << card->getSlotID() << " cut on the left";
        EXPECT_LE(box.maxX(), window.maxX() + 0.5f) << what << ": card " << card->getSlotID() << " cut on the right";
    }
    // The fixed 2 ties this helper to the 1136 wide screen; the wide-screen test counts its three
    // cards itself.
    EXPECT_EQ(inside, 2) << what << ": two whole cards fill the window";
}

// A slow drag settles on the nearest multiple of 420. A travel of 150 is under half a card and
// returns to 0, 300 is over half and goes to -420, and 1000 is 2.38 cards and goes to -840. The
// flick carries on past its 900 to the last stop, seven cards along with nine in the list.
TEST_F(CarouselTest, AfterADragOrAFlickTheCarouselSettlesOnWholeCards) {
    struct Case {
        const char* what;
        float distance;  // finger travel, negative to the left
        bool flick;      // lifted while moving fast, or held still first
        float settlesAt;
    };
    const Case cases[] = {
        {"a short drag left springs back", -150, false, 0},
        {"past half a card left goes on to the next", -300, false, -420},
        {"a drag of two and a half cards", -1000, false, -840},
        {"pulled right at the start", 260, false, 0},
        {"a hard flick left runs to the end", -900, true, -420 * 7},
    };
    startGame();
    useMachines(8);
    SlotScrollView* carousel = home()->getSlotScrollView();
    engine::TouchDispatcher& touches = engine::Director::shared().getTouchDispatcher();
    int id = 100;
    for (const Case& c : cases) {
        // Every case starts from the first card, so the expected offsets do not depend on the case
        // before.
        carousel->getScrollView()->setContentOffset({0, 0});
        const engine::Vec2 from(568, 320);
        touches.touchBegan(++id, from);
        // The number of steps sets the finger's speed: the flick covers 900 in three frames, 300
        // each, while the longest drag moves 50 a frame.
        const int steps = c.flick ? 3 : 20;
        for (int i = 1; i <= steps; ++i) {
            touches.touchMoved(id, from + engine::Vec2(c.distance * static_cast<float>(i) / steps, 0));
            advance(1.0 / 60);
        }
        if (!c.flick) {
            // Repeating the last position gives a frame without movement, so the lift is not taken
            // for a flick and only the snapping to whole cards is at work.
            touches.touchMoved(id, from + engine::Vec2(c.distance, 0));  // held still before lifting
            advance(1.0 / 60);
        }
        touches.touchEnded(id, from + engine::Vec2(c.distance, 0));
        // Long enough for the glide and the snap to finish; the offset is compared exactly, so it
        // must have come to rest.
        advance(3.0);
        EXPECT_FALSE(carousel->getScrollView()->isMoving()) << c.what;
        EXPECT_FLOAT_EQ(offsetX(), c.settlesAt) << c.what;
        expectWholeCards(carousel, c.what);
    }
}

TEST_F(CarouselTest, ArrowsAndTheArrowKeysPageOneCardAndStopAtTheEnds) {
    startGame();
    useMachines(3);  // four cards, two in the window: two pages of travel
    ASSERT_TRUE(shown("carouselPrev"));
    // Looks the arrow up on each call and expects it to exist as a menu item; there is no null
    // check.
    auto enabled = [&](const char* name) { return static_cast<engine::MenuItem*>(node(name))->isEnabled(); };
    EXPECT_FALSE(enabled("carouselPrev")) << "nothing further left at the start";
    EXPECT_TRUE(enabled("carouselNext"));

    tapNode("carouselNext");
    // Paging is animated, so the offset is read only after half a second.
    advance(0.5);
    EXPECT_FLOAT_EQ(offsetX(), -420);
    EXPECT_TRUE(enabled("carouselPrev"));
    engine::KeypadDispatcher& keys = engine::Director::shared().getKeypadDispatcher();
    EXPECT_TRUE(keys.dispatchKey(engine::Key::Right));
    advance(0.5);
    EXPECT_FLOAT_EQ(offsetX(), -840);
    EXPECT_FALSE(enabled("carouselNext")) << "the coming-soon card is the last";
    // The carousel claims the key even at its end, so the result says the key was handled, not
    // that anything moved.
    EXPECT_TRUE(keys.dispatchKey(engine::Key::Right)) << "taken, though there is nowhere to go";
    advance(0.5);
    EXPECT_FLOAT_EQ(offsetX(), -840);
    expectWholeCards(home()->getSlotScrollView(), "after paging");

    EXPECT_TRUE(keys.dispatchKey(engine::Key::Left));
    advance(0.5);
    EXPECT_FLOAT_EQ(offsetX(), -420);

    // With a pop-up over the lobby the keys stop at it and leave the carousel alone.
    home()->actionSetting(nullptr);
    // From -420 there is room to go left, so an unchanged offset shows that the pop-up took the
    // key, not that the carousel was at its end.
    EXPECT_TRUE(keys.dispatchKey(engine::Key::Left));
    advance(0.5);
    EXPECT_FLOAT_EQ(offsetX(), -420);

    // One machine and the coming-soon card fill the window exactly, leaving no travel and so no
    // arrows.
    useMachines(1);
    EXPECT_FALSE(shown("carouselPrev")) << "no arrows when every card fits";
    EXPECT_FALSE(shown("carouselNext"));
}

// On the wide screen three whole cards show, and the arrows stand beside them at a size
// a finger finds, covering no card; paging still moves one whole card.
TEST_F(CarouselTest, OnTheWideScreenTheArrowsCoverNoCard) {
    // Replaces the "16:9" from SetUp and has to come before startGame for the lobby to be laid out
    // at 1344.
    host.answer("screenRatio", "FULLSCREEN");
    startGame();
    ASSERT_FLOAT_EQ(engine::Director::shared().getVisibleSize().width, 1344);
    useMachines(4);  // five cards, three in the window
    SlotScrollView* carousel = home()->getSlotScrollView();
    ASSERT_TRUE(shown("carouselPrev"));
    ASSERT_TRUE(shown("carouselNext"));
    auto checkArrows = [&](const std::string& when) {
        for (const char* name : {"carouselPrev", "carouselNext"}) {
            const engine::Rect arrow = node(name)->getWorldBoundingBox();
            // Three cards take 1260 of the 1344, which leaves 42 on each side. An arrow of 60 or
            // more therefore reaches into the window and clears the cards only through the space
            // around their sprites.
            EXPECT_GE(arrow.size.width, 60) << when << ": " << name << " too small to find";
            EXPECT_GE(arrow.minX(), 0) << when << ": " << name;
            EXPECT_LE(arrow.maxX(), 1344) << when << ": " << name;
            for (const auto& each : carousel->getCards()) {
                if (!each->getSprite()->isVisibleOnScreen()) continue;
                const engine::Rect box = each->getSprite()->getWorldBoundingBox();
                const engine::Rect window = carousel->getScrollView()->getViewRect();
                // Cards scrolled out of the window are skipped: they may lie under an arrow by
                // position without being seen there.
                if (box.maxX() <= window.minX() + 0.5f || box.minX() >= window.maxX() - 0.5f) continue;
                EXPECT_FALSE(arrow.intersectsRect(box)) << when << ": " << name << " covers card " << each->getSlotID();
            }
        }
    };
    checkArrows("at the start");
    tapNode("carouselNext");
    advance(0.5);
    EXPECT_FLOAT_EQ(offsetX(), -420) << "one whole card";
    // Repeated after paging, because a different set of cards now stands next to the arrows.
    checkArrows("after paging");
    int whole = 0;
    const engine::Rect window = carousel->getScrollView()->getViewRect();
    for (const auto& each : carousel->getCards()) {
        const engine::Rect box = each->getSprite()->getWorldBoundingBox();
        // Counts by position alone, with both edges inside the window, so a card cut on either
        // side does not count.
        if (box.minX() >= window.minX() - 0.5f && box.maxX() <= window.maxX() + 0.5f) ++whole;
    }
    EXPECT_EQ(whole, 3) << "three whole cards in the window";
    screenshotLobby("carousel_wide");
}

}  // namespace
}  // namespace lobbytest
