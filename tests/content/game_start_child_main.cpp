// content_game_start_child: one start of the game for the content tests (see
// GameStartChild.h). The options come on the command line as runStart writes
// them; the report goes to the file named by --report. Exits 0 once the report is
// written, 2 for arguments it does not understand.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/GameNetworking.h"
#include "Classes/content/SlotUpdate.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/core/User.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/SettingsStore.h"
#include "engine/net/TransferPolicy.h"
#include "engine/scene/Director.h"
#include "tests/content/GameStartChild.h"
#include "tests/support/LoopbackServer.h"

namespace {

using testsupport::PlayerStep;
using testsupport::StartOptions;

// Log lines come from transfer workers too.
std::mutex eventsMutex;
std::vector<std::string> events;

void recordEvent(const std::string& event) {
    std::lock_guard lock(eventsMutex);
    events.push_back(event);
}

// The lobby as the updater sees it: every call is recorded.
class RecordingLobby : public LobbyOnScreen, public SlotUpdate::SlotCardView {
public:
    void updateUI() override { recordEvent("lobby updateUI"); }
    void refreshTopUIOnly() override {}
    void refreshBonusClick() override {}
    void reloadSlotCard(int slotID) override { recordEvent("lobby reloadSlotCard " + std::to_string(slotID)); }
    void setSlotDownloadProgress(int slotID, int percent) override {
        recordEvent("lobby progress " + std::to_string(slotID) + " " + std::to_string(percent));
    }
    void showSlotDownloadFailed(int slotID) override { recordEvent("lobby downloadFailed " + std::to_string(slotID)); }
};

// Far more than any update here needs; the parent's own limit is longer still.
constexpr std::chrono::seconds kIdleLimit{20};

// Frames as the game runs them: the main-thread queue, then timers, then the
// autorelease pool, each step with the real time since the last.
void runUntilIdle() {
    SlotUpdate* updater = SlotUpdate::sharedSlotUpdate();
    engine::Scheduler& scheduler = engine::Director::shared().getScheduler();
    auto last = std::chrono::steady_clock::now();
    const auto deadline = last + kIdleLimit;
    while (updater->isBusy()) {
        const auto now = std::chrono::steady_clock::now();
        if (now > deadline) {
            recordEvent("updater still busy");
            break;
        }
        scheduler.update(std::chrono::duration<float>(now - last).count());
        scheduler.endFrame();
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Progress reports posted just before the end still run.
    while (engine::MainThreadQueue::shared().drain() > 0) {
    }
}

void play(const PlayerStep& step) {
    SlotUpdate* updater = SlotUpdate::sharedSlotUpdate();
    switch (step.kind) {
        case PlayerStep::Kind::Tap:
            updater->downloadSlotWithID(step.number);
            break;
        case PlayerStep::Kind::LevelUp:
            Game::sharedGame()->getUser()->setUnLockLevel(step.number);
            updater->downloadSlots();
            break;
        case PlayerStep::Kind::RecordQueueLength:
            recordEvent(step.event + " " + std::to_string(updater->getdownloadlist()->count()));
            break;
    }
}

void startTheGame(const StartOptions& options) {
    engine::setLogSink([&options](std::string_view line) {
        if (options.copyOnLog && line == options.copyOnLog->line) {
            std::error_code ec;
            std::filesystem::copy_file(options.copyOnLog->from, options.copyOnLog->to,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        recordEvent("log " + std::string(line));
    });
    auto& files = engine::FileUtils::shared();
    files.setResourceRoot(options.resourceDir);
    files.setSearchPaths({"iPhone"});
    files.setWritablePath(options.writableDir);
    auto& store = engine::SettingsStore::shared();
    store.open(files.getWritablePath() + "Settings.plist");
    store.setStringForKey(GameNetworking::kContentUrlKey, options.contentUrl);
    store.setStringForKey(GameNetworking::kCaFileKey, options.caFile);
    engine::TransferPolicy policy;
    policy.lowSpeedSeconds = options.stallSeconds;
    policy.averageAfterSeconds = options.averageAfterSeconds;
    policy.minAverageBytesPerSecond = options.minAverageBytesPerSecond;
    engine::TransferPolicy::setCurrent(policy);
    SlotUpdate::sharedSlotUpdate()->setRetryDelaySeconds(static_cast<float>(options.retryMilliseconds) / 1000.0f);

    SaveAppData::init();
    Game* game = Game::sharedGame();
    GameDataManager::sharedGameDataManager()->flush();
    game->setbaseDirectory(engine::String::create("iPhone"));
    if (options.unlockLevel > 0) game->getUser()->setUnLockLevel(options.unlockLevel);
    RecordingLobby lobby;
    game->setCurHomeLayer(&lobby);

    if (options.installPreloaded) installPreloadedSlot();
    SlotUpdate* updater = SlotUpdate::sharedSlotUpdate();
    updater->getSlotlist();
    runUntilIdle();
    if (!options.afterUpdate.empty()) {
        for (const auto& step : options.afterUpdate) play(step);
        runUntilIdle();
    }
    game->setCurHomeLayer(nullptr);

    std::string queue;
    for (const auto& item : *updater->getdownloadlist()) {
        auto* id = dynamic_cast<engine::String*>(item.get());
        queue += (queue.empty() ? "" : ",") + (id ? id->getString() : "?");
    }
    recordEvent("queue " + queue);
    recordEvent("failures " + std::to_string(updater->getFailureCount()));
    recordEvent("coins " + std::to_string(static_cast<long long>(game->getUser()->getUserCoins())));
    recordEvent("registry-machines " + std::to_string(GameDataManager::sharedGameDataManager()->getSlotlistCount()));
    recordEvent("profile-machines " + std::to_string(game->getUser()->getslotUpgradeArray()->count()));
    recordEvent("profile-collections " + std::to_string(game->getUser()->getslotCollectionArray()->count()));
}

}  // namespace

int main(int argc, char** argv) {
    StartOptions options;
    std::string reportPath;
    if (!StartOptions::fromArguments(std::vector<std::string>(argv + 1, argv + argc), options, reportPath)) {
        std::fprintf(stderr, "content_game_start_child: arguments not understood\n");
        return 2;
    }
    if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
    startTheGame(options);
    {
        std::lock_guard lock(eventsMutex);
        std::ofstream out(reportPath);
        for (const auto& event : events) out << event << '\n';
        out.close();
        if (!out) return 1;
    }
    // Straight out, as a player's process ends: no static clean-up while a
    // detached transfer worker may still be winding down.
    _exit(0);
}
