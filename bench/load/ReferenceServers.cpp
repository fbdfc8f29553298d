/*
 * Finds programs and runs them as child processes without a shell. Both runProgram() and
 * NginxReference::start() go through spawn(), which connects the child's standard streams; the
 * first collects the output and waits for the end, the second keeps the child running. Whoever
 * holds a process id must reap it exactly once, and a `pid_` of 0 means there is nothing left to
 * stop.
 */
#include "bench/load/ReferenceServers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/server/ServerTestSupport.h"

extern char** environ;

namespace loadtest {

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // nginx lives in sbin, which a user's PATH may leave out.
    all += ":/usr/sbin:/usr/local/sbin";
    size_t from = 0;
    while (from <= all.size()) {
        size_t colon = all.find(':', from);
        std::string dir = all.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        std::string candidate = dir + "/" + name;
        // Empty entries are skipped, so `/a::/b` tries /a and /b and not the root directory.
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return {};
}

namespace {

pid_t spawn(const std::vector<std::string>& arguments, int outFd) {
    std::vector<char*> argv;
    // posix_spawn wants writable char pointers; `copy` owns the text they point to and has to
    // outlive the call.
    std::vector<std::string> copy = arguments;
    for (std::string& argument : copy) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be a path, such as
    // findProgram() returns.
    int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

}  // namespace

std::optional<std::string> runProgram(const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::nullopt;
    pid_t pid = spawn(arguments, pipeFds[1]);
    // The parent's write end must be closed first, or the read loop below would never see the end
    // of the output.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    std::string out;
    char block[4096];
    // The output is drained before waitpid(): a child that fills the pipe would otherwise block
    // while the parent waits for it.
    for (ssize_t got; (got = read(pipeFds[0], block, sizeof block)) > 0;) out.append(block, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::optional<NginxReference> NginxReference::start(const std::string& directory, const std::string& content) {
    const std::string nginx = findProgram("nginx");
    if (nginx.empty()) return std::nullopt;
    namespace fs = std::filesystem;
    const fs::path root = fs::path(directory) / "nginx";
    fs::create_directories(root / "html");
    fs::create_directories(root / "temp");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // nginx starts; the same goes for the configuration.
    std::ofstream(root / "html" / "board.plist", std::ios::binary) << content;
    const int port = servertest::freePort();
    const std::string r = root.string();
    // One worker a core, no access log, keep-alive without a request limit: nginx at
    // its fastest for a small static file.
    std::ofstream(root / "nginx.conf")
        << "worker_processes auto;\ndaemon off;\npid " << r << "/nginx.pid;\nerror_log " << r << "/error.log;\n"
        << "events { worker_connections 4096; }\n"
        << "http {\n  access_log off;\n  keepalive_requests 1000000;\n  sendfile on;\n  tcp_nodelay on;\n"
        << "  client_body_temp_path " << r << "/temp/body;\n  proxy_temp_path " << r << "/temp/proxy;\n"
        << "  fastcgi_temp_path " << r << "/temp/fastcgi;\n  uwsgi_temp_path " << r << "/temp/uwsgi;\n"
        << "  scgi_temp_path " << r << "/temp/scgi;\n"
        << "  server { listen 127.0.0.1:" << port << "; root " << r << "/html; }\n}\n";
    // With `daemon off` nginx stays in the foreground, so this pid is the master's own.
    pid_t pid = spawn({nginx, "-p", r, "-c", r + "/nginx.conf", "-e", r + "/error.log"}, -1);
    if (pid < 0) return std::nullopt;
    // Made before the waiting starts, so that giving up below also stops nginx through the
    // destructor.
    NginxReference reference(pid, port);
    // Up to 200 tries 25 ms apart, about 5 s beside the requests' own time.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (servertest::rawGet(port, "/board.plist").status == 200) return reference;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            // waitpid() has already reaped the child, and its id may be reused, so the destructor
            // must not signal it.
            reference.pid_ = 0;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::nullopt;
}

NginxReference::~NginxReference() {
    // Covers moved-from objects as well; kill() with 0 would signal this program's whole process
    // group.
    if (pid_ <= 0) return;
    // SIGQUIT lets the master stop its workers; it is our own child.
    kill(pid_, SIGQUIT);
    waitpid(pid_, nullptr, 0);
}

}  // namespace loadtest
