#pragma once
// One start of the game in a child process, as far as content delivery goes: the
// settings store, the game context and the registry (flushed), the preloaded
// install, the slot-list request, then the main thread runs until the updater is
// idle. Every start is a fresh process, so the process-wide services start fresh
// and a kill is a real kill.
//
// The child records what the lobby was told and every log line, and a few facts
// only it can see (the profile, the queue), into a report the parent reads.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct StartOptions {
    std::string writableDir;
    std::string resourceDir;
    std::string contentUrl;
    std::string caFile;
    long stallSeconds = 1;
    int unlockLevel = 0;  // > 0 replaces the profile's unlock level before the update
    bool installPreloaded = true;
    // Runs in the child once the updater is idle; the child then runs until idle again.
    std::function<void()> afterUpdate;
    // Runs in the child with every log line, as it is written (it must not log).
    std::function<void(const std::string& line)> onLog;
};

struct StartReport {
    bool exitedNormally = false;
    std::vector<std::string> events;

    bool has(const std::string& line) const;
    int count(const std::string& prefix) const;
    // The events that start with `prefix`, in order.
    std::vector<std::string> starting(const std::string& prefix) const;
    // "profile-machines" and such: the value after "key " of the last such event.
    std::string value(const std::string& key) const;
};

// Runs one start in a child and waits for it. `whileRunning` (in the parent) may
// kill the child; the report then says it did not exit normally.
StartReport runStart(const StartOptions& options, const std::function<void(pid_t child)>& whileRunning = {});

// In the child: appends an event to the report.
void recordEvent(const std::string& event);

}  // namespace testsupport
