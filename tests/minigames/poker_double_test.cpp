// The card double-up: dealing, the guesses and their pay, losses and buy-backs with
// gems or an advert, giving up, taking the win and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

#include "Classes/minigames/PokerDoubleLayer.h"
#include "Classes/store/RewardAD.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "tests/minigames/MiniGameFixture.h"

namespace {

using minigametest::MiniGameTest;
// Plays the card double-up with scripted random numbers and a clock the cases step by hand. Two
// cases call the rule functions of PokerDoubleLayer directly; the others push its scene over the
// slot screen, press buttons by node name and check the labels, coins, gems and sounds that
// follow. Cards are scripted before the step that draws them, because one number used out of turn
// would change the cards after it. The amount of time stepped matters too: the turned card, the
// result and the Take button come at different moments after a guess.
constexpr int H = PokerDoubleLayer::kHearts;
constexpr int D = PokerDoubleLayer::kDiamonds;
constexpr int S = PokerDoubleLayer::kSpades;
constexpr int C = PokerDoubleLayer::kClubs;

// The two random numbers that deal a card of that value.
std::deque<uint32_t> cards(std::initializer_list<int> values) {
    // Each card takes two numbers, magnitude first and colour second, in the order the game draws
    // them. For example {S, D} becomes 0, 1, 1, 0.
    std::deque<uint32_t> numbers;
    for (int value : values) {
        numbers.push_back(value == D || value == C ? 1 : 0);  // magnitude 2 on an odd number
        numbers.push_back(value < 0 ? 1 : 0);                 // black on an odd number
    }
    return numbers;
}

// Adds the steps of one double-up to the shared mini-game fixture. A case calls open before
// continueShown, which reads through the game pointer that open sets.
class Double : public MiniGameTest {
protected:
    // A game of `stake` whose card on the table is `table` (the row is all hearts).
    PokerDoubleLayer* open(int stake, int table = H) {
        // Five cards for the row and then the one on the table; with the panel number put in
        // front, the script holds 1 + 6 * 2 = 13 numbers.
        std::deque<uint32_t> numbers = cards({H, H, H, H, H, table});
        numbers.push_front(9);  // the first pair of side panels
        // Has to come before the push, since the opening deal draws from this script.
        scriptRandom(numbers);
        push(PokerDoubleLayer::scene(stake));
        game = static_cast<PokerDoubleLayer*>(find("pokerDoubleLayer"));
        return game;
    }
    // Presses a guess; the next card dealt will be `next`. Waits for the result and
    // the second that follows a won guess.
    void guess(const std::string& button, int next = H) {
        // Scripted before the press, so the numbers are waiting when the game deals again. The
        // card this guess is judged on already lies on the table; `next` matters only to the guess
        // after it.
        scriptRandom(cards({next}));
        taps(button);
        // The result is there by 1.05 seconds and Take is on by 2.05, as the reveal case shows, so
        // 2.1 seconds passes both.
        advance(2.1);
    }
    // A missing label gives an empty string, so a comparison fails with a message instead of
    // reading through null.
    std::string winLabel() {
        auto* label = dynamic_cast<engine::Label*>(find("doubleWinLabel"));
        return label ? label->getString() : "";
    }
    // The continue dialog stands over the game.
    bool continueShown() { return game->getContinueDialog() && game->getContinueDialog()->getParent() == game; }
    bool offerShown() { return find("doubleAdvertOffer") != nullptr; }

    // Points into the scene that was pushed, so it is not to be used once the slot screen is back.
    // Each open replaces it.
    PokerDoubleLayer* game = nullptr;
};

// The multiplier tells a colour guess from a suit guess on the same card value: H at 2 wins on D
// as well, H at 4 loses on it.
TEST(DoubleRules, AColourPaysOnTheSameSignASuitOnlyOnItsOwnCard) {
    struct Case {
        const char* button;
        int guessed, multiplier;
        std::map<int, bool> wins;  // card -> won
    };
    const Case table[] = {
        {"Red", H, 2, {{H, true}, {D, true}, {S, false}, {C, false}}},
        {"Black", S, 2, {{H, false}, {D, false}, {S, true}, {C, true}}},
        {"Hearts", H, 4, {{H, true}, {D, false}, {S, false}, {C, false}}},
        {"Diamonds", D, 4, {{H, false}, {D, true}, {S, false}, {C, false}}},
        {"Spades", S, 4, {{H, false}, {D, false}, {S, true}, {C, false}}},
        {"Clubs", C, 4, {{H, false}, {D, false}, {S, false}, {C, true}}},
    };
    for (const Case& c : table)
        for (const auto& [card, won] : c.wins)
            EXPECT_EQ(PokerDoubleLayer::guessWins(c.guessed, c.multiplier, card), won) << c.button << " on " << card;
}

// With 40000 deals a share of 0.25 has a standard deviation of about 0.002, and about 0.004 over
// the 10000 or so deals that follow one given card. Both tolerances are therefore between four and
// five deviations wide.
TEST(DoubleRules, EverySuitComesUpAQuarterOfTheTimeWhateverCameBefore) {
    // A fixed seed makes the same deals on each run, so the case cannot fail by chance now and
    // then.
    engine::Random::seed(20261223);
    constexpr int kDeals = 40000;
    std::map<int, int> count;
    std::map<int, std::map<int, int>> after;  // previous card -> next card -> count
    // Zero stands for no card yet, which leaves the first deal out of the pairs: 40000 deals give
    // 39999 of them.
    int previous = 0;
    for (int i = 0; i < kDeals; ++i) {
        const int card = PokerDoubleLayer::dealCardValue();
        ++count[card];
        if (previous) ++after[previous][card];
        previous = card;
    }
    ASSERT_EQ(count.size(), 4u) << "only hearts, diamonds, spades and clubs";
    for (const auto& [card, n] : count) EXPECT_NEAR(n / double(kDeals), 0.25, 0.01) << card;
    // The shares are taken of the deals that followed this one card, not of all deals. A dealer
    // that avoided repeats could pass the overall count and would fail here.
    for (const auto& [before, next] : after) {
        int total = 0;
        for (const auto& [card, n] : next) total += n;
        for (const auto& [card, n] : next) EXPECT_NEAR(n / double(total), 0.25, 0.02) << before << " then " << card;
    }
}

TEST_F(Double, OpensWithFiveCardsInTheRowAFaceDownCardAndTakeSwitchedOff) {
    open(500, S);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(winLabel(), "WINS: 500");
    EXPECT_EQ(game->getHistory().size(), 5u);
    EXPECT_EQ(game->getCardValue(), S);
    // Face down means two things: the back is a child of the card and the face is hidden. The
    // reveal removes the back altogether, so its absence marks a turned card.
    EXPECT_NE(find("doubleTableCard")->getChildByName("cardBack"), nullptr);
    EXPECT_FALSE(find("doubleTableCard")->getChildByName("cardFace")->isVisible());
    EXPECT_FALSE(game->isTakeEnabled());
    EXPECT_FALSE(game->isBusy());
    EXPECT_EQ(game->getChances(), 1);
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_TRUE(shown("doubleSideLeft") && shown("doubleSideRight"));
    // What a right guess pays stands over each group of buttons, clear of the buttons
    // and of the card on the table.
    struct Hint {
        const char* name;
        const char* text;
        std::vector<const char*> buttons;
    };
    const Hint hints[] = {
        {"doubleColourHint", "COLOUR PAYS x2", {"doubleRed", "doubleBlack"}},
        {"doubleSuitHint", "SUIT PAYS x4", {"doubleHearts", "doubleDiamonds", "doubleSpades", "doubleClubs"}}};
    for (const Hint& hint : hints) {
        ASSERT_TRUE(shown(hint.name)) << hint.name;
        EXPECT_EQ(static_cast<engine::Label*>(find(hint.name))->getString(), hint.text);
        const engine::Rect words = find(hint.name)->getWorldBoundingBox();
        EXPECT_FALSE(words.intersectsRect(find("doubleTableCard")->getWorldBoundingBox())) << hint.name;
        // Start past both ends, so the first button sets both edges and the later ones only widen
        // the span.
        float left = 1e9f, right = -1e9f;
        for (const char* button : hint.buttons) {
            const engine::Rect box = find(button)->getWorldBoundingBox();
            EXPECT_FALSE(words.intersectsRect(box)) << hint.name << " covers " << button;
            // The y axis points up, so the lower edge of the words has to be above the upper edge
            // of the button.
            EXPECT_GT(words.minY(), box.maxY()) << hint.name << " above " << button;
            left = std::min(left, box.minX());
            right = std::max(right, box.maxX());
        }
        EXPECT_NEAR(words.midX(), (left + right) / 2, 2) << hint.name << " centred over its group";
    }
}

// The stake is settled only at the end: 500 doubled is 1000, times four is 4000, and taking it
// adds 4000 - 500 = 3500 to the 10000 coins.
TEST_F(Double, RedThenHeartsThenTakeShowsFourThousandAndPaysThreeThousandFiveHundredMore) {
    setPlayer(10000, 0);
    open(500, H);
    guess("doubleRed", H);
    EXPECT_EQ(winLabel(), "WINS: 1000");
    EXPECT_TRUE(game->isTakeEnabled());
    // Wins on the H scripted by the guess before; the C given here is dealt afterwards and never
    // guessed on.
    guess("doubleHearts", C);
    EXPECT_EQ(winLabel(), "WINS: 4000");
    EXPECT_EQ(game->getHistory().size(), 7u) << "both won cards joined the row";
    EXPECT_EQ(played("double_win.wav"), 2);

    taps("doubleTake");
    EXPECT_EQ(user().getUserCoins(), 13500);
    EXPECT_EQ(played("win_voice.wav"), 1);
    EXPECT_FALSE(game->isTakeEnabled());
    // Taken is final: the guess buttons are dead in the two seconds before leaving.
    taps("doubleRed");
    EXPECT_EQ(played("double_win.wav") + played("double_lose.wav"), 2);
    taps("doubleTake");
    EXPECT_EQ(user().getUserCoins(), 13500) << "paid once";
    EXPECT_FALSE(backOnSlotScreen());
    advance(2.0);
    EXPECT_TRUE(backOnSlotScreen());
    EXPECT_FALSE(audio->isMusicPlaying());
}

// Sixteen suit wins make 1000 * 4^16 = 4294967296000. The eleventh already gives 4194304000, more
// than a 32-bit int holds, so the win and the payment both need a wider type.
TEST_F(Double, ALongStreakKeepsTheNewestCardAtTheRowsPlaceAndPaysBeyondAnInt) {
    setPlayer(0, 0);
    open(1000, S);
    for (int i = 0; i < 16; ++i) guess("doubleSpades", S);
    EXPECT_EQ(winLabel(), "WINS: 4294967296000");
    const auto& row = game->getHistory();
    ASSERT_GE(row.size(), 2u);
    // Neighbours lie half a scaled card width apart, so each card in the row overlaps the next by
    // half.
    const float step = row.back()->getContentSize().width * PokerDoubleLayer::kSmallCardScale / 2;
    EXPECT_FLOAT_EQ(row.back()->getPositionX(), 282);
    EXPECT_FLOAT_EQ(row.back()->getPositionY(), 640 - 282);
    EXPECT_FLOAT_EQ(row.back()->getScale(), PokerDoubleLayer::kSmallCardScale);
    EXPECT_FLOAT_EQ(row[row.size() - 2]->getPositionX(), 282 - step);
    // Five opening cards and sixteen won ones would make 21 if none were removed.
    EXPECT_LT(row.size(), 21u) << "cards pushed off the screen leave the row";
    taps("doubleTake");
    EXPECT_DOUBLE_EQ(user().getUserCoins(), 4294967296000.0 - 1000);
}

// The dialog comes up even with no gems, and its left button gives up. The slot screen is back
// without the two seconds that follow a loss with no buy-back left.
TEST_F(Double, AWrongFirstGuessWithoutGemsOrAdvertAndCancelTakesTheStakeBackAtOnce) {
    setPlayer(10000, 0);
    open(500, D);
    guess("doubleBlack");
    EXPECT_EQ(played("double_lose.wav"), 1);
    ASSERT_TRUE(continueShown());
    EXPECT_EQ(game->getContinueDialog()->getTitleLabel()->getString(), "Keep Doubling?");
    EXPECT_EQ(game->getContinueDialog()->getTipsLabel()->getString(), "Use 5 gems for one more card!");
    taps("tipsLeft");
    EXPECT_EQ(user().getUserCoins(), 9500);
    EXPECT_TRUE(backOnSlotScreen());
    EXPECT_EQ(played("lose_voice.wav"), 0) << "giving up is silent";
}

TEST_F(Double, TakeDoesNothingBeforeTheFirstWonGuess) {
    setPlayer(10000, 10);
    open(500, S);
    taps("doubleTake");
    EXPECT_EQ(user().getUserCoins(), 10000);
    EXPECT_FALSE(backOnSlotScreen());
    // The ten gems cover the price of five, so the game goes on with the win still at the bare
    // stake. Only a won guess may switch Take on.
    guess("doubleRed");  // lost, bought back with gems: Take stays off
    taps("tipsRight");
    advance(1);
    EXPECT_FALSE(game->isTakeEnabled());
    taps("doubleTake");
    EXPECT_EQ(user().getUserCoins(), 10000);
    EXPECT_EQ(played("win_voice.wav"), 0);
}

// The second press falls while the card turns and the third after it has turned but before the
// result, so both waits are covered. One result sound and a win of 1000 mean that neither was
// taken up.
TEST_F(Double, AGuessWhileTheCardTurnsIsIgnored) {
    open(500, H);
    scriptRandom(cards({H}));
    taps("doubleRed");
    advance(0.2);
    taps("doubleBlack");
    advance(0.3);
    taps("doubleClubs");
    advance(2.0);
    EXPECT_EQ(game->getCurrentWin(), 1000) << "only Red counted";
    EXPECT_EQ(played("double_win.wav") + played("double_lose.wav"), 1);
}

TEST_F(Double, TheRevealHidesTheBackAtTheHalfAndTheResultComesASecondLater) {
    open(500, C);
    taps("doubleClubs");
    // Looked up once before the turn, so the checks on back and face are about the same card.
    engine::Node* card = find("doubleTableCard");
    advance(0.15);
    EXPECT_NE(card->getChildByName("cardBack"), nullptr);
    advance(0.2);
    EXPECT_EQ(card->getChildByName("cardBack"), nullptr);
    EXPECT_TRUE(card->getChildByName("cardFace")->isVisible());
    EXPECT_EQ(winLabel(), "WINS: 500");
    advance(0.7);
    EXPECT_EQ(winLabel(), "WINS: 2000");
    EXPECT_FALSE(game->isTakeEnabled()) << "Take waits a second after the result";
    advance(1.0);
    EXPECT_TRUE(game->isTakeEnabled());
}

TEST_F(Double, BuyBacksAreOneAGameWithoutAnAdvertAtTheStartAndTwoWithOne) {
    for (bool advertAtStart : {false, true}) {
        SCOPED_TRACE(advertAtStart ? "advert ready" : "no advert");
        setPlayer(10000, 50);
        setAdvertReady(advertAtStart);
        open(500, S);
        // The number of buy-backs is settled at the opening: the advert goes away here and the
        // game still allows two.
        setAdvertReady(false);  // every loss is bought with gems
        const int buyBacks = advertAtStart ? 2 : 1;
        EXPECT_EQ(game->getChances(), buyBacks);
        for (int i = 0; i < buyBacks; ++i) {
            // S as the next card puts another black one on the table after the buy-back, so Red
            // loses again in the next round.
            guess("doubleRed", S);
            ASSERT_TRUE(continueShown()) << "buy-back " << i + 1;
            taps("tipsRight");
            advance(0.6);
            EXPECT_FALSE(game->isBusy());
        }
        EXPECT_EQ(user().getGems(), 50 - 5 * buyBacks);
        EXPECT_EQ(game->getCurrentWin(), 500) << "a bought-back card keeps the win";
        guess("doubleRed");
        EXPECT_FALSE(continueShown()) << "no buy-back left";
        EXPECT_EQ(played("lose_voice.wav"), 1);
        EXPECT_EQ(user().getUserCoins(), 9500);
        EXPECT_FALSE(backOnSlotScreen()) << "the slot screen returns two seconds after the loss";
        // About one second of the two went by inside guess, after the loss was shown; this one
        // completes them.
        advance(1.0);
        EXPECT_TRUE(backOnSlotScreen());
        // The second round expects lose_voice.wav once, so the sounds of the first must not count,
        // and its lookups have to start from the slot screen again.
        audio->clear();
        scene = slotScreen;
    }
}

// The advert was ready at the opening, so there are two buy-backs. The first goes on the advert,
// which is used up by it, and the second can only be paid in gems although an advert is still
// ready.
TEST_F(Double, AWatchedAdvertBuysTheCardBackAndTheNextLossOffersGems) {
    setPlayer(10000, 20);
    setAdvertReady(true);
    setAdvertOutcome(true);
    open(500, S);
    guess("doubleHearts", D);
    ASSERT_TRUE(offerShown());
    EXPECT_FALSE(continueShown());
    taps("adWatch");
    EXPECT_EQ(host.count("watchRewardAD"), 1u);
    // Pressing Watch only asks the host for the advert; the card is bought back when the report of
    // its outcome is delivered.
    deliverReports();
    advance(0.6);
    EXPECT_FALSE(offerShown());
    EXPECT_TRUE(RewardAD::sharedRewardAD()->getisDoubleGameWatchAD());
    EXPECT_EQ(game->getCardValue(), D) << "a new card lies on the table";
    EXPECT_FALSE(game->isBusy());
    EXPECT_EQ(game->getHistory().size(), 6u) << "the lost card joined the row";

    guess("doubleBlack");
    EXPECT_FALSE(offerShown()) << "one advert a game";
    EXPECT_TRUE(continueShown());
    EXPECT_EQ(user().getUserCoins(), 10000);
}

TEST_F(Double, AnAdvertNotWatchedToTheEndOrRefusedGivesUp) {
    for (const char* way : {"not watched", "refused"}) {
        SCOPED_TRACE(way);
        setPlayer(10000, 0);
        setAdvertReady(true);
        setAdvertOutcome(false);
        open(500, S);
        guess("doubleRed");
        ASSERT_TRUE(offerShown());
        // Made a string so that the text is compared and not the two pointers.
        if (std::string(way) == "refused") {
            taps("adCancel");
        } else {
            taps("adWatch");
            deliverReports();
        }
        EXPECT_EQ(user().getUserCoins(), 9500);
        EXPECT_TRUE(backOnSlotScreen());
        // The advert object is shared between games, so it must not keep pointing at a tips layer
        // of the scene that has gone.
        EXPECT_EQ(RewardAD::sharedRewardAD()->getWatchADTipsLayer(), nullptr);
        scene = slotScreen;
    }
}

// Five gems is the exact price and four is one short, so the two rounds stand on either side of
// the limit.
TEST_F(Double, FiveGemsContinueAndFourOpenTheGemShop) {
    struct Case {
        int gems;
        bool continues;
    };
    for (const Case c : {Case{5, true}, Case{4, false}}) {
        SCOPED_TRACE(c.gems);
        setPlayer(10000, c.gems);
        open(500, S);
        guess("doubleRed");
        taps("tipsRight");
        advance(0.6);
        if (c.continues) {
            EXPECT_EQ(user().getGems(), 0);
            EXPECT_FALSE(continueShown());
            EXPECT_FALSE(game->isBusy());
        } else {
            EXPECT_EQ(user().getGems(), 4);
            EXPECT_TRUE(continueShown()) << "the dialog waits for the gems";
            ASSERT_NE(game->getBuyLayer(), nullptr);
            EXPECT_EQ(game->getBuyLayer()->getLayer()->getParent(), game);
            EXPECT_FALSE(game->getBuyLayer()->isShowingCoins());
        }
        taps("doubleTake");
        EXPECT_FALSE(backOnSlotScreen());
        // Neither round ends its game, so the scene is popped by hand and one frame is run before
        // the next round opens its own.
        engine::Director::shared().popScene();
        advance(1.0 / 60);
        scene = slotScreen;
    }
}

TEST_F(Double, ScreenshotsOfTheTableTheRevealAndTheContinueDialog) {
    setPlayer(10000, 20);
    // Built by hand because open deals only hearts to the row, and the picture should show all
    // four suits.
    std::deque<uint32_t> numbers = cards({D, S, H, C, D, H});
    numbers.push_front(0);
    scriptRandom(numbers);
    push(PokerDoubleLayer::scene(250));
    game = static_cast<PokerDoubleLayer*>(find("pokerDoubleLayer"));
    guess("doubleRed", C);
    guess("doubleClubs", S);
    shot("double_table_history");
    taps("doubleHearts");
    // Just past the half of the turn, when the back has gone and the face is showing. Hearts then
    // loses on the S, and the 1.1 seconds below reach the dialog.
    advance(0.38);
    shot("double_reveal");
    advance(1.1);
    ASSERT_TRUE(continueShown());
    shot("double_continue_dialog");
}

}  // namespace
