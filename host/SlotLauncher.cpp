/*
 * Connects the machine screen to the game through two replaceable functions: the loading screen's
 * scene maker, which is set on every call, and the start-up's runLobby hook, replaced only when a
 * machine was asked for.
 */
#include "host/SlotLauncher.h"

#include <functional>

#include "Classes/core/GameDataManager.h"
#include "Classes/core/GameStartup.h"
#include "Classes/lobby/LoadingLayer.h"
#include "Classes/lobby/SoundSettings.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace host {

void SlotLauncher::install(std::optional<int> slotID) {
    LoadingLayer::setSlotSceneMaker(
        [](int playType, int id) { return SlotLayer::scene(static_cast<PlayType>(playType), id); });
    if (!slotID) return;
    // Copied before the hook is overwritten; reading the hook later would make the fallback call
    // itself.
    std::function<void()> lobby = GameStartup::hooks().runLobby;
    const int id = *slotID;
    GameStartup::hooks().runLobby = [lobby, id] {
        // The machine plays at the player's volumes from its first sound, as the lobby does.
        SoundSettings::apply();
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        // A missing registry, an uninstalled machine and a scene that could not be made all end in
        // the lobby.
        engine::Scene* scene =
            registry && registry->getisInstalledWithID(id) ? SlotLayer::scene(PlayTypeNormal, id) : nullptr;
        if (scene) {
            engine::Director::shared().runWithScene(scene);
            return;
        }
        engine::log("SlotLauncher::install machine %d is not installed; the lobby opens instead", id);
        if (lobby) lobby();
    };
}

}  // namespace host
