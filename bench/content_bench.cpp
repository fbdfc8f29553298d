// Our content helpers against the standard command-line tools, on one machine package made
// at run time as real ones are: 2,400 files (pictures that do not pack, property lists and
// sounds that do) in folders, about 50 MB packed, served over HTTPS on loopback. The game's
// own code paths (getFileMD5, as the updater checks a package; unzip; downloadSync, with
// the process's transfer policy trusting the test CA) run beside md5sum, Info-ZIP unzip and
// curl, each tool started as a process of its own (posix_spawn, no shell). Each pair runs
// back to back in one program run.
//
// Two figures a pair: wall time, and CPU time (ours: this thread's user + system time;
// a tool: the child's, from wait4), which other work on the machine hardly moves. The
// ratios (ours / tool, lower is better, target <= 1.10) are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <minizip/zip.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Classes/content/CommonUtility.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/net/TransferPolicy.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2400;

testsupport::TempDir& workDir() {
    static testsupport::TempDir dir;
    return dir;
}
std::string packagePath() {
    return workDir().file("package.zip");
}

struct Times {
    double wall = 0, cpu = 0;  // mean seconds per iteration
};
std::map<std::string, Times>& meanTimes() {
    static std::map<std::string, Times> m;
    return m;
}

// What one machine package holds: mostly pictures (random bytes: PNG does not pack),
// with property lists (text with varying numbers, packs a few times) and sounds
// (smooth waves with noise, pack a little) among them, spread over folders.
bool makePackage(const std::string& path) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    std::mt19937 random(42);
    bool ok = true;
    for (int i = 0; i < kFiles && ok; ++i) {
        std::string name, data;
        if (i % 10 == 9) {
            name = "sheets/frames" + std::to_string(i) + ".plist";
            while (data.size() < 6000 + random() % 20000)
                data += "<key>reel" + std::to_string(random() % 100000) + "</key><string>{" +
                        std::to_string(random() % 2048) + "," + std::to_string(random() % 2048) + "}</string>\n";
        } else if (i % 20 == 4) {
            name = "sounds/effect" + std::to_string(i) + ".wav";
            data.resize(30000 + random() % 60000);
            for (size_t k = 0; k < data.size(); ++k)
                data[k] = static_cast<char>(100 * std::sin(k * 0.05) + static_cast<int>(random() % 16));
        } else {
            name = "art/" + std::to_string(i % 12) + "/picture" + std::to_string(i) + ".png";
            data.resize(4000 + random() % 36000);
            for (char& b : data) b = static_cast<char>(random());
        }
        zip_fileinfo info{};
        ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// What a timed body returns when it failed, or when it has no CPU figure of its own.
constexpr double kFailed = -2, kOwnThread = -1;

// Runs a tool as a process of its own (no shell, its output discarded); its CPU seconds
// (user + system), or kFailed when it could not run or failed.
double runTool(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        return kFailed;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0]);
        return kFailed;
    }
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `prepare` (untimed), then `body`, once per iteration: wall time as the iteration's
// time, and the CPU time `body` reports (a tool's) or, for kOwnThread, this thread's.
template <class Body>
void timed(benchmark::State& state, const std::string& name, Body body, const std::function<void()>& prepare = {}) {
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        if (prepare) prepare();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        const double childCpu = body();
        if (childCpu == kFailed) {
            state.SkipWithError("failed");
            break;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        wall += elapsed;
        cpu += childCpu == kOwnThread ? threadCpuSeconds() - cpuStart : childCpu;
    }
    if (state.error_occurred()) return;  // no figure for a side that failed
    const auto n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(packagePath())));
    state.counters["cpu_ms"] = cpu / n * 1000;
    meanTimes()[name] = {wall / n, cpu / n};
}

// Unpacking goes into a folder that does not exist yet, as an install's does.
void removeDirectory(const std::string& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

testsupport::TestCertificates& certificates() {
    static testsupport::TestCertificates made = testsupport::TestCertificates::make(workDir().path().string());
    return made;
}

testsupport::LoopbackServer& server() {
    static testsupport::LoopbackServer s(certificates());
    static bool started = [] {
        s.serveDirectory("/", workDir().path().string());
        return s.start();
    }();
    (void)started;
    return s;
}

void BM_Md5Ours(benchmark::State& state) {
    timed(state, "md5 ours", [] { return getFileMD5(packagePath()).size() == 32 ? kOwnThread : kFailed; });
}
void BM_Md5Tool(benchmark::State& state) {
    timed(state, "md5 md5sum", [] { return runTool({"md5sum", packagePath()}); });
}

void BM_UnzipOurs(benchmark::State& state) {
    const std::string dir = workDir().file("ours");
    timed(
        state, "unzip ours",
        [&] {
            std::string reason;
            if (unzip(packagePath(), dir, {}, nullptr, &reason)) return kOwnThread;
            std::fprintf(stderr, "our unzip failed: %s\n", reason.c_str());
            return kFailed;
        },
        [&] { removeDirectory(dir); });
}
void BM_UnzipTool(benchmark::State& state) {
    const std::string dir = workDir().file("tool");
    timed(
        state, "unzip Info-ZIP",
        [&] {
            return runTool({"unzip", "-o", "-q", packagePath(), "-d", dir});
        },
        [&] { removeDirectory(dir); });
}

void BM_DownloadOurs(benchmark::State& state) {
    const std::string url = server().baseUrl() + "/package.zip";
    const std::string target = workDir().file("ours.zip");
    timed(state, "download ours", [&] {
        downloadSync(url, target, 1, DownloadListener{});
        return kOwnThread;
    });
    engine::MainThreadQueue::shared().drain();
    if (getFileMD5(target) != getFileMD5(packagePath())) state.SkipWithError("our download differs from the package");
}
void BM_DownloadTool(benchmark::State& state) {
    const std::string url = server().baseUrl() + "/package.zip";
    const std::string target = workDir().file("tool.zip");
    timed(state, "download curl", [&] {
        return runTool({"curl", "-s", "-S", "--fail", "--cacert", certificates().caFile, "-o", target, url});
    });
}

// Pairs run back to back, so both meet the same machine state.
BENCHMARK(BM_Md5Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Md5Tool)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UnzipOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UnzipTool)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DownloadOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DownloadTool)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void printRatio(const char* what, const std::string& ours, const std::string& tool) {
    auto& m = meanTimes();
    if (!m.count(ours) || !m.count(tool) || m[tool].wall <= 0 || m[tool].cpu <= 0) return;
    const double wall = m[ours].wall / m[tool].wall, cpu = m[ours].cpu / m[tool].cpu;
    std::printf(
        "%-9s wall: ours %7.1f ms, tool %7.1f ms, ratio %.3f;  CPU: ours %7.1f ms, tool %7.1f ms, "
        "ratio %.3f  (target <= 1.10)\n",
        what, m[ours].wall * 1000, m[tool].wall * 1000, wall, m[ours].cpu * 1000, m[tool].cpu * 1000, cpu);
}

}  // namespace

int main(int argc, char** argv) {
    engine::setLogSink([](std::string_view) {});
    if (!makePackage(packagePath())) {
        std::fprintf(stderr, "could not make the package\n");
        return 1;
    }
    if (certificates().caFile.empty()) {
        std::fprintf(stderr, "could not make the test certificates (openssl)\n");
        return 1;
    }
    // The game trusts a private server through the CA file of its transfer policy.
    engine::TransferPolicy policy = engine::TransferPolicy::current();
    policy.caFile = certificates().caFile;
    engine::TransferPolicy::setCurrent(policy);
    std::printf("package: %d files, %.1f MB packed, served over HTTPS on 127.0.0.1\n", kFiles,
                static_cast<double>(fs::file_size(packagePath())) / (1024.0 * 1024.0));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("MD5", "md5 ours", "md5 md5sum");
    printRatio("unpack", "unzip ours", "unzip Info-ZIP");
    printRatio("download", "download ours", "download curl");
    return 0;
}
