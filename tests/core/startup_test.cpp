// The start-up sequence, headless, through the same function the host calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/ScreenShape.h"
#include "Classes/core/User.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/Director.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/ScriptedHost.h"

namespace {

using coretest::GameDirs;
using coretest::runInFreshProcess;
using testsupport::ScriptedHost;

// Runs the start-up sequence without a screen and checks how the host's answer about the screen
// becomes a design size and an offset, which steps run in which order, and what a start leaves on
// disk. Each launch test gives a start its own fresh process: the directories are applied first,
// then the host is scripted and the hooks are set, and only then is applicationDidFinishLaunching
// called. Two starts share nothing but the files under one GameDirs, so a value seen in the second
// start must have been saved by the first.
TEST(ScreenShape, TheAnswerIsComparedExactly) {
    struct Case {
        std::string answer;
        bool design;
        float width;
        int offset;
    };
    // The whole text has to match, case and spaces included, and whatever else comes in yields no
    // design and offset 0. The wide shape is 1344 - 1136 = 208 units wider, and its offset of 104
    // is half of that.
    const std::vector<Case> cases = {
        {"16:9", true, 1136, 0},     {"FULLSCREEN", true, 1344, 104}, {"16:9 ", false, 0, 0},
        {"fullscreen", false, 0, 0}, {" FULLSCREEN", false, 0, 0},    {"", false, 0, 0},
        {"4:3", false, 0, 0},
    };
    for (const Case& c : cases) {
        ScreenShape shape = ScreenShape::fromAnswer(c.answer);
        EXPECT_EQ(shape.hasDesignResolution, c.design) << '"' << c.answer << '"';
        EXPECT_EQ(shape.fullScreenOffsetX, c.offset) << '"' << c.answer << '"';
        // Width and height are compared only when a design exists, so their values in the other
        // cases are left open.
        if (c.design) {
            EXPECT_EQ(shape.designWidth, c.width);
            EXPECT_EQ(shape.designHeight, 640);
        }
    }
}

TEST(Startup, TheScreenShapeSetsTheDesignBeforeTheLobbyIsBuilt) {
    struct Case {
        std::string answer;
        ScriptedHost::Failure failure;
        float width, height;
        int offset;
    };
    // Where no design applies, the window keeps the 1280 by 800 frame set below. The trailing
    // space in the third case is enough for that.
    const std::vector<Case> cases = {
        {"16:9", ScriptedHost::Failure::None, 1136, 640, 0},
        {"FULLSCREEN", ScriptedHost::Failure::None, 1344, 640, 104},
        {"FULLSCREEN ", ScriptedHost::Failure::None, 1280, 800, 0},
        {"16:9", ScriptedHost::Failure::Throw, 1280, 800, 0},  // a failing host answers nothing
    };
    for (const Case& c : cases) {
        GameDirs dirs;
        // The extra parentheses around the lambda keep the preprocessor from splitting the macro
        // argument at commas that stand only inside braces, such as the one between the two
        // offsets declared below.
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            ScriptedHost host;
            host.answer("screenRatio", c.answer);
            host.fail("easyJavaStringCall", c.failure);
            engine::Director::shared().setFrameSize({1280, 800});
            // -1 means the hook has not run, which 0 could not show, since 0 is a valid offset.
            int offsetSeen = -1, offsetAtLobby = -1;
            GameStartup::hooks().setFullScreenOffsetX = [&](int x) { offsetSeen = x; };
            // Copies the offset known at this moment. If the lobby ran before the offset was set,
            // the copy would stay -1 and the last check would fail.
            GameStartup::hooks().runLobby = [&] { offsetAtLobby = offsetSeen; };
            EXPECT_TRUE(GameStartup::applicationDidFinishLaunching());
            engine::Size win = engine::Director::shared().getWinSize();
            EXPECT_EQ(win.width, c.width) << c.answer;
            EXPECT_EQ(win.height, c.height) << c.answer;
            EXPECT_EQ(GameStartup::screenShape().fullScreenOffsetX, c.offset);
            EXPECT_EQ(offsetAtLobby, c.offset) << c.answer;
        }));
    }
}

TEST(Startup, AFirstStartCreatesTheRegistryAndProfileAndASecondLoadsThemUnchanged) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        ScriptedHost host;
        host.answer("screenRatio", "16:9");
        std::vector<std::string> steps;
        GameStartup::Hooks& hooks = GameStartup::hooks();
        hooks.installPreloadedSlot = [&] { steps.push_back("preloaded"); };
        hooks.requestSlotList = [&] { steps.push_back("slotlist"); };
        hooks.runLobby = [&] { steps.push_back("lobby"); };
        // This hook is set so that a call would show up in the list. No score is pending on a
        // first start, so "upload" must be missing from the steps expected below.
        hooks.uploadMatchScoreAtLaunch = [&] { steps.push_back("upload"); };
        hooks.getMatchWinData = [&] { steps.push_back("lastresult"); };

        EXPECT_TRUE(GameStartup::applicationDidFinishLaunching());
        EXPECT_EQ(steps, (std::vector<std::string>{"preloaded", "slotlist", "lobby", "lastresult"}));
        // The list is compared as a whole, so an extra host call or a changed order fails too.
        EXPECT_EQ(host.calls(), (std::vector<ScriptedHost::Call>{{"initialize", {"true"}},
                                                                 {"easyJavaStringCall", {"screenRatio"}},
                                                                 {"easyJavaCall", {"checkservercmd"}}}));
        Game* game = Game::sharedGame();
        User* user = game->getUser();
        EXPECT_EQ(user->getUserCoins(), 6000);
        EXPECT_EQ(user->getGems(), 20);
        EXPECT_EQ(user->getUserLevel(), 1);
        EXPECT_EQ(game->getbaseDirectory()->getString(), "iPhone");
        EXPECT_EQ(engine::FileUtils::shared().getSearchPaths(), std::vector<std::string>{"iPhone"});

        // The back key goes to the host and nowhere else.
        host.clear();
        engine::Director::shared().getKeypadDispatcher().dispatchBackClicked();
        // The menu key is sent as well, and the single expected call shows that it does not reach
        // the host.
        engine::Director::shared().getKeypadDispatcher().dispatchMenuClicked();
        EXPECT_EQ(host.calls(), (std::vector<ScriptedHost::Call>{{"easyJavaCall", {"keybackclicked"}}}));
    }));
    const std::string registry = coretest::readFile(dirs.registryFile());
    const std::string settings = coretest::readFile(dirs.settingsFile());
    // Two empty texts would compare equal at the end and prove nothing.
    ASSERT_FALSE(registry.empty());
    ASSERT_FALSE(settings.empty());

    ASSERT_FRESH_START(([&] {
        dirs.apply();
        ScriptedHost host;
        host.answer("screenRatio", "16:9");
        EXPECT_TRUE(GameStartup::applicationDidFinishLaunching());
        User* user = Game::sharedGame()->getUser();
        EXPECT_EQ(user->getUserCoins(), 6000);
        EXPECT_EQ(user->getGems(), 20);
        EXPECT_EQ(user->getUserLevel(), 1);
        EXPECT_EQ(GameDataManager::sharedGameDataManager()->getSlotlistCount(), 3);
    }));
    // Compares the full contents, so a second start that rewrites either file differently is
    // caught even if the values above still read the same.
    EXPECT_EQ(coretest::readFile(dirs.registryFile()), registry);
    EXPECT_EQ(coretest::readFile(dirs.settingsFile()), settings);
}

TEST(Startup, APendingLuckyModeScoreIsReportedAtLaunch) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        ScriptedHost host;
        Game::sharedGame()->getUser()->setisNeedUploadMatchScore(true);
        // The flag has to be saved, because the launch under test runs in another process and can
        // see it only through the files.
        Game::sharedGame()->save();
    }));
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        ScriptedHost host;
        // A counter rather than a flag, so that a second report in the same launch would fail as
        // well.
        int uploads = 0;
        GameStartup::hooks().uploadMatchScoreAtLaunch = [&] { ++uploads; };
        EXPECT_TRUE(GameStartup::applicationDidFinishLaunching());
        EXPECT_EQ(uploads, 1);
    }));
}

}  // namespace
