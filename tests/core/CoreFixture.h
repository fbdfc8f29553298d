#pragma once
// Shared set-up of the core suites: a temporary writable directory and a packaged
// resource directory ("iPhone") holding the registry's first copy and the slot data
// from tests/core/fixtures, and a way to run a piece of a test as its own process.
//
// The game context, the profile's store, the registry and the settings object are
// process-wide and live for the whole process, as in the game; a test that needs a
// fresh start (a first launch, a second start) runs that start in a child process.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace coretest {

class GameDirs {
public:
    // Copies the packaged fixtures; `withRegistry` false leaves GameData.plist out.
    explicit GameDirs(bool withRegistry = true);

    // Points the engine's file utilities at these directories.
    void apply() const;

    std::string writable() const { return root_.str() + "data/"; }
    std::string packaged() const { return root_.str() + "res/iPhone/"; }
    std::string resourceRoot() const { return root_.str() + "res"; }
    std::string settingsFile() const { return writable() + "Settings.plist"; }
    std::string registryFile() const { return writable() + "GameData.plist"; }
    // Files in the writable directory whose names start with `prefix`.
    std::vector<std::string> writableFilesStartingWith(const std::string& prefix) const;

private:
    testsupport::TempDir root_;
};

// Runs `body` in a forked child and reports whether it ended cleanly: no failed
// expectation and no crash. Failures inside the child are printed by the child.
bool runInFreshProcess(const std::function<void()>& body);

// A start of the game as its own process; the test stops when it failed.
#define ASSERT_FRESH_START(...)                                                             \
    do {                                                                                    \
        if (!::coretest::runInFreshProcess(__VA_ARGS__))                                    \
            FAIL() << "a start in a child process failed (its messages are printed above)"; \
    } while (0)

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// Runs a shell command; its standard output, and its exit status through `status`.
std::string runCommand(const std::string& command, int* status = nullptr);

// Collects log lines while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return *lines_; }
    bool contains(const std::string& text) const;

private:
    std::shared_ptr<std::vector<std::string>> lines_;
};

}  // namespace coretest
