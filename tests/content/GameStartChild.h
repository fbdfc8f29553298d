#pragma once
// One start of the game in a process of its own, as far as content delivery goes:
// the settings store, the game context and the registry (flushed), the preloaded
// install, the slot-list request, then the main thread runs until the updater is
// idle, stepping the scheduler as the game's frames do (retries of failed packages
// are its timers). Every start is a fresh process, so the process-wide services start
// fresh and a kill is a real kill.
//
// The start is a freshly executed program (content_game_start_child), never a bare
// fork of the test: the test process runs the loopback server's threads, and a fork
// taken while one of them holds a lock (the sanitizer's allocator, the log, TLS
// globals) leaves that lock held for ever in the child. So everything the child
// does is described by plain data that travels on its command line.
//
// The child records what the lobby was told and every log line, and a few facts
// only it can see (the profile, the queue), into a report the parent reads.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Something the player does once the updater is idle.
struct PlayerStep {
    enum class Kind { Tap, LevelUp, RecordQueueLength };
    Kind kind = Kind::Tap;
    int number = 0;     // the machine tapped, or the new unlock level
    std::string event;  // RecordQueueLength: the report gets "<event> <length>"

    // The player taps machine n's card (SlotUpdate::downloadSlotWithID).
    static PlayerStep tap(int slotID) { return {Kind::Tap, slotID, {}}; }
    // A level-up sets the unlock level and lets the updater pick machines again.
    static PlayerStep levelUp(int level) { return {Kind::LevelUp, level, {}}; }
    static PlayerStep recordQueueLength(std::string event) { return {Kind::RecordQueueLength, 0, std::move(event)}; }
};

// When the child writes the log line `line`, it copies the file `from` to `to`
// right then: how a test sees a file as it was in the middle of a start.
struct CopyOnLog {
    std::string line;
    std::string from;
    std::string to;
};

struct StartOptions {
    std::string writableDir;
    std::string resourceDir;
    std::string contentUrl;
    std::string caFile;
    long stallSeconds = 1;
    // The average-speed rule (TransferPolicy): after this many seconds ...
    long averageAfterSeconds = 30;
    // ... a transfer slower than this many bytes a second fails.
    long minAverageBytesPerSecond = 8 * 1024;
    // How long a failed package rests before its retry (the game's is a minute).
    long retryMilliseconds = 200;
    // The child's file-creation mask; -1 keeps the one it inherits.
    long umask = -1;
    int unlockLevel = 0;  // > 0 replaces the profile's unlock level before the update
    bool installPreloaded = true;
    // Run in order once the updater is idle; the child then runs until idle again.
    std::vector<PlayerStep> afterUpdate;
    std::optional<CopyOnLog> copyOnLog;

    // The child's command line (after the program name) and back; false when an
    // argument is not understood.
    std::vector<std::string> toArguments() const;
    static bool fromArguments(const std::vector<std::string>& arguments, StartOptions& options,
                              std::string& reportPath);
};

struct StartReport {
    bool exitedNormally = false;
    // The child ran past the parent's limit and was killed.
    bool timedOut = false;
    std::vector<std::string> events;

    bool has(const std::string& line) const;
    int count(const std::string& prefix) const;
    // The events that start with `prefix`, in order.
    std::vector<std::string> starting(const std::string& prefix) const;
    // "profile-machines" and such: the value after "key " of the last such event.
    std::string value(const std::string& key) const;
};

// A start that has not ended by then is killed: far beyond what any start needs,
// and still well inside the test's own time limit.
inline constexpr std::chrono::seconds kStartTimeLimit{45};

// Runs one start in a child and waits for it. `whileRunning` (in the parent) may
// kill the child; the report then says it did not exit normally.
StartReport runStart(const StartOptions& options, const std::function<void(pid_t child)>& whileRunning = {});

}  // namespace testsupport
