#pragma once
// A real HTTP/HTTPS server on 127.0.0.1 for network tests, on cpp-httplib.
//
// A test registers its routes (`routes()`), or serves a directory, then `start()`
// binds a free port and serves on a thread of its own; every request's path and
// query are recorded in arrival order. HTTPS uses certificates made by
// `TestCertificates::make`: a throw-away CA and a certificate for localhost and
// 127.0.0.1 signed by it, so clients trust the server only when given the CA file.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct TestCertificates {
    std::string caFile;
    std::string certFile;
    std::string keyFile;

    // Makes the CA and the server certificate in `dir` with the openssl command;
    // empty paths when openssl failed.
    static TestCertificates make(const std::string& dir);
};

class LoopbackServer {
public:
    // Plain HTTP.
    LoopbackServer();
    // HTTPS with the given server certificate.
    explicit LoopbackServer(const TestCertificates& certificates);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Register handlers before start().
    httplib::Server& routes() { return *server_; }
    // Serves the files below `dir` under `prefix` ("/" for the root).
    void serveDirectory(const std::string& prefix, const std::string& dir);
    // Sends `head` of a `declaredSize`-byte answer, then sends nothing more until
    // the server stops: a stalled transfer.
    void serveStalled(const std::string& path, std::string head, size_t declaredSize);
    // Sends only the first `sentBytes` of `content` with the full length
    // declared, then drops the connection: a truncated transfer.
    void serveTruncated(const std::string& path, std::string content, size_t sentBytes);

    bool start();
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string baseUrl() const;
    // Path and query of every request so far, in arrival order.
    std::vector<std::string> requests() const;
    // Request targets that start with `prefix`, in order.
    std::vector<std::string> requestsStartingWith(const std::string& prefix) const;

    // A loopback port on which nothing listens (connections are refused).
    static int refusedPort();

private:
    std::unique_ptr<httplib::Server> server_;
    bool https_ = false;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};  // the serving thread has returned
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// Drains the main-thread queue until `done` holds or `timeout` passes; returns
// whether `done` held. Network tests use it in place of the frame loop.
bool pumpMainThreadUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace testsupport
