#pragma once
// The game on the desktop platform: the desktop host's answers to the game's commands
// (with the sandbox store and the simulated advert network behind them), the settings
// the command line overrides, the parts of the game that plug into the start-up
// sequence, and the lifecycle events.
#include <memory>
#include <string>

#include "host/DesktopAds.h"
#include "host/DesktopHost.h"
#include "host/DesktopPlatform.h"
#include "host/DesktopStore.h"
#include "host/HostOptions.h"

namespace host {

class GameHost {
public:
    // Wires the game onto the platform; call before DesktopPlatform::launch(). Nothing
    // (with `error` set) for an option value the host does not know. The result must
    // live as long as the platform runs.
    static std::unique_ptr<GameHost> attach(DesktopPlatform& platform, const HostOptions& options,
                                            std::string& error);
    // The absolute path of a readable file; false with `error` for none.
    [[nodiscard]] static bool absoluteFile(const std::string& path, std::string& absolute, std::string& error);

private:
    GameHost(const HostOptions& options, DesktopStore::Decision decision, DesktopAds::Supply supply, bool headless);

    DesktopHost desktop_;
    DesktopStore store_;
    DesktopAds ads_;
};

}  // namespace host
