#include "host/GameHost.h"

#include <filesystem>
#include <fstream>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/GameNetworking.h"
#include "Classes/content/SlotUpdate.h"
#include "Classes/core/GameStartup.h"
#include "Classes/lobby/LobbyStartup.h"
#include "Classes/store/InAppPurchase.h"
#include "Classes/store/RewardAD.h"
#include "Classes/tournament/TournamentStartup.h"
#include "Classes/ui/UtilityTools.h"
#include "bridge/HostCalls.h"
#include "engine/core/SettingsStore.h"
#include "host/SlotLauncher.h"

namespace host {
namespace {

// Addresses given on the command line become the stored settings, so a later
// start without the option keeps talking to the same servers. The certificate file is
// kept as an absolute path: a later start from another folder must find it too.
void storeServerSettings(const HostOptions& options, const std::string& caFile) {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    if (!options.contentUrl.empty()) store.setStringForKey(GameNetworking::kContentUrlKey, options.contentUrl);
    if (!caFile.empty()) store.setStringForKey(GameNetworking::kCaFileKey, caFile);
    if (!options.tournamentUrl.empty())
        store.setStringForKey(GameNetworking::kTournamentUrlKey, options.tournamentUrl);
}

void installStartupParts(const HostOptions& options) {
    GameStartup::Hooks& hooks = GameStartup::hooks();
    hooks.setFullScreenOffsetX = UtilityTools::setAndroidFullScreenOffX;
    hooks.installPreloadedSlot = [] { installPreloadedSlot(); };
    hooks.requestSlotList = [] { SlotUpdate::sharedSlotUpdate()->getSlotlist(); };
    LobbyStartup::install();
    // After the lobby: --slot puts its machine in the lobby's place.
    SlotLauncher::install(options.slot);
    TournamentStartup::installHooks();
}

}  // namespace

bool GameHost::absoluteFile(const std::string& path, std::string& absolute, std::string& error) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec || !std::filesystem::is_regular_file(full, ec)) {
        error = "no file " + path;
        return false;
    }
    std::ifstream readable(full, std::ios::binary);
    if (!readable) {
        error = "cannot read " + full.string();
        return false;
    }
    absolute = full.lexically_normal().string();
    return true;
}

GameHost::GameHost(const HostOptions& options, DesktopStore::Decision decision, DesktopAds::Supply supply,
                   bool headless)
    : desktop_(options.screen), store_(decision, !headless), ads_(supply, headless) {}

std::unique_ptr<GameHost> GameHost::attach(DesktopPlatform& platform, const HostOptions& options, std::string& error) {
    const bool headless = platform.isHeadless();
    // With a window the sandbox store asks the player; headless, --store answers (or,
    // with "ask", puts the same question for a script to answer).
    DesktopStore::Decision decision = DesktopStore::Decision::Cancel;
    if (!options.store.empty() && !DesktopStore::parseDecision(options.store, decision)) {
        error = "--store takes confirm, cancel or ask, not '" + options.store + "'";
        return nullptr;
    }
    if (!headless) decision = DesktopStore::Decision::Ask;
    DesktopAds::Supply supply = DesktopAds::Supply::Ready;
    if (!options.ads.empty() && !DesktopAds::parseSupply(options.ads, supply)) {
        error = "--ads takes ready, never or flaky, not '" + options.ads + "'";
        return nullptr;
    }

    std::string caFile;
    if (!options.caFile.empty() && !GameHost::absoluteFile(options.caFile, caFile, error)) {
        error = "--ca-file: " + error;
        return nullptr;
    }

    std::unique_ptr<GameHost> game(new GameHost(options, decision, supply, headless));
    DesktopHost& desktop = game->desktop_;
    desktop.setHeadless(headless);
    desktop.setQuitHandler([&platform] { platform.requestQuit(); });
    desktop.setStore(&game->store_);
    desktop.setAds(&game->ads_);
    HostCalls::setHost(&desktop);

    storeServerSettings(options, caFile);
    installStartupParts(options);

    LifecycleHooks& hooks = platform.hooks();
    hooks.launch = [] {
        GameStartup::applicationDidFinishLaunching();
        // The catalogue and the advert coordinator take the host's reports from now on.
        InAppPurchase::sharedInAppPurchase();
        RewardAD::sharedRewardAD();
    };
    hooks.background = [] { GameStartup::applicationDidEnterBackground(); };
    hooks.foreground = [] { GameStartup::applicationWillEnterForeground(); };
    // The platform gives the back key to the game's keypad delegate itself, which
    // sends "keybackclicked"; the desktop host then asks whether to quit.
    hooks.backKey = nullptr;
    return game;
}

}  // namespace host
