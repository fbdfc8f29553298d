/*
 * Prepares a mini-game test and steers it from outside the game. SetUp gives the player 100000
 * coins and no gems and connects the report receiver; a test then scripts random numbers and
 * advert outcomes before the press that uses them. An advert's result waits in the main thread's
 * queue until deliverReports drains it. push points `scene` at the game, while slotScreen keeps
 * the scene below for backOnSlotScreen.
 */
#include "tests/minigames/MiniGameFixture.h"

#include <filesystem>

#include "Classes/core/Game.h"
#include "Classes/core/GameHostReports.h"
#include "bridge/StoreEventHandler.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"

namespace minigametest {

void MiniGameTest::SetUp() {
    uitest::UiTest::SetUp();
    StoreEventHandler::setReceiver(&GameHostReports::shared());
    // The offer pictures are loaded once per process; the fixture empties the cache.
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile("RewardADTipsLayer.plist");
    setAdvertReady(false);
    setPlayer(100000, 0);
    slotScreen = scene;
}

// The random source set by scriptRandom captures this fixture, so it is removed before the fixture
// goes away.
void MiniGameTest::TearDown() {
    engine::Random::setSource({});
    StoreEventHandler::setReceiver(nullptr);
    uitest::UiTest::TearDown();
}

User& MiniGameTest::user() {
    return *Game::sharedGame()->getUser();
}

void MiniGameTest::setPlayer(double coins, int gems) {
    // Adds the difference, which is negative when the balance has to fall: from 100000 to 1000 it
    // is -99000.
    user().earnCoins(coins - user().getUserCoins());
    user().addGems(gems - user().getGems());
}

void MiniGameTest::setAdvertReady(bool ready) {
    host.answer("is_ad_loaded", ready ? "true" : "false");
}

void MiniGameTest::setAdvertOutcome(bool completed) {
    host.react("watchRewardAD", [completed](const testsupport::ScriptedHost::Call&) {
        testsupport::ScriptedHost::sendReport("watchAdComplete", completed ? "true" : "false");
    });
}

void MiniGameTest::scriptRandom(std::deque<uint32_t> numbers) {
    scripted_ = std::move(numbers);
    // Past the script the numbers go on from a generator of their own.
    engine::Random::setSource([this, fallback = uint32_t{12345}]() mutable {
        if (!scripted_.empty()) {
            const uint32_t next = scripted_.front();
            scripted_.pop_front();
            return next;
        }
        // The product wraps at 32 bits. The low bits of such a generator repeat after short
        // periods, so the shift drops them.
        fallback = fallback * 1664525u + 1013904223u;
        return fallback >> 8;
    });
}

void MiniGameTest::push(engine::Scene* game) {
    ASSERT_NE(game, nullptr);
    engine::Director::shared().pushScene(game);
    advance(1.0 / 60);
    scene = game;
}

bool MiniGameTest::backOnSlotScreen() const {
    return engine::Director::shared().getRunningScene() == slotScreen;
}

void MiniGameTest::deliverReports() {
    engine::MainThreadQueue::shared().drain();
    advance(1.0 / 60);
}

bool MiniGameTest::shown(const std::string& name) {
    engine::Node* node = find(name);
    return node && node->isVisibleOnScreen();
}

void MiniGameTest::shot(const std::string& name) {
    const std::filesystem::path dir = QUILL_MINIGAMES_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    engine::Director& director = engine::Director::shared();
    // The renderer is attached for this one picture and taken off again, so later frames run
    // without drawing.
    director.setRenderer(&canvas->renderer());
    director.drawScene();
    director.setRenderer(nullptr);
    EXPECT_TRUE(canvas->renderer().writePng((dir / (name + ".png")).string())) << name;
}

}  // namespace minigametest
