// Reading speed of property lists: a generated slot list of about 1 MB, read by our
// reader from a file and from text, written back, and read by Python's plistlib
// for comparison. After the run the time of plistlib over ours is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/Plist.h"
#include "engine/core/Ref.h"

namespace {

// A big slot list: machines with flags, checksums, reel strips of numbers and a
// pay table of reals, nested the way the content plists are.
std::string generateSlotList(size_t targetBytes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>Slotlist</key>\n\t<array>\n";
    // The loop checks the size only between whole machines, so the text overshoots the target by
    // at most one. A machine takes roughly 3.8 KB, so the extra 4096 bytes hold the last one and
    // the closing tags without a reallocation.
    text.reserve(targetBytes + 4096);
    for (int n = 1; text.size() < targetBytes; ++n) {
        const std::string id = std::to_string(n);
        text += "\t\t<dict>\n\t\t\t<key>SlotID</key>\n\t\t\t<integer>" + id + "</integer>\n";
        // The escaped ampersand makes the reader decode an entity in each name.
        text += "\t\t\t<key>Name</key>\n\t\t\t<string>Machine " + id + " &amp; friends</string>\n";
        text += "\t\t\t<key>isSlotDownload</key>\n\t\t\t<string>" + std::to_string(n % 2) + "</string>\n";
        text += "\t\t\t<key>isInstalled</key>\n\t\t\t<" + std::string(n % 3 ? "true" : "false") + "/>\n";
        // n % 90 + 10 stays within 10 to 99, so the two digits always complete a 32-character
        // checksum: n = 89 gives 99, n = 90 gives 10.
        text += "\t\t\t<key>MD5</key>\n\t\t\t<string>0123456789abcdef0123456789abcd" + std::to_string(n % 90 + 10) +
                "</string>\n";
        text += "\t\t\t<key>Reels</key>\n\t\t\t<array>\n";
        for (int reel = 0; reel < 5; ++reel) {
            text += "\t\t\t\t<array>";
            // The modulo keeps each stop to one digit: machine 1, reel 2, position 5 gives 7 + 6 +
            // 5 = 18, so 8.
            for (int i = 0; i < 30; ++i) text += "<integer>" + std::to_string((n * 7 + reel * 3 + i) % 10) + "</integer>";
            text += "</array>\n";
        }
        text += "\t\t\t</array>\n\t\t\t<key>PayTable</key>\n\t\t\t<dict>\n";
        for (int symbol = 1; symbol <= 9; ++symbol)
            text += "\t\t\t\t<key>" + std::to_string(symbol) + "</key><real>" + std::to_string(symbol * 1.25) + "</real>\n";
        text += "\t\t\t</dict>\n\t\t</dict>\n";
    }
    text += "\t</array>\n</dict>\n</plist>\n";
    return text;
}

// Owns the generated text and a temporary file with the same bytes, so the file and text
// benchmarks read identical input.
class SlotListFile {
public:
    SlotListFile() : text_(generateSlotList(1 << 20)) {
        // The process id keeps two benchmark runs at the same time from sharing, or deleting, one
        // another's file.
        path_ = (std::filesystem::temp_directory_path() / ("quillreels-plist-bench-" + std::to_string(::getpid()) +
                                                           ".plist"))
                    .string();
        // The unnamed stream closes at the end of this statement, so the bytes are flushed before
        // a reader opens the path.
        std::ofstream(path_, std::ios::binary) << text_;
    }
    ~SlotListFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::string path_;
};

// Built on the first call and destroyed after main returns, so the file outlives every benchmark
// and the closing printout.
const SlotListFile& slotList() {
    static SlotListFile file;
    return file;
}

// Call this after the timing loop, when state.iterations() is final.
void countBytes(benchmark::State& state) {
    const double bytes = static_cast<double>(slotList().text().size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * slotList().text().size()));
    // kIsRate divides the total by the run's time: 100 reads of 1.05 MB in 0.5 s show as 210.
    state.counters["MB/s"] = benchmark::Counter(bytes * static_cast<double>(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    state.counters["file_MB"] = bytes / 1e6;
}

// Reading includes letting the values go again, as every real read does.
void BM_PlistReadFile(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::plist::readDictionaryFromFile(slotList().path()));
        engine::AutoreleasePool::current().drain();
    }
    countBytes(state);
}
BENCHMARK(BM_PlistReadFile)->Unit(benchmark::kMillisecond);

void BM_PlistReadText(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::plist::readDictionaryFromText(slotList().text()));
        engine::AutoreleasePool::current().drain();
    }
    countBytes(state);
}
BENCHMARK(BM_PlistReadText)->Unit(benchmark::kMillisecond);

void BM_PlistWriteText(benchmark::State& state) {
    // Parsed once outside the loop, so only writing is timed; the RefPtr keeps the tree alive
    // throughout.
    engine::RefPtr<engine::Dictionary> root = engine::plist::readDictionaryFromText(slotList().text());
    for (auto _ : state) benchmark::DoNotOptimize(engine::plist::writeToText(root.get()));
    countBytes(state);
}
BENCHMARK(BM_PlistWriteText)->Unit(benchmark::kMillisecond);

// Python times its own loop (start-up excluded) and prints seconds per read.
void BM_PythonPlistlibReadFile(benchmark::State& state) {
    // The shell sees the script in double quotes, hence Python's single quotes inside. One untimed
    // parse warms up plistlib, then ten reads, each opening the file again, are averaged.
    const std::string command =
        "python3 -c \"import plistlib, sys, time\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "plistlib.loads(data)\n"
        "n = 10\n"
        "start = time.perf_counter()\n"
        "for _ in range(n): plistlib.loads(open(sys.argv[1], 'rb').read())\n"
        "print((time.perf_counter() - start) / n)\" '" +
        slotList().path() + "' 2>/dev/null";
    for (auto _ : state) {
        std::FILE* pipe = ::popen(command.c_str(), "r");
        double seconds = 0;
        // popen can succeed even without Python, since it only starts a shell; the missing number
        // is what reveals the failure.
        bool read = pipe && std::fscanf(pipe, "%lf", &seconds) == 1;
        // Closed before the check, so the skipping path also reaps the child.
        if (pipe) ::pclose(pipe);
        if (!read || seconds <= 0) {
            state.SkipWithError("python3 with plistlib is not available");
            return;
        }
        state.SetIterationTime(seconds);
    }
    countBytes(state);
}
// One iteration is enough because the script already averages ten reads, and manual time keeps
// interpreter start-up out of the result.
BENCHMARK(BM_PythonPlistlibReadFile)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the real time per iteration of each run for the closing comparison.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Dividing by the unit's multiplier turns the reported figure into seconds: 5 ms / 1000 =
        // 0.005. Failed runs are left out, and a repeated name keeps its latest value.
        for (const Run& run : runs)
            if (!run.error_occurred) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() /
                                                                        benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    // Matches by prefix because the library appends settings such as iterations:1 to the name.
    // Returns 0 when nothing matches.
    double seconds(const std::string& prefix) const {
        for (const auto& [name, value] : seconds_)
            if (name.rfind(prefix, 0) == 0) return value;
        return 0;
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.seconds("BM_PlistReadFile");
    const double python = reporter.seconds("BM_PythonPlistlibReadFile");
    // Either figure is 0 if its benchmark was filtered out or skipped, and then no comparison is
    // printed. With 60 ms against 5 ms the ratio reads 12.0x.
    if (ours > 0 && python > 0)
        std::printf("plistlib %.2f ms, ours %.2f ms per read of %.2f MB: plistlib takes %.1fx our time\n",
                    python * 1e3, ours * 1e3, static_cast<double>(slotList().text().size()) / 1e6, python / ours);
    benchmark::Shutdown();
    return 0;
}
