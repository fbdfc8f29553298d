// quillreels-server: the game's reference content and tournament server.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "engine/core/Log.h"
#include "server/OperatorEndpoints.h"
#include "server/QuillServer.h"
#include "server/RedisStoreProbe.h"
#include "server/RedisTournamentStore.h"
#include "server/ServerLog.h"
#include "server/ServerOptions.h"
#include "server/SqliteStoreProbe.h"
#include "server/SqliteTournamentStore.h"

using namespace quillserver;

namespace {

std::unique_ptr<TournamentStore> openStore(const ServerOptions& options) {
    // A few Redis lanes carry every request thread's commands in shared pipelines;
    // SQLite reads get connections enough that a reader rarely waits.
    if (options.store == "redis") {
        return RedisTournamentStore::open(options.redisHost, options.redisPort, options.redisPrefix, 8);
    }
    return SqliteTournamentStore::open(
        options.dbFile, 16,
        options.fullSync ? SqliteTournamentStore::Durability::Full : SqliteTournamentStore::Durability::Normal,
        int64_t{options.walLimitMegabytes} * 1024 * 1024);
}

// The tournament's side of the configuration; false, with a log line, when the run
// bounds cannot be read or a proxy is no address.
bool configureTournament(const ServerOptions& options, ServerConfig& config) {
    config.policy.allowUnsigned = options.allowUnsigned;
    config.policy.perDevice = {options.deviceRate, options.deviceBurst};
    config.policy.perAddress = {options.addressRate, options.addressBurst};
    const std::string matchModeData =
        options.matchModeDataFile.empty() ? ServerConfig::packagedMatchModeData() : options.matchModeDataFile;
    if (matchModeData.empty()) return false;
    config.runBounds = RunBounds::load(
        matchModeData,
        options.shortestSpinSeconds > 0 ? options.shortestSpinSeconds : RunBounds::kDefaultShortestSpinSeconds,
        options.runWinMultiple > 0 ? options.runWinMultiple : RunBounds::kDefaultRunWinMultiple);
    if (!config.runBounds) return false;
    for (const std::string& proxy : options.trustedProxies) {
        if (!config.trustedProxies.add(proxy)) {
            engine::log("quillreels-server: --trust-proxy %s is no address or network", proxy.c_str());
            return false;
        }
    }
    if (options.allowUnsigned) {
        engine::log(
            "quillreels-server: WARNING: --allow-unsigned takes the old unsigned tournament requests: any "
            "client can report any score for any device. Use it for local experiments only.");
    }
    return true;
}

bool readServiceKey(const ServerOptions& options, std::string& key) {
    key = options.serviceKey;
    if (!options.serviceKeyFile.empty()) {
        std::ifstream in(options.serviceKeyFile);
        if (!in || !std::getline(in, key)) {
            engine::log("quillreels-server: cannot read the service key from %s", options.serviceKeyFile.c_str());
            return false;
        }
        while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) key.pop_back();
    }
    if (key.empty()) key = ServerConfig::kDefaultServiceKey;
    return true;
}

// /healthz and /metrics, reading the store the server was told to use.
std::shared_ptr<OperatorEndpoints> openOperations(const ServerOptions& options) {
    std::unique_ptr<StoreProbe> probe;
    if (options.store == "redis") {
        probe = std::make_unique<RedisStoreProbe>(options.redisHost, options.redisPort, options.redisPrefix);
    } else {
        probe = std::make_unique<SqliteStoreProbe>(options.dbFile);
    }
    return std::make_shared<OperatorEndpoints>(std::move(probe),
                                               options.operations.metricsOnPublicPort(options.listen, options.port));
}

}  // namespace

int main(int argc, char** argv) {
    // SIGTERM and SIGINT are taken by one thread, which stops the server; SIGHUP by the
    // same thread, which opens the log files again. They are blocked before any thread
    // starts (the store's own threads included), so no other thread can be killed by them.
    sigset_t waitedSignals;
    sigemptyset(&waitedSignals);
    sigaddset(&waitedSignals, SIGTERM);
    sigaddset(&waitedSignals, SIGINT);
    sigaddset(&waitedSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &waitedSignals, nullptr);

    std::string error;
    std::optional<ServerOptions> options = ServerOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::cerr << "quillreels-server: " << error << "\n" << ServerOptions::usage() << OperatorOptions::usage();
        return 2;
    }
    if (options->help) {
        std::cout << ServerOptions::usage() << OperatorOptions::usage();
        return 0;
    }

    std::optional<ContentTree> content;
    if (!options->contentDir.empty()) {
        content = ContentTree::open(options->contentDir);
        if (!content) return 1;
    }
    if (!options->exportDir.empty()) {
        if (!content->exportTo(options->exportDir, options->baseUrl)) return 1;
        engine::log("quillreels-server: wrote %s for %s", options->exportDir.c_str(), options->baseUrl.c_str());
        return 0;
    }

    // The logs first, so that every later line goes where the operator asked.
    std::unique_ptr<ServerLog> logs = ServerLog::open(options->accessLogFile, options->operations.serverLogFile,
                                                      options->operations.logFormat, error);
    if (!logs) {
        std::cerr << "quillreels-server: " << error << "\n";
        return 1;
    }

    ServerConfig config;
    config.host = options->listen;
    config.port = options->port;
    config.certFile = options->certFile;
    config.keyFile = options->keyFile;
    config.baseUrl = options->baseUrl;
    config.content = std::move(content);
    config.threads = options->threads;
    if (!readServiceKey(*options, config.policy.serviceKey)) return 1;
    if (!configureTournament(*options, config)) return 1;
    config.accessLog = [&logs](std::string_view line) { logs->access(line); };
    config.accessLogFormat = logs->format();
    config.operations = openOperations(*options);
    const OperatorOptions& operatorOptions = options->operations;
    if (!operatorOptions.metricsHost.empty() && !operatorOptions.metricsOnPublicPort(options->listen, options->port) &&
        !config.operations->listen(operatorOptions.metricsHost, operatorOptions.metricsPort))
        return 1;
    std::unique_ptr<TournamentStore> store = openStore(*options);
    if (!store) return 1;

    QuillServer server(std::move(config), std::move(store));
    if (!server.bind()) return 1;
    engine::log("quillreels-server: serving %s (%s store)", server.baseUrl().c_str(), options->store.c_str());

    std::thread signalWaiter([&server, &logs, waitedSignals] {
        int received = 0;
        while (sigwait(&waitedSignals, &received) == 0 && received == SIGHUP) logs->reopen();
        if (received != SIGUSR1) engine::log("quillreels-server: signal %d, shutting down", received);
        server.stop();
    });
    server.serve();
    // The server also ends when listening fails; wake the waiter so it can be joined.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    engine::log("quillreels-server: stopped");
    return 0;
}
