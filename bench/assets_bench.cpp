// The asset pipeline's cost: a whole generation from clean on two threads, the
// rendering of one reel symbol and of one full-screen backdrop, and packing a sheet.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "tools/assetgen/Pipeline.h"
#include "tools/assetgen/SheetPacker.h"

namespace {

const std::filesystem::path kSource = QUILL_SOURCE_DIR;

void BM_FullGenerationOnTwoThreads(benchmark::State& state) {
    for (auto _ : state) {
        // A new folder for each iteration keeps the output of one run from being found by the
        // next. Making and removing it happens inside the loop and so counts in the time.
        testsupport::TempDir out;
        assetgen::Pipeline pipeline(
            {kSource, out.path() / "resources", out.path() / "content", 2, out.path() / "icons"});
        if (!pipeline.load() || !pipeline.generate()) state.SkipWithError("generation failed");
        state.counters["files"] = pipeline.filesWritten();
    }
}
// The fixed count keeps the library from choosing its own number of iterations for a run long
// enough to be shown in seconds.
BENCHMARK(BM_FullGenerationOnTwoThreads)->Unit(benchmark::kSecond)->Iterations(1);

// Times the making of one picture from a named template. The library is loaded and the entry built
// before the loop, so neither counts; DoNotOptimize keeps the compiler from dropping the unused
// result.
void BM_RenderPicture(benchmark::State& state, const std::string& templateName, assetgen::Params params) {
    assetgen::TemplateLibrary library;
    if (!library.load(kSource / "assets")) {
        state.SkipWithError("no templates");
        return;
    }
    assetgen::PictureMaker maker(library, {});
    const assetgen::PictureEntry entry{"bench.png", templateName, std::move(params)};
    for (auto _ : state) benchmark::DoNotOptimize(maker.make(entry));
}
// The arguments after the case name are handed to BM_RenderPicture as templateName and params;
// numbers are passed as text too.
BENCHMARK_CAPTURE(BM_RenderPicture, ReelSymbol, std::string("symbol"),
                  assetgen::Params{{"W", "135"},
                                   {"H", "135"},
                                   {"MOTIF", "anchor"},
                                   {"TILE1", "#2ab8c8"},
                                   {"TILE2", "#04304a"},
                                   {"RIM1", "#e0c060"},
                                   {"RIM2", "#8a6a1a"},
                                   {"BANDON", "0"},
                                   {"WORD", " "},
                                   {"BANDFS", "15"},
                                   {"MX", "14"},
                                   {"MY", "12"},
                                   {"MS", "0.72"},
                                   {"BAND1", "#b0148a"},
                                   {"BAND2", "#4a0a6e"}})
    ->Unit(benchmark::kMillisecond);
// W times H is 727,040 here against 18,225 for the symbol, about forty times the area, so the two
// times are not comparable directly.
BENCHMARK_CAPTURE(BM_RenderPicture, Backdrop1136, std::string("backdrop"),
                  assetgen::Params{{"W", "1136"},
                                   {"H", "640"},
                                   {"MOTIF", "star"},
                                   {"BG1", "#3a1470"},
                                   {"BG2", "#1c0b4a"},
                                   {"BG3", "#0b0622"},
                                   {"GLOW", "#9a5aff"},
                                   {"DECOR", "0.05"}})
    ->Unit(benchmark::kMillisecond);

// Packs frames f0 to f39, each with a raster of its own of 135 by 135. Together they cover 729,000
// pixels, close to one backdrop. The rasters are made before the loop and are not timed.
void BM_PackSheetOf40Frames(benchmark::State& state) {
    std::vector<assetgen::SheetFrame> frames;
    for (int i = 0; i < 40; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        frames.push_back({name, std::make_shared<assetgen::Raster>(135, 135)});
    }
    // One folder serves all iterations, and the sheet name stays the same, so later iterations
    // write where the first one did.
    testsupport::TempDir dir;
    for (auto _ : state) benchmark::DoNotOptimize(assetgen::SheetPacker::write(frames, dir.path(), "Bench"));
}
BENCHMARK(BM_PackSheetOf40Frames)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which reads the benchmark flags and runs what the BENCHMARK lines above
// registered.
BENCHMARK_MAIN();
