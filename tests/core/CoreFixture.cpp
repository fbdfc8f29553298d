/*
 * Builds a throwaway directory tree for the game, points the engine's process-wide file utilities
 * and settings store at it, and runs test bodies in forked children. A GameDirs is made in the
 * parent and its apply() called inside a child, so the engine state set there ends with that child
 * while the files stay on disk for the next start. The remaining helpers read and write whole
 * files, run shell commands and gather log lines.
 */
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

namespace coretest {

GameDirs::GameDirs(bool withRegistry) {
    namespace fs = std::filesystem;
    // Both directories must exist before the copies below, because copy_file does not create
    // missing parents.
    fs::create_directories(packaged());
    fs::create_directories(writable());
    const fs::path fixtures = QUILL_CORE_FIXTURES;
    fs::copy_file(fixtures / "Slot1Data.plist", packaged() + "Slot1Data.plist");
    if (withRegistry) fs::copy_file(fixtures / "GameData.plist", packaged() + "GameData.plist");
}

void GameDirs::apply() const {
    engine::FileUtils& files = engine::FileUtils::shared();
    files.setResourceRoot(resourceRoot());
    files.setSearchPaths({"iPhone"});
    files.setWritablePath(writable());
    // A child inherits whatever store its parent had open; a start opens its own.
    engine::SettingsStore::shared().open(settingsFile());
}

std::vector<std::string> GameDirs::writableFilesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(writable())) {
        std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match at the start of the name alone: "Set"
        // finds "Settings.plist" but not "OldSettings.plist".
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    return found;
}

bool runInFreshProcess(const std::function<void()>& body) {
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit: the parent's gtest state and static objects are not the child's to end.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // A child killed by a signal fails WIFEXITED, so a crash is reported like a failed
    // expectation, which exits with 1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string runCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int rc = ::pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

LogCapture::LogCapture() : lines_(std::make_shared<std::vector<std::string>>()) {
    // The sink captures its own shared reference to the vector, not this object.
    auto lines = lines_;
    engine::setLogSink([lines](std::string_view line) { lines->emplace_back(line); });
}

LogCapture::~LogCapture() {
    engine::setLogSink(nullptr);
}

bool LogCapture::contains(const std::string& text) const {
    for (const std::string& line : *lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace coretest
