/*
 * Turns the totals of a simulation into estimates with 99 % bounds, using `stats.cycles` as the
 * sample size throughout. Pays are treated as means, hits and top awards as shares of the cycles.
 */
#include "tools/slotsim/FirstDropSample.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kZ99 = 2.5758293035489;

Measured meanOf(const Moments& moments, uint64_t n) {
    const double mean = moments.mean(n), half = moments.confidence99(n);
    return {mean, mean - half, mean + half};
}

// With 0 hits in 1000 cycles the value is 0 and the interval runs from 0 to about 0.0066, so a
// rare event keeps a useful upper bound.
Measured shareOf(uint64_t count, uint64_t n) {
    // No cycles gives all zeros and avoids a division by zero.
    if (n == 0) return {};
    const double total = static_cast<double>(n);
    const double p = static_cast<double>(count) / total;
    const double z2 = kZ99 * kZ99;
    const double centre = (p + z2 / (2 * total)) / (1 + z2 / total);
    const double half = kZ99 * std::sqrt(p * (1 - p) / total + z2 / (4 * total * total)) / (1 + z2 / total);
    // The reported value is the raw share, not the interval's centre.
    return {p, std::max(centre - half, 0.0), std::min(centre + half, 1.0)};
}

}  // namespace

FirstDropSample FirstDropSample::of(const SimulationStats& stats) {
    FirstDropSample sample;
    sample.totalPay = meanOf(stats.firstDrop, stats.cycles);
    for (size_t line = 0; line < sample.linePay.size(); ++line)
        sample.linePay[line] = meanOf(stats.firstDropLine[line], stats.cycles);
    for (size_t code = 0; code < sample.symbolPay.size(); ++code)
        sample.symbolPay[code] = meanOf(stats.firstDropSymbol[code], stats.cycles);
    sample.hitFrequency = shareOf(stats.firstDropHits, stats.cycles);
    sample.topAwardChance = shareOf(stats.firstDropTopAwards, stats.cycles);
    return sample;
}
