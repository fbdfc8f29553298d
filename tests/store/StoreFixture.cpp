/*
 * Connects the store tests to the game, so that a host report sent by a test takes effect before
 * the call returns.
 */
#include "tests/store/StoreFixture.h"

#include "Classes/core/Game.h"
#include "Classes/core/GameHostReports.h"
#include "Classes/store/InAppPurchase.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/MainThread.h"

namespace storetest {

void RecordingLobby::refreshTopUIOnly() {
    coinsAtRefresh.push_back(Game::sharedGame()->getUser()->getUserCoins());
}

void StoreTest::SetUp() {
    uitest::UiTest::SetUp();
    StoreEventHandler::setReceiver(&GameHostReports::shared());
    InAppPurchase::sharedInAppPurchase();
    Game::sharedGame()->setCurHomeLayer(&lobby);
}

void StoreTest::TearDown() {
    // The lobby is a member of the test, so the game must drop its pointer before the test object
    // is destroyed.
    Game::sharedGame()->setCurHomeLayer(nullptr);
    StoreEventHandler::setReceiver(nullptr);
    uitest::UiTest::TearDown();
}

void StoreTest::report(const std::string& command, const std::string& parameter) {
    testsupport::ScriptedHost::sendReport(command, parameter);
    // Runs what the report queued for the main thread, so the caller can check the result at once.
    engine::MainThreadQueue::shared().drain();
}

}  // namespace storetest
