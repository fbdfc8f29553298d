#include "Classes/lobby/LobbyStartup.h"

#include "Classes/core/GameStartup.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SoundSettings.h"
#include "engine/scene/Director.h"

void LobbyStartup::install() {
    GameStartup::hooks().runLobby = [] {
        // The music follows the setting when the lobby is shown; both volumes are set
        // before the first sound.
        SoundSettings::apply();
        engine::Director::shared().runWithScene(HomeLayer::scene());
    };
}
