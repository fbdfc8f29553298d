// A kill at any moment of a save leaves the last complete profile and registry: a
// child saves in a loop and is killed at random moments; every time, a fresh start
// reads back one whole save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/User.h"
#include "engine/core/Random.h"
#include "tests/core/CoreFixture.h"

namespace {

using coretest::GameDirs;

// Every save holds one k: coins 6000 + k, gems 20 + k, experience k, item 1 of
// machine 1 k, and the registry's checksum of machine 1 the text of k.
[[noreturn]] void saveForever(const GameDirs& dirs, int readyFd) {
    dirs.apply();
    User* user = Game::sharedGame()->getUser();
    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    int k = user->getGems() - 20;
    // Both files agree before the first kill can come.
    registry->setMD5WithID(1, std::to_string(k));
    registry->flush();
    char ready = 1;
    if (::write(readyFd, &ready, 1) != 1) _exit(2);
    for (;;) {
        ++k;
        user->earnCoins(1);
        user->addGems(1);
        user->setUserExp(k);
        user->modifSlotCollectionItem(1, 1, 1);
        Game::sharedGame()->save();
        registry->setMD5WithID(1, std::to_string(k));
        registry->flush();
    }
}

TEST(KillDuringSave, TheProfileReadsBackCompleteAfterEveryKill) {
    GameDirs dirs;
    engine::Random::seed(77);
    int lastK = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 15 && std::chrono::steady_clock::now() < deadline; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            saveForever(dirs, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char ready = 0;
        ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
        ::close(pipeFds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(engine::Random::below(30'000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        ASSERT_FRESH_START(([&] {
            dirs.apply();
            coretest::LogCapture log;
            User* user = Game::sharedGame()->getUser();
            GameDataManager* registry = GameDataManager::sharedGameDataManager();
            int k = user->getGems() - 20;
            EXPECT_GE(k, lastK);
            EXPECT_EQ(user->getUserCoins(), 6000 + k);
            EXPECT_EQ(user->getUserExp(), k);
            EXPECT_EQ(user->getSlotCollectionItem(1, 1), k);
            EXPECT_EQ(user->getUserLevel(), 1);
            EXPECT_EQ(registry->getSlotlistCount(), 3);
            EXPECT_FALSE(log.contains("damaged"));
            // Half-written temporaries of the killed writer are swept at the start.
            EXPECT_TRUE(dirs.writableFilesStartingWith("GameData.plist.tmp").empty());
            EXPECT_TRUE(dirs.writableFilesStartingWith("Settings.plist.tmp").empty());
            // The registry is written after the profile, so it holds this save or the one before.
            engine::String* md5 = registry->getMD5WithID(1);
            int registryK = md5 ? md5->intValue() : 0;
            EXPECT_TRUE(registryK == k || registryK == k - 1) << registryK << " vs " << k;
            coretest::writeFile(dirs.writable() + "../k.txt", std::to_string(k));
        }));
        lastK = std::stoi(coretest::readFile(dirs.writable() + "../k.txt"));
    }
    EXPECT_GT(lastK, 0) << "no save completed between the kills";
}

}  // namespace
