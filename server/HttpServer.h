#pragma once
// The server's HTTP/1.1 layer: a few event loops (epoll, one thread each) share the
// connections, reading requests, handing them to the handler and writing answers,
// over plain TCP or TLS (OpenSSL, non-blocking).
//
// A handler may answer at once or later from any thread (a commit, a Redis round
// trip): the answer goes back to the connection's loop, so no loop ever waits for a
// store; an answer that comes after the server has gone is dropped. One request per
// connection is in the handler at a time; requests a client sends ahead wait in its
// buffer. Files are sent in blocks straight from their descriptor (sendfile without
// TLS), never read whole.
//
// Limits: a request's headers within 16 KB and its body within the configured size,
// a request read within 10 s of its first byte, an idle keep-alive connection kept
// for 60 s, at most `maxConnections` connections (more are closed at once). The
// listening socket takes SO_REUSEADDR only: a second server can never share the port.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/HttpRequest.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace quillserver {

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // A part of a file sent after the headers instead of `body` (its descriptor is
    // the response's; closed when sent).
    int fileDescriptor = -1;
    uint64_t fileOffset = 0;
    uint64_t fileLength = 0;

    HttpResponse() = default;
    HttpResponse(int code, std::string type, std::string text)
        : status(code), contentType(std::move(type)), body(std::move(text)) {}
    HttpResponse(HttpResponse&& other) noexcept;
    HttpResponse& operator=(HttpResponse&& other) noexcept;
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;
    ~HttpResponse();
    // The bytes of the body the answer carries.
    uint64_t bodyBytes() const { return fileDescriptor >= 0 ? fileLength : body.size(); }
};

// Where a handler sends its answer, once, from any thread.
class HttpResponder {
public:
    HttpResponder() = default;
    void operator()(HttpResponse response) const;

private:
    friend class HttpServer;
    struct Route;
    std::shared_ptr<Route> route_;
};

class HttpServer {
public:
    struct Config {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: a free one
        int threads = 4;
        // Both set: TLS.
        std::string certFile;
        std::string keyFile;
        size_t maxBodyBytes = 8192;
        int maxConnections = 20000;
    };
    using Handler = std::function<void(HttpRequest& request, HttpResponder respond)>;
    // After an answer went out: the request, its answer, the seconds it took.
    using Logger = std::function<void(const HttpRequest& request, const HttpResponse& response, double seconds)>;

    HttpServer(Config config, Handler handler, Logger logger);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False, with a log line, when the certificate cannot be loaded or the address
    // not bound (also when another server listens there).
    [[nodiscard]] bool bind();
    int port() const { return port_; }
    bool isTls() const { return tls_ != nullptr; }
    // Serves on the loops' threads until stop(); returns at once.
    void start();
    // Blocks until stop().
    void wait();
    // Stops accepting, lets the requests in the handlers finish (a few seconds at
    // most), then closes every connection. Safe from any thread, more than once.
    void stop();
    bool isRunning() const { return running_; }

    class Loop;
    struct Inbox;

private:
    Config config_;
    Handler handler_;
    Logger logger_;
    SSL_CTX* tls_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::atomic<int> connections_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{false};
    std::mutex finishedMutex_;
    std::condition_variable finishedChanged_;
    bool finished_ = false;
};

}  // namespace quillserver
