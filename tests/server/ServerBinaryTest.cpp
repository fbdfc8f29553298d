// The quillreels-server program itself: the export, the command line and a clean
// stop on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/server/ServerTestSupport.h"
#include "tests/support/TempDir.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// The program's error output goes to a file, where the tests look for its messages once it has
// ended.
pid_t spawnServer(std::vector<std::string> arguments, const std::string& errorFile) {
    return spawnProgram(QUILLREELS_SERVER_BINARY, std::move(arguments), errorFile);
}

// The exit status, or -1 when the process did not end within `limit`.
int waitForExit(pid_t pid, std::chrono::seconds limit) {
    // waitpid has no time limit of its own, so the process is polled every 20 ms up to the
    // deadline. Call this once for a pid: the status can be collected only once.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // An end by any signal gives 128, which matches none of the codes 0, 1 and 2 the tests
        // expect.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // SIGKILL cannot be caught, so the blocking wait after it ends, and no stuck server is left
    // holding its port or database.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Gives an empty text when the file cannot be opened, so a missing file shows up as a failed
// comparison.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ServerProgram, ExportWritesTheTreeWithTheListRenderedForTheBase) {
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "tree" / "Slot4");
    // The stream is a temporary, closed at the end of the statement, so the whole file is on disk
    // before the program starts.
    std::ofstream(dir.path() / "tree" / "service.plist")
        << "<plist version=\"1.0\"><dict><key>URL</key><string>@BASE_URL@/Slot4/slot.zip</string></dict></plist>\n";
    std::ofstream(dir.path() / "tree" / "Slot4" / "slot.zip") << "package bytes";

    pid_t pid = spawnServer({"--content", dir.file("tree"), "--export", dir.file("out"), "--base",
                             "https://cdn.example.test/content"},
                            dir.file("stderr.txt"));
    ASSERT_GT(pid, 0);
    // An export ends by itself, without a signal; a program that went on to serve would run into
    // the limit and give -1.
    ASSERT_EQ(waitForExit(pid, std::chrono::seconds(20)), 0) << readAll(dir.file("stderr.txt"));
    EXPECT_EQ(readAll(dir.path() / "out" / "Slot4" / "slot.zip"), "package bytes");
    // The list has its placeholder replaced by the base, while the package above is copied byte
    // for byte.
    EXPECT_EQ(readAll(dir.path() / "out" / "service.plist"),
              "<plist version=\"1.0\"><dict><key>URL</key><string>https://cdn.example.test/content/Slot4/slot.zip"
              "</string></dict></plist>\n");
    EXPECT_NE(readAll(dir.path() / "tree" / "service.plist").find("@BASE_URL@"), std::string::npos)
        << "the source tree keeps its template";
}

TEST(ServerProgram, RefusesToServeWithoutTlsUnlessToldTo) {
    testsupport::TempDir dir;
    pid_t pid = spawnServer({"--port", "0", "--db", dir.file("t.db")}, dir.file("stderr.txt"));
    ASSERT_GT(pid, 0);
    // Exit status 2 here sets a refused command line apart from the 1 that the tests below expect
    // when a server cannot start.
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(20)), 2);
    EXPECT_NE(readAll(dir.file("stderr.txt")).find("--plain-http"), std::string::npos);
}

TEST(ServerProgram, StopsCleanlyOnSigterm) {
    testsupport::TempDir dir;
    // The port is chosen before the start, because with port 0 the test would not know where to
    // ask.
    int port = freePort();
    pid_t pid = spawnServer({"--plain-http", "--port", std::to_string(port), "--db", dir.file("t.db"),
                             "--service-key", "0123456789ab", "--threads", "8"},
                            dir.file("stderr.txt"));
    ASSERT_GT(pid, 0);
    RawAnswer answer;
    // Status 0 means no answer yet. 200 attempts 25 ms apart give the server about 5 seconds, plus
    // the time of the requests.
    for (int attempt = 0; attempt < 200 && answer.status == 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        answer = rawGet(port, "/nothing-here");
    }
    // A 404 for an unknown path is enough to show that the server is up and answering.
    EXPECT_EQ(answer.status, 404);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // 0 means the program handled the signal and returned; being killed by it would give 128.
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(20)), 0);
    // Read after the exit, so the lines written while stopping are in the file too.
    std::string errors = readAll(dir.file("stderr.txt"));
    EXPECT_NE(errors.find("stopped"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("0123456789ab"), std::string::npos) << "the service key reached the log";
}

// Waits until a server answers on `port`; its status, or 0 when none came.
int firstAnswer(int port) {
    RawAnswer answer;
    for (int attempt = 0; attempt < 200 && answer.status == 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        answer = rawGet(port, "/nothing-here");
    }
    return answer.status;
}

TEST(ServerProgram, RefusesToStartOnAPortAnotherServerHolds) {
    testsupport::TempDir dir;
    int port = freePort();
    pid_t first =
        spawnServer({"--plain-http", "--port", std::to_string(port), "--db", dir.file("a.db")}, dir.file("first.txt"));
    ASSERT_GT(first, 0);
    // The second server may start only once the first answers; otherwise either of them could get
    // the port.
    ASSERT_EQ(firstAnswer(port), 404);

    // It has a database of its own, so the port is the one thing the two servers compete for.
    pid_t second =
        spawnServer({"--plain-http", "--port", std::to_string(port), "--db", dir.file("b.db")}, dir.file("second.txt"));
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitForExit(second, std::chrono::seconds(20)), 1);
    EXPECT_NE(readAll(dir.file("second.txt")).find("cannot listen"), std::string::npos)
        << readAll(dir.file("second.txt"));
    EXPECT_EQ(rawGet(port, "/nothing-here").status, 404) << "the first server still serves";
    // The first server is stopped and waited for before the temporary directory with its database
    // goes.
    kill(first, SIGTERM);
    EXPECT_EQ(waitForExit(first, std::chrono::seconds(20)), 0);
}

TEST(ServerProgram, RefusesADatabaseAnotherServerOwns) {
    testsupport::TempDir dir;
    int port = freePort();
    pid_t first =
        spawnServer({"--plain-http", "--port", std::to_string(port), "--db", dir.file("t.db")}, dir.file("first.txt"));
    ASSERT_GT(first, 0);
    ASSERT_EQ(firstAnswer(port), 404);
    // The reverse of the port test: a port of its own but the same database file, so the refusal
    // can only come from the database.
    pid_t second = spawnServer({"--plain-http", "--port", std::to_string(freePort()), "--db", dir.file("t.db")},
                               dir.file("second.txt"));
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitForExit(second, std::chrono::seconds(20)), 1);
    EXPECT_NE(readAll(dir.file("second.txt")).find("in use by another server"), std::string::npos)
        << readAll(dir.file("second.txt"));
    kill(first, SIGTERM);
    EXPECT_EQ(waitForExit(first, std::chrono::seconds(20)), 0);
}

TEST(ServerProgram, TheUnsignedProtocolIsAnOptionWithAWarningAtStart) {
    testsupport::TempDir dir;
    int port = freePort();
    pid_t pid =
        spawnServer({"--plain-http", "--port", std::to_string(port), "--db", dir.file("t.db"), "--allow-unsigned"},
                    dir.file("stderr.txt"));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(firstAnswer(port), 404);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(20)), 0);
    EXPECT_NE(readAll(dir.file("stderr.txt")).find("WARNING: --allow-unsigned"), std::string::npos);

    // A proxy that is no address, Lucky Mode data that cannot be read: no server.
    for (std::vector<std::string> wrong : std::vector<std::vector<std::string>>{
             {"--trust-proxy", "not-an-address"}, {"--match-mode-data", dir.file("missing.plist")}}) {
        // These arguments are enough to start a server, so the pair appended from `wrong` is what
        // makes it fail.
        std::vector<std::string> arguments{"--plain-http", "--port", "0", "--db", dir.file("u.db")};
        arguments.insert(arguments.end(), wrong.begin(), wrong.end());
        pid_t refused = spawnServer(arguments, dir.file("refused.txt"));
        ASSERT_GT(refused, 0);
        // A server that merely warned and went on would still be running at the limit and give -1
        // in place of 1.
        EXPECT_EQ(waitForExit(refused, std::chrono::seconds(20)), 1) << wrong[0];
    }
}

}  // namespace
}  // namespace servertest
