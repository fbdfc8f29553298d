#include "server/QuillServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <tuple>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace quillserver {
namespace {

using SteadyClock = std::chrono::steady_clock;
// Request threads serve one request at a time, so the start of the current one
// can live with the thread until the logger reads it.
thread_local SteadyClock::time_point requestStart;

// The byte range a package request asked for: first and last byte, the HTTP
// library's way (-1 for an open end or a suffix length), at most one.
struct ByteRange {
    ssize_t first = -1;
    ssize_t last = -1;
};
// The range of the current request, taken from the HTTP library before routing
// (its own range handling writes a wrong Content-Length for a range that starts
// past the end), so every answer is sent exactly as built.
thread_local std::optional<ByteRange> requestRange;

std::string mimeTypeFor(const fs::path& file) {
    std::string extension = file.extension().string();
    if (extension == ".zip") return "application/zip";
    if (extension == ".plist" || extension == ".xml") return "application/xml";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg") return "image/jpeg";
    return "application/octet-stream";
}

// A request path in the log cannot forge a line: anything unprintable is escaped.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string utcStamp(time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// A range of a `size`-byte file as [begin, end): a range that reaches past the end
// is cut there; nothing when it starts at or past the end (or the file is empty).
std::optional<std::pair<uintmax_t, uintmax_t>> rangeWithin(const ByteRange& range, uintmax_t size) {
    if (range.first < 0) {
        // "-N": the last N bytes.
        if (range.last <= 0 || size == 0) return std::nullopt;
        return std::pair{size - std::min<uintmax_t>(size, static_cast<uintmax_t>(range.last)), size};
    }
    auto first = static_cast<uintmax_t>(range.first);
    if (first >= size) return std::nullopt;
    uintmax_t end = range.last < 0 ? size : std::min<uintmax_t>(size, static_cast<uintmax_t>(range.last) + 1);
    return std::pair{first, end};
}

void serveFile(const fs::path& file, httplib::Response& res) {
    std::error_code error;
    uintmax_t size = fs::file_size(file, error);
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (error || !*stream) {
        engine::log("QuillServer::serveFile cannot read %s", file.c_str());
        res.status = 500;
        return;
    }
    uintmax_t begin = 0, end = size;
    if (requestRange) {
        std::optional<std::pair<uintmax_t, uintmax_t>> part = rangeWithin(*requestRange, size);
        if (!part) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            res.set_content("Range Not Satisfiable\n", "text/plain");
            return;
        }
        std::tie(begin, end) = *part;
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(begin) + "-" + std::to_string(end - 1) + "/" + std::to_string(size));
    }
    // Packages can be large: they are streamed, never held in memory whole.
    res.set_content_provider(static_cast<size_t>(end - begin), mimeTypeFor(file),
                             [stream, begin](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::vector<char> block(std::min<size_t>(length, 64 * 1024));
                                 stream->seekg(static_cast<std::streamoff>(begin + offset));
                                 stream->read(block.data(), static_cast<std::streamsize>(block.size()));
                                 std::streamsize got = stream->gcount();
                                 return got > 0 && sink.write(block.data(), static_cast<size_t>(got));
                             });
}

// Every X-Forwarded-For header of the request, in order, as one list.
std::string forwardedFor(const httplib::Request& req) {
    std::string chain;
    size_t count = req.get_header_value_count("X-Forwarded-For");
    for (size_t i = 0; i < count; ++i) {
        if (!chain.empty()) chain += ',';
        chain += req.get_header_value("X-Forwarded-For", i);
    }
    return chain;
}

std::string derivedBaseUrl(bool https, const std::string& host, int port) {
    std::string shown = host;
    if (host == "0.0.0.0" || host == "::") {
        engine::log("QuillServer: listening on every address; the slot list names localhost, give --base for other hosts");
        shown = "localhost";
    } else if (host.find(':') != std::string::npos) {
        shown = "[" + host + "]";
    }
    return std::string(https ? "https" : "http") + "://" + shown + ":" + std::to_string(port);
}

// The HTTP library listens with a backlog of 5, which drops the connections of
// a crowd arriving at once (each retried a second later); the listening socket
// is reachable from a derived class, so its backlog is raised after the bind.
template <class Base>
class WideBacklog : public Base {
public:
    using Base::Base;
    bool widenBacklog() { return ::listen(this->svr_sock_, SOMAXCONN) == 0; }
};

bool widenBacklog(httplib::Server& server, bool https) {
    return https ? static_cast<WideBacklog<httplib::SSLServer>&>(server).widenBacklog()
                 : static_cast<WideBacklog<httplib::Server>&>(server).widenBacklog();
}

}  // namespace

const char* const ServerConfig::kPackagedMatchModeData = QUILLREELS_PACKAGED_MATCH_MODE_DATA;

QuillServer::QuillServer(ServerConfig config, std::unique_ptr<TournamentStore> store)
    : config_(std::move(config)), store_(std::move(store)) {
    if (!config_.runBounds) config_.runBounds = RunBounds::load(ServerConfig::kPackagedMatchModeData);
    if (store_ && config_.runBounds) {
        tournament_ = std::make_unique<TournamentService>(*store_, config_.policy, *config_.runBounds);
    }
    bool https = !config_.certFile.empty() || !config_.keyFile.empty();
    if (https) {
        http_ = std::make_unique<WideBacklog<httplib::SSLServer>>(config_.certFile.c_str(), config_.keyFile.c_str());
    } else {
        http_ = std::make_unique<WideBacklog<httplib::Server>>();
    }
    int threads = std::max(config_.threads, 1);
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(kMaxBodyBytes);
    // SO_REUSEADDR alone (a restart may bind while old connections linger); the HTTP
    // library's default adds SO_REUSEPORT, which lets a second server share the port
    // and quietly take half of the requests.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_->set_keep_alive_max_count(1000);
    // Headers and body leave in separate writes; without this each answer can
    // wait out a delayed ACK.
    http_->set_tcp_nodelay(true);
    installRoutes();
}

QuillServer::~QuillServer() { stop(); }

bool QuillServer::bind() {
    bool https = !config_.certFile.empty() || !config_.keyFile.empty();
    if (!http_->is_valid()) {
        engine::log("QuillServer::bind cannot load the certificate %s or the key %s", config_.certFile.c_str(),
                    config_.keyFile.c_str());
        return false;
    }
    if (store_ && !tournament_) {
        engine::log("QuillServer::bind the tournament has no run bounds (see the log above)");
        return false;
    }
    if (config_.port == 0) {
        port_ = http_->bind_to_any_port(config_.host);
    } else {
        port_ = http_->bind_to_port(config_.host, config_.port) ? config_.port : -1;
    }
    if (port_ <= 0) {
        engine::log("QuillServer::bind cannot listen on %s:%d (is another server using the port?)",
                    config_.host.c_str(), config_.port);
        return false;
    }
    if (!widenBacklog(*http_, https)) engine::log("QuillServer::bind cannot widen the listen backlog");
    baseUrl_ = config_.baseUrl.empty() ? derivedBaseUrl(https, config_.host, port_) : config_.baseUrl;
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    return true;
}

void QuillServer::serve() { http_->listen_after_bind(); }

bool QuillServer::start() {
    if (!bind()) return false;
    thread_ = std::thread([this] { serve(); });
    // stop() only reaches a server that is running, so wait until it is.
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void QuillServer::stop() {
    http_->stop();
    if (thread_.joinable()) thread_.join();
}

void QuillServer::writeAccessLine(std::string_view line) {
    if (config_.accessLog) {
        config_.accessLog(line);
        return;
    }
    static std::mutex stdoutMutex;
    std::lock_guard lock(stdoutMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void QuillServer::installRoutes() {
    http_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        requestStart = SteadyClock::now();
        // One range is served by hand (serveFile); several, or a range on anything but
        // a package, get the whole answer, which a server may always send.
        requestRange.reset();
        if (req.ranges.size() == 1) requestRange = ByteRange{req.ranges[0].first, req.ranges[0].second};
        // The request object is the library's own, not const: the ranges are cleared
        // so that it sends every answer as the handler built it.
        const_cast<httplib::Request&>(req).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - requestStart).count();
        size_t bytes = res.body.empty() ? res.content_length_ : res.body.size();
        char tail[96];
        std::snprintf(tail, sizeof tail, " %d %zu %.1fms", res.status, bytes, ms);
        writeAccessLine(utcStamp(engine::Clock::now()) + " " + printable(req.remote_addr) + " \"" +
                        printable(req.method) + " " + printable(req.path) + "\"" + tail);
    });

    http_->Get(kServiceListPath, [this](const httplib::Request& req, httplib::Response& res) {
        if (!config_.content || req.get_param_value("zipv") != kZipVersion || req.get_param_value("AppID") != kAppId) {
            res.status = 404;
            res.set_content("Not Found\n", "text/plain");
            return;
        }
        std::optional<std::string> list = config_.content->renderServiceList(baseUrl_);
        if (!list) {
            res.status = 500;
            res.set_content("Internal Server Error\n", "text/plain");
            return;
        }
        res.set_content(*list, "application/xml");
    });

    struct TournamentRoute {
        const char* name;
        TournamentCall call;
    };
    for (TournamentRoute route : {TournamentRoute{"register.php", TournamentCall::Register},
                                  TournamentRoute{"startrun.php", TournamentCall::StartRun},
                                  TournamentRoute{"getwin.php", TournamentCall::GetWin},
                                  TournamentRoute{"reportscore.php", TournamentCall::ReportScore},
                                  TournamentRoute{"getrank.php", TournamentCall::GetRank}}) {
        std::string path = std::string(kTournamentPath) + route.name;
        http_->Post(path, [this, call = route.call](const httplib::Request& req, httplib::Response& res) {
            std::string client = config_.trustedProxies.clientAddress(req.remote_addr, forwardedFor(req));
            ServiceAnswer answer{503, "Service Unavailable\n"};
            if (tournament_) {
                std::promise<ServiceAnswer> answered;
                tournament_->handle(call, req.body, client,
                                    [&answered](ServiceAnswer a) { answered.set_value(std::move(a)); });
                answer = answered.get_future().get();
            }
            res.status = answer.status;
            if (answer.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
            res.set_content(answer.body, answer.status == 200 ? "application/xml" : "text/plain");
        });
    }

    http_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        fs::path file;
        ContentTree::Lookup lookup = config_.content ? config_.content->resolve(req.path, file)
                                                     : ContentTree::Lookup::NotFound;
        if (lookup == ContentTree::Lookup::Refused) {
            res.status = 403;
            res.set_content("Forbidden\n", "text/plain");
        } else if (lookup == ContentTree::Lookup::NotFound) {
            res.status = 404;
            res.set_content("Not Found\n", "text/plain");
        } else if (config_.content->isServiceList(file)) {
            std::optional<std::string> list = config_.content->renderServiceList(baseUrl_);
            res.status = list ? 200 : 500;
            res.set_content(list.value_or("Internal Server Error\n"), list ? "application/xml" : "text/plain");
        } else {
            serveFile(file, res);
        }
    });
}

}  // namespace quillserver
