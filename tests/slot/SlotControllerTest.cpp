// The spin controller on a headless director: bets by machine level, what a paid spin
// charges and counts, what short coins and gems stop, boosters, the cascade, free
// spins, bonus lines, the big-win threshold, special wins and the save on every fifth
// end of a spin cycle. Crafted strips make each outcome certain or at least frequent.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Reel.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "Classes/slot/rules/SlotRules.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "engine/scene/Director.h"
#include "tests/slot/MachineFixture.h"

namespace slottest {
namespace {

constexpr int BN = SymbolID::Bonus;
constexpr int SC = SymbolID::Scatter;

User* player() { return Game::sharedGame()->getUser(); }

class SlotControllerTest : public MachineFixture {
protected:
    // Presses Spin (as the screen does, only when idle) and plays until idle again.
    bool spinOnce(double seconds = 60) {
        if (slot_->getstate() != SlotIdle) return false;
        slot_->slotSpin();
        slot_->showInterstitialAdsIfNeeded();
        return runUntilIdle(seconds);
    }
    void chooseBet(double betPerLine) {
        for (size_t i = 0; i < 64 && slot_->getbetPerLine() != betPerLine; ++i) slot_->setBet();
        ASSERT_EQ(slot_->getbetPerLine(), betPerLine);
    }
};

TEST_F(SlotControllerTest, OpensHeadlessFromTheShippedConfigurationWithAFirstUnpaidDraw) {
    const double coins = player()->getUserCoins();
    slot_ = Slot::makeWithSlotLayer(screen_.get(), 1, PlayTypeNormal);
    ASSERT_NE(slot_.get(), nullptr);
    EXPECT_EQ(slot_->getstate(), SlotInit);
    EXPECT_EQ(slot_->getnumOfLines(), 20);
    slot_->slotReadySpin();
    EXPECT_EQ(slot_->getstate(), SlotReadySpin);
    ASSERT_TRUE(runUntilIdle(10));
    EXPECT_EQ(player()->getUserCoins(), coins);
    EXPECT_EQ(slot_->getspinResult(), nullptr) << "the first draw is shown, not evaluated";
    EXPECT_EQ(screen_->count("slotSpinOverEnableButtons"), 1);
    for (int r = 0; r < 5; ++r) {
        Reel* reel = slot_->reelAt(r);
        EXPECT_EQ(reel->getstate(), ReelSpinEnd);
        for (Symbol* s : {reel->gettopSymbol(), reel->getmiddleSymbol(), reel->getbottomSymbol()}) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getstate(), SymbolLanded);
            EXPECT_TRUE(s->getsprite()->isVisible());
        }
        // Landed in rows 4 (top), 5 and 6 (bottom) of this reel.
        EXPECT_EQ(reel->gettopSymbol()->getsprite()->getPosition(), reel->getSymbolPositionWithNumber(4));
        EXPECT_EQ(reel->getbottomSymbol()->getsprite()->getPosition(), reel->getSymbolPositionWithNumber(6));
    }
}

struct BetCase {
    int machineLevel;
    PlayType playType;
    size_t start, max;
};

class SlotBetTest : public SlotControllerTest, public ::testing::WithParamInterface<BetCase> {};

TEST_P(SlotBetTest, StartingBetAndMaxBetFollowTheMachineLevel) {
    const BetCase& c = GetParam();
    setMachineLevel(c.machineLevel);
    ASSERT_NE(openMachine(c.playType), nullptr);
    EXPECT_EQ(slot_->getBetIndex(), c.start);
    EXPECT_EQ(slot_->getbetPerLine(), slot_->getMachineConfig().bets[c.start]);
    slot_->setMaxBet();
    EXPECT_EQ(slot_->getBetIndex(), c.max);
    EXPECT_FLOAT_EQ(slot_->getTotalBet(), slot_->getbetPerLine() * 20);
}

INSTANTIATE_TEST_SUITE_P(Levels, SlotBetTest,
                         ::testing::Values(BetCase{0, PlayTypeNormal, 2, 4}, BetCase{3, PlayTypeNormal, 4, 7},
                                           BetCase{5, PlayTypeNormal, 5, 9}, BetCase{0, PlayTypeLuckyMode, 3, 3},
                                           BetCase{5, PlayTypeLuckyMode, 3, 3}));

TEST_F(SlotControllerTest, BetCyclesThroughTheWholeTablePastMaxBet) {
    ASSERT_NE(openMachine(), nullptr);
    const size_t count = slot_->getMachineConfig().bets.size();
    std::vector<size_t> seen;
    for (size_t i = 0; i < count; ++i) {
        slot_->setBet();
        seen.push_back(slot_->getBetIndex());
    }
    EXPECT_EQ(seen.front(), 3u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), count - 1), seen.end()) << "beyond Max Bet's index 4";
    EXPECT_EQ(seen.back(), 2u) << "back where it started";
    EXPECT_FLOAT_EQ(slot_->getNowMaxBet(), 20 * slot_->getMachineConfig().bets[4]);
}

TEST_F(SlotControllerTest, PaidSpinChargesCountsAndTellsTheHost) {
    writeMachine({{1, 1, 1}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}}, 20, {});
    ASSERT_NE(openMachine(), nullptr);
    const double coins = player()->getUserCoins();
    const double bets = player()->gettotalBetCoins();
    const double exp = player()->getUserExp();
    slot_->slotSpin();
    slot_->showInterstitialAdsIfNeeded();
    EXPECT_EQ(slot_->getstate(), SlotSpinning);
    EXPECT_EQ(screen_->count("slotSpinDisableButtons"), 1);
    EXPECT_EQ(screen_->count("reportSpinToHost"), 1);
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins - slot_->getTotalBet());
    EXPECT_DOUBLE_EQ(player()->gettotalBetCoins(), bets + slot_->getTotalBet());
    EXPECT_DOUBLE_EQ(player()->getUserExp(), exp + slot_->getTotalBet());
    ASSERT_TRUE(runUntilIdle());
    ASSERT_NE(slot_->getspinResult(), nullptr);
    EXPECT_EQ(slot_->getspinResult()->getwinType(), SlotWinNone);
    EXPECT_EQ(screen_->count("slotSpinOverEnableButtons"), 1);
    EXPECT_EQ(screen_->count("doubleButtonActive"), 0) << "nothing won";
    EXPECT_EQ(screen_->count("machineSound reel_down.wav"), 5);
}

TEST_F(SlotControllerTest, LuckyModeSpinTellsTheHostNothingAndCountsTheRunBet) {
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    slot_->slotSpin();
    slot_->showInterstitialAdsIfNeeded();
    EXPECT_EQ(screen_->count("reportSpinToHost"), 0);
    EXPECT_FLOAT_EQ(slot_->getMatchModeBetCoins(), slot_->getTotalBet());
    EXPECT_EQ(slot_->getMatchModeTime(), 180);
}

TEST_F(SlotControllerTest, CoinsShortChangesNothing) {
    ASSERT_NE(openMachine(), nullptr);
    for (bool advert : {false, true}) {
        setPlayer(slot_->getTotalBet() - 1, 50);
        screen_->clear();
        screen_->advertReady = advert;
        const double bets = player()->gettotalBetCoins();
        slot_->slotSpin();
        EXPECT_EQ(slot_->getstate(), SlotIdle);
        EXPECT_DOUBLE_EQ(player()->getUserCoins(), slot_->getTotalBet() - 1);
        EXPECT_DOUBLE_EQ(player()->gettotalBetCoins(), bets);
        EXPECT_EQ(screen_->count("showFloatingText Not enough coins. Please buy more"), 1);
        EXPECT_EQ(screen_->count("popWatchADTips"), advert ? 1 : 0);
        EXPECT_EQ(screen_->count("actionBuyCoin"), advert ? 0 : 1);
        EXPECT_EQ(screen_->count("slotSpinDisableButtons"), 0);
    }
    // A watched advert pays the next spin: it runs without taking coins, and counts
    // (at the bet it plays, the table's first).
    slot_->setNextSpinPaidByAdvert(true);
    const double bets = player()->gettotalBetCoins();
    const double coins = player()->getUserCoins();
    slot_->slotSpin();
    EXPECT_EQ(slot_->getstate(), SlotSpinning);
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins);
    EXPECT_DOUBLE_EQ(player()->gettotalBetCoins(), bets + slot_->getTotalBet());
}

// An advert pays the smallest spin of the table, whatever bet is chosen: every grid
// here pays 1-1-1 (7 a line), so the cascade's wins show which bet paid them. The
// chosen bet comes back for the next spin, which charges it.
TEST_F(SlotControllerTest, AnAdvertPaysTheFirstBetOfTheTableAndTheChosenBetComesBack) {
    writeMachine({{1, 6, 7}, {1, 6, 7}, {1, 8, 9}, {2, 3, 4}, {2, 3, 4}}, 20, {{1, {0, 0, 7, 0, 0}}});
    ASSERT_NE(openMachine(), nullptr);
    const std::vector<double>& bets = slot_->getMachineConfig().bets;
    chooseBet(bets.back());
    setPlayer(0, 0);
    const double betsBefore = player()->gettotalBetCoins();
    slot_->setNextSpinPaidByAdvert(true);
    slot_->slotSpin();
    ASSERT_EQ(slot_->getstate(), SlotSpinning);
    EXPECT_DOUBLE_EQ(slot_->getbetPerLine(), bets.front());
    EXPECT_DOUBLE_EQ(player()->gettotalBetCoins() - betsBefore, 20 * bets.front()) << "counted at the bet it played";
    ASSERT_TRUE(runUntilIdle());
    const double won = player()->getUserCoins();
    ASSERT_GT(won, 0);
    EXPECT_DOUBLE_EQ(std::fmod(won, 7 * bets.front()), 0) << "every step paid at the first bet";
    EXPECT_LT(won, 7 * bets.back()) << "not a single line at the chosen bet";
    EXPECT_DOUBLE_EQ(slot_->getbetPerLine(), bets.back()) << "the chosen bet is back";
    EXPECT_FALSE(slot_->isNextSpinPaidByAdvert());

    setPlayer(1e6, 0);
    slot_->slotSpin();
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), 1e6 - 20 * bets.back());
}

TEST_F(SlotControllerTest, GemsShortForTheBoosterChangesNothingAndSwitchesItOff) {
    ASSERT_NE(openMachine(), nullptr);
    setPlayer(1e6, 4);
    slot_->setuseBoosterType(BoosterX5);
    slot_->setenableBooster(true);
    slot_->slotSpin();
    EXPECT_EQ(slot_->getstate(), SlotIdle);
    EXPECT_EQ(player()->getGems(), 4);
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), 1e6);
    EXPECT_FALSE(slot_->getenableBooster());
    EXPECT_EQ(screen_->count("showBuyGemsTips"), 1);
    EXPECT_EQ(screen_->count("closeNotification"), 1);
    EXPECT_EQ(screen_->count("setSpinBoosterIcon 4"), 1);
}

// Only reels 1 to 3 can pay, each shows exactly one 1, and with 20 lines most rows of
// three meet one line only: the first step of such a grid is the rule's example.
TEST_F(SlotControllerTest, BoosterFiveTimesPaysSevenTimesBetTimesFiveAndCostsFiveGems) {
    writeMachine({{1, 6, 7}, {1, 6, 7}, {1, 8, 9}, {2, 3, 4}, {2, 3, 4}}, 20, {{1, {0, 0, 7, 0, 0}}});
    ASSERT_NE(openMachine(), nullptr);
    chooseBet(100);
    setPlayer(1e6, 100);
    slot_->setuseBoosterType(BoosterX5);
    slot_->setenableBooster(true);
    std::vector<double> steps;
    double before = 0;
    int spins = 0;
    for (; spins < 40 && std::find(steps.begin(), steps.end(), 3500) == steps.end(); ++spins) {
        const int gems = player()->getGems();
        slot_->slotSpin();
        EXPECT_EQ(player()->getGems(), gems - 5);
        before = player()->getUserCoins();
        // Each step pays at once; the shower follows the payment.
        ASSERT_TRUE(runUntil([&] {
            if (screen_->countStartingWith("showCoinShower") > 0) {
                steps.push_back(player()->getUserCoins() - before);
                before = player()->getUserCoins();
                screen_->clear();
            }
            return slot_->getstate() == SlotIdle;
        }));
    }
    ASSERT_FALSE(steps.empty());
    for (double step : steps) EXPECT_EQ(static_cast<long long>(step) % 3500, 0) << step;
    EXPECT_NE(std::find(steps.begin(), steps.end(), 3500), steps.end());
}

// Reels 1 and 2 never agree and hold no wild: no coin line ever. Reels 3 and 4 always
// show a scatter, reel 5 on one spin in ten, so a run of free spins ends.
TEST_F(SlotControllerTest, FreeSpinsRunOneAfterAnotherAndTheButtonsComeBackAfterTheLast) {
    std::vector<int> rare{SC};
    for (int i = 0; i < 29; ++i) rare.push_back(3 + i % 7);
    writeMachine({{1, 1, 1}, {2, 2, 2}, {SC, 3, 4}, {SC, 3, 4}, rare}, 20, {});
    ASSERT_NE(openMachine(), nullptr);
    bool granted = false;
    double coins = 0;
    screen_->onFreeSpinNotice = [&](int) {
        if (granted) return;
        // From the grant on, everything the screen is asked is the free spins'.
        granted = true;
        coins = player()->getUserCoins();
        screen_->clear();
    };
    for (int spins = 0; spins < 200 && !granted; ++spins) {
        slot_->slotSpin();
        ASSERT_TRUE(runUntil([&] { return granted || slot_->getstate() == SlotIdle; }));
    }
    ASSERT_TRUE(granted);
    ASSERT_TRUE(runUntilIdle(600));
    EXPECT_EQ(slot_->getrestOfFreeSpinTimes(), 0);
    EXPECT_GE(screen_->count("slotSpinDisableButtons"), 5) << "at least the five spins of three scatters";
    EXPECT_EQ(screen_->count("slotSpinOverEnableButtons"), 1);
    EXPECT_EQ(screen_->calls().back(), "slotSpinOverEnableButtons") << "buttons come back only after the last";
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins) << "free spins charge nothing";
}

TEST_F(SlotControllerTest, ScattersAreCountedAgainAfterTheCoinWinsFill) {
    // Every first grid pays 1-1-1 and shows a scatter on reels 3, 4 and 5.
    writeMachine({{1, 1, 1}, {1, 1, 1}, {1, SC, 5}, {SC, 2, 3}, {SC, 2, 3}}, 20, {{1, {0, 0, 100, 0, 0}}});
    ASSERT_NE(openMachine(), nullptr);
    slot_->setuseBoosterType(BoosterX2);
    slot_->setenableBooster(true);
    bool granted = false;
    int scattersAtGrant = 0;
    SpinResultCheckType gridAtGrant = SpinCheckLanded;
    float winAtGrant = 0;
    screen_->onFreeSpinNotice = [&](int) {
        if (granted) return;
        granted = true;
        scattersAtGrant = slot_->getspinResult()->getnumOfScatter();
        gridAtGrant = slot_->getspinResult()->getcheckType();
        EXPECT_FALSE(slot_->getspinResult()->getisWinCoins());
        winAtGrant = slot_->getlastWin();
    };
    slot_->slotSpin();
    bool pictureShown = false;
    ASSERT_TRUE(runUntil([&] {
        pictureShown = pictureShown || layer_->getChildByName("BigScatter.png") != nullptr;
        return granted;
    }));
    EXPECT_TRUE(pictureShown);
    EXPECT_EQ(layer_->getChildByName("BigScatter.png"), nullptr) << "gone before the free spins start";
    EXPECT_GE(scattersAtGrant, 3);
    EXPECT_EQ(gridAtGrant, SpinCheckFill) << "the scatters of the grid after the fill";
    EXPECT_GT(screen_->indexOf("notifactionFreeSpin"), screen_->indexOf("showCoinShower"));
    EXPECT_GT(screen_->indexOf("notifactionFreeSpin"), screen_->indexOf("machineSound icon_bomb"));
    // The spin won far more than three total bets, but a free-spin grant shows no banner.
    EXPECT_GT(winAtGrant, 3 * slot_->getTotalBet());
    EXPECT_EQ(screen_->countStartingWith("showBigWin"), 0);
    EXPECT_FALSE(slot_->getenableBooster()) << "free spins pay without a multiple";
}

TEST_F(SlotControllerTest, BonusLineAfterCoinWinsOpensTheBonusGameWithoutTheBanner) {
    // Line 1 is the middle row, line 2 the top row; reels 4 and 5 are all bonus.
    writeMachine({{1, 1, 1}, {1, 1, 1}, {1, BN, 5}, {BN, BN, BN}, {BN, BN, BN}}, 2, {{1, {0, 0, 100, 0, 0}}});
    ASSERT_NE(openMachine(), nullptr);
    int bonusCount = 0;
    float winAtBonus = 0;
    screen_->onBonusGame = [&](int count) {
        bonusCount = count;
        winAtBonus = slot_->getlastWin();
    };
    bool pictureShown = false;
    for (int spins = 0; spins < 60 && winAtBonus <= 3 * slot_->getTotalBet(); ++spins) {
        bonusCount = 0;
        slot_->slotSpin();
        ASSERT_TRUE(runUntil([&] {
            pictureShown = pictureShown || layer_->getChildByName("BigBonus.png") != nullptr;
            return slot_->getstate() == SlotIdle;
        }));
    }
    ASSERT_GT(winAtBonus, 3 * slot_->getTotalBet());
    EXPECT_EQ(bonusCount, 3);
    EXPECT_EQ(screen_->countStartingWith("showBigWin"), 0);
    EXPECT_TRUE(pictureShown);
    EXPECT_EQ(slot_->getstate(), SlotIdle);
}

struct BannerCase {
    double pay;  // of 1-1-1 on the single line
    bool banner;
};

class SlotBannerTest : public SlotControllerTest, public ::testing::WithParamInterface<BannerCase> {};

// One line (the middle row): reel 3 shows its 1 in the middle a third of the time, and
// after that step the symbol above falls into its place, so one step pays exactly
// `pay` times the total bet.
TEST_P(SlotBannerTest, BigWinBannerOnlyAboveThreeTotalBets) {
    const BannerCase& c = GetParam();
    writeMachine({{1, 1, 1}, {1, 1, 1}, {1, 5, 6}, {7, 8, 9}, {7, 8, 9}}, 1, {{1, {0, 0, c.pay, 0, 0}}});
    ASSERT_NE(openMachine(), nullptr);
    screen_->onBigWin = [this] { slot_->changeState2(SlotBigWinOver); };
    for (int spins = 0; spins < 40 && slot_->getlastWin() == 0; ++spins) ASSERT_TRUE(spinOnce());
    ASSERT_FLOAT_EQ(slot_->getlastWin(), static_cast<float>(c.pay) * slot_->getTotalBet());
    EXPECT_EQ(screen_->countStartingWith("showBigWin"), c.banner ? 1 : 0);
    EXPECT_EQ(screen_->count("sound big_win.wav"), c.banner ? 1 : 0);
    EXPECT_EQ(screen_->count("doubleButtonActive"), 1) << "the Double button lights after a win";
    EXPECT_EQ(slot_->getstate(), SlotIdle);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SlotBannerTest, ::testing::Values(BannerCase{3, false}, BannerCase{4, true}));

TEST_F(SlotControllerTest, StarSpecialWinPaysNoCoinsAndDropsOutNextSpin) {
    writeMachine({{1, 1, 1}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}}, 20, {});
    engine::Dictionary* special = SlotDataManager::shared()->getSpecialWinData();
    special->dictionaryForKey("Exp")->setString("100", "OpenProbability");
    ASSERT_TRUE(engine::plist::writeToFile(special, engine::FileUtils::shared().fullPathForFilename("SpecialWinData.plist")));
    ASSERT_NE(openMachine(), nullptr);
    // The first draw already shows the star; it is neither evaluated nor paid.
    int stars = 0;
    for (int r = 0; r < 5; ++r)
        for (Symbol* s : {slot_->reelAt(r)->gettopSymbol(), slot_->reelAt(r)->getmiddleSymbol(),
                          slot_->reelAt(r)->getbottomSymbol()})
            stars += s->getID() == SymbolID::ExpStar;
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(slot_->getspinResult(), nullptr);
    const double coins = player()->getUserCoins();
    ASSERT_TRUE(spinOnce());
    ASSERT_NE(slot_->getspinResult(), nullptr);
    EXPECT_EQ(slot_->getspinResult()->getwinType(), SlotWinSpecial);
    EXPECT_EQ(slot_->getspinResult()->getspecialWinType(), SpecialWinExp);
    EXPECT_EQ(slot_->getspinResult()->getspecialWinSymbol()->getID(), SymbolID::ExpStar);
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins - slot_->getTotalBet());
    EXPECT_EQ(slot_->getlastWin(), 0);
    // The next spin drops the star out; back in the pool it is the symbol drawn again.
    Symbol* star = slot_->getspinResult()->getspecialWinSymbol();
    engine::RefPtr<Symbol> keep(star);
    ASSERT_TRUE(spinOnce());
    EXPECT_EQ(star->getID(), star->getoriginalID());
    EXPECT_NE(star->getID(), SymbolID::ExpStar);
}

TEST_F(SlotControllerTest, PlayerLevelUpIsShownAndPaidWhenTheSpinCycleEnds) {
    writeMachine({{1, 1, 1}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}}, 20, {});
    ASSERT_NE(openMachine(), nullptr);
    // Level 2 needs more than 18000 experience; the spin's bet adds the rest.
    player()->setUserExp(18001 - slot_->getTotalBet());
    const double coins = player()->getUserCoins();
    ASSERT_TRUE(spinOnce());
    EXPECT_EQ(player()->getUserLevel(), 2);
    EXPECT_EQ(screen_->count("levelUp 2 200 -1"), 1);
    EXPECT_DOUBLE_EQ(player()->getUserCoins(), coins - slot_->getTotalBet() + 200);
    EXPECT_FALSE(player()->getisNeedLevelUp());
    EXPECT_GT(screen_->indexOf("levelUp"), screen_->indexOf("slotSpinOverEnableButtons"));
}

TEST_F(SlotControllerTest, MachineLevelUpFromAStepWinShowsItsDialog) {
    // One line; a third of the spins pay 1-1-1 at 20000 bets per line, far beyond the
    // 60000 machine experience of level 1 at 5 a line.
    writeMachine({{1, 1, 1}, {1, 1, 1}, {1, 5, 6}, {7, 8, 9}, {7, 8, 9}}, 1, {{1, {0, 0, 20000, 0, 0}}});
    ASSERT_NE(openMachine(), nullptr);
    screen_->onBigWin = [this] { slot_->changeState2(SlotBigWinOver); };
    for (int spins = 0; spins < 40 && slot_->getlastWin() == 0; ++spins) ASSERT_TRUE(spinOnce());
    ASSERT_GT(slot_->getlastWin(), 60000);
    EXPECT_EQ(player()->getSlotLevelWithID(1), 1);
    EXPECT_EQ(screen_->count("showSlotLevelupDialog"), 1);
    EXPECT_FALSE(slot_->getisSlotNeedLevelUp());
}

TEST_F(SlotControllerTest, EveryFifthEndOfASpinCycleSavesTheGame) {
    writeMachine({{1, 1, 1}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}}, 20, {});
    ASSERT_NE(openMachine(), nullptr);
    Game::sharedGame()->save();
    const std::string store = engine::FileUtils::shared().getWritablePath() + "Settings.plist";
    auto contents = [&] {
        std::ifstream in(store);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const int start = slot_->getCycleEndsSinceSave();
    std::string saved = contents();
    for (int end = start + 1; end <= 10; ++end) {
        ASSERT_TRUE(spinOnce());
        const bool saves = end % 5 == 0;
        EXPECT_EQ(slot_->getCycleEndsSinceSave(), end % 5) << end;
        EXPECT_EQ(contents() != saved, saves) << "cycle end " << end;
        saved = contents();
    }
}

TEST_F(SlotControllerTest, EqualSymbolsOnOneReelUseThePoolThenTheSurplusList) {
    writeMachine({{3, 3, 4}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}}, 20, {});
    ASSERT_NE(openMachine(), nullptr);
    Reel* reel = slot_->reelAt(0);
    int threes = 0;
    for (Symbol* s : {reel->gettopSymbol(), reel->getmiddleSymbol(), reel->getbottomSymbol()}) threes += s->getID() == 3;
    EXPECT_EQ(threes, 2);
    // Reel 2 drew three 2s: the pool's symbol and two new ones, all on screen.
    EXPECT_EQ(slot_->reelAt(1)->surplusCount(), 0u);
    slot_->slotSpin();
    ASSERT_TRUE(runUntil([&] { return reel->getstate() == ReelCleanEnd; }));
    // The dropped symbols went back: one 3 and one 2 per id in the pool, the extra ones surplus...
    ASSERT_TRUE(runUntil([&] { return reel->getstate() == ReelSpinInit || reel->getstate() == ReelSpinning; }));
    // ...and the next spin preparation removed the surplus from the screen.
    EXPECT_EQ(reel->surplusCount(), 0u);
    EXPECT_EQ(slot_->reelAt(1)->surplusCount(), 0u);
    ASSERT_TRUE(runUntilIdle());
}

TEST_F(SlotControllerTest, SurplusSymbolsWaitForTheNextSpinPreparation) {
    writeMachine({{2, 2, 2}, {1, 1, 1}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}}, 20, {});
    ASSERT_NE(openMachine(), nullptr);
    Reel* reel = slot_->reelAt(0);
    // Three 2s on the reel: the pool's own and two made for the draw.
    engine::RefPtr<Symbol> first(reel->gettopSymbol()), second(reel->getmiddleSymbol()), third(reel->getbottomSymbol());
    reel->putSymbol2Pool(first.get());
    EXPECT_TRUE(reel->isPooled(first.get()));
    EXPECT_EQ(reel->surplusCount(), 0u);
    reel->putSymbol2Pool(second.get());
    reel->putSymbol2Pool(third.get());
    EXPECT_EQ(reel->surplusCount(), 2u) << "the pool holds one symbol per id";
    reel->putSymbol2Pool(third.get());
    reel->putSymbol2Pool(first.get());
    EXPECT_EQ(reel->surplusCount(), 2u) << "listed once, and never the pool's own";
    EXPECT_NE(second->getsprite()->getParent(), nullptr);
    reel->reelSpinInit();
    EXPECT_EQ(reel->surplusCount(), 0u);
    EXPECT_EQ(second->getsprite()->getParent(), nullptr) << "a surplus symbol's sprite leaves the screen";
    EXPECT_EQ(third->getsprite()->getParent(), nullptr);
    EXPECT_NE(first->getsprite()->getParent(), nullptr);
}

// After only the bottom symbol exploded, the two above fall one row at once and the new
// top symbol starts 0.05 s later; a reel with nothing exploded is done at once.
TEST_F(SlotControllerTest, ReelFillDropsSurvivorsFirstAndTheNewTopSymbolLater) {
    writeMachine({{1, 2, 3, 4, 5, 6}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}}, 20, {});
    ASSERT_NE(openMachine(), nullptr);
    Reel* reel = slot_->reelAt(0);
    engine::RefPtr<Symbol> middle(reel->getmiddleSymbol()), top(reel->gettopSymbol());
    const int nextID = reel->getrandomSymbolStack()->stringAt(0)->intValue();
    reel->getbottomSymbol()->bomb();
    EXPECT_FALSE(reel->getisBottomSymbolExist());
    reel->reelChangeState2KReelFillSpin();
    reel->reelFillSpin();
    Symbol* fresh = reel->gettopSymbol();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getID(), nextID) << "the front of the stack";
    EXPECT_EQ(reel->getbottomSymbol(), middle.get());
    EXPECT_EQ(reel->getmiddleSymbol(), top.get());

    engine::Director& director = engine::Director::shared();
    director.advance(2.0 / 60);
    EXPECT_EQ(middle->getstate(), SymbolMoving);
    EXPECT_EQ(top->getstate(), SymbolMoving);
    EXPECT_NE(fresh->getstate(), SymbolMoving) << "waits 0.05 s";
    EXPECT_EQ(fresh->getsprite()->getPosition(), reel->getSymbolPositionWithNumber(3));
    director.advance(3.0 / 60);
    EXPECT_EQ(fresh->getstate(), SymbolMoving);
    ASSERT_TRUE(runUntil([&] { return reel->getstate() == ReelFillEnd; }, 2));
    EXPECT_EQ(middle->getsprite()->getPosition(), reel->getSymbolPositionWithNumber(6));
    EXPECT_EQ(top->getsprite()->getPosition(), reel->getSymbolPositionWithNumber(5));
    EXPECT_EQ(fresh->getsprite()->getPosition(), reel->getSymbolPositionWithNumber(4));

    Reel* untouched = slot_->reelAt(1);
    untouched->reelChangeState2KReelFillSpin();
    untouched->reelFillSpin();
    EXPECT_EQ(untouched->getstate(), ReelFillEnd);
}

}  // namespace
}  // namespace slottest
