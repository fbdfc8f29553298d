// A machine whose package fails to download, against a real content server on loopback
// serving the generated content tree: its card drops the bar and says "Tap to retry"
// under the download arrow, a tap tries again at once, and once the server is mended
// the machine installs and the card shows its collection.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "Classes/content/GameNetworking.h"
#include "Classes/content/SlotUpdate.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/GameStartup.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SlotCard.h"
#include "engine/core/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"
#include "tests/lobby/LobbyFixture.h"
#include "tests/support/LoopbackServer.h"

namespace lobbytest {
namespace {

constexpr int kMachine = 4;  // listed by the server, open at any level, not preloaded

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class DownloadFailureTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        server.routes().Get("/meridian/Service.php", [this](const httplib::Request&, httplib::Response& response) {
            std::string list = readFile(std::string(QUILL_TEST_CONTENT_DIR) + "/service.plist");
            const std::string token = "@BASE_URL@";
            for (size_t at = list.find(token); at != std::string::npos; at = list.find(token, at))
                list.replace(at, token.size(), server.baseUrl());
            response.set_content(list, "application/xml");
        });
        server.routes().Get(R"(/Slot(\d+)/(icon|slot)\.zip)", [this](const httplib::Request& request,
                                                                      httplib::Response& response) {
            const std::string machine = request.matches[1], package = request.matches[2];
            std::lock_guard lock(mutex);
            if (package == "slot" && machine == std::to_string(kMachine)) ++machineRequests;
            if (package == "slot" && machine == std::to_string(kMachine) && damaged) {
                response.set_content("not the package the slot list names", "application/zip");
                return;
            }
            response.set_content(readFile(std::string(QUILL_TEST_CONTENT_DIR) + "/Slot" + machine + "/" + package +
                                          ".zip"),
                                 "application/zip");
        });
        ASSERT_TRUE(server.start());
        engine::SettingsStore::shared().setStringForKey(GameNetworking::kContentUrlKey, server.baseUrl());
        GameStartup::hooks().requestSlotList = [] { SlotUpdate::sharedSlotUpdate()->getSlotlist(); };
        SlotUpdate::sharedSlotUpdate()->setRetryDelaySeconds(3600);  // no retry but the player's
    }
    void TearDown() override {
        LobbyTest::TearDown();
        server.stop();
    }
    // Frames with the network running in real time, until `done` or ten seconds.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            advance(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool shown(const std::string& name) {
        engine::Node* found = node(name);
        return found && found->isVisibleOnScreen();
    }
    int requests() {
        std::lock_guard lock(mutex);
        return machineRequests;
    }
    void mend() {
        std::lock_guard lock(mutex);
        damaged = false;
    }

    testsupport::LoopbackServer server;
    std::mutex mutex;
    bool damaged = true;
    int machineRequests = 0;
};

TEST_F(DownloadFailureTest, AFailedDownloadSaysTapToRetryAndATapRetriesAtOnce) {
    const std::string n = std::to_string(kMachine);
    startGame();
    ASSERT_TRUE(runUntil([&] { return shown("cardDownload" + n); })) << "the server's machine never got its card";
    ASSERT_FALSE(GameDataManager::sharedGameDataManager()->getisInstalledWithID(kMachine));
    EXPECT_FALSE(shown("cardRetry" + n)) << "nothing failed yet";

    tapNode("cardDownload" + n);
    EXPECT_TRUE(shown("cardDownloadBar" + n)) << "the tap shows the bar at once";
    ASSERT_TRUE(runUntil([&] { return SlotUpdate::sharedSlotUpdate()->isMachineDownloadFailed(kMachine); }));
    advance(1.0 / 60);
    EXPECT_EQ(requests(), 1);
    // The failed look: the arrow and the words, no bar left standing at its last reading.
    EXPECT_TRUE(shown("cardDownload" + n));
    EXPECT_TRUE(shown("cardRetry" + n));
    EXPECT_EQ(static_cast<engine::Label*>(node("cardRetry" + n))->getString(), "Download failed\nTap to retry");
    EXPECT_FALSE(shown("cardDownloadBar" + n));
    EXPECT_FALSE(shown("cardDownloadPercent" + n));
    EXPECT_FALSE(shown("cardCollection" + n));
    const engine::Rect words = node("cardRetry" + n)->getWorldBoundingBox();
    const engine::Rect card = node("slotCard" + n)->getWorldBoundingBox();
    constexpr float kFrame = 16;  // the card's golden frame
    EXPECT_GE(words.minX(), card.minX() + kFrame);
    EXPECT_LE(words.maxX(), card.maxX() - kFrame) << "the words stay inside the card's frame";
    EXPECT_GE(words.minY(), card.minY() + kFrame);
    for (int i = 1; i <= 5; ++i) {
        const std::string pearl = "cardPearl" + n + "_" + std::to_string(i);
        EXPECT_FALSE(words.intersectsRect(node(pearl)->getWorldBoundingBox())) << pearl;
    }
    screenshotLobby("download_failed");

    // A lobby rebuilt meanwhile still tells the failure.
    home()->updateUI();
    EXPECT_TRUE(shown("cardRetry" + n));

    // The first retry also fails: the bar restarts from nothing and goes again.
    tapNode("cardDownload" + n);
    EXPECT_FALSE(shown("cardRetry" + n));
    ASSERT_TRUE(shown("cardDownloadBar" + n));
    EXPECT_FLOAT_EQ(static_cast<engine::ProgressBar*>(node("cardDownloadBar" + n))->getPercentage(), 0);
    ASSERT_TRUE(runUntil([&] { return requests() == 2 && shown("cardRetry" + n); }));
    EXPECT_FALSE(shown("cardDownloadBar" + n));

    // The server is mended: the next tap installs the machine.
    mend();
    tapNode("cardDownload" + n);
    ASSERT_TRUE(runUntil([&] { return GameDataManager::sharedGameDataManager()->getisInstalledWithID(kMachine); }));
    advance(1.0 / 60);
    EXPECT_EQ(requests(), 3) << "each tap tried at once, none waited for the rest";
    EXPECT_FALSE(SlotUpdate::sharedSlotUpdate()->isMachineDownloadFailed(kMachine));
    EXPECT_TRUE(shown("cardCollection" + n));
    EXPECT_FALSE(shown("cardRetry" + n));
    EXPECT_FALSE(shown("cardDownload" + n));
    EXPECT_FALSE(shown("cardDownloadBar" + n));
}

}  // namespace
}  // namespace lobbytest
