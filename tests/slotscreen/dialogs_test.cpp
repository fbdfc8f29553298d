// The screen's dialogs and widgets: boosters on the board and badge, the level-up
// dialog with its advert, the notification board, the countdown clock and the pay
// table's pages.
#include <gtest/gtest.h>

#include "Classes/core/GameDataManager.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/BoosterUserLayer.h"
#include "Classes/slotscreen/LevelUpLayer.h"
#include "Classes/slotscreen/NotifactionBox.h"
#include "Classes/slotscreen/PayTableLayer.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/store/BuyLayer.h"
#include "Classes/store/RewardAD.h"
#include "Classes/ui/Click.h"
#include "engine/core/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Label.h"
#include "tests/slotscreen/SlotScreenFixture.h"

namespace slotscreentest {
namespace {

// ---- Boosters ---------------------------------------------------------------------------

class BoosterTest : public SlotScreenTest {
protected:
    // The assertion returns from this helper alone; the test that called it goes on with the
    // failure recorded.
    void openDialog() {
        screen()->actionBooster();
        ASSERT_NE(find("boosterDialog"), nullptr);
    }
    BoosterUserLayer* dialog() { return screen()->getBoosterDialog(); }
    // A missing label and one of another type both give an empty string, so a comparison fails
    // instead of crashing.
    std::string boardNumber() {
        engine::Node* number = screen()->getnotifactionBox()->getlayer()->getChildByName("notificationNumber");
        auto* label = dynamic_cast<engine::GlyphLabel*>(number);
        return label ? label->getString() : "";
    }
};

// The multiple serves as the booster's price in gems, as the number expected on the board and as
// the player's starting gems; index is the booster's place in the dialog.
struct BoosterCase {
    const char* button;
    int index;
    int multiple;
    BoosterType type;
};

class BoosterChoice : public BoosterTest, public ::testing::WithParamInterface<BoosterCase> {};

// With exactly m gems the booster goes on and the next paid spin takes all of them; the
// following spin finds too few, switches it off and does not spin.
TEST_P(BoosterChoice, ExactlyItsPriceInGemsPaysOneSpin) {
    const BoosterCase c = GetParam();
    setPlayer(1e6, c.multiple);
    openDialog();
    press(c.button);
    EXPECT_TRUE(slot()->getenableBooster());
    EXPECT_EQ(slot()->getuseBoosterType(), c.type);
    EXPECT_TRUE(dialog()->isChosen(c.index));
    EXPECT_TRUE(dialog()->showsCancel(c.index));
    EXPECT_TRUE(screen()->getBoosterBadge()->isVisible());
    EXPECT_EQ(boardNumber(), std::to_string(c.multiple));
    press("boosterClose");
    EXPECT_EQ(find("boosterDialog"), nullptr);

    screen()->actionSpin();
    // Checked before the reels land: the gems are taken when the spin starts, not when it ends.
    EXPECT_EQ(user()->getGems(), 0);
    ASSERT_TRUE(runUntilIdle());
    // Having no gems left doesn't switch the booster off by itself; that happens when the next
    // spin is tried.
    EXPECT_TRUE(slot()->getenableBooster());
    // Read after the first spin has ended, so its win is already included and an unchanged balance
    // proves that the refused spin took no bet.
    const double coins = user()->getUserCoins();
    screen()->actionSpin();
    EXPECT_EQ(slot()->getstate(), SlotIdle);
    EXPECT_EQ(user()->getUserCoins(), coins);
    EXPECT_FALSE(slot()->getenableBooster());
    EXPECT_FALSE(screen()->getBoosterBadge()->isVisible());
    // The gem shop is looked for after half a second, as it need not be there in the same frame as
    // the refusal.
    advance(0.5);
    EXPECT_NE(find("gemsDialog"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Boosters, BoosterChoice,
                         ::testing::Values(BoosterCase{"boosterX2", 0, 2, BoosterX2},
                                           BoosterCase{"boosterX3", 1, 3, BoosterX3},
                                           BoosterCase{"boosterX5", 2, 5, BoosterX5},
                                           BoosterCase{"boosterX10", 3, 10, BoosterX10}));

// With 4 gems against a price of 5 the booster is refused at the press, before a spin is tried,
// and neither the dialog nor the board shows it as chosen.
TEST_F(BoosterTest, OneGemShortOpensTheGemShopInstead) {
    setPlayer(1e6, 4);
    openDialog();
    press("boosterX5");
    EXPECT_FALSE(slot()->getenableBooster());
    EXPECT_FALSE(dialog()->isChosen(2));
    EXPECT_FALSE(dialog()->showsCancel(2));
    ASSERT_NE(screen()->getbuyView(), nullptr);
    EXPECT_FALSE(screen()->getbuyView()->isShowingCoins());
    EXPECT_FALSE(screen()->getnotifactionBox()->isShown());
}

TEST_F(BoosterTest, AnotherBoosterSwitchesOverAndThePressedOneSwitchesOff) {
    openDialog();
    press("boosterX2");
    advance(0.3);
    // Taken after the first slide has finished, as the resting height of a lowered board. Changing
    // boosters must change its number and leave it at this height.
    const float downY = screen()->getnotifactionBox()->getlayer()->getPositionY();
    press("boosterX5");
    advance(0.3);
    EXPECT_EQ(slot()->getuseBoosterType(), BoosterX5);
    EXPECT_FALSE(dialog()->isChosen(0));
    EXPECT_FALSE(dialog()->showsCancel(0));
    EXPECT_TRUE(dialog()->showsCancel(2));
    EXPECT_EQ(boardNumber(), "5");
    EXPECT_EQ(screen()->getBoosterBadge()->getUserTag(), BoosterX5);
    EXPECT_FLOAT_EQ(screen()->getnotifactionBox()->getlayer()->getPositionY(), downY) << "no second slide";
    press("boosterClose");

    const int gems = user()->getGems();
    screen()->actionSpin();
    // The replaced booster costs nothing: the spin takes 5 gems, not 2 + 5.
    EXPECT_EQ(user()->getGems(), gems - 5);
    ASSERT_TRUE(runUntilIdle());

    openDialog();
    EXPECT_TRUE(dialog()->showsCancel(2)) << "the dialog shows the booster in use again";
    // Pressing the booster in use works as its cancel button, so this second press clears the
    // type, the badge and the board together.
    press("boosterX5");
    EXPECT_FALSE(slot()->getenableBooster());
    EXPECT_EQ(slot()->getuseBoosterType(), BoosterNone);
    EXPECT_FALSE(screen()->getBoosterBadge()->isVisible());
    EXPECT_FALSE(screen()->getnotifactionBox()->isShown());
}

TEST_F(BoosterTest, ASpinTheCoinsCannotPayTakesNoGems) {
    openDialog();
    press("boosterX3");
    press("boosterClose");
    // One coin less than the bet, with gems to spare. The coins have to be checked before the gems
    // are charged, or 47 would be left; unlike a lack of gems, a lack of coins leaves the booster
    // on.
    setPlayer(slot()->getTotalBet() - 1, 50);
    screen()->actionSpin();
    EXPECT_EQ(slot()->getstate(), SlotIdle);
    EXPECT_EQ(user()->getGems(), 50);
    EXPECT_TRUE(slot()->getenableBooster());
}

// ---- Level-up dialog --------------------------------------------------------------------

TEST_F(SlotScreenTest, LevelUpShowsTheOpenedMachineOnlyWhenItIsInstalled) {
    LevelUpLayer* dialog = screen()->getLevelUpDialog();
    ASSERT_NE(dialog, nullptr);
    // The last argument is the opened machine's place in the slot order, counted from 1; -1 stands
    // for no machine and keeps the caption hidden.
    screen()->levelUp(7, 700, -1);
    EXPECT_EQ(dialog->getParent(), screen());
    EXPECT_EQ(played("level_up.wav"), 1);
    EXPECT_EQ(played("Level_Up_voice.wav"), 1);
    EXPECT_EQ(dialog->getLevelLabel()->getString(), "7");
    EXPECT_EQ(dialog->getCoinsLabel()->getString(), "700");
    EXPECT_FALSE(dialog->getUnlockedCaption()->isVisible());
    // The icon's texture when no machine is opened, kept to tell below whether setInfo() has
    // changed it.
    engine::Texture* none = dialog->getMachineIcon()->getTexture();

    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    engine::Array* order = registry->getSlotBaseOrder();
    ASSERT_NE(order, nullptr);
    // Finds the first installed and the first missing machine, stored as places counted from 1 to
    // suit setInfo(): array index 0 becomes 1. A value of -1 means none was found.
    int installed = -1, missing = -1;
    for (size_t i = 0; i < order->count(); ++i) {
        const int id = order->dictionaryAt(i)->valueForKey("slotID")->intValue();
        if (registry->getisInstalledWithID(id) && installed < 0) installed = static_cast<int>(i) + 1;
        if (!registry->getisInstalledWithID(id) && missing < 0) missing = static_cast<int>(i) + 1;
    }
    ASSERT_GT(installed, 0);
    // If every machine in the order is installed there is no such case to try, so this part is
    // passed over.
    if (missing > 0) {
        dialog->setInfo(8, 800, missing);
        EXPECT_FALSE(dialog->getUnlockedCaption()->isVisible());
        EXPECT_EQ(dialog->getMachineIcon()->getTexture(), none);
    }
    dialog->setInfo(9, 900, installed);
    EXPECT_TRUE(dialog->getUnlockedCaption()->isVisible());
    EXPECT_NE(dialog->getMachineIcon()->getTexture(), none);
    EXPECT_FLOAT_EQ(dialog->getMachineIcon()->getScale(), 0.5f);
    // One place past the end of the order, as when the levels go on after the last machine: it
    // must be treated as no machine.
    dialog->setInfo(10, 1000, static_cast<int>(order->count()) + 1);
    EXPECT_FALSE(dialog->getUnlockedCaption()->isVisible());
}

// The fixture's host says no advert is loaded, so Back has nothing to offer and closes the dialog
// straight away.
TEST_F(SlotScreenTest, LevelUpWithoutAnAdvertClosesAtOnce) {
    screen()->levelUp(3, 300, -1);
    press("levelUpBack");
    EXPECT_EQ(screen()->getLevelUpDialog()->getParent(), nullptr);
    EXPECT_EQ(find("adWatch"), nullptr);
}

// A watched advert pays the level bonus a second time; after that no later level-up
// of the visit offers it again.
TEST_F(SlotScreenTest, LevelUpAdvertDoublesTheBonusOncePerVisit) {
    host.answer("is_ad_loaded", "true");
    // Read before levelUp(), so the check for exactly 1000 more allows a single payment: the call
    // shows the bonus, and the finished advert pays it.
    const double coins = user()->getUserCoins();
    screen()->levelUp(10, 1000, -1);
    press("levelUpBack");
    ASSERT_NE(find("adWatch"), nullptr);
    ASSERT_NE(find("adPrize"), nullptr) << "the offer says what it pays again";
    EXPECT_EQ(static_cast<engine::Label*>(find("adPrize"))->getString(), "Your bonus: 1000 coins");
    press("adWatch");
    EXPECT_EQ(find("adWatch"), nullptr);
    // Choosing to watch removes the offer but leaves the level-up dialog up, so the player returns
    // to it when the advert ends.
    EXPECT_EQ(screen()->getLevelUpDialog()->getParent(), screen());
    finishAdvert(true);
    EXPECT_EQ(user()->getUserCoins(), coins + 1000);
    EXPECT_TRUE(screen()->getLevelUpDialog()->isOfferUsed());
    press("levelUpBack");
    EXPECT_EQ(screen()->getLevelUpDialog()->getParent(), nullptr);

    // The host still reports an advert as loaded, so it is the used offer that keeps it from
    // appearing here.
    screen()->levelUp(11, 1100, -1);
    press("levelUpBack");
    EXPECT_EQ(find("adWatch"), nullptr);
    EXPECT_EQ(screen()->getLevelUpDialog()->getParent(), nullptr);
}

TEST_F(SlotScreenTest, RefusingTheLevelUpAdvertClosesAndOffersItNextTime) {
    host.answer("is_ad_loaded", "true");
    screen()->levelUp(4, 400, -1);
    press("levelUpBack");
    press("adCancel");
    EXPECT_EQ(screen()->getLevelUpDialog()->getParent(), nullptr);
    // A refusal doesn't count as using the offer, which is why the next level-up can make it
    // again.
    EXPECT_FALSE(screen()->getLevelUpDialog()->isOfferUsed());
    screen()->levelUp(5, 500, -1);
    press("levelUpBack");
    EXPECT_NE(find("adWatch"), nullptr);
}

// ---- Notification board -----------------------------------------------------------------

TEST_F(SlotScreenTest, NotificationBoardSlidesOnceAndOnlyWhenShown) {
    NotifactionBox* box = screen()->getnotifactionBox();
    engine::Sprite* board = box->getlayer();
    const float upY = board->getPositionY();
    // The distance is a share of the board's own height. Y grows upwards, so the lowered board
    // rests at upY - slide.
    const float slide = NotifactionBox::kSlideFraction * board->getContentSize().height;
    box->close();  // not shown: nothing moves
    advance(0.3);
    EXPECT_FLOAT_EQ(board->getPositionY(), upY);
    box->notifactionFreeSpin(5);
    // Called while the first slide is still under way. If it started another, the board would end
    // at upY - 2 * slide.
    box->notifactionBooster(3);
    advance(0.3);
    EXPECT_FLOAT_EQ(board->getPositionY(), upY - slide);
    box->notifactionFreeSpin(4);
    advance(0.3);
    EXPECT_FLOAT_EQ(board->getPositionY(), upY - slide);
    auto* number = dynamic_cast<engine::GlyphLabel*>(board->getChildByName("notificationNumber"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "4");
    box->close();
    advance(0.3);
    EXPECT_FLOAT_EQ(board->getPositionY(), upY);
}

// ---- Countdown clock ---------------------------------------------------------------------

TEST(ClickFormat, ShowsMinutesHoursOrDays) {
    // The cases sit on both sides of each change of format: 3599 still has no hours and 3600 does,
    // 86399 is the last in hours and 86400 the first in days. Days are rounded down, so 172799 is
    // 1 Day and 900000, about 10.4 days, is 10 Days.
    const std::pair<int, const char*> cases[] = {{18000, "05:00:00"}, {3600, "01:00:00"},  {3599, "59:59"},
                                                 {0, "00:00"},        {86399, "23:59:59"}, {86400, "1 Day"},
                                                 {172799, "1 Day"},   {172800, "2 Days"},  {900000, "10 Days"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Click::format(seconds), text) << seconds;
}

TEST_F(SlotScreenTest, ClickCountsDownAndCallsBackASecondAfterZero) {
    engine::Label* label = engine::Label::create("", "Helvetica-Bold", 25);
    engine::RefPtr<Click> click = Click::makeWithLabel(label, nullptr);
    int calls = 0;
    click->setCallback([&calls] { ++calls; });
    click->startCountDown(18000, 18000);
    EXPECT_EQ(label->getString(), "05:00:00");
    // Ticks by hand, with no game time passing: 18000 - 14401 leaves 3599 seconds, the first value
    // shown without hours.
    for (int i = 0; i < 4 * 3600 + 1; ++i) click->tick();
    EXPECT_EQ(label->getString(), "59:59");
    for (int i = 0; i < 3599; ++i) click->tick();
    EXPECT_EQ(label->getString(), "00:00");
    EXPECT_EQ(calls, 0);
    // Zero is shown for a full second before the callback; this extra tick takes the remainder to
    // -1, calls back once and pauses the clock.
    click->tick();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(click->isPaused());
    EXPECT_EQ(click->getRemaining(), -1);

    // The scheduler drives it once a second while it runs.
    click->startCountDown(3, 3);
    // Slightly more than two seconds, so that two whole ticks fit in: 3 - 2 leaves 1.
    advance(2.05);
    EXPECT_EQ(label->getString(), "00:01");
    click->setPause(true);
    advance(3);
    EXPECT_EQ(label->getString(), "00:01");
    click->setPause(false);
    // Two more ticks after the pause, from 1 to 0 and from 0 to -1, and the second of them makes
    // the second callback. The three paused seconds count for nothing.
    advance(2.1);
    EXPECT_EQ(calls, 2);
    click->releaseObject();
    EXPECT_EQ(click->getlabel(), nullptr);
}

TEST_F(SlotScreenTest, ClickFillsItsProgressBarWithTheTimeLeft) {
    engine::Label* label = engine::Label::create("", "Helvetica-Bold", 25);
    engine::ProgressBar* bar =
        engine::ProgressBar::create(engine::Sprite::createFromFrameOrFile("SlotSceneExpBar.png"));
    ASSERT_NE(bar, nullptr);
    engine::RefPtr<Click> click = Click::makeWithLabel(label, bar);
    // The first number is the time left and the second the full time, so the bar starts at 30 /
    // 120 = 25 percent rather than full.
    click->startCountDown(30, 120);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 25);
    click->tick();
    EXPECT_NEAR(bar->getPercentage(), 29.0f / 120 * 100, 1e-4);
    click->releaseObject();
}

// ---- Pay table -----------------------------------------------------------------------------

TEST_F(SlotScreenTest, PayTablePagesTurnBetweenItsEndsSilentlyAtTheEnds) {
    engine::RefPtr<PayTableLayer> table = PayTableLayer::create(slot());
    ASSERT_NE(table, nullptr);
    scene->addChild(table.get(), 50);
    EXPECT_EQ(table->getPaytableViewIndex(), 1);
    EXPECT_FALSE(table->isPrevEnabled());
    EXPECT_TRUE(table->isNextEnabled());
    EXPECT_EQ(table->getChildByTag(PayTableLayer::kPageTag), table->getPaytableView(1));
    // Sounds played before this point are taken as the baseline, so the checks below count the
    // table's own clicks.
    const int clicks = played("button.wav");
    table->prev();
    EXPECT_EQ(played("button.wav"), clicks) << "Prev on page 1 plays nothing";
    EXPECT_EQ(table->getPaytableViewIndex(), 1);

    // Indexed by page - 1: Prev is off on page 1 alone and Next on page 4 alone. The loop starts
    // at page 2, as page 1 was checked above.
    const bool prevOn[] = {false, true, true, true};
    const bool nextOn[] = {true, true, true, false};
    for (int page = 2; page <= 4; ++page) {
        table->next();
        EXPECT_EQ(table->getPaytableViewIndex(), page);
        EXPECT_EQ(table->isPrevEnabled(), prevOn[page - 1]) << page;
        EXPECT_EQ(table->isNextEnabled(), nextOn[page - 1]) << page;
        EXPECT_EQ(table->getChildByTag(PayTableLayer::kPageTag), table->getPaytableView(page));
    }
    EXPECT_EQ(played("button.wav"), clicks + 3);
    table->next();
    EXPECT_EQ(played("button.wav"), clicks + 3) << "Next on page 4 plays nothing";
    for (int page = 3; page >= 1; --page) table->prev();
    EXPECT_EQ(table->getPaytableViewIndex(), 1);
    EXPECT_FALSE(table->isPrevEnabled());
    EXPECT_TRUE(table->isNextEnabled());
    EXPECT_EQ(table->getPaytableView(1)->getChildByName("paySymbol5")->getChildByName("pay5x5") != nullptr, true);
}

TEST_F(SlotScreenTest, PayTableShowsTheMachinesPaysAndLines) {
    engine::RefPtr<PayTableLayer> table = PayTableLayer::create(slot());
    ASSERT_NE(table, nullptr);
    engine::Node* block = table->getPaytableView(1)->getChildByName("paySymbol9");
    ASSERT_NE(block, nullptr);
    const auto* pay = dynamic_cast<engine::Label*>(block->getChildByName("pay9x5"));
    ASSERT_NE(pay, nullptr);
    // Compared with the machine's own data rather than a fixed number, so the test still holds
    // when the pays change.
    EXPECT_EQ(pay->getString(), slot()->getPaytable()->dictionaryForKey("9")->valueForKey("5inaR")->getString());
    table->loadViewByIndex(3);
    for (int line = 1; line <= slot()->getLines(); ++line)
        EXPECT_NE(table->getPaytableView(3)->getChildByName("payLine" + std::to_string(line)), nullptr) << line;
    // One line more than the machine has must be absent, which shows that the page stops at the
    // machine's line count.
    EXPECT_EQ(table->getPaytableView(3)->getChildByName("payLine" + std::to_string(slot()->getLines() + 1)), nullptr);
    table->loadViewByIndex(5);  // not a page: nothing changes
    EXPECT_EQ(table->getChildByTag(PayTableLayer::kPageTag), table->getPaytableView(3));
}

TEST_F(SlotScreenTest, PayTableReadsAtAGlanceEveryLineThumbnailTheSameSize) {
    engine::RefPtr<PayTableLayer> table = PayTableLayer::create(slot());
    ASSERT_NE(table, nullptr);
    scene->addChild(table.get(), 50);
    const auto* pay =
        dynamic_cast<engine::Label*>(table->getPaytableView(1)->getChildByName("paySymbol3")->getChildByName("pay3x4"));
    ASSERT_NE(pay, nullptr);
    // The font size alone doesn't tell how large the text appears, as the label may be scaled; the
    // product is what counts.
    EXPECT_GE(pay->getFontSize() * pay->getScale(), 24) << "the pays are read at a glance";
    table->loadViewByIndex(3);
    engine::Size first;
    for (int line = 1; line <= slot()->getLines(); ++line) {
        engine::Node* thumbnail =
            table->getPaytableView(3)->findDescendantByName("payLineThumbnail" + std::to_string(line));
        ASSERT_NE(thumbnail, nullptr) << line;
        const engine::Size size = thumbnail->getWorldBoundingBox().size;
        // The first line's thumbnail sets the size the others have to match within half a unit.
        if (line == 1) first = size;
        EXPECT_NEAR(size.width, first.width, 0.5f) << "line " << line;
        EXPECT_NEAR(size.height, first.height, 0.5f) << "line " << line;
        const engine::Rect box = thumbnail->getWorldBoundingBox(), page = table->getWorldBoundingBox();
        // The boxes are upright rectangles, so two opposite corners on the page mean that the
        // whole thumbnail is on it.
        EXPECT_TRUE(page.containsPoint({box.minX(), box.minY()}) && page.containsPoint({box.maxX(), box.maxY()}))
            << "line " << line << " stands on the page";
    }
    EXPECT_GE(first.width, 100) << "a thumbnail is large enough to follow its line";
}

TEST_F(SlotScreenTest, ThePayTableTurnsWithTheArrowKeysAndTheBackKeyReturns) {
    press("paytable");
    // The pushed scene is read after a frame has run, and the same is done after going back.
    advance(1.0 / 60);
    engine::Scene* help = engine::Director::shared().getRunningScene();
    auto* table = dynamic_cast<PayTableLayer*>(help->findDescendantByName("payTable"));
    ASSERT_NE(table, nullptr);
    engine::KeypadDispatcher& keys = engine::Director::shared().getKeypadDispatcher();
    // The result tells whether anything took the key. Two steps right go from page 1 to 3, and one
    // left goes back to 2.
    EXPECT_TRUE(keys.dispatchKey(engine::Key::Right));
    EXPECT_TRUE(keys.dispatchKey(engine::Key::Right));
    EXPECT_EQ(table->getPaytableViewIndex(), 3);
    EXPECT_TRUE(keys.dispatchKey(engine::Key::Left));
    EXPECT_EQ(table->getPaytableViewIndex(), 2);
    EXPECT_TRUE(keys.dispatchBackClicked()) << "taken by the pay table, not the quit question";
    advance(1.0 / 60);
    EXPECT_NE(engine::Director::shared().getRunningScene()->findDescendantByName("slotScreen"), nullptr);
    // The table pointer belongs to the scene that was left, so this check asks the dispatcher and
    // no longer touches the table.
    EXPECT_FALSE(keys.dispatchKey(engine::Key::Left)) << "the pay table is gone and heard nothing more";
}

TEST_F(SlotScreenTest, PaytableButtonPushesTheHelpAndBackReturns) {
    press("paytable");
    advance(1.0 / 60);
    engine::Scene* help = engine::Director::shared().getRunningScene();
    ASSERT_NE(help->findDescendantByName("payTable"), nullptr);
    press("payTableBack");
    advance(1.0 / 60);
    EXPECT_NE(engine::Director::shared().getRunningScene()->findDescendantByName("slotScreen"), nullptr);
    // The machine waited beneath the pushed scene and comes back in the state it was left in,
    // ready to spin.
    EXPECT_EQ(slot()->getstate(), SlotIdle);
}

}  // namespace
}  // namespace slotscreentest
