// The tournament server under load beside the references of its targets, all with
// the same client on the same machine in one run:
//   SQLite store: requests/s of 200 players (half board reads, half runs: a ticket
//                 and its report), against nginx serving a static file of the
//                 board's size; target at least 0.25 of nginx, p99 under 50 ms.
//   Redis store:  the same load, against redis-benchmark -t zadd with 200 clients on
//                 the same Redis; target at least 0.35 of it.
// Prints each figure and ratio beside its target, and the machine's load.
//
//   server_load [--seconds S] [--clients N] [--client-threads T] [--server-threads L]
//               [--sync full|normal]
//               [benchmark flags]
// A casual run lasts a few seconds a measurement; `--seconds 30` is the full run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/load/LoadOptions.h"
#include "bench/load/ReferenceServers.h"
#include "bench/load/TournamentLoad.h"
#include "server/RedisTournamentStore.h"
#include "server/SqliteTournamentStore.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

loadtest::LoadOptions options;
testsupport::TempDir* workDir = nullptr;
servertest::RedisProcess* redis = nullptr;

double sqliteRequestsPerSecond = 0;
double redisStoreRequestsPerSecond = 0;
std::string boardBytes;

void report(benchmark::State& state, const char* label, const loadtest::LoadResult& result) {
    state.SetIterationTime(result.seconds);
    state.counters["requests_per_s"] = result.requestsPerSecond();
    state.counters["p50_ms"] = result.percentileMs(0.50);
    state.counters["p99_ms"] = result.percentileMs(0.99);
    state.counters["errors"] = static_cast<double>(result.errors);
    std::printf("%s: %.0f requests/s, p50 %.2f ms, p99 %.2f ms, %lld errors of %lld (machine load %s)\n  %s\n", label,
                result.requestsPerSecond(), result.percentileMs(0.50), result.percentileMs(0.99), result.errors,
                result.requests, loadtest::machineLoad().c_str(), result.perPath().c_str());
}

// The tournament load on `store`; the board's answer is kept for the reference.
bool loadStore(benchmark::State& state, const char* label, std::unique_ptr<quillserver::TournamentStore> store,
               double& requestsPerSecond) {
    if (!store) {
        state.SkipWithError("the store could not be opened");
        return false;
    }
    auto server = loadtest::startTournamentServer(std::move(store), options.serverLoops);
    if (!server) {
        state.SkipWithError("the server could not start");
        return false;
    }
    std::vector<loadtest::Player> players = loadtest::registerPlayers(server->port(), options.clients, "load-");
    if (players.empty()) {
        state.SkipWithError("the players could not register");
        return false;
    }
    loadtest::LoadClient client(server->port(), options.clients, options.clientThreads,
                                [&](int i) { return loadtest::playerSession(players[static_cast<size_t>(i)], i); });
    loadtest::LoadResult result = client.run(options.seconds);
    if (boardBytes.empty()) boardBytes = loadtest::boardAnswer(server->port(), players[0]);
    server->stop();
    report(state, label, result);
    requestsPerSecond = result.requestsPerSecond();
    return true;
}

void BM_SqliteStore(benchmark::State& state) {
    for (auto _ : state) {
        loadStore(state, "SQLite store",
                  quillserver::SqliteTournamentStore::open(workDir->file("load.db"), 16, options.durability),
                  sqliteRequestsPerSecond);
    }
}

// nginx serving the board's answer as a file, to the same client.
void BM_NginxStaticBoard(benchmark::State& state) {
    if (boardBytes.empty()) {
        state.SkipWithError("no board answer to serve (the SQLite run failed)");
        return;
    }
    std::optional<loadtest::NginxReference> nginx = loadtest::NginxReference::start(workDir->str(), boardBytes);
    if (!nginx) {
        state.SkipWithError("nginx is not installed (scripts/packages.txt) or did not start");
        return;
    }
    for (auto _ : state) {
        loadtest::LoadClient client(nginx->port(), options.clients, options.clientThreads,
                                    [](int) { return loadtest::fileSession("/board.plist"); });
        loadtest::LoadResult result = client.run(options.seconds);
        report(state, "nginx, static board file", result);
        const double ratio = sqliteRequestsPerSecond / result.requestsPerSecond();
        state.counters["sqlite_store_share"] = ratio;
        std::printf("SQLite store / nginx: %.3f (target >= 0.25); the file is %zu bytes\n", ratio, boardBytes.size());
    }
}

void BM_RedisStore(benchmark::State& state) {
    if (!redis) {
        state.SkipWithError("redis-server is not installed");
        return;
    }
    for (auto _ : state) {
        loadStore(state, "Redis store", quillserver::RedisTournamentStore::open("127.0.0.1", redis->port(), "load", 8),
                  redisStoreRequestsPerSecond);
    }
}

// Raw ZADD on the same Redis, right after the Redis store's run.
void BM_RedisBenchmarkZadd(benchmark::State& state) {
    const std::string program = loadtest::findProgram("redis-benchmark");
    if (!redis || program.empty()) {
        state.SkipWithError("redis-benchmark is not installed");
        return;
    }
    for (auto _ : state) {
        const int requests = 400000;
        std::optional<std::string> out = loadtest::runProgram(
            {program, "-h", "127.0.0.1", "-p", std::to_string(redis->port()), "-c", std::to_string(options.clients),
             "-n", std::to_string(requests), "-t", "zadd", "-q", "--csv"});
        double zaddPerSecond = 0;
        if (out) {
            size_t at = out->find("\"ZADD\",\"");
            if (at != std::string::npos) zaddPerSecond = std::atof(out->c_str() + at + 8);
        }
        if (zaddPerSecond <= 0) {
            state.SkipWithError("redis-benchmark gave no ZADD figure");
            return;
        }
        state.SetIterationTime(requests / zaddPerSecond);
        const double ratio = redisStoreRequestsPerSecond / zaddPerSecond;
        state.counters["zadd_per_s"] = zaddPerSecond;
        state.counters["redis_store_share"] = ratio;
        std::printf("redis-benchmark ZADD, %d clients: %.0f/s; Redis store / ZADD: %.3f (target >= 0.35)\n",
                    options.clients, zaddPerSecond, ratio);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> passed{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!options.read(argc, argv, i)) passed.push_back(argv[i]);
    }
    testsupport::TempDir dir;
    workDir = &dir;
    std::unique_ptr<servertest::RedisProcess> ownRedis = servertest::RedisProcess::start(dir.str());
    redis = ownRedis.get();

    for (auto [name, function] : {std::pair{"server_load/sqlite", &BM_SqliteStore},
                                  std::pair{"server_load/nginx_static_board", &BM_NginxStaticBoard},
                                  std::pair{"server_load/redis", &BM_RedisStore},
                                  std::pair{"server_load/redis_benchmark_zadd", &BM_RedisBenchmarkZadd}}) {
        benchmark::RegisterBenchmark(name, function)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    }
    int passedCount = static_cast<int>(passed.size());
    benchmark::Initialize(&passedCount, passed.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
