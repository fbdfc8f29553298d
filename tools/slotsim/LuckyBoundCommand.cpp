#include "tools/slotsim/LuckyBoundCommand.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#include "Classes/slot/rules/SeededRandomSource.h"
#include "Classes/slot/rules/SpinCycle.h"
#include "tools/slotsim/DoubleUpOdds.h"
#include "tools/slotsim/Simulator.h"

namespace {

// The strongest booster multiplies a paid spin's cascade wins by this.
constexpr double kStrongestBooster = 10;
// An advert ready when the double-up opens allows two buy-backs, else one.
constexpr int kMostBuyBacks = 2;
// Ratios are counted in bins of a sixteenth of an octave, each taken at its top.
constexpr double kBinsPerOctave = 16;
// Far beyond any multiple the search reaches, divided by the smallest paid-spin win.
constexpr int kDoublingsConsidered = 128;

// Paid spins by their ratio's bin; bin 0 is the top of (2^-1/16, 1].
struct RatioHistogram {
    unsigned long long spins = 0;
    unsigned long long zero = 0;
    double sum = 0;
    double largest = 0;
    std::map<int, unsigned long long> bins;

    void add(double ratio) {
        ++spins;
        sum += ratio;
        largest = std::max(largest, ratio);
        if (ratio <= 0) {
            ++zero;
            return;
        }
        ++bins[static_cast<int>(std::ceil(std::log2(ratio) * kBinsPerOctave - 1e-9))];
    }
    void merge(const RatioHistogram& other) {
        spins += other.spins;
        zero += other.zero;
        sum += other.sum;
        largest = std::max(largest, other.largest);
        for (const auto& [bin, count] : other.bins) bins[bin] += count;
    }
    // The best chance that one paid spin, double-up included, reaches `multiple`.
    double chanceOfReaching(double multiple, const DoubleUpOdds& doubleUp) const {
        double chance = 0;
        for (const auto& [bin, count] : bins) {
            const double top = std::exp2(bin / kBinsPerOctave);
            chance += static_cast<double>(count) * doubleUp.chanceOfAtLeast(multiple / top);
        }
        return chance / static_cast<double>(spins);
    }
};

RatioHistogram playShare(const MachineConfig& config, unsigned long long spins, uint64_t seed) {
    RatioHistogram histogram;
    SeededRandomSource random(seed);
    SpinCycle cycle(config, PlayTypeLuckyMode);
    const PlacementContext context;  // no special symbols in Lucky Mode
    SpinCycleOutcome out;
    const double lines = config.numOfLines;
    for (unsigned long long spin = 0; spin < spins; ++spin) {
        cycle.play(random, context, out);
        double win = out.winCoins * kStrongestBooster;
        // Free spins switch the booster off; they pay, and may grant more, unboosted.
        for (int freeSpins = out.freeSpinsGranted; freeSpins > 0; --freeSpins) {
            cycle.play(random, context, out);
            win += out.winCoins;
            freeSpins += out.freeSpinsGranted;
        }
        histogram.add(win / lines);
    }
    return histogram;
}

}  // namespace

int LuckyBoundCommand::run(const MachineConfig& config, const LuckyBoundOptions& options) {
    if (config.matchModeTime <= 0 || config.bets.empty() || config.numOfLines <= 0) {
        std::fprintf(stderr, "slotsim: the Lucky Mode data needs a run length, bets and lines\n");
        return 1;
    }

    std::vector<RatioHistogram> shares(static_cast<size_t>(options.threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < options.threads; ++t) {
        const unsigned long long share =
            options.spins / static_cast<unsigned long long>(options.threads) +
            (static_cast<unsigned long long>(t) < options.spins % options.threads ? 1 : 0);
        workers.emplace_back([&, t, share] {
            shares[static_cast<size_t>(t)] = playShare(config, share, Simulator::streamSeed(options.seed, t));
        });
    }
    for (std::thread& worker : workers) worker.join();
    RatioHistogram all;
    for (const RatioHistogram& share : shares) all.merge(share);

    // A paid spin starts only while the run's clock runs.
    const auto paidSpins = static_cast<long long>(std::floor(config.matchModeTime / options.shortestSpinSeconds)) + 1;
    const DoubleUpOdds doubleUp(kDoublingsConsidered, kMostBuyBacks);
    double multiple = 1;
    while (multiple < 1e30 &&
           static_cast<double>(paidSpins) * all.chanceOfReaching(multiple, doubleUp) > options.odds) {
        multiple *= std::exp2(1.0 / 64);
    }

    std::printf("Lucky Mode run-win bound (seed %llu, %llu paid spins, %d threads)\n", options.seed, all.spins,
                options.threads);
    std::printf("run length            %d s; a spin cycle takes at least %.2f s: at most %lld paid spins\n",
                config.matchModeTime, options.shortestSpinSeconds, paidSpins);
    std::printf("largest bet per spin  %.0f x %d lines = %.0f\n", config.bets.back(), config.numOfLines,
                config.bets.back() * config.numOfLines);
    std::printf("paid spin return      %.4f total bets on average at booster x%.0f, free spins unboosted\n",
                all.sum / static_cast<double>(all.spins), kStrongestBooster);
    std::printf("largest paid spin     %.1f total bets; %.2f %% of paid spins win nothing\n", all.largest,
                100.0 * static_cast<double>(all.zero) / static_cast<double>(all.spins));
    std::printf("double-up             best chance of x2^10 %.3g, x2^20 %.3g, x2^40 %.3g (%d buy-backs)\n",
                doubleUp.chanceOfAtLeast(std::exp2(10)), doubleUp.chanceOfAtLeast(std::exp2(20)),
                doubleUp.chanceOfAtLeast(std::exp2(40)), kMostBuyBacks);
    std::printf("odds                  %.3g per run (at most %.3g at the multiple)\n", options.odds,
                static_cast<double>(paidSpins) * all.chanceOfReaching(multiple, doubleUp));
    std::printf("run-win multiple      %.4g\n", multiple);
    return 0;
}
