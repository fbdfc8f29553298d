// The settings object: the first-launch marker, the values it reads with another
// type than it writes, and the ones it never writes. Each start is its own process.
#include <gtest/gtest.h>

#include "Classes/core/ZephConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/SettingsStore.h"
#include "tests/core/CoreFixture.h"

namespace {

using coretest::GameDirs;
using coretest::runInFreshProcess;

// Checks which settings ZephConfig reads, which it writes, and when. sharedConfig hands out one
// object per process, setters change that object, and saveState writes it to the settings store.
// To see what really reached the disk, a test ends one process and starts another on the same
// GameDirs. Values planted in the store therefore have to be in place before the process that is
// to read them makes its first sharedConfig call.
TEST(ZephConfig, FirstLaunchStaysFalseForTheWholeFirstProcessOnly) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        // The clock must be fixed before the first sharedConfig call, because a first launch takes
        // its last bonus time from it.
        engine::Clock::setFixed(1'700'000'000);
        ZephConfig* config = ZephConfig::sharedConfig();
        EXPECT_FALSE(config->getLaunchedBefore());
        EXPECT_EQ(config->getLastBonusTime(), 1'700'000'000);
        config->setMusicOff(true);
        config->saveState();
        EXPECT_FALSE(ZephConfig::sharedConfig()->getLaunchedBefore());
        EXPECT_FALSE(ZephConfig::sharedConfig()->getUseIPadAsset());
    }));
    // The marker reached the disk at once, before any saveState.
    EXPECT_NE(coretest::readFile(dirs.settingsFile()).find("launchedBefore"), std::string::npos);
    for (int start = 2; start <= 3; ++start) {
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            ZephConfig* config = ZephConfig::sharedConfig();
            EXPECT_TRUE(config->getLaunchedBefore());
            EXPECT_TRUE(config->getMusicOff());
            // The clock is not fixed in these starts, so this value can only have come from the
            // settings file.
            EXPECT_EQ(config->getLastBonusTime(), 1'700'000'000);
        }));
    }
}

TEST(ZephConfig, ReadsLaunchCountAsAFlagAndNeverWritesShowDialogAds) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        engine::SettingsStore& store = engine::SettingsStore::shared();
        // Planted before the object is built, since that is when it reads the store. The 5 is read
        // as a flag and becomes 1, and saveState later writes that 1 over the 5.
        store.setIntegerForKey("launchCount", 5);
        store.setStringForKey("showDialogAds", "7");
        ZephConfig* config = ZephConfig::sharedConfig();
        EXPECT_EQ(config->getlaunchCount(), 1);
        EXPECT_TRUE(config->getShowDialogAds());
        // Changes the object in memory only. The "7" in the store must survive the save below.
        config->setShowDialogAds(false);
        config->saveState();
        EXPECT_EQ(store.getStringForKey("showDialogAds"), "7");
        EXPECT_EQ(store.getIntegerForKey("launchCount"), 1);
    }));
}

TEST(ZephConfig, AnUnsetNameIsWrittenAsTheEmptyText) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        ZephConfig* config = ZephConfig::sharedConfig();
        // Stops here on a null name, because the next line dereferences it.
        ASSERT_NE(config->getUserName(), nullptr);
        EXPECT_EQ(config->getUserName()->getString(), "");
        config->saveState();
        EXPECT_TRUE(engine::SettingsStore::shared().hasKey("username"));
        // The fallback "x" would come back for a missing key, so an empty result proves that an
        // empty text was stored.
        EXPECT_EQ(engine::SettingsStore::shared().getStringForKey("username", "x"), "");
    }));
}

TEST(ZephConfig, SavedPropertiesComeBackOnTheNextStart) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        ZephConfig* config = ZephConfig::sharedConfig();
        config->setUserName(engine::String::create("Mira"));
        config->setEffectOff(true);
        config->setLastBonusTime(1'700'000'123);
        config->setquillBaseUrl("https://content.example.test/");
        config->setInviteAwardClaimed(true);
        config->setDailyGiftCounter(3);
        config->saveState();
    }));
    // A new process has to build its object from the file, so nothing here can be left over in
    // memory from the setters above.
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        ZephConfig* config = ZephConfig::sharedConfig();
        EXPECT_EQ(config->getUserName()->getString(), "Mira");
        EXPECT_TRUE(config->getEffectOff());
        // Only the effect flag was set. This would fail if the two sound flags were saved or read
        // under each other's key.
        EXPECT_FALSE(config->getMusicOff());
        EXPECT_EQ(config->getLastBonusTime(), 1'700'000'123);
        EXPECT_EQ(config->getquillBaseUrl(), "https://content.example.test/");
        EXPECT_TRUE(config->getInviteAwardClaimed());
        EXPECT_EQ(config->getDailyGiftCounter(), 3);
    }));
}

TEST(ZephConfig, ADamagedTimeReadsAsZero) {
    // 1e300 once read as the lowest 64-bit number, and the lobby's bonus clock
    // overflowed subtracting it.
    for (const char* stored : {"1e300", "-5", "nan", "inf"}) {
        // Names the stored text in a failure message, since all four cases share the same checks.
        SCOPED_TRACE(stored);
        GameDirs dirs;
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            (void)ZephConfig::sharedConfig();
            // The sharedConfig call above has already used up the first launch. Otherwise the next
            // process would be the first one and would take the bonus time from the clock instead
            // of the damaged text.
            for (const char* key : {"lastBonusTime", "lastLaunchDate", "LastGiftSendDate"})
                engine::SettingsStore::shared().setStringForKey(key, stored);
            // The values must be on disk before this process ends, or the next one would have
            // nothing damaged to read.
            ASSERT_TRUE(engine::SettingsStore::shared().flush());
        }));
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            ZephConfig* config = ZephConfig::sharedConfig();
            // Too large, negative, not a number and infinite all end as 0, for each of the three
            // times.
            EXPECT_EQ(config->getLastBonusTime(), 0);
            EXPECT_EQ(config->getLastLaunchDate(), 0);
            EXPECT_EQ(config->getLastGiftSendDate(), 0);
        }));
    }
}

}  // namespace
