/*
 * Runs one game start as a separate process and turns what it reported into something a test can
 * query. StartOptions crosses the process boundary as command-line arguments: toArguments writes
 * them and fromArguments reads them back, so the two must stay in step. runStart adds the report
 * path, spawns the program, waits for it up to a time limit and loads the report file line by line
 * into a StartReport. The query methods then search those lines in the order they were written.
 */
#include "tests/content/GameStartChild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program; passing it on gives the child the environment of
// the test.
extern char** environ;

namespace testsupport {
namespace {

// Accepts a decimal number only when it fills the whole text: "12x" stops at the x and fails, as
// do an empty text and a value out of range.
bool parseNumber(const std::string& text, long& number) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise look
    // like a failure here.
    errno = 0;
    number = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && errno == 0 && *end == '\0';
}

}  // namespace

// Leaves out --report, which fromArguments requires; runStart adds it.
std::vector<std::string> StartOptions::toArguments() const {
    std::vector<std::string> arguments;
    auto add = [&arguments](const char* option, std::string value) {
        arguments.push_back(option);
        arguments.push_back(std::move(value));
    };
    add("--writable", writableDir);
    add("--resources", resourceDir);
    add("--content-url", contentUrl);
    add("--ca-file", caFile);
    add("--stall-seconds", std::to_string(stallSeconds));
    add("--average-after-seconds", std::to_string(averageAfterSeconds));
    add("--min-average-bytes", std::to_string(minAverageBytesPerSecond));
    add("--retry-ms", std::to_string(retryMilliseconds));
    // Written in decimal and read back in decimal: a mask of octal 022 travels as "18".
    add("--umask", std::to_string(umask));
    add("--unlock-level", std::to_string(unlockLevel));
    // A bare flag without a value; its absence leaves the default in place.
    if (!installPreloaded) arguments.push_back("--skip-preloaded");
    // Steps become repeated options in their original order, and the parser appends them in that
    // order, so the sequence of player actions survives.
    for (const auto& step : afterUpdate) {
        switch (step.kind) {
            case PlayerStep::Kind::Tap:
                arguments.insert(arguments.end(), {"--tap", std::to_string(step.number)});
                break;
            case PlayerStep::Kind::LevelUp:
                arguments.insert(arguments.end(), {"--level-up", std::to_string(step.number)});
                break;
            case PlayerStep::Kind::RecordQueueLength:
                arguments.insert(arguments.end(), {"--record-queue-length", step.event});
                break;
        }
    }
    if (copyOnLog)
        arguments.insert(arguments.end(), {"--copy-on-log", copyOnLog->line, copyOnLog->from, copyOnLog->to});
    return arguments;
}

bool StartOptions::fromArguments(const std::vector<std::string>& arguments, StartOptions& options,
                                 std::string& reportPath) {
    // Starts from defaults, so nothing from an earlier parse remains. After a false return the
    // options may be partly filled and should not be used.
    options = StartOptions{};
    reportPath.clear();
    size_t at = 0;
    // The next `count` arguments after the option at `at`, or nullptr when missing.
    auto take = [&](size_t count) -> const std::string* {
        // With two arguments and the option at 0, one value fits because 0 + 1 < 2; an option in
        // last place has none.
        if (at + count >= arguments.size()) return nullptr;
        const std::string* first = &arguments[at + 1];
        // Leaves the index on the last value taken, and the loop's own increment then moves to the
        // next option.
        at += count;
        return first;
    };
    for (; at < arguments.size(); ++at) {
        const std::string& option = arguments[at];
        long number = 0;
        if (option == "--skip-preloaded") {
            options.installPreloaded = false;
            continue;
        }
        const size_t count = option == "--copy-on-log" ? 3 : 1;
        const std::string* value = take(count);
        if (!value) return false;
        if (option == "--writable") {
            options.writableDir = *value;
        } else if (option == "--resources") {
            options.resourceDir = *value;
        } else if (option == "--content-url") {
            options.contentUrl = *value;
        } else if (option == "--ca-file") {
            options.caFile = *value;
        } else if (option == "--report") {
            reportPath = *value;
        } else if (option == "--copy-on-log") {
            options.copyOnLog = CopyOnLog{value[0], value[1], value[2]};
        } else if (option == "--record-queue-length") {
            options.afterUpdate.push_back(PlayerStep::recordQueueLength(*value));
        } else if (!parseNumber(*value, number)) {
            // The number is parsed at this point in the chain: options with text values must be
            // compared above it, numeric ones below. An unknown option is refused either way, here
            // or in the last branch.
            return false;
        } else if (option == "--stall-seconds") {
            options.stallSeconds = number;
        } else if (option == "--average-after-seconds") {
            options.averageAfterSeconds = number;
        } else if (option == "--min-average-bytes") {
            options.minAverageBytesPerSecond = number;
        } else if (option == "--retry-ms") {
            options.retryMilliseconds = number;
        } else if (option == "--umask") {
            options.umask = number;
        } else if (option == "--unlock-level") {
            options.unlockLevel = static_cast<int>(number);
        } else if (option == "--tap") {
            options.afterUpdate.push_back(PlayerStep::tap(static_cast<int>(number)));
        } else if (option == "--level-up") {
            options.afterUpdate.push_back(PlayerStep::levelUp(static_cast<int>(number)));
        } else {
            return false;
        }
    }
    // A start without a report path is refused, since its outcome could not be read.
    return !reportPath.empty();
}

bool StartReport::has(const std::string& line) const {
    for (const auto& event : events) {
        if (event == line) return true;
    }
    return false;
}

int StartReport::count(const std::string& prefix) const {
    return static_cast<int>(starting(prefix).size());
}

std::vector<std::string> StartReport::starting(const std::string& prefix) const {
    std::vector<std::string> matching;
    for (const auto& event : events) {
        // rfind with position 0 compares at the start of the line only, without searching the
        // rest.
        if (event.rfind(prefix, 0) == 0) matching.push_back(event);
    }
    return matching;
}

std::string StartReport::value(const std::string& key) const {
    // The added space keeps a key from matching a longer one: "tap" finds "tap 3" but not "tapped
    // 3". When a key was reported several times, the last value counts.
    auto matching = starting(key + " ");
    return matching.empty() ? std::string("<none>") : matching.back().substr(key.size() + 1);
}

// Blocks until the child has ended or been killed. Failures to spawn and timeouts are reported to
// the running test here, while a nonzero exit only shows as exitedNormally being false.
StartReport runStart(const StartOptions& options, const std::function<void(pid_t child)>& whileRunning) {
    TempDir reportDir;
    const std::string reportPath = reportDir.file("report.txt");
    StartReport report;

    std::vector<std::string> arguments = options.toArguments();
    arguments.insert(arguments.begin(), QUILL_GAME_START_CHILD);
    arguments.insert(arguments.end(), {"--report", reportPath});
    std::vector<char*> argv;
    // The pointers refer to the strings' own storage, so the arguments must not be changed from
    // here until the spawn.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeLimit;
    pid_t child = 0;
    // posix_spawn starts the program without running any of our code in between,
    // whatever the other threads of this process hold.
    if (int error = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ); error != 0) {
        ADD_FAILURE() << "runStart can not start " << argv[0] << ": " << std::strerror(error);
        return report;
    }
    // Runs on this thread before the first wait, so its duration counts against the deadline. The
    // child has not been reaped yet, so its process id stays valid for signals even if it has
    // already ended.
    if (whileRunning) whileRunning(child);
    int status = 0;
    bool reaped = false;
    for (;;) {
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended < 0 && errno == EINTR) continue;
        // Zero means still running. Any error other than an interrupted call ends the loop with
        // reaped false.
        if (ended != 0) {
            reaped = ended == child;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            // Waits without WNOHANG so that the killed child is collected. reaped stays false, so
            // a timed-out start never counts as a normal exit.
            waitpid(child, &status, 0);
            report.timedOut = true;
            ADD_FAILURE() << "runStart: the start ran past " << kStartTimeLimit.count() << " s and was killed";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    report.exitedNormally = reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Read whatever the outcome, so the lines a killed or crashed child managed to write are still
    // there for the test.
    std::ifstream in(reportPath);
    for (std::string line; std::getline(in, line);) report.events.push_back(line);
    return report;
}

}  // namespace testsupport
