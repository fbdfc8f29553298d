// A writer killed at random moments while it saves the settings store must leave a
// store that reads back complete, holding a value it committed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <iostream>

#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// Big enough that a kill often lands inside a write, and tied to the counter so a
// file mixing two saves is caught.
std::string paddingFor(int value) { return std::string(16384, static_cast<char>('a' + value % 26)); }

// The child: continue counting from what the store holds and save after every
// step, telling the parent each value whose flush returned.
[[noreturn]] void runWriter(const std::string& path, int reportFd) {
    SettingsStore store;
    store.open(path);
    int value = store.getIntegerForKey("counter");
    if (::write(reportFd, &value, sizeof value) != sizeof value) ::_exit(3);
    for (;;) {
        ++value;
        store.setIntegerForKey("counter", value);
        store.setStringForKey("padding", paddingFor(value));
        if (!store.flush()) ::_exit(2);
        if (::write(reportFd, &value, sizeof value) != sizeof value) ::_exit(3);
    }
}

}  // namespace

TEST(SettingsStoreCrash, AKilledWriterNeverLeavesATornOrEmptyStore) {
    testsupport::TempDir dir;
    const std::string path = dir.file("Settings.plist");
    engine::Random::seed(20240601);

    // Kills land anywhere within a few saves, however fast this disk syncs; the
    // quickest of a few probe saves is the steady cost of one.
    long long saveMicros = LLONG_MAX;
    {
        SettingsStore probe;
        probe.open(dir.file("probe.plist"));
        for (int i = 0; i < 4; ++i) {
            const auto start = std::chrono::steady_clock::now();
            probe.setStringForKey("padding", paddingFor(i));
            ASSERT_TRUE(probe.flush());
            saveMicros = std::min<long long>(saveMicros, std::chrono::duration_cast<std::chrono::microseconds>(
                                                             std::chrono::steady_clock::now() - start)
                                                             .count());
        }
    }
    std::filesystem::remove(dir.file("probe.plist"));
    const auto killWindow = static_cast<uint32_t>(std::min<long long>(4 * saveMicros + 2000, 50000));

    constexpr int kKills = 100;
    int stored = 0;
    int inFlightLanded = 0;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            runWriter(path, fds[1]);
        }
        ::close(fds[1]);
        ::usleep(200 + engine::Random::below(killWindow));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        // The last value the writer knew to be saved; a save still in flight may
        // have reached its rename before the kill.
        int committed = stored;
        bool started = false;
        for (int value = 0; ::read(fds[0], &value, sizeof value) == sizeof value;) {
            committed = value;
            started = true;
        }
        ::close(fds[0]);
        ASSERT_TRUE(!started || committed >= stored) << "round " << round;

        SettingsStore check;
        check.open(path);
        const int value = check.getIntegerForKey("counter", -1);
        if (stored == 0 && value == -1 && committed == 0) continue;  // killed before the first save
        ASSERT_TRUE(value == committed || (started && value == committed + 1))
            << "round " << round << ": read " << value << ", last committed " << committed;
        ASSERT_EQ(check.getStringForKey("padding"), paddingFor(value)) << "round " << round;
        if (value == committed + 1) ++inFlightLanded;
        stored = value;
    }

    EXPECT_GT(stored, 0) << "no save ever finished; the test proved nothing";
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
    std::cout << kKills << " kills within " << killWindow << " us, " << stored << " saves committed, " << inFlightLanded
              << " in-flight saves landed\n";
}
