// Load on the tournament server: concurrent clients sending run reports and rank
// requests over loopback against each store, with requests per second and the
// 99th-percentile latency; then redis-benchmark's ZADD on the same Redis, so the
// Redis store's throughput reads as a share of raw ZADD.
//
//   server_load [--seconds S] [--clients N] [--sync normal] [benchmark flags]
// A casual run lasts a few seconds per store; `--seconds 30` is the full run.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "server/QuillServer.h"
#include "server/RedisTournamentStore.h"
#include "server/SqliteTournamentStore.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

int loadSeconds = 3;
int clientCount = 200;
auto sqliteDurability = quillserver::SqliteTournamentStore::Durability::Full;
testsupport::TempDir* workDir = nullptr;
servertest::RedisProcess* redis = nullptr;
double storeRequestsPerSecond = 0;

struct LoadResult {
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
    double reportP99Milliseconds = 0;
    double rankP99Milliseconds = 0;
    long long errors = 0;
    long long requests = 0;
};

double percentile99(std::vector<double>& values) {
    if (values.empty()) return 0;
    size_t at = std::min(values.size() - 1, values.size() * 99 / 100);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

LoadResult runLoad(int port) {
    std::atomic<bool> stop{false};
    std::atomic<long long> errors{0};
    // Per client: reports at even positions, rank requests at odd ones.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clientCount));
    std::vector<std::thread> clients;
    for (int c = 0; c < clientCount; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            std::mt19937 chance(static_cast<unsigned>(c));
            std::vector<double>& mine = latencies[static_cast<size_t>(c)];
            for (long long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
                std::string uid = "bench-" + std::to_string(c) + "-" + std::to_string(n % 20);
                std::string identity = "key=71c09f5e2b3d&uniqid=" + uid + "&openid=" + uid + "&appid=100001";
                bool reportTurn = n % 2 == 0;
                std::string body = reportTurn ? identity + "&name=Player%20" + std::to_string(c) +
                                                    "&curbet=" + std::to_string(1000 + chance() % 9000) +
                                                    "&curwin=" + std::to_string(chance() % 20000)
                                              : identity;
                auto started = Clock::now();
                auto answer = client.Post(reportTurn ? "/androidslot/contest/reportscore.php"
                                                     : "/androidslot/contest/getrank.php",
                                          body, "application/x-www-form-urlencoded");
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                if (!answer || answer->status != 200) errors.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(loadSeconds));
    stop = true;
    for (std::thread& client : clients) client.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    std::vector<double> all, reports, ranks;
    for (const auto& mine : latencies) {
        all.insert(all.end(), mine.begin(), mine.end());
        for (size_t i = 0; i < mine.size(); ++i) (i % 2 == 0 ? reports : ranks).push_back(mine[i]);
    }
    LoadResult result;
    result.requests = static_cast<long long>(all.size());
    result.errors = errors.load();
    result.requestsPerSecond = static_cast<double>(all.size()) / elapsed;
    result.p99Milliseconds = percentile99(all);
    result.reportP99Milliseconds = percentile99(reports);
    result.rankP99Milliseconds = percentile99(ranks);
    return result;
}

void report(benchmark::State& state, const char* label, const LoadResult& result) {
    state.SetIterationTime(static_cast<double>(loadSeconds));
    state.counters["requests_per_s"] = result.requestsPerSecond;
    state.counters["p99_ms"] = result.p99Milliseconds;
    state.counters["errors"] = static_cast<double>(result.errors);
    state.counters["requests"] = static_cast<double>(result.requests);
    state.counters["report_p99_ms"] = result.reportP99Milliseconds;
    state.counters["rank_p99_ms"] = result.rankP99Milliseconds;
    std::printf("%s: %.0f requests/s, p99 %.2f ms (reports %.2f, ranks %.2f), %lld errors of %lld\n", label,
                result.requestsPerSecond, result.p99Milliseconds, result.reportP99Milliseconds,
                result.rankP99Milliseconds, result.errors, result.requests);
}

void loadOn(benchmark::State& state, const char* label, std::unique_ptr<quillserver::TournamentStore> store) {
    if (!store) {
        state.SkipWithError("the store could not be opened");
        return;
    }
    for (auto _ : state) {
        quillserver::ServerConfig config;
        config.port = 0;
        config.threads = clientCount + 16;
        config.accessLog = [](std::string_view) {};
        quillserver::QuillServer server(std::move(config), std::move(store));
        if (!server.start()) {
            state.SkipWithError("the server could not start");
            return;
        }
        LoadResult result = runLoad(server.port());
        server.stop();
        report(state, label, result);
        storeRequestsPerSecond = result.requestsPerSecond;
    }
}

void BM_SqliteStore(benchmark::State& state) {
    loadOn(state, "SQLite store", quillserver::SqliteTournamentStore::open(workDir->file("load.db"), 16, sqliteDurability));
}

void BM_RedisStore(benchmark::State& state) {
    if (!redis) {
        state.SkipWithError("redis-server is not installed");
        return;
    }
    loadOn(state, "Redis store", quillserver::RedisTournamentStore::open("127.0.0.1", redis->port(), "load", 8));
}

// Raw ZADD on the same Redis, right after the Redis store's run.
void BM_RedisBenchmarkZadd(benchmark::State& state) {
    if (!redis || !servertest::haveProgram("redis-benchmark")) {
        state.SkipWithError("redis-benchmark is not installed");
        return;
    }
    for (auto _ : state) {
        std::string command = "redis-benchmark -h 127.0.0.1 -p " + std::to_string(redis->port()) + " -c " +
                              std::to_string(clientCount) + " -n 200000 -t zadd -q --csv 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        double zaddPerSecond = 0;
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe)) {
            if (std::strncmp(line, "\"ZADD\",\"", 8) == 0) zaddPerSecond = std::atof(line + 8);
        }
        if (pipe) pclose(pipe);
        if (zaddPerSecond <= 0) {
            state.SkipWithError("redis-benchmark gave no ZADD figure");
            return;
        }
        state.SetIterationTime(200000.0 / zaddPerSecond);
        double ratio = storeRequestsPerSecond / zaddPerSecond;
        state.counters["zadd_per_s"] = zaddPerSecond;
        state.counters["redis_store_share"] = ratio;
        std::printf("redis-benchmark ZADD: %.0f/s; the Redis store serves %.2f of that\n", zaddPerSecond, ratio);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> passed{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            loadSeconds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--sync") == 0 && i + 1 < argc) {
            bool normal = std::strcmp(argv[++i], "normal") == 0;
            sqliteDurability = normal ? quillserver::SqliteTournamentStore::Durability::Normal
                                      : quillserver::SqliteTournamentStore::Durability::Full;
        } else if (std::strcmp(argv[i], "--clients") == 0 && i + 1 < argc) {
            clientCount = std::max(1, std::atoi(argv[++i]));
        } else {
            passed.push_back(argv[i]);
        }
    }
    testsupport::TempDir dir;
    workDir = &dir;
    std::unique_ptr<servertest::RedisProcess> ownRedis = servertest::RedisProcess::start(dir.str());
    redis = ownRedis.get();

    benchmark::RegisterBenchmark("server_load/sqlite", BM_SqliteStore)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("server_load/redis", BM_RedisStore)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("server_load/redis_benchmark_zadd", BM_RedisBenchmarkZadd)
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    int passedCount = static_cast<int>(passed.size());
    benchmark::Initialize(&passedCount, passed.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
