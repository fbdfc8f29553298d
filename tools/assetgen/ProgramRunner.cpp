/*
 * Starts helper programs directly from an argument vector, waits for them and reports one success
 * flag. Error output goes to a temporary file rather than a pipe, so the child cannot block on a
 * full pipe while the parent waits, and the text is read back only after a failed run. The PATH
 * lookup is separate and starts nothing, so a caller can use it to check for a program beforehand.
 */
#include "tools/assetgen/ProgramRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

extern char** environ;

namespace assetgen {

bool ProgramRunner::run(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    char errTemplate[] = "/tmp/assetgen-err-XXXXXX";
    int errFd = mkstemp(errTemplate);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    std::vector<char*> args;
    // These pointers lead into the strings of argv, which must stay unchanged until the spawn call
    // returns.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The tests short-circuit: waitpid is reached only after a successful start, because with pid
    // still 0 it would wait for any child in the process group. A program ended by a signal counts
    // as failed too.
    bool ok = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (errFd >= 0) close(errFd);
    if (!ok) {
        std::ostringstream command;
        for (const auto& arg : argv) command << arg << ' ';
        std::ifstream err(errTemplate);
        std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        if (text.size() > 600) text = text.substr(text.size() - 600);
        engine::log("ProgramRunner::run failed (%s): %s%s", spawned ? "cannot start" : "exit status",
                    command.str().c_str(), text.c_str());
    }
    std::remove(errTemplate);
    return ok;
}

bool ProgramRunner::available(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace assetgen
