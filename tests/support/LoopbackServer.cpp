/*
 * Serves test requests from a background thread and keeps a list of what was asked, with helpers
 * for certificates, a dead port and main-thread pumping. start() binds the port before it launches
 * the thread, then waits until the server runs; stop(), which the destructor also calls, ends
 * stalled answers and joins the thread. `requests_` is shared between the serving side and the
 * test under `mutex_`, while two atomic flags coordinate shutdown. Neither flag is reset, so one
 * object covers one start and one stop.
 */
#include "tests/support/LoopbackServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/MainThread.h"

namespace testsupport {
namespace {

// True only for exit status 0. The command's output is discarded, so a failure shows up only as
// false.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Rebuilds the target from parsed parameters, not from the raw request line. cpp-httplib keeps
// them decoded and sorted by key, so "/a?y=2&x=1" is recorded as "/a?x=1&y=2"; expected strings
// must be written that way.
std::string targetOf(const httplib::Request& request) {
    std::string target = request.path;
    std::string query;
    for (const auto& [key, value] : request.params) {
        query += (query.empty() ? "" : "&") + key + "=" + value;
    }
    return query.empty() ? target : target + "?" + query;
}

}  // namespace

TestCertificates TestCertificates::make(const std::string& dir) {
    TestCertificates made{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
    std::ofstream(dir + "/server.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                          "basicConstraints=CA:FALSE\n"
                                          "extendedKeyUsage=serverAuth\n";
    const std::string curve = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The order matters: the CA comes first, then the server's key and signing request, then the
    // signature that needs both. The first failure skips the rest.
    bool ok = run("openssl req -x509 " + curve + " -days 2 -subj '/CN=Quill Reels Test CA' -keyout '" + dir +
                  "/ca.key' -out '" + made.caFile + "'") &&
              run("openssl req " + curve + " -subj '/CN=localhost' -keyout '" + made.keyFile + "' -out '" + dir +
                  "/server.csr'") &&
              run("openssl x509 -req -days 2 -in '" + dir + "/server.csr' -CA '" + made.caFile + "' -CAkey '" + dir +
                  "/ca.key' -CAcreateserial -extfile '" + dir + "/server.ext' -out '" + made.certFile + "'");
    return ok ? made : TestCertificates{};
}

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const TestCertificates& certificates)
    : server_(std::make_unique<httplib::SSLServer>(certificates.certFile.c_str(), certificates.keyFile.c_str())),
      https_(true) {}

LoopbackServer::~LoopbackServer() {
    stop();
}

void LoopbackServer::serveDirectory(const std::string& prefix, const std::string& dir) {
    server_->set_mount_point(prefix, dir);
}

void LoopbackServer::serveStalled(const std::string& path, std::string head, size_t declaredSize) {
    // The handler runs long after this call returns, so it owns its copy of `head`. It also reads
    // `stopping_` through `this`, which is why the destructor stops the server before the members
    // go.
    server_->Get(path, [this, head = std::move(head), declaredSize](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(declaredSize, "application/zip",
                                 [this, head, declaredSize](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) sink.write(head.data(), head.size());
                                     // Hold the connection with a trickle far below any speed
                                     // limit; a write fails once the client has gone.
                                     static const char trickle = 0;
                                     // Stops one byte short so the answer can never complete: with
                                     // a 10-byte head and 100 declared, at most 89 more bytes go
                                     // out, 99 in all. `stopping_` is read between writes, so
                                     // stop() waits about 200 ms at most for this loop.
                                     for (size_t sent = head.size(); sent + 1 < declaredSize && !stopping_; ++sent) {
                                         if (!sink.write(&trickle, 1)) break;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                     }
                                     return false;
                                 });
    });
}

// `sentBytes` must not exceed the content's size, since that many bytes are read from the string,
// and must be smaller for the transfer to be cut short.
void LoopbackServer::serveTruncated(const std::string& path, std::string content, size_t sentBytes) {
    server_->Get(path, [content = std::move(content), sentBytes](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(content.size(), "application/zip",
                                 [content, sentBytes](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) sink.write(content.data(), sentBytes);
                                     return false;
                                 });
    });
}

bool LoopbackServer::start() {
    // Unusable certificate files surface here as false, not in the constructor.
    if (!server_->is_valid()) return false;
    // cpp-httplib calls the logger on its worker threads, hence the lock.
    server_->set_logger([this](const httplib::Request& request, const httplib::Response&) {
        std::lock_guard lock(mutex_);
        requests_.push_back(targetOf(request));
    });
    // Binding on the calling thread means that `port_` is settled before the serving thread exists
    // and baseUrl() is right once start() succeeds.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        finished_ = true;
    });
    // On a loaded machine a new thread can take a while to be scheduled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return server_->is_running();
}

void LoopbackServer::stop() {
    // Set before the join, so that a stalled answer ends instead of holding the serving thread. A
    // second call, or one without a started thread, returns at the next line.
    stopping_ = true;
    if (!thread_.joinable()) return;
    // The server hears a stop only once it is running: one stopped before its
    // thread began to listen would listen for ever.
    while (!finished_ && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!finished_) server_->stop();
    thread_.join();
}

std::string LoopbackServer::baseUrl() const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LoopbackServer::requests() const {
    // Returns a copy made under the lock, so the caller can walk it while more requests arrive.
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> LoopbackServer::requestsStartingWith(const std::string& prefix) const {
    std::vector<std::string> matching;
    for (const auto& target : requests()) {
        // rfind from position 0 can match only at the start; an empty prefix matches every target.
        if (target.rfind(prefix, 0) == 0) matching.push_back(target);
    }
    return matching;
}

int LoopbackServer::refusedPort() {
    // Bind a port without listening and close it: nothing accepts there afterwards.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed sin_port lets the system choose a free port, which getsockname reads back. The
    // result stays 0 if either call fails.
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool pumpMainThreadUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // `done` is tested before the deadline, so a condition that already holds succeeds even with a
    // zero timeout. The sleep happens only when the queue gave nothing to do.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (engine::MainThreadQueue::shared().drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testsupport
