#pragma once
// The command line of quillreels-server (see server/README.md).
#include <optional>
#include <string>
#include <vector>

#include "server/OperatorOptions.h"

namespace quillserver {

struct ServerOptions {
    std::string listen = "127.0.0.1";
    int port = 8443;
    std::string certFile;
    std::string keyFile;
    bool plainHttp = false;
    std::string baseUrl;
    std::string contentDir;
    std::string exportDir;
    std::string store = "sqlite";
    std::string dbFile = "quillreels-tournament.db";
    bool fullSync = true;
    std::string redisHost = "127.0.0.1";
    int redisPort = 6379;
    std::string redisPrefix = "quillreels";
    std::string serviceKey;
    std::string serviceKeyFile;
    int threads = 0;  // event loops; 0: one a core
    std::string accessLogFile;
    OperatorOptions operations;  // --log-format, --server-log, --metrics-listen
    // The tournament's rules and limits.
    std::string matchModeDataFile;   // empty: the packaged one
    double shortestSpinSeconds = 0;  // 0: RunBounds' default
    double runWinMultiple = 0;       // 0: RunBounds' default
    bool allowUnsigned = false;
    std::vector<std::string> trustedProxies;
    double deviceRate = 2, deviceBurst = 20;
    double addressRate = 50, addressBurst = 100;
    int walLimitMegabytes = 64;
    bool help = false;

    // The options, or nothing with `error` set to a sentence for the user.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& arguments, std::string& error);
    // The options above; OperatorOptions::usage() lists the operator's.
    static const char* usage();
};

}  // namespace quillserver
