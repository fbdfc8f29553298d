// The treasure-map game: nine chests with the machine's multipliers shuffled, five
// picks, the rest revealed, the advert for a doubled prize, the prize, and the exit
// that lets the machine's spin cycle end.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "Classes/core/User.h"
#include "Classes/specials/TreasureMapLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "tests/specials/SpecialsFixture.h"

namespace specialstest {
namespace {

// Opens a machine with nine different multipliers and a line bet of 20, so a chest can be named by
// its value and each prize worked out by hand. startGame must run before chestWorth or pick, which
// read the game it stores.
class TreasureMapTest : public SpecialsTest {
protected:
    void SetUp() override {
        // The base set-up restores the property lists, so it has to come before the two rewrites,
        // and both rewrites before the machine is opened.
        SpecialsTest::SetUp();
        writeQuietMachine();
        setTreasureMap({"2", "5", "1", "3", "10", "7", "8", "9", "4"});
        ASSERT_NE(openMachine(), nullptr);
        // Presses the bet button until 20 comes up; the limit of 64 ends the loop if it never
        // does, and the check below then fails.
        for (int i = 0; i < 64 && slot_->getbetPerLine() != 20; ++i) slot_->setBet();
        ASSERT_EQ(slot_->getbetPerLine(), 20);
    }
    // Pushes the game as the completed map does and lets its flash fade.
    void startGame() {
        engine::Scene* scene = TreasureMapLayer::scene(slot_.get());
        ASSERT_NE(scene, nullptr);
        // The cast relies on the game layer being the scene's first child.
        game = static_cast<TreasureMapLayer*>(scene->getChildren().front().get());
        engine::Director::shared().pushScene(scene);
        advance(0.6);
    }
    // The chests are shuffled, so a test finds one by its value; the label holds its text even
    // while hidden. Whole strings are compared, so "1" does not match "10".
    int chestWorth(const std::string& value) {
        for (int k = 0; k < TreasureMapLayer::kChests; ++k)
            if (game->getValueLabel(k)->getString() == value) return k;
        ADD_FAILURE() << "no chest holds " << value;
        return 0;
    }
    void pick(const std::string& value) { tap("treasureChest" + std::to_string(chestWorth(value))); }

    engine::RefPtr<TreasureMapLayer> game;
};

TEST_F(TreasureMapTest, EveryMultiplierLiesHiddenInOneChest) {
    startGame();
    std::multiset<std::string> values;
    for (int k = 0; k < TreasureMapLayer::kChests; ++k) {
        values.insert(game->getValueLabel(k)->getString());
        EXPECT_FALSE(game->getValueLabel(k)->isVisible());
    }
    // A multiset ignores the shuffled order but still notices a value that is missing or dealt
    // twice.
    EXPECT_EQ(values, (std::multiset<std::string>{"1", "2", "3", "4", "5", "7", "8", "9", "10"}));
    EXPECT_EQ(game->getPicksLeft(), 5);
    EXPECT_EQ(game->getBet(), 20);
}

TEST_F(TreasureMapTest, FivePicksPayTheirSumTimesTheBetAndTheRestOpensByItself) {
    startGame();
    const double coins = player()->getUserCoins();
    // Between two chests of the top row: nothing opens, no pick is used.
    const engine::Rect a = game->getChest(0)->getBoundingBox(), b = game->getChest(1)->getBoundingBox();
    // The midpoint of the gap: if one chest ends at 300 and the next begins at 340, the tap lands
    // at 320.
    tap(engine::Vec2((a.maxX() + b.minX()) / 2, a.midY()));
    EXPECT_EQ(game->getPicksLeft(), 5);
    EXPECT_EQ(game->getClosedCount(), 9u);

    pick("2");
    pick("2");  // an open chest stays open and costs nothing
    EXPECT_EQ(game->getPicksLeft(), 4);
    EXPECT_EQ(game->getSum(), 2);
    for (const char* value : {"5", "1", "3"}) pick(value);
    advance(0.5);
    screenshot("treasure_map_game");
    pick("10");
    EXPECT_EQ(game->getPicksLeft(), 0);
    // 2 + 5 + 1 + 3 + 10 = 21, with the second tap on "2" not counted, and 21 times the bet of 20
    // gives 420.
    EXPECT_EQ(game->getSum(), 21);
    EXPECT_EQ(game->getPrize(), 420);
    // The closed count drops to 0 with the fifth pick, although the other four values stay hidden
    // until the reveal.
    EXPECT_EQ(game->getClosedCount(), 0u);
    EXPECT_EQ(played("double_win.wav"), 5);
    pick("7");  // touches after the fifth pick do nothing
    EXPECT_EQ(game->getSum(), 21);
    EXPECT_FALSE(game->getValueLabel(chestWorth("7"))->isVisible());

    advance(1.6);
    EXPECT_TRUE(game->getValueLabel(chestWorth("7"))->isVisible()) << "the rest opens by itself";
    // A revealed chest shows its value in red, a picked one in yellow.
    EXPECT_EQ(game->getValueLabel(chestWorth("7"))->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(game->getValueLabel(chestWorth("2"))->getColor(), engine::Color3B(255, 255, 0));
    // Five picks and four revealed chests make nine opening sounds.
    EXPECT_EQ(played("double_win.wav"), 9);
    EXPECT_EQ(player()->getUserCoins(), coins) << "nothing is paid before the prize shows";
    advance(1.0);
    ASSERT_TRUE(isShown("treasureWin"));
    EXPECT_EQ(game->getWinDialog()->getTipsLabel()->getString(), "You have won 420 coins!");
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins + 420);
    EXPECT_EQ(played("win_voice.wav"), 1);
    screenshot("treasure_map_prize");

    // No ninth piece was spun here, so the state is set by hand. Otherwise the machine would
    // already be idle and the check after the tap would prove nothing.
    slot_->changeState2(SlotSpinEnd);  // as the ninth piece's spin cycle leaves it
    tap("tipsCentre");
    EXPECT_EQ(slot_->getstate(), SlotIdle) << "the exit ends the machine's spin cycle";
    advance(0.1);
    EXPECT_EQ(engine::Director::shared().getSceneCount(), 1u);
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins + 420);
}

// One way for the advert offer to end: the button pressed, what the host reports afterwards, and
// the prize due. The report is empty for the cancel button, which starts no advert.
struct AdvertCase {
    const char* button;  // the offer's button the player presses
    const char* report;
    int prize;
    friend void PrintTo(const AdvertCase& c, std::ostream* os) {
        *os << c.button << " report \"" << c.report << "\" pays " << c.prize;
    }
};

class TreasureMapAdvertTest : public TreasureMapTest, public ::testing::WithParamInterface<AdvertCase> {};

TEST_P(TreasureMapAdvertTest, AWatchedAdvertDoublesThePrize) {
    // The offer depends on this answer; the five-pick test gives none and goes straight to the
    // prize.
    host.answer("is_ad_loaded", "true");
    const std::string report = GetParam().report;
    host.react("watchRewardAD", [report](const testsupport::ScriptedHost::Call&) {
        testsupport::ScriptedHost::sendReport("watchAdComplete", report);
    });
    startGame();
    const double coins = player()->getUserCoins();
    for (const char* value : {"2", "5", "1", "3", "10"}) pick(value);
    // The same wait as 1.6 + 1.0 seconds in the five-pick test: first the reveal, then what
    // follows it.
    advance(2.6);
    ASSERT_TRUE(isShown("adWatch")) << "the offer comes before the prize";
    ASSERT_TRUE(isShown("adPrize")) << "the offer says what it doubles";
    EXPECT_EQ(static_cast<engine::Label*>(find("adPrize"))->getString(), "Your prize: 420 coins");
    EXPECT_FALSE(isShown("treasureWin"));
    tap(GetParam().button);
    advance(0.1);
    ASSERT_TRUE(isShown("treasureWin"));
    EXPECT_FALSE(isShown("adWatch"));
    EXPECT_EQ(game->getWinDialog()->getTipsLabel()->getString(),
              "You have won " + std::to_string(GetParam().prize) + " coins!");
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins + GetParam().prize);
    // A second report changes nothing.
    game->watchADCallback(true);
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins + GetParam().prize);
}

// Only a completed advert doubles 420 to 840; one broken off or declined still pays the plain 420.
INSTANTIATE_TEST_SUITE_P(Answers, TreasureMapAdvertTest,
                         ::testing::Values(AdvertCase{"adWatch", "true", 840}, AdvertCase{"adWatch", "false", 420},
                                           AdvertCase{"adCancel", "", 420}));

TEST_F(TreasureMapTest, AMachineWithTooFewMultipliersGetsNoGame) {
    // SetUp has already opened a machine with nine multipliers, so it is closed and opened again
    // with three, too few for nine chests.
    closeMachine();
    setTreasureMap({"2", "5", "1"});
    ASSERT_NE(openMachine(), nullptr);
    EXPECT_EQ(TreasureMapLayer::scene(slot_.get()), nullptr);
}

}  // namespace
}  // namespace specialstest
