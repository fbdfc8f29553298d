// The game started the way quillreels starts it: the headless desktop platform, the
// desktop host's answers, and the game core on the platform's lifecycle events.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/User.h"
#include "bridge/HostCalls.h"
#include "engine/scene/Director.h"
#include "host/DesktopHost.h"
#include "host/DesktopPlatform.h"
#include "tests/core/CoreFixture.h"

namespace {

using coretest::GameDirs;

// What quillreels does between opening its platform and running frames.
void attachGame(host::DesktopPlatform& platform, host::DesktopHost& desktop) {
    desktop.setHeadless(platform.isHeadless());
    desktop.setQuitHandler([&platform] { platform.requestQuit(); });
    HostCalls::setHost(&desktop);
    host::LifecycleHooks& hooks = platform.hooks();
    hooks.launch = [] { GameStartup::applicationDidFinishLaunching(); };
    hooks.background = [] { GameStartup::applicationDidEnterBackground(); };
    hooks.foreground = [] { GameStartup::applicationWillEnterForeground(); };
    // The platform hands the back key to the keypad delegates itself; the game's
    // delegate sends "keybackclicked" and the desktop host decides.
    hooks.backKey = nullptr;
}

TEST(DesktopStart, AHeadlessStartOnAnEmptyDirectoryMakesTheProfileAndAKeptOneLoadsUnchanged) {
    GameDirs dirs;
    for (int start = 1; start <= 2; ++start) {
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            host::DesktopPlatform::Config config;
            config.headless = true;
            config.audio = false;
            auto platform = host::DesktopPlatform::create(config);
            ASSERT_NE(platform, nullptr);
            host::DesktopHost desktop("16:9");
            attachGame(*platform, desktop);
            coretest::LogCapture log;
            platform->launch();
            platform->advance(1.0);
            // The launch event alone wrote the registry and the profile.
            EXPECT_NE(coretest::readFile(dirs.registryFile()).find("SlotBaseOrder"), std::string::npos);
            EXPECT_NE(coretest::readFile(dirs.settingsFile()).find("User_UserCoins"), std::string::npos);

            User* user = Game::sharedGame()->getUser();
            EXPECT_EQ(user->getUserCoins(), 6000);
            EXPECT_EQ(user->getGems(), 20);
            EXPECT_EQ(user->getUserLevel(), 1);
            EXPECT_EQ(GameDataManager::sharedGameDataManager()->getSlotlistCount(), 3);
            EXPECT_EQ(engine::Director::shared().getWinSize(), (engine::Size{1136, 640}));

            // With no screen to ask on, a headless back key answers no (and says so).
            platform->backKey();
            EXPECT_TRUE(log.contains("the answer is no"));
            EXPECT_FALSE(platform->quitRequested());

            // Quit closes through the background event, which saves the 250 coins just spent.
            user->payCoins(250);
            int asked = 0;
            desktop.setQuitQuestion([&](std::function<void(bool)> answer) {
                ++asked;
                answer(true);
            });
            platform->backKey();
            EXPECT_EQ(asked, 1);
            EXPECT_TRUE(platform->quitRequested());
            EXPECT_TRUE(platform->isInBackground());
            HostCalls::setHost(nullptr);
        }));
        if (start == 1) {
            EXPECT_FALSE(coretest::readFile(dirs.registryFile()).empty());
            // The second start sees the 250 coins spent before the first one closed.
            ASSERT_FRESH_START(([&] {
                dirs.apply();
                EXPECT_EQ(Game::sharedGame()->getUser()->getUserCoins(), 5750);
                Game::sharedGame()->getUser()->earnCoins(250);
                Game::sharedGame()->save();
            }));
        }
    }
}

}  // namespace
