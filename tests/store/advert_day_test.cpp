// The daily advert counts across starts of the game. The counts are read once per
// process, so every start here is a child process of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>

#include "Classes/core/SaveAppData.h"
#include "Classes/store/LuckyWheelADScreen.h"
#include "Classes/store/RewardAD.h"
#include "Classes/store/SlotADScreen.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace {

// Runs `body` as a fresh start of the game in a forked child, which reads the
// settings file anew; true when it passed.
bool startInChild(const std::function<void()>& body) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        engine::SettingsStore::shared().open(engine::SettingsStore::shared().filePath());
        body();
        std::fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

time_t localMoment(int day, int hour) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class AdvertDays : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::shared().setWritablePath(dir.str());
        engine::SettingsStore::shared().open(dir.file("Settings.plist"));
    }
    // What an earlier start stored: the counts of a day that ends at `expiry`.
    void stored(int noCoin, int chest, long long expiry) {
        SaveAppData::encodeInt(noCoin, RewardAD::kNoCoinSpinCountKey);
        SaveAppData::encodeInt(chest, RewardAD::kOpenChestCountKey);
        SaveAppData::encodeLongLong(expiry, RewardAD::kExpireTimeKey);
        ASSERT_TRUE(engine::SettingsStore::shared().flush());
    }
    testsupport::TempDir dir;
    const time_t morning = localMoment(20, 10);
    const long long endOfThatDay = localMoment(21, 0) - 1;
};

TEST_F(AdvertDays, TheCountsLastUntilTheEndOfTheirLocalDay) {
    struct Case {
        time_t start;
        int noCoin, chest;
        const char* when;
    };
    stored(2, 4, endOfThatDay);
    for (const Case& c :
         {Case{morning + 3600, 2, 4, "later that day"}, Case{static_cast<time_t>(endOfThatDay), 2, 4, "at 23:59:59"},
          Case{static_cast<time_t>(endOfThatDay + 1), 0, 0, "at midnight"},
          Case{morning + 86400, 0, 0, "the next day"}}) {
        EXPECT_TRUE(startInChild([&] {
            engine::Clock::setFixed(c.start);
            RewardAD* ad = RewardAD::sharedRewardAD();
            EXPECT_EQ(ad->getnoCoinSpinWatchADCount(), c.noCoin) << c.when;
            EXPECT_EQ(ad->getopenChestWatchADCount(), c.chest) << c.when;
        })) << c.when;
    }
}

TEST_F(AdvertDays, CountsNeverStoredReadAsZero) {
    EXPECT_TRUE(startInChild([&] {
        engine::Clock::setFixed(morning);
        EXPECT_EQ(RewardAD::sharedRewardAD()->getnoCoinSpinWatchADCount(), 0);
        EXPECT_EQ(RewardAD::sharedRewardAD()->getopenChestWatchADCount(), 0);
    }));
}

// The slot screen counts a completed advert; an unfinished one counts nothing.
struct CountingSlot : SlotADScreen {
    void watchADCallback(bool completed) override {
        if (completed) ad->setnoCoinSpinWatchADCount(ad->getnoCoinSpinWatchADCount() + 1);
    }
    void openChestWatchADCallback(bool completed) override {
        if (completed) ad->setopenChestWatchADCount(ad->getopenChestWatchADCount() + 1);
    }
    RewardAD* ad = RewardAD::sharedRewardAD();
};

TEST_F(AdvertDays, EveryNoCoinOrChestReportStoresTheCountsAndTheEndOfToday) {
    stored(1, 3, endOfThatDay);
    EXPECT_TRUE(startInChild([&] {
        engine::Clock::setFixed(morning + 86400);  // the next day: the counts start again
        CountingSlot slot;
        RewardAD* ad = RewardAD::sharedRewardAD();
        ad->noCoinSpinWatchAD(&slot);
        ad->watchADCallback(false);  // not watched to the end
        EXPECT_EQ(SaveAppData::decodeIntForKey(RewardAD::kNoCoinSpinCountKey), 0);
        EXPECT_EQ(SaveAppData::decodeIntForKey(RewardAD::kOpenChestCountKey), 0);
        const long long expiry = SaveAppData::decodeLongLongForKey(RewardAD::kExpireTimeKey);
        EXPECT_EQ(expiry, endOfThatDay + 86400);
        const std::tm local = engine::Clock::localTime(static_cast<time_t>(expiry));
        EXPECT_EQ(local.tm_hour, 23);
        EXPECT_EQ(local.tm_min, 59);
        EXPECT_EQ(local.tm_sec, 59);

        ad->openChestWatchAD(&slot);
        ad->watchADCallback(true);
        EXPECT_EQ(SaveAppData::decodeIntForKey(RewardAD::kOpenChestCountKey), 1);
    }));
    // And the next start that day reads what was stored.
    EXPECT_TRUE(startInChild([&] {
        engine::Clock::setFixed(morning + 86400 + 60);
        EXPECT_EQ(RewardAD::sharedRewardAD()->getopenChestWatchADCount(), 1);
        EXPECT_EQ(RewardAD::sharedRewardAD()->getnoCoinSpinWatchADCount(), 0);
    }));
}

TEST_F(AdvertDays, OtherAdvertsStoreNothing) {
    EXPECT_TRUE(startInChild([&] {
        engine::Clock::setFixed(morning);
        struct Wheel : LuckyWheelADScreen {
            void collectBonusWatchADCallback(bool) override {}
        } wheel;
        RewardAD::sharedRewardAD()->luckyWheelWatchAD(&wheel);
        RewardAD::sharedRewardAD()->watchADCallback(true);
        EXPECT_FALSE(engine::SettingsStore::shared().hasKey(RewardAD::kExpireTimeKey));
    }));
}

}  // namespace
