/*
 * Brings the real start-up sequence up under a scripted host, so each lobby test drives the actual
 * home screen. SetUp installs the host answers, store receiver and start-up hooks, and startGame
 * then launches the game and runs one frame. The lookups go through the Game and Director
 * singletons on each call, so they follow a home screen that is replaced later. TearDown has to
 * undo that shared state, or it would leak into the next test.
 */
#include "tests/lobby/LobbyFixture.h"

#include <filesystem>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/SlotUpdate.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/GameHostReports.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/LobbyStartup.h"
#include "Classes/lobby/SlotCard.h"
#include "Classes/lobby/SlotScrollView.h"
#include "Classes/store/InAppPurchase.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/MainThread.h"
#include "engine/core/Value.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace lobbytest {

void LobbyTest::SetUp() {
    uitest::UiTest::SetUp();
    // Must be in place before startGame; a test wanting another screen answers again between the
    // two.
    host.answer("screenRatio", "16:9");
    StoreEventHandler::setReceiver(&GameHostReports::shared());
    GameStartup::hooks().installPreloadedSlot = [] { installPreloadedSlot(); };
    LobbyStartup::install();
}

void LobbyTest::TearDown() {
    // The scenes go first, while the home pointer, receiver and hooks they may use are still set.
    engine::Director::shared().reset();
    Game::sharedGame()->setCurHomeLayer(nullptr);
    StoreEventHandler::setReceiver(nullptr);
    GameStartup::hooks() = {};
    uitest::UiTest::TearDown();
}

void LobbyTest::startGame() {
    // Starts from an empty director, so the scene read at the end belongs to this launch.
    engine::Director::shared().reset();
    GameStartup::applicationDidFinishLaunching();
    InAppPurchase::sharedInAppPurchase();
    advance(1.0 / 60);
    scene = engine::Director::shared().getRunningScene();
}

HomeLayer* LobbyTest::home() const {
    return dynamic_cast<HomeLayer*>(Game::sharedGame()->getCurHomeLayer());
}

SlotCard* LobbyTest::card(int slotID) const {
    HomeLayer* lobby = home();
    return lobby && lobby->getSlotScrollView() ? lobby->getSlotScrollView()->cardFor(slotID) : nullptr;
}

User* LobbyTest::user() const {
    return Game::sharedGame()->getUser();
}

void LobbyTest::useMachines(int count, const std::vector<int>& limited) {
    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    // Starts after the machines already registered, so none is added twice: with two known and a
    // count of 5, only 3, 4 and 5 are added.
    for (int n = registry->getSlotlistCount() + 1; n <= count; ++n)
        registry->addItem2GameData(n, false, false, false, false, false, "", "");
    auto* order = engine::Array::create();
    for (int n = 1; n <= count; ++n) {
        auto* entry = engine::Dictionary::create();
        entry->setString(std::to_string(n), "slotID");
        order->addObject(entry);
    }
    registry->addSlotBaseOrder(order);
    auto* limitedOrder = engine::Array::create();
    for (int n : limited) {
        auto* entry = engine::Dictionary::create();
        entry->setString(std::to_string(n), "slotID");
        limitedOrder->addObject(entry);
    }
    registry->addSlotLimitedUnlockOrder(limitedOrder);
    Game::sharedGame()->loadSlotColletionData();
    // Before startGame there is no carousel to rebuild, and only the data changes.
    if (home()) home()->updateUI();
}

engine::Node* LobbyTest::node(const std::string& name) const {
    engine::Scene* running = engine::Director::shared().getRunningScene();
    return running ? running->findDescendantByName(name) : nullptr;
}

void LobbyTest::tapNode(const std::string& name) {
    engine::Node* target = node(name);
    // A fatal assertion leaves only this helper, so the calling test runs on after a missing node.
    ASSERT_NE(target, nullptr) << "no node named " << name;
    const engine::Rect box = target->getWorldBoundingBox();
    tap({box.midX(), box.midY()});
}

void LobbyTest::screenshotLobby(const std::string& name) {
    const std::filesystem::path dir = QUILL_LOBBY_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    engine::Director& director = engine::Director::shared();
    // The renderer is attached for this single draw and detached again before the file is written.
    director.setRenderer(&canvas->renderer());
    director.drawScene();
    director.setRenderer(nullptr);
    EXPECT_TRUE(canvas->renderer().writePng((dir / (name + ".png")).string())) << name;
}

}  // namespace lobbytest
