#include "Classes/lobby/LobbyStartup.h"

#include "Classes/core/GameStartup.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/HomeLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"

void LobbyStartup::install() {
    GameStartup::hooks().runLobby = [] {
        // The music follows the setting when the lobby is shown; effects need their
        // volume set before the first sound.
        if (ZephConfig::sharedConfig()->getEffectOff()) engine::AudioEngine::shared().setEffectsVolume(0);
        engine::Director::shared().runWithScene(HomeLayer::scene());
    };
}
