#pragma once
// The reference server: the content tree and the tournament on one HTTP(S) port.
//
//   GET  /meridian/Service.php?zipv=1.2&AppID=com.velcaro.quillreels   the slot list
//   GET  /<path in the content tree>                                   packages as files
//   POST /androidslot/contest/{register,startrun,getwin,reportscore,getrank}.php
//                                                                      the tournament
//   GET  /healthz, and /metrics when asked                             the operator's
//
// One access-log line per request; bodies are never logged (they carry the
// service key, and a registration's answer the device secret). A package request
// with a Range gets that part (cut at the file's end) or 416 when it starts past
// the end. `serve` blocks until `stop`, which lets running requests finish. The
// port is never shared: a server whose port is taken does not start.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "server/AccessRecord.h"
#include "server/ContentTree.h"
#include "server/HttpServer.h"
#include "server/ProxyTrust.h"
#include "server/RunBounds.h"
#include "server/TournamentService.h"
#include "server/TournamentStore.h"

namespace quillserver {

class OperatorEndpoints;
using AccessLogSink = std::function<void(std::string_view line)>;

struct ServerConfig {
    static constexpr const char* kDefaultServiceKey = "71c09f5e2b3d";
    // The Lucky Mode configuration the game is packaged with, found from the running
    // program's folder (installed: <prefix>/share/quillreels/server beside <prefix>/bin;
    // in the build tree: the source tree's); empty, with a log line, when it is not there.
    static std::string packagedMatchModeData();

    std::string host = "127.0.0.1";
    // 0 picks a free port (tests).
    int port = 8443;
    // Both set: HTTPS. Both empty: plain HTTP.
    std::string certFile;
    std::string keyFile;
    // The address the slot list names packages under; empty derives it from host and port.
    std::string baseUrl;
    // No tree: the content paths answer 404.
    std::optional<ContentTree> content;
    // The service key, unsigned requests, the rate limits.
    TournamentPolicy policy{kDefaultServiceKey};
    // What a Lucky Mode run can bet and win; nothing reads them from
    // packagedMatchModeData() when the server is made.
    std::optional<RunBounds> runBounds;
    // The proxies whose X-Forwarded-For names the client.
    ProxyTrust trustedProxies;
    // Event loops serving the connections; 0: one a core.
    int threads = 0;
    // Empty: the lines go to standard output.
    AccessLogSink accessLog;
    LogFormat accessLogFormat = LogFormat::Text;
    // /healthz, /metrics and the request counts (server/OperatorEndpoints.h); may be null.
    std::shared_ptr<OperatorEndpoints> operations;
};

class QuillServer {
public:
    static constexpr const char* kServiceListPath = "/meridian/Service.php";
    static constexpr const char* kTournamentPath = "/androidslot/contest/";
    static constexpr const char* kZipVersion = "1.2";
    static constexpr const char* kAppId = "com.velcaro.quillreels";
    // Tournament bodies are a few hundred bytes; anything far larger is refused
    // (413) before it is read.
    static constexpr size_t kMaxBodyBytes = 8192;

    // `store` may be null for a content-only server; the tournament then answers 503.
    QuillServer(ServerConfig config, std::unique_ptr<TournamentStore> store);
    ~QuillServer();
    QuillServer(const QuillServer&) = delete;
    QuillServer& operator=(const QuillServer&) = delete;

    // Binds the port; false, with a log line, when the certificate or key cannot
    // be loaded, the run bounds are missing, or the port cannot be bound (also
    // when another server listens on it).
    [[nodiscard]] bool bind();
    // Serves until stop(); call after bind().
    void serve();
    // bind() and serve on the loops' threads, returning at once (tests).
    [[nodiscard]] bool start();
    void stop();

    int port() const { return port_; }
    const std::string& baseUrl() const { return baseUrl_; }

private:
    void route(HttpRequest& request, HttpResponder respond);
    HttpResponse serviceList(const HttpRequest& request) const;
    // The slot list rendered for this server's base URL.
    HttpResponse renderedServiceList() const;
    void tournament(HttpRequest& request, HttpResponder respond);
    HttpResponse content(const HttpRequest& request) const;
    void logAnswer(const HttpRequest& request, const HttpResponse& response, double seconds);
    void writeAccessLine(std::string_view line);

    ServerConfig config_;
    std::unique_ptr<TournamentStore> store_;
    std::unique_ptr<TournamentService> tournament_;
    std::unique_ptr<HttpServer> http_;
    int port_ = 0;
    std::string baseUrl_;
};

}  // namespace quillserver
