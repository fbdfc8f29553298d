#include "tests/content/GameStartChild.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "Classes/CommonUtility.h"
#include "Classes/Game.h"
#include "Classes/GameDataManager.h"
#include "Classes/GameNetworking.h"
#include "Classes/LobbyOnScreen.h"
#include "Classes/SaveAppData.h"
#include "Classes/SlotUpdate.h"
#include "Classes/User.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/SettingsStore.h"
#include "engine/net/TransferPolicy.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace testsupport {
namespace {

std::mutex& eventsMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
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
};

void runUntilIdle() {
    SlotUpdate* updater = SlotUpdate::sharedSlotUpdate();
    pumpMainThreadUntil([&] { return !updater->isBusy(); }, std::chrono::seconds(60));
    // Progress reports posted just before the end still run.
    while (engine::MainThreadQueue::shared().drain() > 0) {
    }
}

[[noreturn]] void childMain(const StartOptions& options, const std::string& reportPath) {
    engine::setLogSink([&options](std::string_view line) {
        if (options.onLog) options.onLog(std::string(line));
        std::lock_guard lock(eventsMutex());
        events().push_back("log " + std::string(line));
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
    engine::TransferPolicy::setCurrent(policy);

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
    if (options.afterUpdate) {
        options.afterUpdate();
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
    recordEvent("registry-machines " + std::to_string(GameDataManager::sharedGameDataManager()->getSlotlistCount()));
    recordEvent("profile-machines " + std::to_string(game->getUser()->getslotUpgradeArray()->count()));
    recordEvent("profile-collections " + std::to_string(game->getUser()->getslotCollectionArray()->count()));
    {
        std::lock_guard lock(eventsMutex());
        std::ofstream out(reportPath);
        for (const auto& event : events()) out << event << '\n';
    }
    _exit(0);
}

}  // namespace

void recordEvent(const std::string& event) {
    std::lock_guard lock(eventsMutex());
    events().push_back(event);
}

bool StartReport::has(const std::string& line) const {
    for (const auto& event : events) {
        if (event == line) return true;
    }
    return false;
}

int StartReport::count(const std::string& prefix) const {
    return static_cast<int>(starting(prefix).size());
}

std::vector<std::string> StartReport::starting(const std::string& prefix) const {
    std::vector<std::string> matching;
    for (const auto& event : events) {
        if (event.rfind(prefix, 0) == 0) matching.push_back(event);
    }
    return matching;
}

std::string StartReport::value(const std::string& key) const {
    auto matching = starting(key + " ");
    return matching.empty() ? std::string("<none>") : matching.back().substr(key.size() + 1);
}

StartReport runStart(const StartOptions& options, const std::function<void(pid_t child)>& whileRunning) {
    TempDir reportDir;
    const std::string reportPath = reportDir.file("report.txt");
    StartReport report;
    pid_t child = fork();
    if (child == 0) childMain(options, reportPath);
    if (child < 0) return report;
    if (whileRunning) whileRunning(child);
    int status = 0;
    waitpid(child, &status, 0);
    report.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(reportPath);
    for (std::string line; std::getline(in, line);) report.events.push_back(line);
    return report;
}

}  // namespace testsupport
