// The machine screen's own spin path, seeded and pinned: paid spins of the shipped
// machine and of a busy one (with their cascades, free spins, bonus lines and special symbols,
// and the debris every explosion scatters) must keep paying the same coins, showing the
// same grids and asking the screen for the same things, and must leave the random
// stream where they left it before. The figures were recorded with the first shipped
// shuffle and evaluator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/Reel.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "engine/core/Random.h"
#include "tests/slot/MachineFixture.h"

namespace slottest {
namespace {

struct Fnv {
    uint64_t value = 1469598103934665603ull;
    void add(uint64_t x) {
        value ^= x;
        value *= 1099511628211ull;
    }
    void add(const std::string& text) {
        for (unsigned char c : text) add(static_cast<uint64_t>(c));
        add(static_cast<uint64_t>(0xFF));
    }
};

struct PinnedPlay {
    const char* name;
    bool busy;  // a machine of few symbols where free spins and bonus lines come often
    int paidSpins;
    double won;
    uint64_t grids, calls;
    uint32_t nextDraw;
    int coinShowers, freeSpinNotices, bonusGames, bigWins;
};

class SeededPlayTest : public MachineFixture, public ::testing::WithParamInterface<PinnedPlay> {
protected:
    void writeBusyMachine() {
        const std::vector<int> strip{0, 1, 1, 2, 2, 3, 3, 4, SymbolID::Bonus, SymbolID::Bonus, SymbolID::Scatter,
                                     5, 6, 7};
        writeMachine({strip, strip, strip, strip, strip}, 20,
                     {{0, {0, 2, 20, 50, 100}},
                      {1, {0, 0, 2, 5, 10}},
                      {2, {0, 0, 3, 8, 15}},
                      {3, {0, 0, 4, 10, 20}},
                      {4, {0, 0, 5, 12, 30}}});
        engine::Dictionary* special = SlotDataManager::shared()->getSpecialWinData();
        for (const char* kind : {"Chest", "Puzzle", "Exp", "BONUS"})
            special->dictionaryForKey(kind)->setString("10", "OpenProbability");
        ASSERT_TRUE(engine::plist::writeToFile(
            special, engine::FileUtils::shared().fullPathForFilename("SpecialWinData.plist")));
    }
};

TEST_P(SeededPlayTest, PaidSpinsKeepTheirCoinsGridsScreenCallsAndStream) {
    const PinnedPlay& pin = GetParam();
    if (pin.busy) writeBusyMachine();
    ASSERT_NE(openMachine(), nullptr);
    // The big-win banner closes as soon as it opens.
    screen_->onBigWin = [this] { slot_->changeState2(SlotBigWinOver); };
    User* user = Game::sharedGame()->getUser();
    const double startCoins = user->getUserCoins();
    Fnv grids, calls;
    int coinShowers = 0, freeSpinNotices = 0, bonusGames = 0, bigWins = 0;
    for (int spin = 0; spin < pin.paidSpins; ++spin) {
        ASSERT_EQ(slot_->getstate(), SlotIdle) << "spin " << spin;
        slot_->slotSpin();
        ASSERT_TRUE(runUntilIdle(600)) << "spin " << spin;
        for (int reel = 0; reel < 5; ++reel) {
            Reel* r = slot_->reelAt(reel);
            for (Symbol* s : {r->gettopSymbol(), r->getmiddleSymbol(), r->getbottomSymbol()})
                grids.add(static_cast<uint64_t>(s ? s->getID() + 1 : 0));
        }
        grids.add(static_cast<uint64_t>(user->getUserCoins()));
        for (const std::string& call : screen_->calls()) calls.add(call);
        coinShowers += screen_->countStartingWith("showCoinShower");
        freeSpinNotices += screen_->countStartingWith("notifactionFreeSpin");
        bonusGames += screen_->countStartingWith("pushBonusGame");
        bigWins += screen_->countStartingWith("showBigWin");
        screen_->clear();
    }
    const uint32_t nextDraw = engine::Random::next32();
    const double won = user->getUserCoins() - startCoins;
    EXPECT_EQ(won, pin.won);
    EXPECT_EQ(grids.value, pin.grids);
    EXPECT_EQ(calls.value, pin.calls);
    EXPECT_EQ(nextDraw, pin.nextDraw);
    EXPECT_EQ(coinShowers, pin.coinShowers);
    EXPECT_EQ(freeSpinNotices, pin.freeSpinNotices);
    EXPECT_EQ(bonusGames, pin.bonusGames);
    EXPECT_EQ(bigWins, pin.bigWins);
}

INSTANTIATE_TEST_SUITE_P(Machines, SeededPlayTest,
                         ::testing::Values(PinnedPlay{"shipped", false, 60, 5775, 17515260777017935298ull,
                                                      12403304922324483911ull, 263742691u, 28, 0, 0, 2},
                                           PinnedPlay{"busy", true, 40, -3310, 12035432298757031804ull,
                                                      8117806539503564156ull, 3349852729u, 19, 34, 16, 0}),
                         [](const ::testing::TestParamInfo<PinnedPlay>& run) { return std::string(run.param.name); });

}  // namespace
}  // namespace slottest
