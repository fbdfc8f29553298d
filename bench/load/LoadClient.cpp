/*
 * Drives closed-loop HTTP load and turns the answers into latency figures. run() deals the
 * connections out to workers; each worker thread has its own epoll set, connections and tallies,
 * and the stop flag is the one changing value the threads share here. A connection goes round
 * through sendNext(), partial writes, reads into a buffer and answerLength(), until a whole answer
 * is there and its session is asked for the next request. reopen() replaces a broken connection,
 * and the same request goes out again. The tallies are merged after the threads are joined, so
 * they need no lock.
 */
#include "bench/load/LoadClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace loadtest {
namespace {

using Clock = std::chrono::steady_clock;

// The part of `out` from `sent` on is still to be written, and `in` holds bytes read but not yet
// taken as an answer. `request` is kept beside its text so that it can be formatted again after a
// reconnect.
struct Connection {
    int fd = -1;
    std::unique_ptr<LoadSession> session;
    LoadRequest request;
    std::string out;
    size_t sent = 0;
    std::string in;
    Clock::time_point started;
    bool waiting = false;  // a request is out
};

// HTTP/1.1 keeps a connection open by default, so no header asks for it. Content-Length is written
// for a POST only, so a GET's body has to be empty.
std::string format(const LoadRequest& request) {
    std::string text = std::string(request.post ? "POST " : "GET ") + request.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (request.post) {
        text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                std::to_string(request.body.size()) + "\r\n";
    }
    text += "\r\n";
    return text + request.body;
}

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    // Without TCP_NODELAY a small write could wait for earlier data to be acknowledged, and that
    // wait would count as server latency.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EINPROGRESS is the normal result on a non-blocking socket; epoll later reports how the
    // connect ended.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// The length of a whole answer at the front of `in` (headers and body), 0 while it
// is incomplete, -1 when it has no Content-Length; the status goes to `status`.
long answerLength(const std::string& in, int& status) {
    size_t headerEnd = in.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return 0;
    status = in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
    std::string_view headers(in.data(), headerEnd);
    size_t at = std::string_view::npos;
    // The leading line break keeps the name from matching inside a longer one, such as
    // X-Content-Length.
    for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
        at = headers.find(name);
        if (at != std::string_view::npos) break;
    }
    if (at == std::string_view::npos) return -1;
    // 17 is the length of either name with its line break, and atol skips the blank after the
    // colon. With `HTTP/1.1 200 OK`, `Content-Length: 5` and the body `hello`, headerEnd is 34 and
    // total is 34 + 4 + 5 = 43; with 42 bytes read the result is still 0.
    long length = std::atol(in.c_str() + at + 17);
    size_t total = headerEnd + 4 + static_cast<size_t>(length);
    return in.size() >= total ? static_cast<long>(total) : 0;
}

struct Worker {
    int epoll = -1;
    std::vector<Connection> connections;
    std::vector<std::pair<float, float>> timed;  // seconds since start, latency in ms
    std::map<std::string, std::vector<float>> byPath;
    long long errors = 0;
};

// Drops a half-read answer along with the old socket, since the new one starts a fresh stream.
// `out` and `started` are left alone, so the caller sets them before the events are next handled.
void reopen(Connection& c, int epoll, int port, size_t index) {
    if (c.fd >= 0) {
        epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        close(c.fd);
    }
    c.fd = connectTo(port);
    c.in.clear();
    c.sent = 0;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT;
    // The event carries the position in the worker's vector, so that vector must not be reordered
    // while its thread runs.
    event.data.u64 = index;
    if (c.fd >= 0) epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &event);
}

void sendNext(Connection& c, int epoll, size_t index) {
    c.request = c.session->next();
    c.out = format(c.request);
    c.sent = 0;
    c.waiting = true;
    // The clock starts before the first send, so a wait for writability, and the handshake on a
    // fresh connection, are part of the latency.
    c.started = Clock::now();
    epoll_event event{};
    // EPOLLOUT has to be asked for again, because run() drops it once a request is fully written.
    event.events = EPOLLIN | EPOLLOUT;
    event.data.u64 = index;
    epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &event);
}

}  // namespace

// Takes its own copy because nth_element reorders it. Of 5 latencies, 0.5 gives index 2 (2.5 cut
// down), the median; 1.0 would give 5 and is held to index 4, the largest.
double LoadResult::percentileOf(std::vector<float> latencies, double fraction) {
    if (latencies.empty()) return 0;
    size_t at = std::min(latencies.size() - 1, static_cast<size_t>(fraction * static_cast<double>(latencies.size())));
    std::nth_element(latencies.begin(), latencies.begin() + static_cast<std::ptrdiff_t>(at), latencies.end());
    return latencies[at];
}

double LoadResult::percentileMs(double fraction) const {
    return percentileOf(latencyMs, fraction);
}

std::string LoadResult::perPath() const {
    std::string text;
    for (const auto& [path, latencies] : byPath) {
        char line[160];
        // Only the part after the last slash is printed; with no slash, npos + 1 wraps to 0 and
        // the whole path stays.
        std::snprintf(line, sizeof line, "%s%s p50 %.2f p99 %.2f ms", text.empty() ? "" : ", ",
                      path.substr(path.rfind('/') + 1).c_str(), percentileOf(latencies, 0.5),
                      percentileOf(latencies, 0.99));
        text += line;
    }
    return text;
}

LoadResult LoadClient::run(double seconds, double windowSeconds, const std::function<void()>& sample) {
    std::atomic<bool> stop{false};
    std::vector<Worker> workers(static_cast<size_t>(threads_));
    for (int c = 0; c < connections_; ++c) {
        // Round robin: 10 connections on 4 threads make 3, 3, 2 and 2. threads_ must be at least 1
        // for the modulo.
        Worker& worker = workers[static_cast<size_t>(c % threads_)];
        Connection connection;
        connection.session = makeSession_(c);
        worker.connections.push_back(std::move(connection));
    }
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (Worker& worker : workers) {
        threads.emplace_back([&, port = port_] {
            worker.epoll = epoll_create1(EPOLL_CLOEXEC);
            for (size_t i = 0; i < worker.connections.size(); ++i) {
                reopen(worker.connections[i], worker.epoll, port, i);
                sendNext(worker.connections[i], worker.epoll, i);
            }
            epoll_event events[64];
            char block[65536];
            while (!stop.load(std::memory_order_relaxed)) {
                // The 50 ms limit lets an idle worker notice `stop`.
                int ready = epoll_wait(worker.epoll, events, 64, 50);
                for (int e = 0; e < ready; ++e) {
                    const size_t index = events[e].data.u64;
                    Connection& c = worker.connections[index];
                    bool broken = (events[e].events & (EPOLLERR | EPOLLHUP)) != 0;
                    if (!broken && (events[e].events & EPOLLOUT) && c.sent < c.out.size()) {
                        // May take only part of the request; `sent` remembers how far it got, and
                        // EAGAIN just waits for the next EPOLLOUT.
                        ssize_t wrote = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                        if (wrote > 0)
                            c.sent += static_cast<size_t>(wrote);
                        else if (wrote < 0 && errno != EAGAIN)
                            broken = true;
                        if (c.sent == c.out.size()) {
                            epoll_event event{};
                            // An idle socket is nearly always writable, so keeping EPOLLOUT would
                            // wake the loop without end.
                            event.events = EPOLLIN;
                            event.data.u64 = index;
                            epoll_ctl(worker.epoll, EPOLL_CTL_MOD, c.fd, &event);
                        }
                    }
                    if (!broken && (events[e].events & EPOLLIN)) {
                        // Reads until the socket is empty. An end of stream marks the connection
                        // broken, but a whole answer already in the buffer is still counted below;
                        // the next request then meets the closed socket and is sent again.
                        for (;;) {
                            ssize_t got = recv(c.fd, block, sizeof block, 0);
                            if (got > 0) {
                                c.in.append(block, static_cast<size_t>(got));
                                continue;
                            }
                            if (got == 0 || errno != EAGAIN) broken = true;
                            break;
                        }
                        int status = 0;
                        long length = answerLength(c.in, status);
                        if (length < 0) broken = true;
                        if (length > 0) {
                            const auto now = Clock::now();
                            const float ms = std::chrono::duration<float, std::milli>(now - c.started).count();
                            // The time noted is that of the answer, so a slow request falls in the
                            // window where it ended. Answers other than 200 are timed too.
                            worker.timed.emplace_back(std::chrono::duration<float>(now - start).count(), ms);
                            worker.byPath[c.request.path].push_back(ms);
                            if (status != 200) ++worker.errors;
                            size_t bodyAt = c.in.find("\r\n\r\n") + 4;
                            // The view points into `in`, so the session must see it before the
                            // erase, and before sendNext() asks for a request that may depend on
                            // it.
                            c.session->answered(status, std::string_view(c.in).substr(bodyAt, length - bodyAt));
                            c.in.erase(0, static_cast<size_t>(length));
                            sendNext(c, worker.epoll, index);
                            continue;
                        }
                    }
                    if (broken) {
                        // The server's keep-alive limit (it answered the last request and
                        // closed): the request goes again on a new connection, and only
                        // an answer counts, so a request lost for good shows as a stall.
                        const LoadRequest again = c.request;
                        reopen(c, worker.epoll, port, index);
                        c.out = format(again);
                        // The latency restarts with the new attempt; the time lost on the broken
                        // connection is not in it.
                        c.started = Clock::now();
                    }
                }
            }
            for (Connection& c : worker.connections) {
                if (c.fd >= 0) close(c.fd);
            }
            close(worker.epoll);
        });
    }
    const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Runs on the calling thread, so a slow `sample` stretches the interval.
        if (sample) sample();
    }
    stop = true;
    for (std::thread& thread : threads) thread.join();

    LoadResult result;
    // Measured after the join, so it also covers the time the workers took to stop, during which
    // answers still counted.
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The extra window takes the remainder and late answers: 25 s in windows of 10 s gives 2 + 1 =
    // 3, an answer at 12.4 s goes to window 1, and one at 30.1 s is held to window 2.
    std::vector<std::vector<float>> windows(static_cast<size_t>(seconds / windowSeconds) + 1);
    for (Worker& worker : workers) {
        result.errors += worker.errors;
        for (const auto& [at, ms] : worker.timed) {
            result.latencyMs.push_back(ms);
            windows[std::min(windows.size() - 1, static_cast<size_t>(at / windowSeconds))].push_back(ms);
        }
        worker.timed = {};
        for (auto& [path, latencies] : worker.byPath) {
            auto found = std::find_if(result.byPath.begin(), result.byPath.end(),
                                      [&](const auto& entry) { return entry.first == path; });
            // insert() can move the entries, so `found` is taken anew from its result.
            if (found == result.byPath.end()) found = result.byPath.insert(result.byPath.end(), {path, {}});
            found->second.insert(found->second.end(), latencies.begin(), latencies.end());
        }
    }
    result.requests = static_cast<long long>(result.latencyMs.size());
    for (std::vector<float>& window : windows) {
        // With so few answers the p99 is simply the slowest one (99 * 0.99 = 98.01, the last
        // index). A skipped window leaves no gap, so positions in windowP99Ms need not be window
        // numbers.
        if (window.size() < 100) continue;
        LoadResult part;
        part.latencyMs = std::move(window);
        result.windowP99Ms.push_back(part.percentileMs(0.99));
    }
    return result;
}

}  // namespace loadtest
