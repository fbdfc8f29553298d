// quillreels-server as an operator runs it: JSON logs in files, rotated under a running
// server with SIGHUP, the metrics listener, and clear refusals of bad operator options.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "server/ServerOptions.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/TempDir.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The server program, standard error to a file; killed if a case leaves it running.
class ServerProcess {
public:
    ServerProcess(std::vector<std::string> arguments, const std::string& errorFile)
        : pid_(spawnProgram(QUILLREELS_SERVER_BINARY, std::move(arguments), errorFile)) {}
    // A limit of zero makes exitStatus poll once. Only a child that is still running is killed,
    // because the id of one already waited for may belong to another process by now. The last
    // waitpid collects the killed child, so no zombie is left.
    ~ServerProcess() {
        if (pid_ > 0 && exitStatus(std::chrono::seconds(0)) == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // Call this only after started() has held and before exitStatus has returned a status: kill
    // with -1 would reach every process the user may signal, and the id of a collected child can
    // be used again.
    void signal(int number) const { kill(pid_, number); }
    // The exit status, or -1 while it still runs after `limit`.
    int exitStatus(std::chrono::seconds limit) {
        // waitpid reports the end of a child only once, so the status is kept for later calls,
        // including the one in the destructor.
        if (exited_) return status_;
        const auto deadline = Clock::now() + limit;
        // The condition stands at the end so that even a limit of zero polls once.
        do {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // A child ended by a signal has no exit status; 128 stands in for it and differs
                // from the 0 and 1 that the cases expect.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                return status_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Clock::now() < deadline);
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

// Status 0 means that no answer came, as while the server is still starting. Up to 400 tries with
// pauses of 25 ms give it about ten seconds; after that the answer is returned with status 0 and
// the caller's check fails.
RawAnswer getOnceUp(int port, const std::string& target) {
    RawAnswer answer;
    for (int attempt = 0; attempt < 400 && answer.status == 0; ++attempt) {
        answer = rawGet(port, target);
        if (answer.status == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return answer;
}

std::vector<nlohmann::json> jsonLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        // The false turns exceptions off: a bad line comes back as a discarded value, which fails
        // the case with the line's text while the remaining lines are still read.
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << file << ": not JSON: " << line;
        lines.push_back(parsed);
    }
    return lines;
}

// contains() has to come before the lookup, since operator[] on a const JSON object must not be
// given a missing key.
bool anyLine(const std::vector<nlohmann::json>& lines, const char* field, const std::string& value) {
    for (const nlohmann::json& line : lines)
        if (line.contains(field) && line[field] == value) return true;
    return false;
}

// Polls for about ten seconds, 400 times 25 ms, and returns as soon as the condition holds.
bool waitFor(const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST(OperatorProgram, SighupReopensBothLogFilesOfARunningServer) {
    testsupport::TempDir dir;
    const int port = freePort(), metricsPort = freePort();
    const fs::path access = dir.path() / "access.log", own = dir.path() / "server.log";
    ServerProcess server({"--plain-http", "--port", std::to_string(port), "--db", dir.file("t.db"), "--threads", "8",
                          "--log-format", "json", "--access-log", access.string(), "--server-log", own.string(),
                          "--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort)},
                         dir.file("stderr.txt"));
    ASSERT_TRUE(server.started());
    ASSERT_EQ(getOnceUp(port, "/healthz").status, 200);
    ASSERT_EQ(getOnceUp(metricsPort, "/metrics").status, 200);

    // Renaming does not disturb a file that is open: the server goes on writing to the renamed
    // one, and the old names stay free until SIGHUP makes it open them again.
    fs::rename(access, dir.path() / "access.log.1");
    fs::rename(own, dir.path() / "server.log.1");
    server.signal(SIGHUP);
    // The signal is handled in the server's own time. Without waiting for both files, the next
    // request could still be logged in the renamed access log.
    ASSERT_TRUE(waitFor([&] { return fs::exists(own) && fs::exists(access); })) << "no new log files after SIGHUP";
    EXPECT_EQ(rawGet(port, "/after-rotation").status, 404);
    server.signal(SIGTERM);
    // The logs are read only after the process has ended, when its last lines are written. Status
    // 0 also shows that SIGTERM was handled, as a death by signal would give 128.
    ASSERT_EQ(server.exitStatus(std::chrono::seconds(20)), 0);

    std::vector<nlohmann::json> oldAccess = jsonLines(dir.path() / "access.log.1");
    std::vector<nlohmann::json> newAccess = jsonLines(access);
    EXPECT_TRUE(anyLine(oldAccess, "path", "/healthz"));
    EXPECT_FALSE(anyLine(oldAccess, "path", "/after-rotation"));
    // Both start-up requests came before the rotation, so the new access log holds the one request
    // made after it and nothing else.
    ASSERT_EQ(newAccess.size(), 1u);
    EXPECT_EQ(newAccess[0]["path"], "/after-rotation");
    EXPECT_EQ(newAccess[0]["status"], 404);

    std::vector<nlohmann::json> oldOwn = jsonLines(dir.path() / "server.log.1");
    std::vector<nlohmann::json> newOwn = jsonLines(own);
    EXPECT_TRUE(anyLine(oldOwn, "message",
                        "quillreels-server: serving http://127.0.0.1:" + std::to_string(port) + " (sqlite store)"));
    // The message about reopening must be in the new file, so it is written after the switch and
    // not before.
    EXPECT_TRUE(anyLine(newOwn, "message", "ServerLog::reopen log files opened again"));
    EXPECT_TRUE(anyLine(newOwn, "message", "quillreels-server: stopped"));
    for (const nlohmann::json& line : newOwn) EXPECT_EQ(line["log"], "server");
}

TEST(OperatorProgram, AnUnopenableLogStopsTheStartWithItsName) {
    testsupport::TempDir dir;
    ServerProcess server({"--plain-http", "--port", std::to_string(freePort()), "--db", dir.file("t.db"),
                          "--server-log", dir.file("missing/server.log")},
                         dir.file("stderr.txt"));
    ASSERT_TRUE(server.started());
    // Status 1 is an orderly refusal; -1 would mean that the server was still running without its
    // log.
    EXPECT_EQ(server.exitStatus(std::chrono::seconds(20)), 1);
    std::ifstream in(dir.file("stderr.txt"));
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    std::string errors((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(errors.find("missing/server.log"), std::string::npos) << errors;
}

TEST(OperatorOptions, AreReadAndBadValuesRefused) {
    std::string error;
    auto options = quillserver::ServerOptions::parse(
        {"--plain-http", "--log-format", "json", "--server-log", "s.log", "--metrics-listen", "[::1]:9464"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->operations.logFormat, quillserver::LogFormat::Json);
    EXPECT_EQ(options->operations.serverLogFile, "s.log");
    // The brackets only separate the IPv6 address from the port, and are not kept in the host.
    EXPECT_EQ(options->operations.metricsHost, "::1");
    EXPECT_EQ(options->operations.metricsPort, 9464);
    EXPECT_FALSE(options->operations.metricsOnPublicPort(options->listen, options->port));

    auto shared = quillserver::ServerOptions::parse(
        {"--plain-http", "--listen", "127.0.0.1", "--port", "9000", "--metrics-listen", "127.0.0.1:9000"}, error);
    ASSERT_TRUE(shared) << error;
    // The same address and port for both listeners means that /metrics is served by the public
    // one, with no second listener.
    EXPECT_TRUE(shared->operations.metricsOnPublicPort(shared->listen, shared->port));

    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--log-format", "xml"}, "--log-format takes text or json"},
        {{"--log-format"}, "--log-format needs a value"},
        {{"--server-log"}, "--server-log needs a value"},
        {{"--metrics-listen", "9464"}, "--metrics-listen takes ADDRESS:PORT"},
        {{"--metrics-listen", ":9464"}, "--metrics-listen takes ADDRESS:PORT"},
        {{"--metrics-listen", "127.0.0.1:0"}, "--metrics-listen takes ADDRESS:PORT"},
        {{"--metrics-listen", "127.0.0.1:70000"}, "--metrics-listen takes ADDRESS:PORT"},
        {{"--metrics-listen", "127.0.0.1:94x"}, "--metrics-listen takes ADDRESS:PORT"},
    };
    for (Case& c : cases) {
        // The valid command lines above carry --plain-http too, so with it in place the refusal
        // comes from the option under test.
        c.arguments.insert(c.arguments.begin(), "--plain-http");
        error.clear();
        EXPECT_FALSE(quillserver::ServerOptions::parse(c.arguments, error)) << c.arguments.back();
        // rfind with position 0 can match only at the start, so this checks that the error begins
        // with the expected words.
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace servertest
