// The machine screen itself: its layout on both screen widths, the numbers it shows,
// which buttons work when, the out-of-coins flow with the advert free spin, and
// leaving the machine.
#include <gtest/gtest.h>

#include "Classes/core/Game.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/LoadingLayer.h"
#include "Classes/lobby/SoundSettings.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/store/BuyLayer.h"
#include "Classes/store/RewardAD.h"
#include "Classes/ui/TipsLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "tests/slotscreen/SlotScreenFixture.h"

namespace slotscreentest {
namespace {

int countOfType(engine::Node* node, const std::string& type) {
    int n = node->getTypeName() == type ? 1 : 0;
    for (const auto& child : node->getChildren()) n += countOfType(child.get(), type);
    return n;
}

// What a player reads or presses in a pop-up: its visible labels and buttons.
void collectReadOrPressed(engine::Node* node, std::vector<engine::Node*>& out) {
    if (!node->isVisible()) return;
    if (dynamic_cast<engine::MenuItem*>(node) || dynamic_cast<engine::Label*>(node)) out.push_back(node);
    for (const auto& child : node->getChildren()) collectReadOrPressed(child.get(), out);
}

TEST_F(SlotScreenTest, EveryButtonAndNumberCarriesItsName) {
    for (const char* name : {"home", "buyCoin", "buyGem", "paytable", "booster", "bet", "maxBet", "double", "spin"})
        EXPECT_NE(screen()->getButton(name), nullptr) << name;
    for (const char* name : {"coinBalance", "gemBalance", "level", "betPerLine", "totalBet", "winAmount"})
        EXPECT_NE(find(name), nullptr) << name;
    EXPECT_EQ(screen()->numberText("coinBalance"), "1000000");
    EXPECT_EQ(screen()->numberText("gemBalance"), "100");
    EXPECT_EQ(screen()->numberText("winAmount"), "0");
    const double total = std::stod(screen()->numberText("betPerLine")) * slot()->getnumOfLines();
    EXPECT_EQ(screen()->numberText("totalBet"), std::to_string(static_cast<long long>(total)));
}

// The bottom bar as a player sees it: no button cut at the screen's sides, none over
// another, and a caption over each bet number saying what it is.
TEST_F(SlotScreenTest, TheBottomBarsButtonsAreWholeApartAndTheBetsAreNamed) {
    const engine::Rect screenBox(0, 0, 1136, 640);
    const char* buttons[] = {"paytable", "booster", "bet", "maxBet", "double", "turbo", "autoplay", "spin"};
    std::vector<engine::Rect> boxes;
    for (const char* name : buttons) {
        engine::Node* button = find(name);
        ASSERT_NE(button, nullptr) << name;
        const engine::Rect box = button->getWorldBoundingBox();
        EXPECT_TRUE(box.minX() >= 0 && box.maxX() <= screenBox.maxX()) << name << " is cut at a side";
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_FALSE(box.intersectsRect(boxes[i])) << name << " covers " << buttons[i];
        boxes.push_back(box);
    }
    for (const auto& [caption, number] :
         {std::pair{"betPerLineCaption", "betPerLine"}, {"totalBetCaption", "totalBet"}}) {
        engine::Node* word = find(caption);
        ASSERT_NE(word, nullptr) << caption;
        EXPECT_TRUE(word->isVisibleOnScreen());
        EXPECT_GT(word->getContentSize().width, 0) << caption << " has its picture";
        EXPECT_NEAR(word->getWorldBoundingBox().midX(), find(number)->getWorldBoundingBox().midX(), 1) << caption;
        EXPECT_GT(word->getWorldBoundingBox().midY(), find(number)->getWorldBoundingBox().maxY() - 6)
            << "above " << number;
    }
}

struct PanelCase {
    int offset;
    float width;
};

class SidePanels : public SlotScreenTest, public ::testing::WithParamInterface<PanelCase> {};

// On the 1136-wide screen both panels lie off screen; on the 1344-wide screen they
// fill the 104-unit margins exactly.
TEST_P(SidePanels, FillTheMarginsOfTheScreenWidth) {
    const PanelCase shape = GetParam();
    UtilityTools::setAndroidFullScreenOffX(shape.offset);
    engine::Director::shared().setDesignResolutionSize({shape.width, 640});
    engine::RefPtr<SlotLayer> layer = SlotLayer::create(PlayTypeNormal, 1);
    ASSERT_NE(layer, nullptr);
    const engine::Rect left = layer->getSidePanel(true)->getBoundingBox();
    const engine::Rect right = layer->getSidePanel(false)->getBoundingBox();
    EXPECT_FLOAT_EQ(left.maxX(), static_cast<float>(shape.offset));
    EXPECT_FLOAT_EQ(right.minX(), static_cast<float>(shape.offset) + 1136);
    if (shape.offset == 0) {
        EXPECT_LE(left.maxX(), 0);
        EXPECT_GE(right.minX(), shape.width);
    } else {
        EXPECT_FLOAT_EQ(left.minX(), 0);
        EXPECT_FLOAT_EQ(right.maxX(), shape.width);
    }
    UtilityTools::setAndroidFullScreenOffX(0);
    engine::Director::shared().setDesignResolutionSize({1136, 640});
}

INSTANTIATE_TEST_SUITE_P(ScreenWidths, SidePanels, ::testing::Values(PanelCase{0, 1136}, PanelCase{104, 1344}));

// An empty level shows a fifth of the bar, a full one the whole bar.
TEST_F(SlotScreenTest, ExperienceBarRunsFromTwentyToAHundredPercent) {
    User* player = user();
    player->setUserExp(player->getUserExp() - player->curLevelExp());
    screen()->updateUI();
    EXPECT_FLOAT_EQ(screen()->getExpBar()->getPercentage(), 20);
    player->setUserExp(player->getUserExp() + player->curLevelTotalExp() / 2);
    screen()->updateUI();
    EXPECT_FLOAT_EQ(screen()->getExpBar()->getPercentage(), 60);
    player->setUserExp(player->getUserExp() + player->curLevelTotalExp() / 2);
    screen()->updateUI();
    EXPECT_FLOAT_EQ(screen()->getExpBar()->getPercentage(), 100);
}

TEST_F(SlotScreenTest, AWinShowsUntilTheNextSpinStartsFromZero) {
    bool won = false;
    for (int spin = 0; spin < 40 && !won; ++spin) {
        press("spin");
        ASSERT_TRUE(runUntilIdle()) << "spin " << spin;
        won = slot()->getlastWin() > 0;
    }
    ASSERT_TRUE(won) << "forty spins without a win";
    EXPECT_NE(screen()->numberText("winAmount"), "0");
    EXPECT_TRUE(screen()->getButton("double")->isEnabled());
    screen()->actionSpin();
    EXPECT_EQ(screen()->numberText("winAmount"), "0");
    EXPECT_FALSE(screen()->getButton("double")->isEnabled());
}

TEST_F(SlotScreenTest, ButtonsAreOffWhileASpinRunsButSpinLandsIt) {
    press("spin");
    ASSERT_NE(slot()->getstate(), SlotIdle);
    for (const char* name : {"home", "buyCoin", "buyGem", "paytable", "booster", "bet", "maxBet", "autoplay"})
        EXPECT_FALSE(screen()->getButton(name)->isEnabled()) << name;
    EXPECT_TRUE(screen()->getButton("spin")->isEnabled()) << "Spin lands the reels or ends the show";
    const double coins = user()->getUserCoins();
    screen()->actionMaxBet();  // a press that arrives anyway is ignored
    screen()->actionSpin();    // lands the reels in the next frame: no new spin, no new charge
    advance(1.0 / 60);
    EXPECT_FALSE(slot()->isDropping());
    EXPECT_GE(user()->getUserCoins(), coins);
    ASSERT_TRUE(runUntilIdle());
    for (const char* name : {"home", "buyCoin", "buyGem", "paytable", "booster", "bet", "maxBet", "autoplay", "spin"})
        EXPECT_TRUE(screen()->getButton(name)->isEnabled()) << name;
}

TEST_F(SlotScreenTest, BetCyclesTheTableAndMaxBetSpinsAtTheMachineMaximum) {
    const size_t entries = slot()->getbetArray()->count();
    const size_t start = slot()->getBetIndex();
    for (size_t i = 1; i <= entries; ++i) {
        press("bet");
        EXPECT_EQ(slot()->getBetIndex(), (start + i) % entries);
    }
    press("maxBet");
    EXPECT_EQ(slot()->getstate(), SlotSpinning);
    EXPECT_EQ(screen()->numberText("totalBet"), std::to_string(static_cast<long long>(slot()->getTotalBet())));
}

struct OutOfCoinsCase {
    const char* name;
    int advertSpinsToday;
    bool advertReady;
    bool offersAdvert;
};

class OutOfCoins : public SlotScreenTest, public ::testing::WithParamInterface<OutOfCoinsCase> {};

TEST_P(OutOfCoins, OffersTheAdvertOrOpensTheShop) {
    const OutOfCoinsCase c = GetParam();
    RewardAD::sharedRewardAD()->setnoCoinSpinWatchADCount(c.advertSpinsToday);
    host.answer("is_ad_loaded", c.advertReady ? "true" : "false");
    setPlayer(slot()->getTotalBet() - 1, 100);
    press("spin");
    EXPECT_EQ(slot()->getstate(), SlotIdle);
    EXPECT_EQ(user()->getUserCoins(), slot()->getTotalBet() - 1);
    EXPECT_EQ(user()->getGems(), 100);
    EXPECT_EQ(find("coinsAdvertOffer") != nullptr, c.offersAdvert);
    EXPECT_EQ(find("shop") != nullptr, !c.offersAdvert);
    advance(1.0 / 60);
    if (c.offersAdvert) {
        // The offer says why it comes; no floating words stand half hidden behind it.
        ASSERT_NE(find("adPrize"), nullptr);
        EXPECT_TRUE(find("adPrize")->isVisibleOnScreen());
        EXPECT_EQ(static_cast<engine::Label*>(find("adPrize"))->getString(), "Not enough coins for this spin");
        EXPECT_EQ(countOfType(screen(), "BubbleLabel"), 0);
    } else {
        // The words stand whole in front of the shop, clear of the top bar and of every
        // text and button of the shop.
        advance(0.3);  // the words and their plate have faded in
        EXPECT_EQ(countOfType(screen(), "BubbleLabel"), 1);
        engine::Node* shop = find("shop");
        std::vector<engine::Node*> needed;
        collectReadOrPressed(shop, needed);
        ASSERT_FALSE(needed.empty());
        needed.push_back(find("topBar"));
        for (const auto& child : screen()->getChildren()) {
            if (child->getTypeName() != std::string("BubbleLabel")) continue;
            EXPECT_GT(child->getZOrder(), shop->getZOrder()) << "in front of the shop";
            // Red words over the bottom bar's bright buttons read only on a dark plate.
            const engine::Node* plate = nullptr;
            for (const auto& part : child->getChildren())
                if (part->getTypeName() == std::string("LayerColor")) plate = part.get();
            ASSERT_NE(plate, nullptr) << "the words stand on a plate";
            EXPECT_GT(plate->getDisplayedOpacity(), 150);
            for (const auto& label : child->getChildren()) {
                if (label.get() == plate) continue;
                const engine::Rect words = label->getWorldBoundingBox(), under = plate->getWorldBoundingBox();
                EXPECT_TRUE(under.minX() <= words.minX() && under.maxX() >= words.maxX())
                    << "the plate spans the words";
                EXPECT_TRUE(words.minX() >= 0 && words.maxX() <= 1136 && words.minY() >= 0 && words.maxY() <= 640)
                    << "the words are cut";
                for (engine::Node* item : needed)
                    EXPECT_FALSE(words.intersectsRect(item->getWorldBoundingBox()))
                        << "the words cover " << item->getName() << " (" << item->getTypeName() << ")";
            }
        }
    }
    if (!c.offersAdvert) {
        ASSERT_NE(screen()->getbuyView(), nullptr);
        EXPECT_TRUE(screen()->getbuyView()->isShowingCoins());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfCoins,
                         ::testing::Values(OutOfCoinsCase{"advert", 2, true, true},
                                           OutOfCoinsCase{"threeAlreadyToday", 3, true, false},
                                           OutOfCoinsCase{"noAdvertReady", 0, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// A watched advert pays the next spin even when the balance is too low; one that was
// not watched to the end grants nothing and is not counted.
TEST_F(SlotScreenTest, AWatchedAdvertPaysTheNextSpinOnly) {
    for (bool completed : {false, true}) {
        RewardAD::sharedRewardAD()->setnoCoinSpinWatchADCount(0);
        host.answer("is_ad_loaded", "true");
        const double coins = slot()->getTotalBet() - 1;
        setPlayer(coins, 100);
        press("spin");
        ASSERT_NE(find("coinsAdvertOffer"), nullptr);
        press("adWatch");
        EXPECT_EQ(find("coinsAdvertOffer"), nullptr);
        finishAdvert(completed);
        EXPECT_EQ(RewardAD::sharedRewardAD()->getnoCoinSpinWatchADCount(), completed ? 1 : 0);
        advance(0.5);
        bool told = false;
        for (const auto& child : screen()->getChildren())
            if (child->getTypeName() == std::string("BubbleLabel"))
                for (const auto& words : child->getChildren())
                    if (auto* label = dynamic_cast<engine::Label*>(words.get()))
                        told = told || (label->getString() == "Your next spin is free!" && label->isVisibleOnScreen());
        EXPECT_EQ(told, completed) << "the player is told what the advert paid, and only when it paid";
        host.answer("is_ad_loaded", "false");
        press("spin");
        if (!completed) {
            EXPECT_EQ(slot()->getstate(), SlotIdle) << "an unwatched advert must not pay a spin";
            ASSERT_NE(screen()->getbuyView(), nullptr);  // the shop opened instead
            screen()->getbuyView()->getLayer()->removeFromParent();
            continue;
        }
        EXPECT_EQ(slot()->getstate(), SlotSpinning);
        EXPECT_EQ(user()->getUserCoins(), coins);
        ASSERT_TRUE(runUntilIdle());
        const double afterFree = user()->getUserCoins();
        press("spin");  // the next one is not free again
        EXPECT_EQ(slot()->getstate(), afterFree >= slot()->getTotalBet() ? SlotSpinning : SlotIdle);
    }
}

// The advert pays for the smallest spin of the bet table, whatever bet is chosen; the
// chosen bet is back on the screen when that spin is over.
TEST_F(SlotScreenTest, TheAdvertSpinPlaysTheFirstBetAndTheChosenBetComesBack) {
    while (slot()->getBetIndex() + 1 < slot()->getbetArray()->count()) press("bet");
    const std::string chosen = screen()->numberText("betPerLine");
    const double first = slot()->getMachineConfig().bets.front();
    host.answer("is_ad_loaded", "true");
    RewardAD::sharedRewardAD()->setnoCoinSpinWatchADCount(0);
    setPlayer(0, 100);
    press("spin");
    press("adWatch");
    finishAdvert(true);
    press("spin");
    ASSERT_TRUE(slot()->isCycleRunning());
    EXPECT_EQ(screen()->numberText("betPerLine"), std::to_string(static_cast<long long>(first)));
    EXPECT_EQ(screen()->numberText("totalBet"),
              std::to_string(static_cast<long long>(first * slot()->getnumOfLines())));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(screen()->numberText("betPerLine"), chosen);
}

TEST_F(SlotScreenTest, MusicSwitchedOffStaysOffOnTheMachine) {
    using Kind = engine::SilentAudioBackend::Kind;
    ZephConfig::sharedConfig()->setMusicOff(true);
    const size_t plays = audio->eventsOf(Kind::PlayMusic).size();
    screen()->actionPaytable();
    advance(1.0 / 60);
    engine::Director::shared().popScene();
    advance(1.0 / 60);
    ZephConfig::sharedConfig()->setMusicOff(false);
    EXPECT_EQ(audio->eventsOf(Kind::PlayMusic).size(), plays) << "shown again, still silent";
    screen()->actionPaytable();
    advance(1.0 / 60);
    engine::Director::shared().popScene();
    advance(1.0 / 60);
    EXPECT_EQ(audio->eventsOf(Kind::PlayMusic).size(), plays + 1) << "switched on, the machine's music plays";
}

// A start straight into a machine (--slot) plays at the volumes the player set, as a
// start into the lobby does; a switch turned off is silence there too.
TEST_F(SlotScreenTest, AStartStraightIntoTheMachinePlaysAtTheStoredVolumes) {
    using Kind = engine::SilentAudioBackend::Kind;
    struct Case {
        int music, effects;
    };
    for (const Case c : {Case{40, 25}, Case{0, 70}}) {
        SoundSettings::setMusicPercent(c.music);
        SoundSettings::setEffectsPercent(c.effects);
        SoundSettings::store();
        engine::AudioEngine& sound = engine::AudioEngine::shared();
        sound.setBackgroundMusicVolume(1);  // what the engine starts at
        sound.setEffectsVolume(1);
        engine::Director::shared().reset();
        GameStartup::applicationDidFinishLaunching();
        advance(1.0 / 60);
        ASSERT_NE(screen(), nullptr) << "the start opened the machine";
        EXPECT_FLOAT_EQ(sound.getBackgroundMusicVolume(), c.music / 100.0f) << c.music;
        EXPECT_FLOAT_EQ(sound.getEffectsVolume(), c.effects / 100.0f) << c.effects;
        ASSERT_FALSE(audio->eventsOf(Kind::EffectsVolume).empty());
        EXPECT_FLOAT_EQ(audio->eventsOf(Kind::EffectsVolume).back().volume, c.effects / 100.0f);
    }
}

TEST_F(SlotScreenTest, HomeWithoutAMapPieceLeavesAtOnce) {
    ASSERT_FALSE(slot()->getPieceFoundThisVisit());
    press("home");
    EXPECT_EQ(lobbyVisits, std::vector<int>{1});
    EXPECT_EQ(find("quitDialog"), nullptr);
}

TEST_F(SlotScreenTest, QuitDialogAsksFirstAndQuitLeaves) {
    screen()->showAreYouQuit();
    advance(0.5);
    ASSERT_NE(find("quitDialog"), nullptr);
    EXPECT_EQ(screen()->getQuitDialog()->getTitleLabel()->getString(), "Quit Game?");
    press("tipsLeft");
    EXPECT_EQ(find("quitDialog"), nullptr);
    EXPECT_TRUE(lobbyVisits.empty());
    screen()->showAreYouQuit();
    advance(0.5);
    press("tipsRight");
    EXPECT_EQ(lobbyVisits, std::vector<int>{1});
}

TEST_F(SlotScreenTest, NotEnoughGemsDialogBuysInTheGemShop) {
    screen()->showBuyGemsTips();
    advance(0.5);
    ASSERT_NE(find("gemsDialog"), nullptr);
    EXPECT_EQ(screen()->getGemsDialog()->getTitleLabel()->getString(), "Not Enough Gems!");
    press("tipsRight");
    EXPECT_EQ(find("gemsDialog"), nullptr);
    ASSERT_NE(screen()->getbuyView(), nullptr);
    EXPECT_FALSE(screen()->getbuyView()->isShowingCoins());
    EXPECT_NE(find("shop"), nullptr);
}

TEST_F(SlotScreenTest, DoubleTakesTheLastWinAsItsStake) {
    slot()->setlastWin(1234.7f);
    screen()->doubleButtonActive();
    press("double");
    EXPECT_EQ(doubleUps, std::vector<int>{1234});
    EXPECT_FALSE(screen()->getButton("double")->isEnabled());
    EXPECT_FLOAT_EQ(screen()->getButton("double")->getScale(), 1.0f);
}

}  // namespace
}  // namespace slotscreentest

namespace slotscreentest {
namespace {

// Home through the real loading screen: the machine screen goes away whole, the game
// context forgets its machine, and the lobby runs.
TEST_F(SlotScreenTest, LeavingThroughTheLoadingScreenReleasesTheMachine) {
    SlotLayer::routes().toLobby = [](int slotID) { LoadingLayer::LoadHome(slotID); };
    engine::RefPtr<Slot> machine = slot();
    screen()->actionSpin();
    ASSERT_TRUE(runUntilIdle());
    press("home");
    EXPECT_EQ(Game::sharedGame()->getCurSlot(), nullptr);
    advance(3);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(machine->getSlotLayer(), nullptr) << "the machine outlived its screen and must not reach it";
    EXPECT_NE(Game::sharedGame()->getCurHomeLayer(), nullptr);
}

}  // namespace
}  // namespace slotscreentest

namespace slotscreentest {
namespace {

// The machine turns its spin ring on: it swings by an even angle of at most 88 degrees
// either way over 2 or 3 seconds, and keeps swinging; Spin restarts the swing.
TEST_F(SlotScreenTest, SpinRingKeepsSwingingWithinItsAngle) {
    ASSERT_TRUE(slot()->getSlotInfo().isSpinBtnRotate);
    engine::Node* ring = find("spinRing");
    ASSERT_NE(ring, nullptr);
    float previous = ring->getRotation();
    int moves = 0;
    for (int second = 0; second < 12; ++second) {
        advance(1);
        const float now = ring->getRotation();
        if (now != previous) ++moves;
        previous = now;
    }
    EXPECT_GE(moves, 8) << "the ring rests";
    for (int swing = 0; swing < 20; ++swing) {
        const float before = ring->getRotation();
        screen()->animationSpinBtn();
        advance(1.9);  // still inside the new swing, which lasts 2 or 3 seconds
        EXPECT_LE(std::abs(ring->getRotation() - before), 88.001f);
    }
}

}  // namespace
}  // namespace slotscreentest
