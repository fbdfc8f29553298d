// The spin rules' speed against the random draws they are made of. A paid spin of the
// shipped machine (with its cascades, free spins and special symbols, played as
// `slotsim simulate` plays it) is timed beside the same generator drawing the same
// numbers a paid spin draws and nothing else; the ratio of paid spins per second is
// printed beside its target of 0.5, each rate the fastest of seven interleaved
// repetitions unless --benchmark_repetitions says otherwise. The target's reference is
// every draw taken alone; the draws taken the way a spin takes them (the five shuffles
// in one interleaved batch, drawn in vectors where the processor has AVX-512, the rest
// one at a time) are timed and shown beside it.
//
// Also: one 20-line grid evaluated, the first positions of a batch of shuffles found,
// and spin cycles on all threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Classes/slot/rules/GridEvaluator.h"
#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/ShuffleTrace.h"
#include "Classes/slot/rules/SlotRules.h"
#include "Classes/slot/rules/SpinCycle.h"
#include "bench/Repetitions.h"
#include "tools/slotsim/MachineFiles.h"
#include "tools/slotsim/Simulator.h"

namespace {

const MachineConfig& shippedConfig() {
    static const MachineConfig config = [] {
        MachineConfig c;
        if (!MachineFiles::locate(QUILL_SLOTSIM_CONFIG_DIR, "").load(PlayTypeNormal, c)) std::abort();
        return c;
    }();
    return config;
}

SimulationOptions paidSpinOptions(uint64_t spins, uint64_t seed) {
    SimulationOptions options;
    options.spins = spins;
    options.seed = seed;
    options.betIndex = SlotRules::startingBetIndex(0, PlayTypeNormal, shippedConfig().bets.size());
    return options;
}

// Counts what a stream is asked for, passing the numbers through.
class CountingRandomSource final : public RandomSource {
public:
    explicit CountingRandomSource(uint64_t seed) : source_(seed) {}
    uint32_t next32() override {
        ++single_;
        return source_.next32();
    }
    void fill(uint32_t* out, size_t n) override {
        batched_ += n;
        source_.fill(out, n);
    }
    void fillInterleaved(uint32_t* out, size_t runs, size_t runLength) override {
        batched_ += runs * runLength;
        ++batches_;
        source_.fillInterleaved(out, runs, runLength);
    }
    uint64_t single_ = 0, batched_ = 0, batches_ = 0;

private:
    SeededRandomSource source_;
};

// What a paid spin draws, on average: its interleaved batches and its single draws.
struct DrawsPerPaidSpin {
    double batches = 0;  // batches of five shuffles
    double batched = 0;  // draws in them
    double single = 0;   // draws taken one at a time
    double total() const { return batched + single; }
};

const DrawsPerPaidSpin& drawsPerPaidSpin() {
    static const DrawsPerPaidSpin draws = [] {
        const MachineConfig& config = shippedConfig();
        constexpr uint64_t kSpins = 200000;
        CountingRandomSource random(99);
        SpinCycle cycle(config, PlayTypeNormal);
        PlacementContext context;
        context.bonusProbability = config.specialWin.diamond1;
        context.puzzleProbability = config.specialWin.puzzlePatchProbability[0];
        SpinCycleOutcome out;
        for (uint64_t spin = 0; spin < kSpins; ++spin) {
            int freeSpinsLeft = 0;
            do {
                cycle.play(random, context, out);
                freeSpinsLeft += out.freeSpinsGranted;
            } while (freeSpinsLeft-- > 0);
        }
        DrawsPerPaidSpin d;
        d.batches = static_cast<double>(random.batches_) / kSpins;
        d.batched = static_cast<double>(random.batched_) / kSpins;
        d.single = static_cast<double>(random.single_) / kSpins;
        return d;
    }();
    return draws;
}

void EvaluateGrid(benchmark::State& state) {
    const MachineConfig& config = shippedConfig();
    // A few thousand grids drawn from the strips, so branches see real variety.
    SeededRandomSource random(3);
    std::vector<SymbolGrid> grids(4096);
    for (auto& grid : grids)
        for (int reel = 0; reel < 5; ++reel)
            for (int row = 0; row < 3; ++row)
                grid.set(reel, row,
                         config.strips[reel][random.below(static_cast<uint32_t>(config.strips[reel].size()))]);
    GridEvaluation out;
    size_t i = 0;
    for (auto _ : state) {
        GridEvaluator::evaluate(grids[i++ & 4095], config, SpinCheckLanded, out);
        benchmark::DoNotOptimize(out.winCoins);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EvaluateGrid);

// Paid spins as the simulator plays them, on one thread, in batches of ten thousand.
void PaidSpins(benchmark::State& state) {
    constexpr uint64_t kBatch = 10000;
    const Simulator simulator(shippedConfig(), paidSpinOptions(kBatch, 1));
    int stream = 0;
    for (auto _ : state) {
        const SimulationStats stats = simulator.runShare(kBatch, stream++);
        benchmark::DoNotOptimize(stats.sumReturn);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBatch));
}
BENCHMARK(PaidSpins)->UseRealTime();

// How many of a kind of draw each timed paid spin takes, so that over a round of
// kSchedule spins they add up to the average: integer counts, so the reference loops
// carry no floating-point sum from one spin to the next.
constexpr size_t kSchedule = 1024;
std::vector<uint32_t> drawSchedule(double perSpin) {
    std::vector<uint32_t> counts(kSchedule);
    for (size_t i = 0; i < kSchedule; ++i)
        counts[i] = static_cast<uint32_t>(std::floor(static_cast<double>(i + 1) * perSpin) -
                                          std::floor(static_cast<double>(i) * perSpin));
    return counts;
}

// The same generator drawing a paid spin's numbers the way the spin draws them.
void DrawsAsASpinTakesThem(benchmark::State& state) {
    const DrawsPerPaidSpin& draws = drawsPerPaidSpin();
    const std::vector<uint32_t> batches = drawSchedule(draws.batches), singles = drawSchedule(draws.single);
    const size_t steps = shippedConfig().strips[0].size() - 1;
    std::vector<uint32_t> buffer(MachineConfig::kReels * steps);
    SeededRandomSource generator(5);
    RandomSource& random = generator;
    uint32_t sink = 0;
    size_t spin = 0;
    for (auto _ : state) {
        const size_t at = spin++ % kSchedule;
        for (uint32_t b = 0; b < batches[at]; ++b) {
            random.fillInterleaved(buffer.data(), MachineConfig::kReels, steps);
            sink += buffer[steps];
        }
        for (uint32_t d = 0; d < singles[at]; ++d) sink += random.next32();
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawsAsASpinTakesThem)->UseRealTime();

// The same generator drawing as many numbers, every one alone.
void DrawsOneAtATime(benchmark::State& state) {
    const std::vector<uint32_t> counts = drawSchedule(drawsPerPaidSpin().total());
    SeededRandomSource generator(5);
    uint32_t sink = 0;
    size_t spin = 0;
    for (auto _ : state) {
        const uint32_t n = counts[spin++ % kSchedule];
        for (uint32_t d = 0; d < n; ++d) sink += generator.next32();
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawsOneAtATime)->UseRealTime();

// The first six positions of five shuffled stacks of the shipped strip length, found
// from one batch of draws by each way the processor has (0 plain, 1 AVX2, 2 IFMA); the
// ways that make rows first make them in every iteration, as a spin does.
void TraceFirstBlock(benchmark::State& state) {
    const auto way = static_cast<ShuffleTrace::Way>(state.range(0));
    if (!ShuffleTrace::has(way)) {
        state.SkipWithError("not on this processor");
        return;
    }
    ShuffleTrace trace;
    trace.prepare(shippedConfig().strips[0].size(), MachineConfig::kReels);
    std::vector<uint32_t> draws(trace.bufferSize()), exchanges(trace.bufferSize());
    std::vector<uint8_t> rows(trace.rowsSize());
    SeededRandomSource random(11);
    random.fill(draws.data(), draws.size());
    ShuffleTrace::Block block;
    for (auto _ : state) {
        if (way == ShuffleTrace::Way::ifma) {
            trace.traceDraws(draws.data(), 0, block);
        } else if (way == ShuffleTrace::Way::avx2) {
            trace.exchangeIndexesAvx2(draws.data(), exchanges.data());
            trace.spreadRowsAvx2(exchanges.data(), rows.data());
            trace.traceRowsAvx2(rows.data(), 0, block);
        } else {
            trace.exchangeIndexesPlain(draws.data(), exchanges.data());
            trace.spreadRowsPlain(exchanges.data(), rows.data());
            trace.traceRowsPlain(rows.data(), 0, block);
        }
        benchmark::DoNotOptimize(block);
        ++draws[static_cast<size_t>(block.lanes[0]) % draws.size()];
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TraceFirstBlock)->Arg(0)->Arg(1)->Arg(2);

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

// Keeps each benchmark's fastest rate over the repetitions, so the ratios can be printed
// after all ran: on a shared machine the fastest repetition is the one the other work
// disturbed least.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            auto rate = run.counters.find("items_per_second");
            if (rate == run.counters.end()) continue;
            double& fastest = perSecond[run.run_name.function_name];
            fastest = std::max(fastest, static_cast<double>(rate->second));
        }
    }
    std::map<std::string, double> perSecond;
};

}  // namespace

int main(int argc, char** argv) {
    // Several repetitions, interleaved, unless asked otherwise: the spins and their
    // references then meet the same moments of the machine's load.
    std::vector<char*> args(argv, argv + argc);
    bench::addDefaultRepetitions(args, 7, true);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto rate = [&](const char* name) {
        auto found = reporter.perSecond.find(name);
        return found == reporter.perSecond.end() ? 0.0 : found->second;
    };
    const double spins = rate("PaidSpins");
    const DrawsPerPaidSpin& draws = drawsPerPaidSpin();
    if (spins > 0) {
        std::printf("a paid spin draws %.1f numbers: %.2f batches of five shuffles (%.1f) and %.2f alone\n",
                    draws.total(), draws.batches, draws.batched, draws.single);
        // The target's reference is the generator drawing the numbers one by one; the
        // batches, drawn in vectors where the processor has them, are shown beside it.
        const double alone = rate("DrawsOneAtATime"), batched = rate("DrawsAsASpinTakesThem");
        if (alone > 0)
            std::printf("paid spins %.3f M/s, DrawsOneAtATime %.3f M/s: ratio %.2f (target >= 0.5)\n", spins / 1e6,
                        alone / 1e6, spins / alone);
        if (batched > 0)
            std::printf("paid spins %.3f M/s, DrawsAsASpinTakesThem %.3f M/s: ratio %.2f (shown beside it)\n",
                        spins / 1e6, batched / 1e6, spins / batched);
    }
    benchmark::Shutdown();
    return 0;
}
