// The chest on the reels: the panel and its buttons, the 5-gem price, the advert in
// Open's place under the day's limit, the player's first coin chest, the item a chest
// gives, and how each way out ends the spin cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/specials/ChestPanel.h"
#include "Classes/store/RewardAD.h"
#include "tests/specials/SpecialsFixture.h"

namespace specialstest {
namespace {

// Drives a chest from the spin that draws it to the button that ends it. SetUp makes the reels
// quiet and forces the chest; a test then opens the machine, calls spinToChest and taps buttons by
// name. spinToChest also records the coins before the spin and the chest symbol, which
// paidSinceSpin and the prize checks rely on, so it has to run first and again for each new chest.
// Until OK, Cancel or a failed advert closes the panel, the slot stays in SlotSpinEnd; after that
// it must be idle.
class ChestTest : public SpecialsTest {
protected:
    void SetUp() override {
        SpecialsTest::SetUp();
        writeQuietMachine();
        forceSpecial("Chest");
    }
    // Spins and waits until the chest panel has faded in and waits for a button.
    void spinToChest() {
        // Read before the spin, because the spin takes the bet and paidSinceSpin adds that bet to
        // the reckoning itself.
        coinsBeforeSpin = player()->getUserCoins();
        ASSERT_TRUE(spin());
        // isShown is already true during the fade, so the opacity is checked too; the panel
        // pointer is tested first because it may be null.
        ASSERT_TRUE(runUntil([this] {
            ChestPanel* panel = chestPanel();
            return panel && panel->isShown() && panel->getPanel()->getOpacity() == 255;
        }));
        ASSERT_EQ(slot_->getstate(), SlotSpinEnd) << "the spin cycle waits for the chest";
        // The counted reference keeps this symbol usable for the rest of the test, whatever the
        // machine does with its spin result.
        chest = slot_->getspinResult()->getspecialWinSymbol();
        ASSERT_NE(chest, nullptr);
        ASSERT_EQ(chest->getID(), SymbolID::Chest);
    }
    // The machine sees the panel through its interface; the test reads the panel itself.
    ChestPanel* chestPanel() const { return static_cast<ChestPanel*>(slot_->getChestPanel()); }
    // What the player has beyond the coins left after the bet. With 1000 coins before, a bet of
    // 100 and 1400 now, it gives 1400 - 900 = 500. It uses the current total bet, so the bet must
    // not change between the spin and this call.
    double paidSinceSpin() { return player()->getUserCoins() - (coinsBeforeSpin - slot_->getTotalBet()); }
    std::string panelText() { return chestPanel()->getText()->getString(); }

    double coinsBeforeSpin = 0;
    engine::RefPtr<Symbol> chest;
};

TEST_F(ChestTest, PanelOffersTheChestForFiveGemsAndOpensToItsCoins) {
    ASSERT_NE(openMachine(), nullptr);
    spinToChest();
    EXPECT_TRUE(isShown("chestCancel"));
    EXPECT_TRUE(isShown("chestOpen"));
    EXPECT_FALSE(isShown("chestAdvert")) << "no advert is ready";
    EXPECT_FALSE(isShown("chestOK"));
    EXPECT_TRUE(isShown("chestMillion"));
    // Each button's name is on the picture a finger presses, inside the panel, so a
    // script's tap on the name's centre presses it.
    const engine::Rect panel = chestPanel()->getPanel()->getWorldBoundingBox();
    for (const char* name : {"chestCancel", "chestOpen", "chestAdvert", "chestOK"}) {
        // The advert and OK buttons are hidden at this point, yet find must return them, as their
        // pictures are measured as well.
        const engine::Rect button = find(name)->getWorldBoundingBox();
        // Two opposite corners are enough: if both lie in the panel's upright rectangle, so does
        // the whole button.
        EXPECT_TRUE(panel.containsPoint({button.minX(), button.minY()}) &&
                    panel.containsPoint({button.maxX(), button.maxY()}))
            << name << " is named on something larger than its picture";
    }
    EXPECT_EQ(panelText(), ChestPanel::kOfferText);
    EXPECT_EQ(screenSound("chest_out.wav"), 1);
    EXPECT_EQ(screenSound("you_are_lucky_voice.wav"), 1);
    EXPECT_EQ(slot_->getchestBigSymbol()->getPosition(), slot_->getGridCenter());
    screenshot("chest_panel");

    ASSERT_EQ(chest->getchestWintype(), ChestWinCoins);
    // The prize is cut to whole coins: a reward of 2.5 on a bet of 25 makes 62.5 and pays 62. The
    // comparison needs the same cut.
    const double prize = static_cast<int>(chest->getchestWinCoinsReward() * slot_->getTotalBet());
    tap("chestOpen");
    EXPECT_EQ(player()->getGems(), 95);
    // The coins arrive when the chest opens. OK pays nothing more; it only lets the spin cycle
    // end.
    EXPECT_DOUBLE_EQ(paidSinceSpin(), prize);
    EXPECT_EQ(panelText(), "You have won " + std::to_string(static_cast<int>(prize)) + " coins!");
    EXPECT_FALSE(isShown("chestOpen"));
    EXPECT_FALSE(isShown("chestCancel"));
    EXPECT_FALSE(isShown("chestMillion"));
    EXPECT_TRUE(isShown("chestOK"));
    EXPECT_EQ(screenSound("chest_open.wav"), 1);
    screenshot("chest_open_coins");
    EXPECT_EQ(slot_->getstate(), SlotSpinEnd) << "the prize waits for OK";

    tap("chestOK");
    EXPECT_EQ(slot_->getstate(), SlotIdle);
    EXPECT_FALSE(slot_->getChestPanel()->isShown());
    EXPECT_FALSE(slot_->getchestBigSymbol()->isVisible());
    EXPECT_EQ(slot_->getlastWin(), 0) << "a chest is no line win";
}

// The first chest pays FirstOpenReward times the bet and clears the player's flag, so the second,
// opened in the same visit, pays by its own symbol.
TEST_F(ChestTest, TheFirstCoinChestEverPaysTheFirstOpenRewardThenChestsPayTheirBand) {
    setSpecialValue("Chest", "FirstOpenReward", "10");
    player()->setisFirstOpenChest(true);
    ASSERT_NE(openMachine(), nullptr);
    spinToChest();
    tap("chestOpen");
    EXPECT_DOUBLE_EQ(paidSinceSpin(), 10 * slot_->getTotalBet()) << "whatever band was drawn";
    EXPECT_FALSE(player()->getisFirstOpenChest());
    tap("chestOK");

    spinToChest();
    // spinToChest has replaced chest by now, so this is the second chest's reward, and
    // paidSinceSpin counts from the second spin.
    const double band = chest->getchestWinCoinsReward();
    tap("chestOpen");
    EXPECT_DOUBLE_EQ(paidSinceSpin(), static_cast<int>(band * slot_->getTotalBet()));
    tap("chestOK");
}

TEST_F(ChestTest, OpenWithFourGemsShowsTheGemDialogAndKeepsThePanelUntilCancel) {
    ASSERT_NE(openMachine(), nullptr);
    // Four gems are one short of the price, the closest amount that must be refused.
    setPlayer(1e6, 4);
    spinToChest();
    tap("chestOpen");
    EXPECT_EQ(screen_->gemDialogs, 1);
    EXPECT_EQ(player()->getGems(), 4);
    EXPECT_TRUE(slot_->getChestPanel()->isShown());
    EXPECT_TRUE(isShown("chestOpen"));
    // The refused purchase leaves the chest waiting, so the player can still choose; here Cancel
    // ends the cycle without pay and without touching the gems.
    EXPECT_EQ(slot_->getstate(), SlotSpinEnd);

    tap("chestCancel");
    EXPECT_EQ(slot_->getstate(), SlotIdle);
    EXPECT_DOUBLE_EQ(paidSinceSpin(), 0);
    EXPECT_EQ(player()->getGems(), 4);
    EXPECT_FALSE(slot_->getChestPanel()->isShown());
    EXPECT_FALSE(slot_->getchestBigSymbol()->isVisible());
}

// report is the text the host sends back when the advert closes. Only "true" opens the chest;
// "false" and the empty text both close the panel unpaid.
struct AdvertCase {
    const char* report;
    bool opens;
    friend void PrintTo(const AdvertCase& c, std::ostream* os) { *os << "report \"" << c.report << "\""; }
};

class ChestAdvertTest : public ChestTest, public ::testing::WithParamInterface<AdvertCase> {};

TEST_P(ChestAdvertTest, TheAdvertOpensTheChestFreeOnlyWhenWatchedToTheEnd) {
    // The answer has to be in place before the spin, since the panel chooses between Open and the
    // advert when it appears.
    host.answer("is_ad_loaded", "true");
    const std::string report = GetParam().report;
    host.react("watchRewardAD", [report](const testsupport::ScriptedHost::Call&) {
        testsupport::ScriptedHost::sendReport("watchAdComplete", report);
    });
    ASSERT_NE(openMachine(), nullptr);
    spinToChest();
    EXPECT_TRUE(isShown("chestAdvert"));
    EXPECT_FALSE(isShown("chestOpen")) << "the advert takes Open's place";
    tap("chestAdvert");
    advance(0.1);  // the host's report arrives on the main thread
    EXPECT_EQ(player()->getGems(), 100) << "an advert chest costs no gems";
    if (GetParam().opens) {
        EXPECT_TRUE(isShown("chestOK"));
        EXPECT_GT(paidSinceSpin(), 0);
        EXPECT_EQ(slot_->getstate(), SlotSpinEnd);
        tap("chestOK");
    } else {
        EXPECT_FALSE(slot_->getChestPanel()->isShown()) << "a failed advert acts as Cancel";
        EXPECT_DOUBLE_EQ(paidSinceSpin(), 0);
    }
    EXPECT_EQ(slot_->getstate(), SlotIdle);
    // A late second report finds no chest waiting.
    const double coins = player()->getUserCoins();
    // The chest has been settled by now, so even a report of success must not pay a second time.
    slot_->openChestWatchADComplete(true);
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins);
}

INSTANTIATE_TEST_SUITE_P(Reports, ChestAdvertTest,
                         ::testing::Values(AdvertCase{"true", true}, AdvertCase{"false", false},
                                           AdvertCase{"", false}));

TEST_F(ChestTest, PastTheDaysFreeChestsOpenIsOfferedInsteadOfTheAdvert) {
    host.answer("is_ad_loaded", "true");
    // Five watched adverts reach the day's limit. The count is kept in the shared RewardAD object
    // and not in the machine, so it can be set before the machine opens.
    RewardAD::sharedRewardAD()->setopenChestWatchADCount(5);
    ASSERT_NE(openMachine(), nullptr);
    spinToChest();
    EXPECT_FALSE(isShown("chestAdvert"));
    EXPECT_TRUE(isShown("chestOpen"));
    tap("chestCancel");
}

// shortBy[0] belongs to item 1. In {0, 0, 2, 1, 0} items 3 and 4 are both short and the chest
// gives 3, the lower number; with nothing short it falls back to item 1.
struct ItemCase {
    const char* name;
    std::vector<int> shortBy;  // items 1-5: how many each is short of the level's need
    int expected;
    friend void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }
};

// GoogleTest accepts only letters, digits and underscores in these names, so "third short" becomes
// "third_short". Two cases must not end up with the same name.
std::string itemCaseName(const ::testing::TestParamInfo<ItemCase>& param) {
    std::string name = param.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

class ChestItemTest : public ChestTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ChestItemTest, AnItemChestGivesTheFirstItemStillNeededOrItemOne) {
    setMachineLevel(5);
    setSpecialValue("Chest", "PropProbability", "100");
    ASSERT_NE(openMachine(), nullptr);
    spinToChest();
    ASSERT_EQ(chest->getchestWintype(), ChestWinItem) << "a top-level machine with an incomplete collection";
    // The counts the chest looks at are those when it is opened.
    User* user = player();
    const int level = user->getSlotCollectionLevel(1);
    for (int item = 1; item <= 5; ++item) {
        const int need = Game::sharedGame()->getCollectionNeedItem(1, level, item);
        // The call takes a change, not a new total. With a need of 4, a shortage of 2 and 1 item
        // held, it adds 4 - 2 - 1 = 1, which leaves 2 held, two short. The result may be negative
        // when the player holds more than wanted.
        user->modifSlotCollectionItem(
            1, need - GetParam().shortBy[static_cast<size_t>(item - 1)] - user->getSlotCollectionItem(1, item), item);
    }
    std::vector<int> before;
    for (int item = 1; item <= 5; ++item) before.push_back(user->getSlotCollectionItem(1, item));
    tap("chestOpen");
    EXPECT_EQ(panelText(), "You have won 1 collection item!");
    EXPECT_TRUE(slot_->getchestBigSymbol()->getChildByName("chestItem")->isVisible());
    if (GetParam().expected == 3) screenshot("chest_open_item");
    // The comparison adds 1 for the expected item and 0 for the others, so this also fails if a
    // second item changes.
    for (int item = 1; item <= 5; ++item)
        EXPECT_EQ(user->getSlotCollectionItem(1, item),
                  before[static_cast<size_t>(item - 1)] + (item == GetParam().expected))
            << GetParam().name << " item " << item;
    EXPECT_DOUBLE_EQ(paidSinceSpin(), 0);
    tap("chestOK");
    EXPECT_EQ(slot_->getstate(), SlotIdle);
}

INSTANTIATE_TEST_SUITE_P(Needs, ChestItemTest,
                         ::testing::Values(ItemCase{"third short", {0, 0, 2, 1, 0}, 3},
                                           ItemCase{"first short", {1, 0, 0, 0, 0}, 1},
                                           ItemCase{"all met", {0, 0, 0, 0, 0}, 1}),
                         itemCaseName);

}  // namespace
}  // namespace specialstest
