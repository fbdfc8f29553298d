#include "Classes/core/GameStartup.h"

#include <curl/curl.h>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/GameHostReports.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/MyKeypadDelegate.h"
#include "Classes/core/SaveAppData.h"
#include "bridge/StoreController.h"
#include "bridge/StoreEventHandler.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/scene/Director.h"

namespace {

ScreenShape& chosenShape() {
    static ScreenShape shape;
    return shape;
}

// A step that a later part of the game provides; until it is plugged in, the start
// goes on without it and says so.
void runHook(const std::function<void()>& hook, const char* step) {
    if (hook) {
        hook();
    } else {
        engine::log("GameStartup: %s is not part of this build yet; skipped", step);
    }
}

}  // namespace

GameStartup::Hooks& GameStartup::hooks() {
    static Hooks instance;
    return instance;
}

const ScreenShape& GameStartup::screenShape() {
    return chosenShape();
}

bool GameStartup::applicationDidFinishLaunching() {
    // The package downloads use libcurl from worker threads: initialise it once, here.
    curl_global_init(CURL_GLOBAL_ALL);

    // The host's store bridge, and where its reports go.
    StoreEventHandler::setReceiver(&GameHostReports::shared());
    StoreController::initialize(true);

    // The surface belongs to the director (the host attached it); the screen shape
    // picks the design resolution and the play-area offset before any screen is built.
    engine::Director& director = engine::Director::shared();
    std::string ratio = StoreController::easyJavaStringCall("screenRatio");
    engine::log("GameStartup::applicationDidFinishLaunching screenRatio:%s", ratio.c_str());
    chosenShape() = ScreenShape::fromAnswer(ratio);
    if (chosenShape().hasDesignResolution)
        director.setDesignResolutionSize({chosenShape().designWidth, chosenShape().designHeight});
    if (hooks().setFullScreenOffsetX) hooks().setFullScreenOffsetX(chosenShape().fullScreenOffsetX);

    // No frame statistics are drawn by this engine; the frame interval is 1/60 s.
    director.setAnimationInterval(1.0 / 60);

    // The value store the profile load reads through.
    SaveAppData::init();

    // The context loads the profile; the registry then writes its file so that the
    // writable copy always carries the lobby's base order.
    Game* game = Game::sharedGame();
    GameDataManager::sharedGameDataManager()->flush();

    // Packaged resources live under "iPhone".
    game->setbaseDirectory(engine::String::create("iPhone"));
    engine::FileUtils::shared().setSearchPaths({"iPhone"});

    // Content, lobby and tournament steps; none of them waits for the network.
    runHook(hooks().installPreloadedSlot, "the preloaded machines' install");
    runHook(hooks().requestSlotList, "the slot-list request");
    runHook(hooks().runLobby, "the lobby");
    if (game->getUser()->getisNeedUploadMatchScore())
        runHook(hooks().uploadMatchScoreAtLaunch, "the pending Lucky Mode report");
    runHook(hooks().getMatchWinData, "the last tournament result");

    // The host may have work waiting; the back key goes to the host from now on.
    StoreController::easyJavaCall("checkservercmd");
    director.getKeypadDispatcher().addDelegate(MyKeypadDelegate::create());
    return true;
}

void GameStartup::applicationDidEnterBackground() {
    engine::Director::shared().pause();
    // Whatever a running spin has charged or paid so far is kept: the process may not
    // come back from the background.
    Game::sharedGame()->save();
    engine::AudioEngine::shared().pauseBackgroundMusic();
}

void GameStartup::applicationWillEnterForeground() {
    engine::Director::shared().resume();
    engine::AudioEngine::shared().resumeBackgroundMusic();
    StoreController::easyJavaCall("checkservercmd");
    if (LobbyOnScreen* home = Game::sharedGame()->getCurHomeLayer()) home->refreshBonusClick();
}
