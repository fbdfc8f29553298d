// The spin rules' speed: one 20-line grid evaluated (ns per grid), and whole spin
// cycles with cascades and specials (cycles per second), on one thread and on all.
// The shipped configuration is played; the hot loop must not allocate.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "Classes/slot/rules/GridEvaluator.h"
#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/SpinCycle.h"
#include "tools/slotsim/MachineFiles.h"

namespace {

const MachineConfig& shippedConfig() {
    static const MachineConfig config = [] {
        MachineConfig c;
        if (!MachineFiles::locate(QUILL_SLOTSIM_CONFIG_DIR, "").load(PlayTypeNormal, c)) std::abort();
        return c;
    }();
    return config;
}

void EvaluateGrid(benchmark::State& state) {
    const MachineConfig& config = shippedConfig();
    // A few thousand grids drawn from the strips, so branches see real variety.
    SeededRandomSource random(3);
    std::vector<SymbolGrid> grids(4096);
    for (auto& grid : grids)
        for (int reel = 0; reel < 5; ++reel)
            for (int row = 0; row < 3; ++row)
                grid.id[reel][row] = config.strips[reel][random.below(static_cast<uint32_t>(config.strips[reel].size()))];
    GridEvaluation out;
    size_t i = 0;
    for (auto _ : state) {
        GridEvaluator::evaluate(grids[i++ & 4095], config, SpinCheckLanded, out);
        benchmark::DoNotOptimize(out.winCoins);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EvaluateGrid);

void SpinCycles(benchmark::State& state) {
    const MachineConfig& config = shippedConfig();
    SpinCycle cycle(config, PlayTypeNormal);
    SeededRandomSource random(17 + static_cast<uint64_t>(state.thread_index()));
    PlacementContext context;
    context.bonusProbability = config.specialWin.diamond1;
    context.puzzleProbability = config.specialWin.puzzlePatchProbability[0];
    SpinCycleOutcome out;
    for (auto _ : state) {
        cycle.play(random, context, out);
        benchmark::DoNotOptimize(out.winCoins);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SpinCycles)->Threads(1)->UseRealTime();
BENCHMARK(SpinCycles)->Threads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
