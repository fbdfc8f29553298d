/*
 * Gives each test a slot machine running on a private copy of the shipped plists. SetUp restores
 * those files, points the file layer at them, resets the player and builds a scene with a
 * recording screen. A test may then rewrite the level data, after which openMachine() creates the
 * slot and steps the director until it is idle. Game, user and director are shared by the whole
 * process, so state left by one case has to be reset for the next.
 */
#include "tests/slot/MachineFixture.h"

#include <filesystem>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/slot/CraftedMachine.h"
#include "tests/support/TempDir.h"

namespace slottest {
namespace {

namespace fs = std::filesystem;

// Created on first use and kept until the program ends, so the paths handed to FileUtils stay the
// same from case to case.
testsupport::TempDir& worldDir() {
    static testsupport::TempDir dir;
    return dir;
}
std::string packagedDir() { return worldDir().str() + "res/iPhone/"; }

// Overwriting is what undoes a test's edits: a rewritten Slot1Data.plist is replaced by the
// shipped one.
void installShippedFiles() {
    fs::create_directories(packagedDir());
    fs::create_directories(worldDir().str() + "data");
    for (const auto& entry : fs::directory_iterator(fs::path(QUILL_SOURCE_DIR) / "iPhone"))
        if (entry.path().extension() == ".plist")
            fs::copy_file(entry.path(), packagedDir() + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
}

}  // namespace

void MachineFixture::SetUp() {
    installShippedFiles();
    engine::FileUtils& files = engine::FileUtils::shared();
    files.setResourceRoot(worldDir().str() + "res");
    files.setSearchPaths({"iPhone"});
    files.setWritablePath(worldDir().str() + "data");
    // Comes after the paths are set, so whatever the game loads on first use is looked up in the
    // temporary folders. The helpers below dereference the user without a check.
    ASSERT_NE(Game::sharedGame()->getUser(), nullptr);
    setMachineLevel(0);
    setPlayer(1e7, 100);
    User* user = Game::sharedGame()->getUser();
    user->setUserLevel(1);
    user->setUserExp(0);
    user->setisNeedLevelUp(false);
    user->setnumOfDiamond(0);

    engine::Director& director = engine::Director::shared();
    director.reset();
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    layer_ = engine::Node::create();
    scene->addChild(layer_.get());
    screen_ = std::make_unique<RecordingScreen>(layer_.get());
    // Seeded last, so random numbers drawn during the setup above don't shift the sequence a test
    // sees.
    engine::Random::seed(20240601);
}

// Releases in reverse order of dependence: the slot was given a raw pointer to the screen, and the
// screen one to the layer.
void MachineFixture::TearDown() {
    slot_ = nullptr;
    engine::Director::shared().reset();
    screen_.reset();
    layer_ = nullptr;
    installShippedFiles();
}

engine::Dictionary* MachineFixture::shippedSlotData() { return SlotDataManager::shared()->getSlotData(); }

// The file belongs to machine 1, the one openMachine() opens. A failed write ends this helper but
// not the calling test.
void MachineFixture::writeLevelData(engine::Dictionary* slotData) {
    ASSERT_TRUE(engine::plist::writeToFile(slotData, packagedDir() + "Slot1Data.plist"));
}

void MachineFixture::writeNoSpecialSymbols() {
    engine::Dictionary* special = SlotDataManager::shared()->getSpecialWinData();
    switchOffSpecialSymbols(special);
    ASSERT_TRUE(engine::plist::writeToFile(special, packagedDir() + "SpecialWinData.plist"));
}

// Replaces the reels, line count and pay table inside LEVEL and leaves its other keys as shipped.
// A pays entry {1, {0, 0, 5}} stores "5.000000" under "3inaR" for symbol 1.
void MachineFixture::writeMachine(const std::vector<std::vector<int>>& strips, int lines,
                                  const std::vector<std::pair<int, std::vector<double>>>& pays) {
    engine::Dictionary* root = shippedSlotData();
    engine::Dictionary* level = root->dictionaryForKey("LEVEL");
    setCraftedReels(level, strips, lines, pays);
    writeLevelData(root);
    writeNoSpecialSymbols();
}

// Level data has to be written before this call. The fixture keeps the reference, so the returned
// pointer is good until TearDown or the next openMachine().
Slot* MachineFixture::openMachine(PlayType playType) {
    slot_ = Slot::makeWithSlotLayer(screen_.get(), 1, playType);
    if (!slot_) return nullptr;
    slot_->loadAfterUIBuild();
    slot_->slotReadySpin();
    runUntilIdle(10);
    // Drops what opening the machine recorded, so a test sees just the calls its own actions
    // cause.
    screen_->clear();
    return slot_.get();
}

// Tests the condition before each step, so one that already holds costs no game time. The check
// after the loop covers the last step: with a step of 0.5 and a limit of 1, done() is asked at 0,
// 0.5 and 1.
bool MachineFixture::runUntil(const std::function<bool()>& done, double seconds) {
    engine::Director& director = engine::Director::shared();
    for (double t = 0; t < seconds; t += engine::Director::kFixedStep) {
        if (done()) return true;
        director.step(engine::Director::kFixedStep);
    }
    return done();
}

// Swaps in a whole new entry, which also sets the machine's experience back to 0.
void MachineFixture::setMachineLevel(int level) {
    User* user = Game::sharedGame()->getUser();
    engine::Dictionary* entry = engine::Dictionary::create();
    entry->setString(std::to_string(level), "SlotLevel");
    entry->setString("0", "SlotExp");
    user->getslotUpgradeArray()->replaceObjectAtIndex(0, entry);
}

void MachineFixture::setPlayer(double coins, int gems) {
    User* user = Game::sharedGame()->getUser();
    // Reaches the target by paying the difference: from 500 coins to 1e7 the payment is -9999500,
    // which raises the balance.
    user->payCoins(user->getUserCoins() - coins);
    user->setuserGems(gems);
}

}  // namespace slottest
