#pragma once
// The operator's options of quillreels-server: log format, the server's own log file and
// the metrics listener (see server/README.md).
#include <string>
#include <vector>

#include "server/AccessRecord.h"

namespace quillserver {

struct OperatorOptions {
    LogFormat logFormat = LogFormat::Text;  // --log-format text|json
    std::string serverLogFile;              // --server-log FILE (default standard error)
    std::string metricsHost;                // --metrics-listen ADDR:PORT; empty: no listener
    int metricsPort = 0;

    enum class Taken { No, Yes, Bad };
    // Reads the option at arguments[i] (and its value, moving i past it) when it is one of
    // these; Bad with `error` set for a missing or malformed value.
    Taken take(const std::vector<std::string>& arguments, size_t& i, std::string& error);
    // Whether /metrics shares the public port (the operator named that very address).
    bool metricsOnPublicPort(const std::string& listen, int port) const {
        return !metricsHost.empty() && metricsHost == listen && metricsPort == port;
    }
    static const char* usage();
};

}  // namespace quillserver
