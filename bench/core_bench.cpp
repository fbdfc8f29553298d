// How long the saves a player waits on take, and the cost of the scrambled texts.
// The profile's save rewrites the settings file atomically (write, fsync, rename,
// directory fsync), so its time is mostly the disk's.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/ScrambledText.h"
#include "Classes/core/User.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

// One writable directory and one started game for the whole program.
User* startedProfile() {
    static testsupport::TempDir dir;
    static User* user = [] {
        namespace fs = std::filesystem;
        fs::create_directories(dir.path() / "res" / "iPhone");
        for (const char* name : {"GameData.plist", "Slot1Data.plist"})
            fs::copy_file(fs::path(QUILL_PACKAGED_DIR) / name, dir.path() / "res" / "iPhone" / name);
        engine::setLogSink([](std::string_view) {});
        engine::FileUtils::shared().setResourceRoot((dir.path() / "res").string());
        engine::FileUtils::shared().setWritablePath((dir.path() / "data").string());
        return Game::sharedGame()->getUser();
    }();
    return user;
}

void BM_SaveProfile(benchmark::State& state) {
    User* user = startedProfile();
    for (auto _ : state) {
        user->earnCoins(1);  // a changed balance, so every save really writes
        Game::sharedGame()->save();
    }
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond);

void BM_FlushRegistry(benchmark::State& state) {
    startedProfile();
    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    for (auto _ : state) benchmark::DoNotOptimize(registry->flush());
}
BENCHMARK(BM_FlushRegistry)->Unit(benchmark::kMillisecond);

void BM_ScrambleAndReadADouble(benchmark::State& state) {
    double value = 123456.75;
    for (auto _ : state) {
        std::string text = encrypt_double(value, "Qr7~");
        benchmark::DoNotOptimize(decrypt_double(text, "Qr7~"));
    }
}
BENCHMARK(BM_ScrambleAndReadADouble);

}  // namespace

BENCHMARK_MAIN();
