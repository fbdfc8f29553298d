#include "server/QuillServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "server/OperatorEndpoints.h"

namespace fs = std::filesystem;

namespace quillserver {
namespace {

using SteadyClock = std::chrono::steady_clock;
// Request threads serve one request at a time, so the start of the current one
// can live with the thread until the logger reads it.
thread_local SteadyClock::time_point requestStart;

std::string mimeTypeFor(const fs::path& file) {
    std::string extension = file.extension().string();
    if (extension == ".zip") return "application/zip";
    if (extension == ".plist" || extension == ".xml") return "application/xml";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg") return "image/jpeg";
    return "application/octet-stream";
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
    // Packages can be large: they are streamed, never held in memory whole.
    res.set_content_provider(static_cast<size_t>(size), mimeTypeFor(file),
                             [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::vector<char> block(std::min<size_t>(length, 64 * 1024));
                                 stream->seekg(static_cast<std::streamoff>(offset));
                                 stream->read(block.data(), static_cast<std::streamsize>(block.size()));
                                 std::streamsize got = stream->gcount();
                                 return got > 0 && sink.write(block.data(), static_cast<size_t>(got));
                             });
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

QuillServer::QuillServer(ServerConfig config, std::unique_ptr<TournamentStore> store)
    : config_(std::move(config)), store_(std::move(store)) {
    if (store_) tournament_ = std::make_unique<TournamentService>(*store_, config_.serviceKey);
    bool https = !config_.certFile.empty() || !config_.keyFile.empty();
    if (https) {
        http_ = std::make_unique<WideBacklog<httplib::SSLServer>>(config_.certFile.c_str(), config_.keyFile.c_str());
    } else {
        http_ = std::make_unique<WideBacklog<httplib::Server>>();
    }
    int threads = std::max(config_.threads, 1);
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(kMaxBodyBytes);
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
    if (config_.port == 0) {
        port_ = http_->bind_to_any_port(config_.host);
    } else {
        port_ = http_->bind_to_port(config_.host, config_.port) ? config_.port : -1;
    }
    if (port_ <= 0) {
        engine::log("QuillServer::bind cannot listen on %s:%d", config_.host.c_str(), config_.port);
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
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = SteadyClock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        AccessRecord record{engine::Clock::now(),
                            req.remote_addr,
                            req.method,
                            req.path,
                            res.status,
                            res.body.empty() ? res.content_length_ : res.body.size(),
                            std::chrono::duration<double, std::milli>(SteadyClock::now() - requestStart).count()};
        if (config_.operations) config_.operations->observe(record);
        writeAccessLine(record.line(config_.accessLogFormat));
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
        const char* path;
        TournamentCall call;
    };
    for (TournamentRoute route : {TournamentRoute{"/androidslot/contest/getwin.php", TournamentCall::GetWin},
                                  TournamentRoute{"/androidslot/contest/reportscore.php", TournamentCall::ReportScore},
                                  TournamentRoute{"/androidslot/contest/getrank.php", TournamentCall::GetRank}}) {
        http_->Post(route.path, [this, call = route.call](const httplib::Request& req, httplib::Response& res) {
            ServiceAnswer answer = tournament_ ? tournament_->handle(call, req.body)
                                               : ServiceAnswer{503, "Service Unavailable\n"};
            res.status = answer.status;
            res.set_content(answer.body, answer.status == 200 ? "application/xml" : "text/plain");
        });
    }

    // The operator's /healthz (and /metrics when asked), before the content tree takes every path.
    if (config_.operations) config_.operations->addRoutes(*http_);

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
