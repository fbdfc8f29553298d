#pragma once
// Asynchronous HTTP GET and POST. Requests run one after another on the client's
// own worker thread with libcurl under the process's TransferPolicy (TLS
// verification on, optional CA file, stall and average-speed limits); each
// completion is posted to the main thread (MainThreadQueue), so callers never see
// another thread. A GET may cap its answer: one that declares or sends more fails
// as soon as it does, so an endless answer never fills the memory.
//
// A completion always arrives exactly once per request, unless the client is
// destroyed first (requests still queued or running then end without one).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/TransferPolicy.h"

namespace engine {

struct HttpResponse {
    // The HTTP status of the answer; 0 when no answer arrived.
    long statusCode = 0;
    std::string body;
    // Why the transfer failed (connection refused, TLS, stall, ...); empty when
    // an answer arrived, whatever its status.
    std::string error;

    bool isOk() const { return error.empty() && statusCode == 200; }
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // The process's client, never destroyed before exit.
    static HttpClient& shared();

    HttpClient() = default;
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `maxBodyBytes` 0 takes an answer of any size.
    void get(std::string url, Completion done, Redirects redirects = Redirects::HttpsOnly, size_t maxBodyBytes = 0);
    void post(std::string url, std::string body, Completion done,
              std::string contentType = "application/x-www-form-urlencoded",
              Redirects redirects = Redirects::HttpsOnly);

    // Requests queued or running.
    size_t pendingRequests() const;

private:
    struct Request {
        std::string url;
        bool isPost = false;
        std::string body;
        std::string contentType;
        Completion done;
        Redirects redirects = Redirects::HttpsOnly;
        size_t maxBodyBytes = 0;
    };

    void enqueue(Request request);
    void runWorker();
    HttpResponse perform(const Request& request);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    size_t running_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace engine
