/*
 * Queues HTTP requests and performs them with libcurl on one worker thread, which the first
 * request starts. get() and post() both fill a Request for enqueue(); runWorker() takes the
 * oldest, runs perform() without holding the lock, and posts the completion with its response to
 * the main thread's queue. mutex_ guards the queue, the running count and the worker's start,
 * while stopping_ is atomic because the progress callback reads it without the lock. During a
 * transfer libcurl calls back into a Transfer on perform()'s stack, where the callbacks record why
 * they aborted.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/net/TransferPolicy.h"

namespace engine {
namespace {

// What the callbacks of one transfer share.
struct Transfer {
    std::string* body = nullptr;
    size_t maxBodyBytes = 0;
    const std::atomic<bool>* stopping = nullptr;
    TransferPolicy policy;
    // The clock starts when perform() builds the Transfer, so name lookup and connecting count
    // towards the average speed too.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool tooLarge = false;
    bool tooSlow = false;
};

size_t appendToBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never outgrows the cap: with a cap of 100 and 90 bytes
    // held, 10 more fit and 11 end the transfer. A cap of 0 means no limit.
    if (transfer->maxBodyBytes > 0 && transfer->body->size() + n > transfer->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    transfer->body->append(data, n);
    return n;
}

// Aborts a running transfer when the client is going away or it is too slow.
int watchProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->stopping->load()) return 1;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - transfer->start;
    transfer->tooSlow = transfer->policy.isTooSlowOnAverage(elapsed.count(), static_cast<double>(received));
    return transfer->tooSlow ? 1 : 0;
}

}  // namespace

HttpClient& HttpClient::shared() {
    // The queue the completions go to must outlive the client's worker.
    MainThreadQueue::shared();
    // So must the TLS library: initialised first, it is cleaned up at exit after the
    // client's worker has been joined (its per-thread state freed as the thread ends).
    ensureCurlInitialised();
    static HttpClient client;
    return client;
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or the worker could miss the wake-up between testing its condition
        // and going to sleep.
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // A running transfer ends at its next progress callback, so the join does not wait for the
    // whole answer. Without any request there is no worker to join.
    if (worker_.joinable()) worker_.join();
}

void HttpClient::get(std::string url, Completion done, Redirects redirects, size_t maxBodyBytes) {
    enqueue({std::move(url), false, {}, {}, std::move(done), redirects, maxBodyBytes});
}

void HttpClient::post(std::string url, std::string body, Completion done, std::string contentType,
                      Redirects redirects) {
    enqueue({std::move(url), true, std::move(body), std::move(contentType), std::move(done), redirects});
}

size_t HttpClient::pendingRequests() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

void HttpClient::enqueue(Request request) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(request));
        // Checked under the lock, so two callers can not both start a worker.
        if (!worker_.joinable()) worker_ = std::thread([this] { runWorker(); });
    }
    wake_.notify_one();
}

void HttpClient::runWorker() {
    ensureCurlInitialised();
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            request = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        HttpResponse response = perform(request);
        // The count drops and the completion is posted under one lock, so a caller who sees
        // pendingRequests() fall to 0 finds the completion already queued.
        std::lock_guard lock(mutex_);
        --running_;
        if (stopping_) return;
        MainThreadQueue::shared().post([done = std::move(request.done), response = std::move(response)] {
            if (done) done(response);
        });
    }
}

HttpResponse HttpClient::perform(const Request& request) {
    HttpResponse response;
    CURL* handle = curl_easy_init();
    if (!handle) {
        response.error = "can not init curl";
        log("HttpClient::perform %s", response.error.c_str());
        return response;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    transfer.body = &response.body;
    transfer.maxBodyBytes = request.maxBodyBytes;
    transfer.stopping = &stopping_;
    // One copy serves the whole transfer, the progress callback included; a setCurrent() meanwhile
    // affects only later transfers.
    transfer.policy = TransferPolicy::current();
    transfer.policy.applyTo(handle, request.redirects);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendToBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watchProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // libcurl leaves progress callbacks off by default; without this watchProgress would never
    // run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    // An answer that declares more than the cap is refused before its body arrives.
    if (request.maxBodyBytes > 0)
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));

    curl_slist* headers = nullptr;
    if (request.isPost) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the request must outlive the transfer.
        // The explicit size lets a body contain zero bytes.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    }

    CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) {
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.statusCode);
    } else {
        // The flags come first because libcurl itself reports only a write error or an aborted
        // callback.
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            response.error = "the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        } else if (transfer.tooSlow) {
            response.error = transfer.policy.tooSlowReason();
        } else {
            response.error = errorText[0] ? errorText : curl_easy_strerror(code);
        }
        response.body.clear();
        log("HttpClient::perform %s %s failed: %s", request.isPost ? "POST" : "GET", request.url.c_str(),
            response.error.c_str());
    }
    // The transfer reads this list, so it is freed only afterwards; for a GET it is null, which
    // libcurl accepts.
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return response;
}

}  // namespace engine
