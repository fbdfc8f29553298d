#include "host/GameHost.h"

#include "Classes/CommonUtility.h"
#include "Classes/GameNetworking.h"
#include "Classes/GameStartup.h"
#include "Classes/SlotUpdate.h"
#include "bridge/HostCalls.h"
#include "engine/core/SettingsStore.h"

namespace host {
namespace {

// Addresses given on the command line become the stored settings, so a later
// start without the option keeps talking to the same servers.
void storeServerSettings(const HostOptions& options) {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    if (!options.contentUrl.empty()) store.setStringForKey(GameNetworking::kContentUrlKey, options.contentUrl);
    if (!options.caFile.empty()) store.setStringForKey(GameNetworking::kCaFileKey, options.caFile);
}

void installStartupParts() {
    GameStartup::Hooks& hooks = GameStartup::hooks();
    hooks.installPreloadedSlot = [] { installPreloadedSlot(); };
    hooks.requestSlotList = [] { SlotUpdate::sharedSlotUpdate()->getSlotlist(); };
}

}  // namespace

void attachGame(DesktopPlatform& platform, DesktopHost& desktop, const HostOptions& options) {
    desktop.setHeadless(platform.isHeadless());
    desktop.setQuitHandler([&platform] { platform.requestQuit(); });
    HostCalls::setHost(&desktop);

    storeServerSettings(options);
    installStartupParts();

    LifecycleHooks& hooks = platform.hooks();
    hooks.launch = [] { GameStartup::applicationDidFinishLaunching(); };
    hooks.background = [] { GameStartup::applicationDidEnterBackground(); };
    hooks.foreground = [] { GameStartup::applicationWillEnterForeground(); };
    // The platform gives the back key to the game's keypad delegate itself, which
    // sends "keybackclicked"; the desktop host then asks whether to quit.
    hooks.backKey = nullptr;
}

}  // namespace host
