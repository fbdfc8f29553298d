/*
 * Brings the game up to an idle machine 1 for a test, gives the test ways to act on it, and clears
 * the shared state afterwards. SetUp() installs the scripted answers, hooks and exits first and
 * then runs the real start-up, which relies on them. The helpers find the slot screen anew in the
 * running scene at each call, so they still work after openCraftedMachine() has replaced that
 * scene. Waiting is done by advancing game time a frame at a time until the machine's state is
 * SlotIdle.
 */
#include "tests/slotscreen/SlotScreenFixture.h"

#include <filesystem>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameHostReports.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/User.h"
#include "Classes/lobby/LobbyStartup.h"
#include "Classes/slot/Reel.h"
#include "Classes/slot/Slot.h"
#include "Classes/slot/rules/SlotDataManager.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/store/RewardAD.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/FileUtils.h"
#include "engine/core/MainThread.h"
#include "engine/core/Plist.h"
#include "engine/scene/Director.h"
#include "host/SlotLauncher.h"
#include "tests/slot/CraftedMachine.h"

namespace slotscreentest {

void SlotScreenTest::SetUp() {
    uitest::UiTest::SetUp();
    host.answer("screenRatio", "16:9");
    host.answer("is_ad_loaded", "false");
    StoreEventHandler::setReceiver(&GameHostReports::shared());
    GameStartup::hooks().installPreloadedSlot = [] { installPreloadedSlot(); };
    LobbyStartup::install();
    host::SlotLauncher::install(1);
    // These lambdas hold the fixture's own pointer while the routes are static, so TearDown() has
    // to empty them before the fixture is destroyed.
    SlotLayer::routes() = {[this](int id) { lobbyVisits.push_back(id); }, [this](int win) { doubleUps.push_back(win); },
                           [this](int n) { bonusGames.push_back(n); }};
    RewardAD::sharedRewardAD()->setnoCoinSpinWatchADCount(0);
    engine::Director::shared().reset();
    GameStartup::applicationDidFinishLaunching();
    setPlayer(1e6, 100);
    advance(1.0 / 60);
    scene = engine::Director::shared().getRunningScene();
    ASSERT_NE(screen(), nullptr) << "start-up did not open machine 1";
    // A fatal failure in SetUp() makes gtest skip the test body, so tests may use slot() without
    // checking it first.
    ASSERT_TRUE(runUntilIdle(10)) << "the first draw did not land";
}

// The scenes go first, while the hooks and routes they might call still exist. The rest is
// process-wide state that would otherwise carry pointers to this test's machine and fixture into
// the next test.
void SlotScreenTest::TearDown() {
    engine::Director::shared().reset();
    Game::sharedGame()->setCurSlot(nullptr);
    Game::sharedGame()->setCurHomeLayer(nullptr);
    StoreEventHandler::setReceiver(nullptr);
    GameStartup::hooks() = {};
    SlotLayer::routes() = {};
    uitest::UiTest::TearDown();
}

SlotLayer* SlotScreenTest::screen() const {
    engine::Scene* running = engine::Director::shared().getRunningScene();
    return running ? dynamic_cast<SlotLayer*>(running->findDescendantByName("slotScreen")) : nullptr;
}

Slot* SlotScreenTest::slot() const {
    return screen() ? screen()->getslot() : nullptr;
}

User* SlotScreenTest::user() const {
    return Game::sharedGame()->getUser();
}

// Reaches the wanted amounts by adding the difference, which may be negative: a player with 100
// gems who should have 4 gets addGems(-96). A pending level-up is dropped too, so that it can't
// show up in a later spin.
void SlotScreenTest::setPlayer(double coins, int gems) {
    User* player = user();
    player->earnCoins(coins - player->getUserCoins());
    player->addGems(gems - player->getGems());
    player->setisNeedLevelUp(false);
    if (screen()) screen()->updateUI();
}

void SlotScreenTest::press(const std::string& name) {
    engine::Node* running = engine::Director::shared().getRunningScene();
    engine::Node* target = running ? running->findDescendantByName(name) : nullptr;
    ASSERT_NE(target, nullptr) << "no node named " << name;
    const engine::Rect box = target->getWorldBoundingBox();
    tap({box.midX(), box.midY()});
}

// Looks at the state before advancing, so a machine that is already idle returns true with no time
// passing; start the spin before calling this. The check after the loop catches a machine that
// became idle in the very last frame.
bool SlotScreenTest::runUntilIdle(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
        if (slot() && slot()->getstate() == SlotIdle) return true;
        advance(1.0 / 60);
    }
    return slot() && slot()->getstate() == SlotIdle;
}

void SlotScreenTest::finishAdvert(bool completed) {
    testsupport::ScriptedHost::sendReport("watchAdComplete", completed ? "true" : "false");
    // Runs what the report left on the main-thread queue now, so the caller can check the outcome
    // on its next line.
    engine::MainThreadQueue::shared().drain();
}

void SlotScreenTest::shot(const std::string& name) {
    const std::filesystem::path dir = QUILL_SLOTSCREEN_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    engine::Director& director = engine::Director::shared();
    // The renderer is lent for this one drawing and taken away again, so frames advanced later run
    // without it.
    director.setRenderer(&canvas->renderer());
    director.drawScene();
    director.setRenderer(nullptr);
    EXPECT_TRUE(canvas->renderer().writePng((dir / (name + ".png")).string())) << name;
}

void SlotScreenTest::openCraftedMachine(const std::vector<std::vector<int>>& strips, int lines,
                                        const std::vector<std::pair<int, std::vector<double>>>& pays) {
    const std::string overlay = writable.file("overlay");
    std::filesystem::create_directories(overlay);
    engine::Dictionary* root = SlotDataManager::shared()->getSlotData();
    ASSERT_NE(root, nullptr);
    engine::Dictionary* level = root->dictionaryForKey("LEVEL");
    // Changes the loaded dictionary in place; the file written from it below is what the new visit
    // finds first.
    slottest::setCraftedReels(level, strips, lines, pays);
    ASSERT_TRUE(engine::plist::writeToFile(root, overlay + "/Slot1Data.plist"));
    engine::Dictionary* special = SlotDataManager::shared()->getSpecialWinData();
    ASSERT_NE(special, nullptr);
    slottest::switchOffSpecialSymbols(special);
    ASSERT_TRUE(engine::plist::writeToFile(special, overlay + "/SpecialWinData.plist"));

    engine::FileUtils& files = engine::FileUtils::shared();
    std::vector<std::string> paths = files.getSearchPaths();
    // A second call in the same test finds the overlay already in front and doesn't add it twice.
    if (paths.empty() || paths.front() != overlay) paths.insert(paths.begin(), overlay);
    files.setSearchPaths(paths);
    engine::Director::shared().replaceScene(SlotLayer::scene(PlayTypeNormal, 1));
    advance(1.0 / 60);
    // The base fixture's scene pointer still names the replaced scene until it is set again here.
    scene = engine::Director::shared().getRunningScene();
    ASSERT_NE(screen(), nullptr);
    ASSERT_TRUE(runUntilIdle(10)) << "the crafted machine's first draw did not land";
}

// Needs an open machine. Reel r and row w are at index 3 * r + w, so the middle of the third reel
// is ids[7]; a position with no symbol gives -1.
std::vector<int> SlotScreenTest::grid() const {
    std::vector<int> ids;
    for (int r = 0; r < 5; ++r) {
        const Reel* reel = slot()->reelAt(r);
        for (const Symbol* symbol : {reel->gettopSymbol(), reel->getmiddleSymbol(), reel->getbottomSymbol()})
            ids.push_back(symbol ? symbol->getID() : -1);
    }
    return ids;
}

}  // namespace slotscreentest
