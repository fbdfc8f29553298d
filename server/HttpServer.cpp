/*
 * Runs HTTP/1.1 connections on several epoll threads that share one listening socket. In each
 * loop, bytes are read into a connection's buffer and parsed, and the request goes to the handler
 * with a responder. The answer comes back through the loop's own queue or, from another thread,
 * through a locked inbox and an eventfd; it is then written out, and that write may start the next
 * buffered request. Connections belong to a single loop and are touched without locks, so other
 * threads refer to them by id only. The server must be bound before it is started, and stopping
 * joins the loops before their connections, the listener and the TLS context are released.
 */
#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"

namespace quillserver {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Counted from a request's first byte, not its latest, so a client that sends one byte every 5 s
// is still cut off after about 10 s.
constexpr auto kReadTimeout = std::chrono::seconds(10);
constexpr auto kIdleTimeout = std::chrono::seconds(60);
// Counted from the last write that made progress, so a long download may take any time as long as
// it keeps moving.
constexpr auto kWriteStall = std::chrono::seconds(30);
// How long stop() lets the requests in the handlers finish.
constexpr auto kDrainTime = std::chrono::seconds(5);
constexpr size_t kFileBlock = 64 * 1024;
// Connection ids count up from 1, so the two highest 64-bit values are free to mark the listener
// and the eventfd in epoll's user data.
constexpr uint64_t kListenerTag = ~uint64_t{0};
constexpr uint64_t kWakeTag = ~uint64_t{0} - 1;

// The phrase for the status line, and the body text of a refusal. A status that is not listed
// still goes out with its number, as in "204 Unknown".
const char* reasonOf(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 416:
            return "Range Not Satisfiable";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

// Takes the length from bodyBytes(), so it must run while the response still holds its file
// descriptor. The 64-byte buffer is enough: the longest listed status line, for 431, takes 46
// characters, and the length line at most 40.
void appendHead(std::string& out, const HttpResponse& response, bool keepAlive) {
    char line[64];
    std::snprintf(line, sizeof line, "HTTP/1.1 %d %s\r\n", response.status, reasonOf(response.status));
    out += line;
    out += "Content-Type: ";
    out += response.contentType;
    std::snprintf(line, sizeof line, "\r\nContent-Length: %llu\r\n",
                  static_cast<unsigned long long>(response.bodyBytes()));
    out += line;
    for (const auto& [name, value] : response.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    // HTTP/1.1 connections persist by default, so only the closing case needs a header.
    if (!keepAlive) out += "Connection: close\r\n";
    out += "\r\n";
}

// Numeric text without the port; empty for any family but IPv4 and IPv6.
std::string peerAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

}  // namespace

// ==== Responses ==============================================================================

HttpResponse::HttpResponse(HttpResponse&& other) noexcept {
    *this = std::move(other);
}

// Moves the file descriptor's ownership along with the fields: the old file is closed first, and
// the source is left with -1 so that its destructor does not close the same descriptor again. From
// the move constructor the old value is the default -1, so nothing is closed.
HttpResponse& HttpResponse::operator=(HttpResponse&& other) noexcept {
    if (this == &other) return *this;
    if (fileDescriptor >= 0) close(fileDescriptor);
    status = other.status;
    contentType = std::move(other.contentType);
    headers = std::move(other.headers);
    body = std::move(other.body);
    fileDescriptor = other.fileDescriptor;
    fileOffset = other.fileOffset;
    fileLength = other.fileLength;
    other.fileDescriptor = -1;
    return *this;
}

HttpResponse::~HttpResponse() {
    if (fileDescriptor >= 0) close(fileDescriptor);
}

// ==== A loop and its connections =============================================================

struct HttpResponder::Route {
    // Compared only, to tell an answer on the loop's own thread; never followed.
    const HttpServer::Loop* loop = nullptr;
    std::shared_ptr<HttpServer::Inbox> inbox;
    // An id rather than a pointer, because the client may leave while the handler works. Ids are
    // not reused within a loop, so a late answer finds no connection instead of somebody else's.
    uint64_t connection = 0;
    std::atomic<bool> answered{false};
    SteadyClock::time_point started;
    // The request as the logger sees it (its body is dropped: never logged).
    HttpRequest request;
};

// Where answers from other threads wait for their loop. Their responders share it, so it
// outlives the loop: an answer that comes after its server has gone (a store slower than
// the drain time) is dropped here instead of reaching a loop that no longer exists.
struct HttpServer::Inbox {
    using Answers = std::vector<std::pair<std::shared_ptr<HttpResponder::Route>, HttpResponse>>;

    // Guards the three fields below once responders share the inbox.
    std::mutex mutex;
    bool open = true;
    int wake = -1;  // the loop's eventfd while open
    Answers posted;

    // Dropped when the loop has gone.
    void post(std::shared_ptr<HttpResponder::Route> route, HttpResponse response) {
        std::lock_guard lock(mutex);
        if (!open) return;
        // Only the post that finds the list empty writes to the eventfd; take() empties the list,
        // so the next post wakes the loop again. The write happens under the lock, so shut()
        // cannot finish, and the loop cannot close the eventfd, in the middle of it.
        const bool first = posted.empty();
        posted.emplace_back(std::move(route), std::move(response));
        // A batch of answers (a commit's) wakes the loop once.
        if (first) {
            uint64_t one = 1;
            (void)!write(wake, &one, sizeof one);
        }
    }
    Answers take() {
        Answers taken;
        std::lock_guard lock(mutex);
        taken.swap(posted);
        return taken;
    }
    void shut() {
        Answers dropped;
        std::lock_guard lock(mutex);
        open = false;
        dropped.swap(posted);  // released after the lock: the routes hold this inbox
    }
};

// One thread with its epoll set and connections. Other threads use only the epoll and eventfd
// calls, join() and deliver(); the connection map, ready_ and inHandlers_ have no lock and belong
// to the loop's thread while it runs.
class HttpServer::Loop {
public:
    Loop(HttpServer& server) : server_(server), inbox_(std::make_shared<Inbox>()) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        inbox_->wake = wake_;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kWakeTag;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    }
    // The order matters: the thread ends before its connections are touched, the inbox shuts
    // before the eventfd it writes to is closed, and the epoll descriptor outlives the connections
    // because closeNow() still removes them from it.
    ~Loop() {
        if (thread_.joinable()) thread_.join();
        inbox_->shut();
        // closeNow() takes a connection out of the map: close them from a copy.
        std::unordered_map<uint64_t, std::unique_ptr<Connection>> open;
        open.swap(connections_);
        for (auto& [id, connection] : open) closeNow(*connection);
        close(epoll_);
        close(wake_);
    }

    void listenOn(int listener) {
        epoll_event event{};
        // Every loop watches the same listener. EPOLLEXCLUSIVE keeps a new connection from waking
        // all of them when one is enough.
        event.events = EPOLLIN | EPOLLEXCLUSIVE;
        event.data.u64 = kListenerTag;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, listener, &event);
    }
    void stopListening(int listener) { epoll_ctl(epoll_, EPOLL_CTL_DEL, listener, nullptr); }
    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // Cuts epoll_wait short so that a stop is noticed at once; the loop then finds the inbox
    // possibly empty, which is harmless.
    void wake() {
        uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
    }

    // From any thread.
    static void deliver(std::shared_ptr<HttpResponder::Route> route, HttpResponse response) {
        // On the loop's own thread the answer is queued, not written here: the handler is still
        // running inside process(), which holds a reference to the connection that writing the
        // answer could close.
        if (current() == route->loop) {
            current()->ready_.emplace_back(std::move(route), std::move(response));
            return;
        }
        // A copy of the pointer keeps the inbox alive through post(): the route moves into the
        // call, and if it is dropped there it may release its own hold on the inbox while the
        // mutex is still locked.
        const std::shared_ptr<HttpServer::Inbox> inbox = route->inbox;
        inbox->post(std::move(route), std::move(response));
    }

private:
    struct Connection {
        uint64_t id = 0;
        int fd = -1;
        SSL* ssl = nullptr;
        std::string peer;
        // Received bytes not yet taken by the parser, including requests sent ahead.
        std::string in;
        // Heads and in-memory bodies; sent in full before any byte of the file.
        std::string out;
        size_t outSent = 0;
        int fileFd = -1;
        // Under TLS fileLeft counts bytes not yet read into block; on plain TCP, bytes not yet
        // sent.
        uint64_t fileOffset = 0, fileLeft = 0;
        std::string block;  // a file block on its way through TLS
        size_t blockSent = 0;
        // A request is with the handler. Until answer() clears it, nothing more is read or parsed
        // and sweep() leaves the connection alone, so a handler has to answer every request.
        bool busy = false;
        bool closeAfter = false;
        bool peerClosed = false;
        bool sentContinue = false;
        // A TLS read stopped because it needs the socket to be writable; the next updateInterest()
        // asks for that once.
        bool tlsWantsWrite = false;
        // The mask epoll holds now, kept to skip needless epoll_ctl calls.
        uint32_t events = 0;
        SteadyClock::time_point lastActivity;
        SteadyClock::time_point requestStarted;
    };
    using Ready = Inbox::Answers;

    // The loop running on this thread, or null on other threads; deliver() compares it with the
    // route's loop.
    static Loop*& current() {
        thread_local Loop* loop = nullptr;
        return loop;
    }

    void run() {
        pthread_setname_np(pthread_self(), "quill-http");
        current() = this;
        epoll_event events[256];
        auto lastSweep = SteadyClock::now();
        std::optional<SteadyClock::time_point> drainUntil;
        while (true) {
            // The first pass after stop() fixes the deadline. The loop then ends once no request
            // is waiting for its answer, or when the drain time is over.
            if (server_.stopped_ && !drainUntil) drainUntil = SteadyClock::now() + kDrainTime;
            if (drainUntil && (inHandlers_ == 0 || SteadyClock::now() > *drainUntil)) break;
            // The 200 ms limit lets the sweep and the drain deadline run even when no event
            // arrives.
            int count = epoll_wait(epoll_, events, 256, 200);
            for (int i = 0; i < count; ++i) {
                const uint64_t tag = events[i].data.u64;
                if (tag == kListenerTag) {
                    acceptAll();
                } else if (tag == kWakeTag) {
                    // The eventfd is reset before the inbox is emptied. The other way round, an
                    // answer posted in between would lose its wake-up, and later posts would not
                    // write another because the list was no longer empty.
                    uint64_t ignored;
                    (void)!read(wake_, &ignored, sizeof ignored);
                    for (auto& [route, response] : inbox_->take()) answer(*route, std::move(response));
                } else {
                    // An earlier event of the same batch may have closed this connection, so its
                    // id is looked up again.
                    auto found = connections_.find(tag);
                    if (found != connections_.end()) serve(*found->second, events[i].events);
                }
                answerReady();
            }
            const auto now = SteadyClock::now();
            if (now - lastSweep > std::chrono::seconds(1)) {
                sweep(now);
                lastSweep = now;
            }
        }
        current() = nullptr;
    }

    void acceptAll() {
        while (true) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            int fd = accept4(server_.listener_, reinterpret_cast<sockaddr*>(&address), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;  // EAGAIN: another loop took it, or none is left
            // The slot is reserved before the check because all loops share the counter. With a
            // limit of 20000, the caller that sees 19999 gets the last place; one that sees 20000
            // gives its slot back.
            if (server_.connections_.fetch_add(1) >= server_.config_.maxConnections) {
                server_.connections_.fetch_sub(1);
                close(fd);
                continue;
            }
            int yes = 1;
            // A head and its file go out in separate writes; without this, Nagle's algorithm could
            // hold back a small one until the client acknowledges the other.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto connection = std::make_unique<Connection>();
            connection->id = nextId_++;
            connection->fd = fd;
            connection->peer = peerAddress(address);
            connection->lastActivity = SteadyClock::now();
            if (server_.tls_) {
                connection->ssl = SSL_new(server_.tls_);
                SSL_set_fd(connection->ssl, fd);
                // Only sets the server role. The handshake itself runs inside the first SSL_read
                // calls, so it never blocks the loop.
                SSL_set_accept_state(connection->ssl);
            }
            Connection& c = *connection;
            connections_.emplace(c.id, std::move(connection));
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = c.id;
            c.events = EPOLLIN;
            epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
        }
    }

    void serve(Connection& c, uint32_t events) {
        // An error or hang-up with nothing to read ends the connection at once. With input
        // present, the reading below comes first, as the buffer may still hold a request.
        if ((events & (EPOLLERR | EPOLLHUP)) && !(events & EPOLLIN)) return closeNow(c);
        if (pendingOutput(c) && !flush(c)) return;
        if (!c.busy && !c.closeAfter && !readInput(c)) return;
        if (!c.busy && !pendingOutput(c)) process(c);
        if (connections_.count(c.id)) updateInterest(c);
    }

    // The block is tested on its own because a TLS file can have fileLeft at 0 while its last
    // block is still partly unsent.
    static bool pendingOutput(const Connection& c) {
        return c.outSent < c.out.size() || c.fileLeft > 0 || c.blockSent < c.block.size();
    }

    // Reads what is there; false when the connection was closed.
    bool readInput(Connection& c) {
        char block[16384];
        // Leaves room for the largest request the parser accepts. With the default body limit this
        // is 16384 + 8192 + 4096 = 28672 bytes; the last read may go past it by less than one
        // 16384-byte block.
        const size_t limit = HttpRequestParser::kMaxHeaderBytes + server_.config_.maxBodyBytes + 4096;
        while (c.in.size() < limit) {
            ssize_t got = 0;
            if (c.ssl) {
                int n = SSL_read(c.ssl, block, sizeof block);
                if (n <= 0) {
                    int error = SSL_get_error(c.ssl, n);
                    if (error == SSL_ERROR_WANT_READ) break;
                    if (error == SSL_ERROR_WANT_WRITE) {
                        c.tlsWantsWrite = true;
                        break;
                    }
                    // OpenSSL's error queue belongs to the thread, so an entry left here could
                    // make SSL_get_error misjudge another connection of this loop.
                    ERR_clear_error();
                    c.peerClosed = true;
                    break;
                }
                got = n;
            } else {
                got = recv(c.fd, block, sizeof block, 0);
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                if (got <= 0) {
                    c.peerClosed = true;
                    break;
                }
            }
            // The buffer was empty, so these are a request's first bytes and its read timeout
            // starts now.
            if (c.in.empty()) c.requestStarted = SteadyClock::now();
            c.in.append(block, static_cast<size_t>(got));
            c.lastActivity = SteadyClock::now();
        }
        // A client may close its sending side and still wait for the answer, so buffered bytes get
        // their chance in process() first.
        if (c.peerClosed && c.in.empty() && !c.busy) {
            closeNow(c);
            return false;
        }
        return true;
    }

    // Starts at most one request. busy stays set when the handler returns, even if it answered at
    // once, since deliver() only queues that answer; a request sent ahead is started later from
    // answer().
    void process(Connection& c) {
        while (!c.busy && !pendingOutput(c) && !c.closeAfter && !c.in.empty()) {
            HttpRequest request;
            HttpRequestParser::Result result = HttpRequestParser::parse(c.in, server_.config_.maxBodyBytes, request);
            if (result.outcome == HttpRequestParser::Outcome::NeedMore) {
                if (result.expectsContinue && !c.sentContinue) {
                    c.sentContinue = true;
                    c.out += "HTTP/1.1 100 Continue\r\n\r\n";
                    flush(c);
                }
                if (c.peerClosed) closeNow(c);
                return;
            }
            if (result.outcome == HttpRequestParser::Outcome::Refused) {
                // After a refusal there is no telling where the next request would begin, so the
                // rest of the buffer goes too.
                c.in.clear();
                refuse(c, result.status);
                return;
            }
            c.in.erase(0, result.consumed);
            c.sentContinue = false;
            c.busy = true;
            request.remoteAddress = c.peer;
            auto route = std::make_shared<HttpResponder::Route>();
            route->loop = this;
            route->inbox = inbox_;
            route->connection = c.id;
            route->started = c.requestStarted;
            // Copied before the handler runs, since it gets the request by mutable reference and
            // may move parts out. Query and headers are not copied, so the logger sees them empty.
            route->request.method = request.method;
            route->request.path = request.path;
            route->request.remoteAddress = c.peer;
            route->request.keepAlive = request.keepAlive;
            // What is left over belongs to the next request. readInput() starts the clock only for
            // an empty buffer, so it is started here, after this request's own start was saved.
            if (!c.in.empty()) c.requestStarted = SteadyClock::now();
            ++inHandlers_;
            HttpResponder responder;
            responder.route_ = std::move(route);
            // The request lives only until this function moves on; a handler that answers later
            // must copy or move out what it needs.
            server_.handler_(request, std::move(responder));
            if (!connections_.count(c.id)) return;
        }
    }

    // Answers without the handler, directly on the loop, so the route needs no loop or inbox. The
    // counter and busy are set because answer() undoes both. keepAlive false closes the connection
    // once the text is out: a 408 carries "Request Timeout" and a line feed, 16 bytes.
    void refuse(Connection& c, int status) {
        auto route = std::make_shared<HttpResponder::Route>();
        route->connection = c.id;
        route->started = c.requestStarted;
        route->request.remoteAddress = c.peer;
        route->request.keepAlive = false;
        ++inHandlers_;
        c.busy = true;
        answer(*route, HttpResponse(status, "text/plain", std::string(reasonOf(status)) + "\n"));
    }

    void answerReady() {
        while (!ready_.empty()) {
            // Answering can start the next buffered request, whose handler may add to ready_; the
            // swap keeps that from invalidating the list being walked, and the outer loop picks up
            // the new answers.
            Ready now;
            now.swap(ready_);
            for (auto& [route, response] : now) answer(*route, std::move(response));
        }
    }

    void answer(HttpResponder::Route& route, HttpResponse response) {
        // Counted down before the lookup, so a request whose client has left does not hold up the
        // drain.
        --inHandlers_;
        auto found = connections_.find(route.connection);
        if (found == connections_.end()) return;  // the client went away meanwhile
        Connection& c = *found->second;
        c.busy = false;
        const bool keepAlive = route.request.keepAlive && !c.peerClosed && !server_.stopped_;
        if (!keepAlive) c.closeAfter = true;
        appendHead(c.out, response, keepAlive);
        // Runs before the descriptor is moved out below, so bodyBytes() still gives the file's
        // length. The time covers the request up to its answer, not the sending.
        if (server_.logger_) {
            server_.logger_(route.request, response,
                            std::chrono::duration<double>(SteadyClock::now() - route.started).count());
        }
        // A HEAD answer keeps the Content-Length of the full body but sends none; a file in it is
        // closed by the response's destructor.
        if (route.request.method != "HEAD") {
            if (response.fileDescriptor >= 0) {
                c.fileFd = response.fileDescriptor;
                c.fileOffset = response.fileOffset;
                c.fileLeft = response.fileLength;
                // The connection owns the file now; without this the response's destructor would
                // close it while it is being sent.
                response.fileDescriptor = -1;
                if (c.fileLeft == 0) {
                    close(c.fileFd);
                    c.fileFd = -1;
                }
            } else {
                c.out += response.body;
            }
        }
        // After false the connection object is destroyed, so c must not be touched.
        if (!flush(c)) return;
        if (!pendingOutput(c)) process(c);
        if (connections_.count(c.id)) updateInterest(c);
    }

    // Writes what the socket takes; false when the connection was closed.
    bool flush(Connection& c) {
        while (pendingOutput(c)) {
            if (c.outSent < c.out.size()) {
                ssize_t sent = sendBytes(c, c.out.data() + c.outSent, c.out.size() - c.outSent);
                if (sent < 0) return closeNow(c), false;
                // The socket is full. The rest stays queued, and updateInterest() has epoll report
                // when it can be written again.
                if (sent == 0) return true;
                c.outSent += static_cast<size_t>(sent);
                if (c.outSent == c.out.size()) {
                    c.out.clear();
                    c.outSent = 0;
                }
            } else if (c.ssl) {
                // A new block is read only when the last one is fully sent, because SSL_write must
                // be retried with the same bytes. A 150000-byte file goes out as 65536, 65536 and
                // 18928 bytes, if each read is full.
                if (c.blockSent == c.block.size()) {
                    c.block.resize(std::min<uint64_t>(kFileBlock, c.fileLeft));
                    ssize_t got = pread(c.fileFd, c.block.data(), c.block.size(), static_cast<off_t>(c.fileOffset));
                    // The file ended before the promised Content-Length. The head is already out,
                    // so closing is the only way to tell the client.
                    if (got <= 0) return closeNow(c), false;
                    c.block.resize(static_cast<size_t>(got));
                    c.blockSent = 0;
                    c.fileOffset += static_cast<uint64_t>(got);
                    c.fileLeft -= static_cast<uint64_t>(got);
                }
                ssize_t sent = sendBytes(c, c.block.data() + c.blockSent, c.block.size() - c.blockSent);
                if (sent < 0) return closeNow(c), false;
                if (sent == 0) return true;
                c.blockSent += static_cast<size_t>(sent);
                if (c.blockSent == c.block.size()) {
                    c.block.clear();
                    c.blockSent = 0;
                }
            } else {
                off_t offset = static_cast<off_t>(c.fileOffset);
                // Sends from the file without copying it through this process, at most 1 MiB a
                // call. The position comes back in the local offset and is stored only after a
                // successful send.
                ssize_t sent = sendfile(c.fd, c.fileFd, &offset, std::min<uint64_t>(c.fileLeft, 1 << 20));
                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
                if (sent <= 0) return closeNow(c), false;
                c.fileOffset = static_cast<uint64_t>(offset);
                c.fileLeft -= static_cast<uint64_t>(sent);
            }
            c.lastActivity = SteadyClock::now();
            if (c.fileLeft == 0 && c.fileFd >= 0 && c.blockSent == c.block.size()) {
                close(c.fileFd);
                c.fileFd = -1;
            }
        }
        // Reached with nothing left to send, so a closing connection delivers its whole answer
        // first.
        if (c.closeAfter) return closeNow(c), false;
        return true;
    }

    // Bytes sent, 0 when the socket is full, -1 when the connection broke.
    ssize_t sendBytes(Connection& c, const char* data, size_t size) {
        if (c.ssl) {
            // SSL_write takes an int, so the size is capped at 1 GiB and flush() sends the rest in
            // further rounds.
            int n = SSL_write(c.ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 30)));
            if (n > 0) return n;
            int error = SSL_get_error(c.ssl, n);
            if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) return 0;
            ERR_clear_error();
            return -1;
        }
        // Without MSG_NOSIGNAL, sending to a connection the client has closed would raise SIGPIPE,
        // which ends the process by default.
        ssize_t sent = send(c.fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return sent <= 0 ? -1 : sent;
    }

    // epoll is level-triggered here, so input that nobody will read yet, or a peer's end of
    // stream, would wake the loop endlessly if EPOLLIN stayed set. Errors and hang-ups are
    // reported even with an empty mask.
    void updateInterest(Connection& c) {
        uint32_t wanted = 0;
        if (!c.busy && !c.closeAfter && !c.peerClosed) wanted |= EPOLLIN;
        if (pendingOutput(c) || c.tlsWantsWrite) wanted |= EPOLLOUT;
        c.tlsWantsWrite = false;
        if (wanted == c.events) return;
        epoll_event event{};
        event.events = wanted;
        event.data.u64 = c.id;
        epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &event);
        c.events = wanted;
    }

    void sweep(SteadyClock::time_point now) {
        // Ids are collected first, since closing a connection removes it from the map being
        // walked.
        std::vector<uint64_t> expired;
        std::vector<uint64_t> slow;
        for (auto& [id, connection] : connections_) {
            Connection& c = *connection;
            if (c.busy) continue;
            if (pendingOutput(c)) {
                if (now - c.lastActivity > kWriteStall) expired.push_back(id);
            } else if (!c.in.empty()) {
                // A request begun but not complete gets a 408 answer; stalled writers and idle
                // connections are closed without one. Idle ones go at the next sweep once the
                // server is stopping.
                if (now - c.requestStarted > kReadTimeout) slow.push_back(id);
            } else if (now - c.lastActivity > kIdleTimeout || server_.stopped_) {
                expired.push_back(id);
            }
        }
        for (uint64_t id : expired) closeNow(*connections_.at(id));
        for (uint64_t id : slow) {
            Connection& c = *connections_.at(id);
            c.in.clear();
            refuse(c, 408);
        }
    }

    void closeNow(Connection& c) {
        // Copied because erase() destroys c; callers must not use the connection afterwards.
        const uint64_t id = c.id;
        if (c.ssl) {
            SSL_free(c.ssl);
            c.ssl = nullptr;
        }
        if (c.fileFd >= 0) close(c.fileFd);
        epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        close(c.fd);
        server_.connections_.fetch_sub(1);
        connections_.erase(id);
    }

    friend class HttpServer;
    HttpServer& server_;
    int epoll_ = -1;
    int wake_ = -1;
    std::thread thread_;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
    uint64_t nextId_ = 1;
    // Requests not yet answered, including those whose client has left; the drain waits for it to
    // reach 0.
    int inHandlers_ = 0;
    Ready ready_;
    std::shared_ptr<HttpServer::Inbox> inbox_;
};

// ==== The responder ==========================================================================

void HttpResponder::operator()(HttpResponse response) const {
    // The copies of a responder share one route, so the atomic exchange lets exactly one answer
    // through, whichever thread it comes from. Later ones are dropped, as are all from a
    // default-constructed responder.
    if (!route_ || route_->answered.exchange(true)) return;
    HttpServer::Loop::deliver(route_, std::move(response));
}

// ==== The server =============================================================================

HttpServer::HttpServer(Config config, Handler handler, Logger logger)
    : config_(std::move(config)), handler_(std::move(handler)), logger_(std::move(logger)) {}

HttpServer::~HttpServer() {
    stop();
    // Cleared by hand because loops_ is declared before connections_: left to the implicit order,
    // the counter would be gone before the loops closed their connections and counted down on it.
    loops_.clear();
    if (listener_ >= 0) close(listener_);
    if (tls_) SSL_CTX_free(tls_);
}

bool HttpServer::bind() {
    // One of the two paths is enough to ask for TLS, so a half-filled configuration fails to load
    // instead of quietly serving plain HTTP.
    if (!config_.certFile.empty() || !config_.keyFile.empty()) {
        tls_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(tls_, TLS1_2_VERSION);
        // Partial writes let SSL_write report progress on a large answer. The moving buffer is
        // needed because c.out may be reallocated between a blocked write and its retry.
        SSL_CTX_set_mode(tls_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        if (SSL_CTX_use_certificate_chain_file(tls_, config_.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(tls_, config_.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(tls_) != 1) {
            ERR_clear_error();
            engine::log("HttpServer::bind cannot load the certificate %s or the key %s", config_.certFile.c_str(),
                        config_.keyFile.c_str());
            return false;
        }
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(config_.port);
    if (getaddrinfo(config_.host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        engine::log("HttpServer::bind %s is no address to listen on", config_.host.c_str());
        return false;
    }
    // Only the first address the lookup returns is used.
    listener_ = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool bound = listener_ >= 0 && ::bind(listener_, found->ai_addr, found->ai_addrlen) == 0 &&
                       listen(listener_, SOMAXCONN) == 0;
    freeaddrinfo(found);
    if (!bound) {
        engine::log("HttpServer::bind cannot listen on %s:%d: %s (is another server using the port?)",
                    config_.host.c_str(), config_.port, std::strerror(errno));
        if (listener_ >= 0) close(listener_);
        listener_ = -1;
        return false;
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // With port 0 the system picks a free port, so the real one is read back for port().
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                                : reinterpret_cast<sockaddr_in&>(address).sin_port);
    return true;
}

// Needs a successful bind(). A thread count below 1 still gives one loop, and all loops exist
// before the first thread starts.
void HttpServer::start() {
    for (int i = 0; i < std::max(config_.threads, 1); ++i) {
        loops_.push_back(std::make_unique<Loop>(*this));
        loops_.back()->listenOn(listener_);
    }
    running_ = true;
    for (auto& loop : loops_) loop->start();
}

void HttpServer::wait() {
    std::unique_lock lock(finishedMutex_);
    // Returns at once if the server was never started.
    finishedChanged_.wait(lock, [this] { return finished_ || !running_; });
}

void HttpServer::stop() {
    // The first caller does the work; later ones only wait for it to finish.
    if (stopped_.exchange(true)) {
        wait();
        return;
    }
    for (auto& loop : loops_) {
        loop->stopListening(listener_);
        loop->wake();
    }
    for (auto& loop : loops_) loop->join();
    // The flags change under the mutex so that wait() cannot check them and then miss the
    // notification.
    std::lock_guard lock(finishedMutex_);
    running_ = false;
    finished_ = true;
    finishedChanged_.notify_all();
}

}  // namespace quillserver
