// Our content helpers against the standard command-line tools, on the same 50 MB
// package made at run time: getFileMD5 vs md5sum, unzip vs Info-ZIP unzip, and
// downloadSync vs curl from the same loopback server. Each pair runs in one
// program run; the ratios (ours / tool, lower is better, target <= 1.10) are
// printed at the end.
#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "Classes/content/CommonUtility.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

testsupport::TempDir& workDir() {
    static testsupport::TempDir dir;
    return dir;
}
std::string packagePath() {
    return workDir().file("package.zip");
}

// Mean wall seconds per iteration of each benchmark, for the ratios.
std::map<std::string, double>& meanSeconds() {
    static std::map<std::string, double> m;
    return m;
}

// About 50 MB packed: machine art is mostly incompressible (PNG), with some
// property lists and sounds that pack well.
bool makePackage(const std::string& path) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    std::mt19937 random(42);
    bool ok = true;
    for (int i = 0; i < 54 && ok; ++i) {
        std::string data(1 << 20, '\0');
        if (i % 8 == 7) {
            // Property-list text with varying numbers: packs a few times, not hundreds.
            data.clear();
            while (data.size() < (2u << 20)) {
                data += "<key>reel" + std::to_string(random() % 100000) + "</key><string>" + std::to_string(random()) +
                        "</string>\n";
            }
        } else {
            for (auto& b : data) b = static_cast<char>(random());
        }
        zip_fileinfo info{};
        std::string name =
            (i % 8 == 7 ? "sheets/frames" : "art/reel") + std::to_string(i) + (i % 8 == 7 ? ".plist" : ".png");
        ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Runs `body` once per iteration, timing it on the wall clock.
template <class Body>
void timed(benchmark::State& state, const std::string& name, Body body) {
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        body();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(packagePath())));
    meanSeconds()[name] = total / static_cast<double>(state.iterations());
}

void runTool(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

void clearDirectory(const std::string& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
}

void BM_Md5Ours(benchmark::State& state) {
    timed(state, "md5 ours", [] { benchmark::DoNotOptimize(getFileMD5(packagePath())); });
}
void BM_Md5Tool(benchmark::State& state) {
    timed(state, "md5 md5sum", [] { runTool("md5sum '" + packagePath() + "'"); });
}

void BM_UnzipOurs(benchmark::State& state) {
    const std::string dir = workDir().file("ours");
    timed(state, "unzip ours", [&] {
        clearDirectory(dir);
        if (!unzip(packagePath(), dir)) std::fprintf(stderr, "our unzip failed\n");
    });
}
void BM_UnzipTool(benchmark::State& state) {
    const std::string dir = workDir().file("tool");
    timed(state, "unzip Info-ZIP", [&] {
        clearDirectory(dir);
        runTool("unzip -o -q '" + packagePath() + "' -d '" + dir + "'");
    });
}

testsupport::LoopbackServer& server() {
    static testsupport::LoopbackServer s;
    static bool started = [] {
        s.serveDirectory("/", workDir().path().string());
        return s.start();
    }();
    (void)started;
    return s;
}

void BM_DownloadOurs(benchmark::State& state) {
    const std::string url = server().baseUrl() + "/package.zip";
    const std::string target = workDir().file("ours.zip");
    timed(state, "download ours", [&] { downloadSync(url, target, 1, DownloadListener{}); });
    engine::MainThreadQueue::shared().drain();
}
void BM_DownloadTool(benchmark::State& state) {
    const std::string url = server().baseUrl() + "/package.zip";
    const std::string target = workDir().file("tool.zip");
    timed(state, "download curl", [&] { runTool("curl -s -o '" + target + "' '" + url + "'"); });
}

// Pairs run back to back, so both meet the same machine state.
BENCHMARK(BM_Md5Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Md5Tool)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UnzipOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UnzipTool)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DownloadOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DownloadTool)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void printRatio(const char* what, const std::string& ours, const std::string& tool) {
    auto& m = meanSeconds();
    if (!m.count(ours) || !m.count(tool) || m[tool] <= 0) return;
    double ratio = m[ours] / m[tool];
    std::printf("%-9s ours %8.1f ms, tool %8.1f ms, ratio %.3f (%s)\n", what, m[ours] * 1000, m[tool] * 1000, ratio,
                ratio <= 1.10 ? "within 10 %" : "over 10 %");
}

}  // namespace

int main(int argc, char** argv) {
    engine::setLogSink([](std::string_view) {});
    if (!makePackage(packagePath())) {
        std::fprintf(stderr, "could not make the package\n");
        return 1;
    }
    std::printf("package: %.1f MB packed\n", static_cast<double>(fs::file_size(packagePath())) / (1024.0 * 1024.0));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("MD5", "md5 ours", "md5 md5sum");
    printRatio("unpack", "unzip ours", "unzip Info-ZIP");
    printRatio("download", "download ours", "download curl");
    return 0;
}
