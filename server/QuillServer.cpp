/*
 * Connects the content tree, the tournament service and the operator endpoints to one HttpServer.
 * The constructor builds the tournament service and hands the HTTP layer two callbacks, route()
 * for requests and logAnswer() for answers. bind() then fixes the port and base URL before any
 * request is served; start() calls it itself, serve() expects it done. route() picks a handler by
 * method and path: the slot list and files are returned as responses, while the tournament answers
 * through a callback. Handlers read config_ and baseUrl_ without a lock, so neither may change
 * while serving.
 */
#include "server/QuillServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/OperatorEndpoints.h"

namespace fs = std::filesystem;

namespace quillserver {
namespace {

const char* mimeTypeFor(const fs::path& file) {
    std::string extension = file.extension().string();
    if (extension == ".zip") return "application/zip";
    if (extension == ".plist" || extension == ".xml") return "application/xml";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg") return "image/jpeg";
    return "application/octet-stream";
}

HttpResponse plainText(int status, const char* text) {
    return HttpResponse(status, "text/plain", text);
}

// The one byte range of a "Range: bytes=..." header as [begin, end) of a `size`-byte
// file: cut at the end of the file; nothing for no header, a header that is no
// single byte range (then the whole file goes), or a range that starts at or past
// the end (`pastTheEnd`).
std::optional<std::pair<uint64_t, uint64_t>> requestedRange(const HttpRequest& request, uint64_t size,
                                                            bool& pastTheEnd) {
    pastTheEnd = false;
    const std::string* header = request.header("Range");
    if (!header || header->rfind("bytes=", 0) != 0) return std::nullopt;
    std::string_view spec = std::string_view(*header).substr(6);
    if (spec.find(',') != std::string_view::npos) return std::nullopt;
    size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view digits, uint64_t& out) {
        // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so neither this
        // sum nor last + 1 further down can overflow.
        if (digits.empty() || digits.size() > 19) return false;
        out = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + static_cast<uint64_t>(c - '0');
        }
        return true;
    };
    uint64_t first = 0, last = 0;
    const bool hasFirst = number(spec.substr(0, dash), first);
    const bool hasLast = number(spec.substr(dash + 1), last);
    if (!hasFirst) {
        // "-N": the last N bytes.
        if (!hasLast || dash != 0 || last == 0 || size == 0) return std::nullopt;
        // For a file of 1000 bytes, "-200" gives [800, 1000). An N above the size is cut to it, so
        // the subtraction cannot wrap and the range covers the whole file.
        return std::pair{size - std::min(size, last), size};
    }
    if ((!hasLast && dash + 1 != spec.size()) || (hasLast && last < first)) return std::nullopt;
    // An empty file has no first byte, so even "0-" is past the end there.
    if (first >= size) {
        pastTheEnd = true;
        return std::nullopt;
    }
    // The header's last byte is inclusive and the end returned is not: "0-99" becomes [0, 100),
    // and "900-5000" of 1000 bytes becomes [900, 1000).
    return std::pair{first, hasLast ? std::min(size, last + 1) : size};
}

HttpResponse fileResponse(const fs::path& file, const HttpRequest& request) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // The size comes from the open descriptor, not the path, so it describes the file being sent
    // even if the path is replaced meanwhile.
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) close(fd);
        engine::log("QuillServer::fileResponse cannot read %s", file.c_str());
        return plainText(500, "Internal Server Error\n");
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    bool pastTheEnd = false;
    std::optional<std::pair<uint64_t, uint64_t>> part = requestedRange(request, size, pastTheEnd);
    if (pastTheEnd) {
        // No response takes the descriptor on this path, so it is closed here; below, the response
        // carries it away still open.
        close(fd);
        HttpResponse refused = plainText(416, "Range Not Satisfiable\n");
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    // Packages can be large: they are sent from the file, never held in memory whole.
    HttpResponse response(200, mimeTypeFor(file), {});
    response.fileDescriptor = fd;
    response.fileOffset = part ? part->first : 0;
    response.fileLength = part ? part->second - part->first : size;
    if (part) {
        response.status = 206;
        // Content-Range names the last byte inclusively, so [0, 100) of 1000 is written "bytes
        // 0-99/1000". requestedRange() gives no empty range, so second - 1 is never below first.
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(part->first) + "-" +
                                                           std::to_string(part->second - 1) + "/" +
                                                           std::to_string(size));
    }
    return response;
}

std::string derivedBaseUrl(bool https, const std::string& host, int port) {
    std::string shown = host;
    if (host == "0.0.0.0" || host == "::") {
        engine::log("QuillServer: listening on every address; the slot list names localhost, give --base for other hosts");
        shown = "localhost";
    } else if (host.find(':') != std::string::npos) {
        // An IPv6 host needs brackets, or its colons would run into the one before the port: "::1"
        // becomes "[::1]".
        shown = "[" + host + "]";
    }
    return std::string(https ? "https" : "http") + "://" + shown + ":" + std::to_string(port);
}

int loopsFor(int asked) {
    if (asked > 0) return asked;
    // hardware_concurrency() may return 0 when the count is unknown; the clamp then gives 2 loops.
    // A number asked for is taken as it is, above 64 too.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 64u));
}

}  // namespace

std::string ServerConfig::packagedMatchModeData() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // The installed place is tried before the build tree's. Both are looked up from the
        // program's folder, not the working directory, so it does not matter where the server is
        // started from.
        for (const char* relative : {QUILLREELS_INSTALLED_MATCH_MODE_DATA, QUILLREELS_BUILD_MATCH_MODE_DATA}) {
            const fs::path file = (program.parent_path() / relative).lexically_normal();
            if (fs::is_regular_file(file, error)) return file.string();
        }
    }
    engine::log("QuillServer: no MatchModeData.plist beside %s; give --match-mode-data FILE", program.c_str());
    return {};
}

QuillServer::QuillServer(ServerConfig config, std::unique_ptr<TournamentStore> store)
    : config_(std::move(config)), store_(std::move(store)) {
    // Bounds already in the configuration win. A constructor cannot return failure, so when bounds
    // are still missing tournament_ stays null and bind() refuses to go on.
    if (store_ && !config_.runBounds) {
        const std::string packaged = ServerConfig::packagedMatchModeData();
        if (!packaged.empty()) config_.runBounds = RunBounds::load(packaged);
    }
    if (store_ && config_.runBounds) {
        tournament_ = std::make_unique<TournamentService>(*store_, config_.policy, *config_.runBounds);
    }
    HttpServer::Config http;
    http.host = config_.host;
    http.port = config_.port;
    http.threads = loopsFor(config_.threads);
    http.certFile = config_.certFile;
    http.keyFile = config_.keyFile;
    http.maxBodyBytes = kMaxBodyBytes;
    http_ = std::make_unique<HttpServer>(
        http, [this](HttpRequest& request, HttpResponder respond) { route(request, std::move(respond)); },
        [this](const HttpRequest& request, const HttpResponse& response, double seconds) {
            logAnswer(request, response, seconds);
        });
}

// Stopping must come before the members go: baseUrl_ is declared after http_ and so destroyed
// ahead of it, while a request still running could read it.
QuillServer::~QuillServer() { stop(); }

bool QuillServer::bind() {
    if (store_ && !tournament_) {
        engine::log("QuillServer::bind the tournament has no run bounds (see the log above)");
        return false;
    }
    if (!http_->bind()) return false;
    port_ = http_->port();
    // Derived only after binding, because a configured port of 0 becomes a real number there. The
    // loop below also takes trailing slashes off a configured URL.
    baseUrl_ = config_.baseUrl.empty() ? derivedBaseUrl(http_->isTls(), config_.host, port_) : config_.baseUrl;
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    return true;
}

void QuillServer::serve() {
    http_->start();
    http_->wait();
}

bool QuillServer::start() {
    if (!bind()) return false;
    http_->start();
    return true;
}

void QuillServer::stop() {
    http_->stop();
}

// Every answer the port gives, the HTTP layer's own refusals included, is counted and
// logged here: what the metrics show is what the access log shows.
void QuillServer::logAnswer(const HttpRequest& request, const HttpResponse& response, double seconds) {
    // remoteAddress is the peer of the connection, so behind a proxy the record shows the proxy;
    // only tournament() works out the forwarded client. The time goes from seconds to
    // milliseconds: 0.25 becomes 250.
    const AccessRecord record{engine::Clock::now(), request.remoteAddress, request.method,  request.path,
                              response.status,      response.bodyBytes(),  seconds * 1000};
    if (config_.operations) config_.operations->observe(record);
    writeAccessLine(record.line(config_.accessLogFormat));
}

void QuillServer::writeAccessLine(std::string_view line) {
    if (config_.accessLog) {
        config_.accessLog(line);
        return;
    }
    static std::mutex stdoutMutex;
    // One lock spans the line, its newline and the flush, so lines from different threads do not
    // mix. A configured sink is called outside this lock and must order its own writes.
    std::lock_guard lock(stdoutMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// ---- Routes ---------------------------------------------------------------------------------
//   GET  the slot list       serviceList()
//   POST the tournament      tournament()
//   GET  /healthz, /metrics  OperatorEndpoints (before the content tree takes every path)
//   GET  anything else       content()

void QuillServer::route(HttpRequest& request, HttpResponder respond) {
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (get && request.path == kServiceListPath) return respond(serviceList(request));
    if (request.method == "POST" && request.path.rfind(kTournamentPath, 0) == 0) {
        return tournament(request, std::move(respond));
    }
    // respond is passed without being moved, because after a false the lines below still need it.
    if (get && config_.operations && config_.operations->answers(request, respond)) return;
    if (get) return respond(content(request));
    respond(plainText(404, "Not Found\n"));
}

HttpResponse QuillServer::serviceList(const HttpRequest& request) const {
    if (!config_.content || request.queryValue("zipv") != kZipVersion || request.queryValue("AppID") != kAppId) {
        return plainText(404, "Not Found\n");
    }
    return renderedServiceList();
}

// Needs config_.content to be set: serviceList() checks it first, and content() gets here only
// after a lookup that found a file.
HttpResponse QuillServer::renderedServiceList() const {
    std::optional<std::string> list = config_.content->renderServiceList(baseUrl_);
    if (!list) return plainText(500, "Internal Server Error\n");
    return HttpResponse(200, "application/xml", std::move(*list));
}

void QuillServer::tournament(HttpRequest& request, HttpResponder respond) {
    struct Route {
        const char* name;
        TournamentCall call;
    };
    static constexpr Route kRoutes[] = {{"register.php", TournamentCall::Register},
                                        {"startrun.php", TournamentCall::StartRun},
                                        {"getwin.php", TournamentCall::GetWin},
                                        {"reportscore.php", TournamentCall::ReportScore},
                                        {"getrank.php", TournamentCall::GetRank}};
    const std::string_view name = std::string_view(request.path).substr(std::string_view(kTournamentPath).size());
    const Route* found =
        std::find_if(std::begin(kRoutes), std::end(kRoutes), [&](const Route& route) { return name == route.name; });
    if (found == std::end(kRoutes)) return respond(plainText(404, "Not Found\n"));
    if (!tournament_) return respond(plainText(503, "Service Unavailable\n"));
    const std::string client =
        config_.trustedProxies.clientAddress(request.remoteAddress, request.joinedHeader("X-Forwarded-For"));
    // The body is moved out, so nothing may read it after this call. respond is captured by copy,
    // so the callback does not depend on this function's frame still existing.
    tournament_->handle(found->call, std::move(request.body), client, [respond](ServiceAnswer answer) {
        HttpResponse response(answer.status, answer.status == 200 ? "application/xml" : "text/plain",
                              std::move(answer.body));
        if (answer.retryAfterSeconds > 0) {
            response.headers.emplace_back("Retry-After", std::to_string(answer.retryAfterSeconds));
        }
        respond(std::move(response));
    });
}

HttpResponse QuillServer::content(const HttpRequest& request) const {
    fs::path file;
    ContentTree::Lookup lookup =
        config_.content ? config_.content->resolve(request.path, file) : ContentTree::Lookup::NotFound;
    if (lookup == ContentTree::Lookup::Refused) return plainText(403, "Forbidden\n");
    if (lookup == ContentTree::Lookup::NotFound) return plainText(404, "Not Found\n");
    // Asking for the list file by its own path gives the rendered list too, with this server's
    // base URL in it, not the raw file.
    if (config_.content->isServiceList(file)) return renderedServiceList();
    return fileResponse(file, request);
}

}  // namespace quillserver
