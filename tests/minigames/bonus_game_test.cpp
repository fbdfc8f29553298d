// The risk bonus game: the shuffled count-up and its slowing steps, tries, taking the
// prize, the gem roll with its one confirmation, the advert roll, and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "Classes/minigames/BonusGameLayer.h"
#include "engine/core/Random.h"
#include "engine/scene/Label.h"
#include "tests/minigames/MiniGameFixture.h"

namespace {

using minigametest::MiniGameTest;

// A count-up takes about three seconds of steps, longer at 60 frames a second.
constexpr double kRollSeconds = 4.0;

// Plays the layer through its buttons with scripted results. `game` is a plain pointer to the
// layer opened last, to be used while its scene is alive.
class Risk : public MiniGameTest {
protected:
    BonusGameLayer* open(int tries, int bet) {
        // Built at a given bet: the machine's own is read by BonusGameLayer::scene.
        BonusGameLayer* layer = BonusGameLayer::create(tries, bet);
        engine::Scene* s = engine::Scene::create();
        s->addChild(layer);
        push(s);
        game = layer;
        return layer;
    }
    // Rolls (pressing the roll button) to the result `result` and waits for the end.
    void roll(int result, const char* button = "bonusRisk") {
        // The shuffle's first exchange puts the entry it draws at the last place.
        scriptRandom({static_cast<uint32_t>(result - 1)});
        // The script must be in place before the press. The numbers start in order from 1, so the
        // entry at index result - 1 is the result itself: roll(40) scripts 39, which moves "40" to
        // the last place, where the count-up ends.
        taps(button);
        advance(kRollSeconds);
    }
    // Gives an empty string if the node is missing or is not a label.
    std::string text(const char* name) {
        auto* label = dynamic_cast<engine::Label*>(find(name));
        return label ? label->getString() : "";
    }
    // Buttons are switched off in two ways, by disabling and by hiding, so a usable one has to
    // pass both tests.
    bool enabled(engine::MenuItem* item) { return item->isEnabled() && item->isVisibleOnScreen(); }
    // The dialog object exists while it is closed too; having the game as its parent is what marks
    // it as open.
    bool continueShown() { return game->getContinueDialog()->getParent() == game; }

    BonusGameLayer* game = nullptr;
};

TEST(RiskRules, TheCountUpSlowsDownAtFiftyOneSeventySixEightySixAndNinetySix) {
    // The pairs stand on either side of each change of pace. Added up over 1 to 99, the delays
    // come to 0.5 + 0.625 + 0.5 + 0.75 + 0.6, just under three seconds.
    const std::pair<int, float> table[] = {{1, 0.01f},  {50, 0.01f},  {51, 0.025f}, {75, 0.025f}, {76, 0.05f},
                                           {85, 0.05f}, {86, 0.075f}, {95, 0.075f}, {96, 0.15f},  {99, 0.15f}};
    for (const auto& [shown, delay] : table) EXPECT_FLOAT_EQ(BonusGameLayer::stepDelay(shown), delay) << shown;
}

TEST(RiskRules, EveryShuffleHoldsOneToAHundredAndEachResultComesUpAHundredthOfTheTime) {
    // A fixed seed makes the statistics below repeat exactly, so the test cannot fail by chance
    // now and then.
    engine::Random::seed(424242);
    constexpr int kRolls = 10000;
    std::map<std::string, int> last;
    for (int i = 0; i < kRolls; ++i) {
        const std::vector<std::string> numbers = BonusGameLayer::shuffledNumbers();
        // The contents are checked on the first shuffle; the later rounds just count which number
        // came last, as that is the roll's result.
        if (i == 0) {
            const std::set<std::string> distinct(numbers.begin(), numbers.end());
            ASSERT_EQ(distinct.size(), 100u);
            for (int n = 1; n <= 100; ++n) EXPECT_TRUE(distinct.count(std::to_string(n))) << n;
        }
        ++last[numbers.back()];
    }
    // This has to come before the sum: a number that never came up has no entry in the map and
    // would add nothing to chiSquare.
    ASSERT_EQ(last.size(), 100u) << "every number can be the result";
    double chiSquare = 0;
    const double expected = kRolls / 100.0;
    // The expected count is 10000 / 100 = 100, so a number seen 110 times adds 10 * 10 / 100 = 1.
    for (const auto& [number, n] : last) chiSquare += (n - expected) * (n - expected) / expected;
    // With 99 degrees of freedom the sum averages 99 with a standard deviation of about 14, so 150
    // lies more than three deviations above it.
    EXPECT_LT(chiSquare, 150) << "99 degrees of freedom: far beyond chance";
}

TEST_F(Risk, ThreeTriesAtBetFiftyEndingOnFortyPayTwoThousandWithTheDialog) {
    setPlayer(1000, 0);
    open(3, 50);
    EXPECT_EQ(text("bonusTries"), "3");
    EXPECT_EQ(text("bonusBet"), "50");
    EXPECT_TRUE(audio->isMusicPlaying());
    roll(77);
    EXPECT_EQ(text("bonusTries"), "2");
    roll(12);
    roll(40);
    EXPECT_EQ(game->getTries(), 0);
    EXPECT_EQ(text("bonusBigNumber"), "40");
    EXPECT_EQ(text("bonusNumber"), "40");
    // The last roll alone counts: 40 times the bet of 50. The earlier 77 and 12 leave no trace.
    EXPECT_EQ(text("bonusPrize"), "2000");
    EXPECT_FALSE(enabled(game->getRiskButton())) << "no roll left";
    EXPECT_TRUE(enabled(game->getGemButton()));
    EXPECT_TRUE(enabled(game->getADButton()));
    // Three rolls with one sound for each of the 100 numbers.
    EXPECT_EQ(played("number_change.wav"), 300);
    shot("risk_no_tries_left");

    taps("bonusTake");
    // The coins arrive when the prize is taken, with the dialog still open. Closing it leaves the
    // game and must not pay again.
    EXPECT_EQ(user().getUserCoins(), 3000);
    ASSERT_EQ(game->getWinDialog()->getParent(), game);
    EXPECT_EQ(game->getWinDialog()->getTitleLabel()->getString(), "Congratulations!");
    EXPECT_EQ(game->getWinDialog()->getTipsLabel()->getString(), "You have won 2000 coins!");
    EXPECT_EQ(played("congrats_voice.wav"), 1);
    EXPECT_FALSE(backOnSlotScreen());
    taps("tipsCentre");
    EXPECT_TRUE(backOnSlotScreen());
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_EQ(user().getUserCoins(), 3000) << "paid once";
}

TEST_F(Risk, TakeIsOffUntilARollEndsAndEveryButtonIsOffWhileNumbersChange) {
    setPlayer(1000, 0);
    open(2, 10);
    EXPECT_FALSE(game->getTakeButton()->isEnabled());
    taps("bonusTake");
    EXPECT_EQ(game->getWinDialog()->getParent(), nullptr);
    scriptRandom({29});
    taps("bonusRisk");
    // One second falls well inside a count-up of about three, so the presses below hit a roll in
    // progress.
    advance(1.0);
    EXPECT_TRUE(game->isRolling());
    EXPECT_FALSE(game->getTakeButton()->isEnabled());
    EXPECT_FALSE(game->getRiskButton()->isEnabled());
    taps("bonusTake");
    taps("bonusRisk");
    // The first press took the tries from 2 to 1; a second roll would have made it 0.
    EXPECT_EQ(game->getTries(), 1) << "a press while rolling starts nothing";
    advance(kRollSeconds);
    EXPECT_FALSE(game->isRolling());
    EXPECT_EQ(game->getCurrentNumber(), 30);
    EXPECT_TRUE(game->getTakeButton()->isEnabled());
    EXPECT_TRUE(enabled(game->getRiskButton())) << "a try is left";
    EXPECT_EQ(user().getUserCoins(), 1000);
}

TEST_F(Risk, ANewRollDiscardsAHigherResult) {
    setPlayer(1000, 0);
    open(2, 20);
    roll(100);
    // 100 * 20 = 2000 is on offer, but rolling again gives it up for 1 * 20 = 20, and the balance
    // ends at 1020.
    EXPECT_EQ(game->getPrize(), 2000);
    roll(1);
    EXPECT_EQ(game->getPrize(), 20);
    taps("bonusTake");
    EXPECT_EQ(user().getUserCoins(), 1020);
}

TEST_F(Risk, TheGemConfirmationComesOnceAGameThenEachPressChargesFiveGems) {
    setPlayer(1000, 12);
    open(1, 10);
    roll(5);
    // The scripted number waits while the confirmation is open, since the shuffle starts on OK;
    // index 59 then gives 60.
    scriptRandom({59});
    taps("bonusRiskGem");
    ASSERT_TRUE(continueShown());
    EXPECT_EQ(game->getContinueDialog()->getTitleLabel()->getString(), "Roll Again?");
    EXPECT_EQ(game->getContinueDialog()->getTipsLabel()->getString(), "Use 5 gems to roll once more!");
    EXPECT_EQ(user().getGems(), 12);
    taps("tipsRight");
    EXPECT_EQ(user().getGems(), 7);
    EXPECT_FALSE(continueShown());
    EXPECT_TRUE(game->isRolling());
    advance(kRollSeconds);
    EXPECT_EQ(game->getCurrentNumber(), 60);
    // A roll paid with gems leaves the tries at 0 instead of taking them below.
    EXPECT_EQ(game->getTries(), 0);

    roll(8, "bonusRiskGem");
    EXPECT_FALSE(continueShown()) << "asked once a game";
    EXPECT_EQ(user().getGems(), 2);
    EXPECT_EQ(game->getCurrentNumber(), 8);
}

TEST_F(Risk, CancellingTheConfirmationChargesNothingAndTheNextPressCharges) {
    setPlayer(1000, 5);
    open(1, 10);
    roll(5);
    taps("bonusRiskGem");
    taps("tipsLeft");
    EXPECT_FALSE(continueShown());
    EXPECT_EQ(user().getGems(), 5);
    // A cancelled confirmation counts as having been asked, so this press charges at once and 5 -
    // 5 leaves 0 gems.
    roll(9, "bonusRiskGem");
    EXPECT_EQ(user().getGems(), 0);
    EXPECT_EQ(game->getCurrentNumber(), 9);
}

TEST_F(Risk, WithFourGemsOkOpensTheGemShopInsteadOfRolling) {
    setPlayer(1000, 4);
    open(1, 10);
    roll(5);
    // The confirmation opens even with too few gems; the balance of 4 is held against the price of
    // 5 when OK is pressed.
    taps("bonusRiskGem");
    taps("tipsRight");
    EXPECT_FALSE(game->isRolling());
    EXPECT_EQ(user().getGems(), 4);
    ASSERT_NE(game->getBuyLayer(), nullptr);
    EXPECT_EQ(game->getBuyLayer()->getLayer()->getParent(), game);
    EXPECT_FALSE(game->getBuyLayer()->isShowingCoins());
}

TEST_F(Risk, AWatchedAdvertGivesExactlyOneMoreRoll) {
    setPlayer(1000, 0);
    setAdvertOutcome(true);
    open(1, 10);
    roll(5);
    taps("bonusRiskAD");
    ASSERT_NE(find("bonusAdvertOffer"), nullptr);
    taps("adWatch");
    EXPECT_EQ(find("bonusAdvertOffer"), nullptr);
    EXPECT_EQ(host.count("watchRewardAD"), 1u);
    // The offer closes on the press, but the extra roll is granted once the report has been
    // delivered.
    deliverReports();
    EXPECT_TRUE(enabled(game->getRiskButton()));
    // While the granted roll waits, the roll button stands in for the gem and advert buttons; the
    // advert button is back once that roll is spent.
    EXPECT_FALSE(game->getGemButton()->isVisible());
    EXPECT_FALSE(game->getADButton()->isVisible());
    roll(33);
    EXPECT_EQ(game->getCurrentNumber(), 33);
    EXPECT_EQ(game->getTries(), 0);
    EXPECT_FALSE(enabled(game->getRiskButton())) << "one roll only";
    EXPECT_TRUE(enabled(game->getADButton()));
}

TEST_F(Risk, ARefusedOrUnfinishedAdvertChangesNothing) {
    setPlayer(1000, 0);
    setAdvertOutcome(false);
    open(1, 10);
    roll(5);
    taps("bonusRiskAD");
    taps("adCancel");
    EXPECT_EQ(find("bonusAdvertOffer"), nullptr);
    // The second round watches the advert but reports it as unfinished, which must leave the same
    // buttons as the refusal above.
    taps("bonusRiskAD");
    taps("adWatch");
    deliverReports();
    EXPECT_FALSE(game->getRiskButton()->isVisible());
    EXPECT_TRUE(enabled(game->getADButton()));
    EXPECT_TRUE(enabled(game->getTakeButton()));
}

TEST_F(Risk, ScreenshotsOfARollInProgressTheResultAndTheWinDialog) {
    setPlayer(1000, 0);
    open(3, 50);
    // Index 46 gives the number 47, so the pictures show a prize of 47 * 50 = 2350. shot itself
    // checks no more than that the PNG was written.
    scriptRandom({46});
    taps("bonusRisk");
    advance(0.6);
    shot("risk_roll_in_progress");
    advance(kRollSeconds);
    shot("risk_result");
    taps("bonusTake");
    shot("risk_win_dialog");
}

}  // namespace
