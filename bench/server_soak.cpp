// The SQLite store under a long steady load: 200 players on one store file for five
// minutes, half board reads and half runs (a ticket and its report), and the size of
// the write-ahead log read every 100 ms. Prints requests per second, p50 and p99
// (overall, and the worst p99 of any ten seconds), and the largest log seen beside
// its bound. Target: p99 below 50 ms throughout and the log under its bound.
//
//   server_soak [--seconds S] [--clients N] [--client-threads T] [--server-threads L] [--sync full|normal]
//               [--wal-limit-mb M] [benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/load/LoadOptions.h"
#include "bench/load/TournamentLoad.h"
#include "server/SqliteTournamentStore.h"
#include "tests/support/TempDir.h"

namespace {

loadtest::LoadOptions options{300};
int walLimitMegabytes = 64;

long long fileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

void BM_SqliteSoak(benchmark::State& state) {
    testsupport::TempDir dir;
    const std::string path = dir.file("soak.db");
    for (auto _ : state) {
        const std::string loadBefore = loadtest::machineLoad();
        auto server = loadtest::startTournamentServer(
            quillserver::SqliteTournamentStore::open(path, 16, options.durability, int64_t{walLimitMegabytes} << 20),
            options.serverLoops);
        if (!server) {
            state.SkipWithError("the server could not start");
            return;
        }
        std::vector<loadtest::Player> players = loadtest::registerPlayers(server->port(), options.clients, "soak-");
        if (players.empty()) {
            state.SkipWithError("the players could not register");
            return;
        }
        long long largestLog = 0;
        loadtest::LoadClient client(server->port(), options.clients, options.clientThreads,
                                    [&](int i) { return loadtest::playerSession(players[static_cast<size_t>(i)], i); });
        loadtest::LoadResult result =
            client.run(options.seconds, 10, [&] { largestLog = std::max(largestLog, fileSize(path + "-wal")); });
        server->stop();
        const double worstWindow =
            result.windowP99Ms.empty() ? 0 : *std::max_element(result.windowP99Ms.begin(), result.windowP99Ms.end());
        state.SetIterationTime(result.seconds);
        state.counters["requests_per_s"] = result.requestsPerSecond();
        state.counters["p50_ms"] = result.percentileMs(0.50);
        state.counters["p99_ms"] = result.percentileMs(0.99);
        state.counters["worst_10s_p99_ms"] = worstWindow;
        state.counters["largest_wal_mb"] = static_cast<double>(largestLog) / (1 << 20);
        state.counters["errors"] = static_cast<double>(result.errors);
        std::printf(
            "SQLite soak, %d clients for %.0f s: %.0f requests/s, p50 %.2f ms, p99 %.2f ms "
            "(worst ten seconds %.2f ms; target < 50), %lld errors of %lld\n",
            options.clients, result.seconds, result.requestsPerSecond(), result.percentileMs(0.50),
            result.percentileMs(0.99), worstWindow, result.errors, result.requests);
        std::printf("  %s\n", result.perPath().c_str());
        std::printf(
            "largest write-ahead log %.1f MB (bound %d MB); database %.1f MB; machine load %s before, %s after\n",
            static_cast<double>(largestLog) / (1 << 20), walLimitMegabytes,
            static_cast<double>(fileSize(path)) / (1 << 20), loadBefore.c_str(), loadtest::machineLoad().c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> passed{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (options.read(argc, argv, i)) continue;
        if (std::strcmp(argv[i], "--wal-limit-mb") == 0) {
            walLimitMegabytes = std::max(1, std::atoi(i + 1 < argc ? argv[++i] : argv[i]));
        } else {
            passed.push_back(argv[i]);
        }
    }
    benchmark::RegisterBenchmark("server_soak/sqlite", BM_SqliteSoak)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    int passedCount = static_cast<int>(passed.size());
    benchmark::Initialize(&passedCount, passed.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
