#include "host/SlotLauncher.h"

#include <charconv>
#include <functional>

#include "Classes/GameDataManager.h"
#include "Classes/GameStartup.h"
#include "Classes/LoadingLayer.h"
#include "Classes/SlotEnums.h"
#include "Classes/SlotLayer.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace host {

bool SlotLauncher::takeSlotOption(std::vector<std::string>& args, std::optional<int>& slotID, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--slot") continue;
        if (i + 1 >= args.size()) {
            error = "--slot needs a machine number";
            return false;
        }
        const std::string& text = args[i + 1];
        int value = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (status != std::errc() || end != text.data() + text.size() || value < 1) {
            error = "--slot takes a machine number from 1, not \"" + text + "\"";
            return false;
        }
        slotID = value;
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        --i;
    }
    return true;
}

void SlotLauncher::install(std::optional<int> slotID) {
    LoadingLayer::setSlotSceneMaker(
        [](int playType, int id) { return SlotLayer::scene(static_cast<PlayType>(playType), id); });
    if (!slotID) return;
    std::function<void()> lobby = GameStartup::hooks().runLobby;
    const int id = *slotID;
    GameStartup::hooks().runLobby = [lobby, id] {
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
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
