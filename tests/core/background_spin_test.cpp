// Going to the background in the middle of a real spin: what the machine already
// charged (the bet, the experience, the bet statistics) is on disk at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slot/SlotScreen.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/ScriptedHost.h"

namespace {

using coretest::GameDirs;

// A slot screen that shows nothing: the spin runs on its node and nothing else.
class SilentScreen : public SlotScreen {
public:
    explicit SilentScreen(engine::Node* node) : node_(node) {}
    engine::Node* getSlotScreenNode() override { return node_; }
    void slotSpinDisableButtons() override {}
    void slotSpinOverEnableButtons() override {}
    void doubleButtonActive() override {}
    void doubleButtonDeactive() override {}
    void updateUI() override {}
    void animationLevelStarRotate() override {}
    void setSpinBoosterIcon(BoosterType) override {}
    void showBuyGemsTips() override {}
    void popWatchADTips() override {}
    void actionBuyCoin() override {}
    void levelUp(int, double, int) override {}
    void showSlotLevelupDialog() override {}
    void showAreYouQuit() override {}
    void notifactionFreeSpin(int) override {}
    void closeNotification() override {}
    void showFloatingText(const std::string&) override {}
    bool canOfferCoinsAdvert() override { return false; }
    void reportSpinToHost() override {}
    void showCoinShower(int) override {}
    void showFiveInARow() override {}
    void showBigWin(double) override {}
    void pushBonusGame(int) override {}
    void leaveMachine(int) override {}
    float getPlayAreaOffsetX() override { return 0; }
    engine::Vec2 getSpinButtonPosition() override { return {1000, 60}; }
    engine::Vec2 getLevelStarPosition() override { return {80, 600}; }
    void playMachineEffect(const std::string&) override {}
    void playEffect(const std::string&) override {}

private:
    // Not owned: the test's RefPtr is declared before the screen and so keeps the node alive
    // longer than this pointer is held.
    engine::Node* node_;
};

// Two processes share one directory. The first is sent to the background with the reels still
// moving, and the second knows nothing but what it loads from disk. The expected numbers travel
// through a file, because a forked child cannot change the parent's variables.
TEST(BackgroundDuringASpin, KeepsWhatTheRunningSpinHasCharged) {
    GameDirs dirs;
    // The machine needs the whole shipped configuration, not only the collections.
    for (const char* name : {"Slot1Data.plist", "MatchModeData.plist", "SpecialWinData.plist"})
        std::filesystem::copy_file(std::filesystem::path(QUILL_PACKAGED_DIR) / name, dirs.packaged() + name,
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        testsupport::ScriptedHost host;
        // A fixed seed gives the engine's generator the same sequence on every run.
        engine::Random::seed(4242);
        engine::Director& director = engine::Director::shared();
        engine::Scene* scene = engine::Scene::create();
        director.runWithScene(scene);
        engine::RefPtr<engine::Node> layer = engine::Node::create();
        scene->addChild(layer.get());
        SilentScreen screen(layer.get());

        User* user = Game::sharedGame()->getUser();
        engine::RefPtr<Slot> slot = Slot::makeWithSlotLayer(&screen, 1, PlayTypeNormal);
        ASSERT_NE(slot.get(), nullptr);
        slot->slotReadySpin();
        // Up to 600 frames of 1/60 second, ten simulated seconds, are allowed for the machine to
        // settle. The cap turns a machine that stays busy into a failed assertion instead of an
        // endless loop.
        for (int frame = 0; frame < 600 && slot->getstate() != SlotIdle; ++frame) director.step(1.0f / 60);
        ASSERT_EQ(slot->getstate(), SlotIdle);

        // Read once the machine is idle and just before the spin, so that the difference measured
        // below is the bet alone.
        const double before = user->getUserCoins();
        slot->slotSpin();
        director.step(1.0f / 60);  // the reels are still on their way
        ASSERT_NE(slot->getstate(), SlotIdle);
        const double bet = slot->getTotalBet();
        ASSERT_GT(bet, 0);
        // The whole bet is gone and no win has been added yet: with 6000 coins and a bet of 100
        // this would be 5900.
        EXPECT_EQ(user->getUserCoins(), before - bet);

        GameStartup::applicationDidEnterBackground();
        // The writable path ends in "data/", so "../" puts the file in the temporary root, outside
        // the directory the game uses for its own data. Both amounts are written as whole numbers
        // separated by a space, such as "5900 100".
        coretest::writeFile(dirs.writable() + "../expected.txt", std::to_string(static_cast<long long>(before - bet)) +
                                                                     " " + std::to_string(static_cast<long long>(bet)));
        // Drops the test's reference before the director is reset, so the slot is not held past
        // the scene it ran in.
        slot = nullptr;
        director.reset();
    }));
    const std::string expected = coretest::readFile(dirs.writable() + "../expected.txt");
    // readFile gives an empty string for a file it cannot open, so this also catches a first
    // process that wrote nothing.
    ASSERT_FALSE(expected.empty());
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        User* user = Game::sharedGame()->getUser();
        long long coins = 0, bet = 0;
        ASSERT_EQ(std::sscanf(expected.c_str(), "%lld %lld", &coins, &bet), 2);
        EXPECT_EQ(user->getUserCoins(), coins);
        // The first process began with a new profile, so the bet total and the experience both
        // consist of this single bet: a bet of 100 gives 100 in each.
        EXPECT_EQ(user->gettotalBetCoins(), bet);
        EXPECT_EQ(user->getUserExp(), bet);
    }));
}

}  // namespace
