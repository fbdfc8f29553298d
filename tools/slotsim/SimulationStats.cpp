/*
 * Gathers the counters of a simulation and derives averages, spreads and 99 % intervals from them.
 * addCycle is called for each spin cycle played, and addPlay once when a paid spin and its free
 * spins are over. Only counts and sums of powers are kept, so memory does not grow with the run
 * and merge can join the results of separate threads by addition. Nothing is locked, so each
 * thread must fill its own object.
 */
#include "tools/slotsim/SimulationStats.h"

#include <algorithm>
#include <cmath>

namespace {

// The two-sided 99 % point of the normal distribution: the intervals reach this many standard
// errors to either side.
constexpr double kZ99 = 2.5758293035489;

}  // namespace

// The caller supplies the number of samples, including those that were zero and never added, since
// zeros change neither sum. One pay of 2 in 4 cycles gives a mean of 0.5, a variance of (4 - 4 *
// 0.25) / 3 = 1 and a deviation of 1.
double Moments::standardDeviation(uint64_t n) const {
    if (n < 2) return 0;
    const double count = static_cast<double>(n);
    const double m = sum / count;
    const double variance = (sumSquared - count * m * m) / (count - 1);
    // Rounding can push the variance of nearly equal samples just below zero, where the square
    // root would give NaN.
    return variance > 0 ? std::sqrt(variance) : 0;
}

double Moments::confidence99(uint64_t n) const {
    return n < 2 ? 0 : kZ99 * standardDeviation(n) / std::sqrt(static_cast<double>(n));
}

// The names must keep step with kBandEdges. An index out of range gives "?".
const char* SimulationStats::bandName(int band) {
    static const char* const names[kBands] = {"0",      "0-0.5x", "0.5-1x", "1-2x",    "2-3x",   "3-5x",
                                              "5-10x",  "10-25x", "25-50x", "50-100x", ">100x"};
    return band >= 0 && band < kBands ? names[band] : "?";
}

const char* SimulationStats::partName(int part) {
    static const char* const names[kParts] = {"firstDrop", "cascades", "freeSpins"};
    return part >= 0 && part < kParts ? names[part] : "?";
}

// The four names after bonusGame must follow the order of SpecialWinType, because the simulator
// finds the feature by adding that type to StarFeature.
const char* SimulationStats::featureName(int feature) {
    static const char* const names[kFeatures] = {"freeSpins", "bonusGame", "experienceStar", "chest",
                                                 "mapPiece",  "diamond",   "fiveInARow"};
    return feature >= 0 && feature < kFeatures ? names[feature] : "?";
}

// Upper edges belong to their band: a return of 3 falls in band 4, "2-3x", and 3.01 in band 5.
// Anything over 100 goes to the last band.
int SimulationStats::bandOf(double r) {
    if (r <= 0) return 0;
    for (int band = 1; band < kBands - 1; ++band)
        if (r <= kBandEdges[band]) return band;
    return kBands - 1;
}

void SimulationStats::addCycle(const SpinCycleOutcome& cycle, const GridEvaluation& firstDropGrid, bool isFree,
                               double winInTotalBets, int topSymbol, int topCount) {
    ++cycles;
    if (isFree) {
        ++freeSpinsPlayed;
        freeSpinWin += winInTotalBets;
    } else {
        paidCycleWin += winInTotalBets;
    }
    // Longer cascades share the last bucket: 12 steps count in bucket 8.
    ++cascadeDepth[std::min(cycle.coinSteps, kDepthBuckets - 1)];
    if (cycle.freeSpinsGranted > 0) ++freeSpinTriggers;
    if (cycle.bonus) ++bonusTriggers;
    if (cycle.special) ++specialWins[cycle.specialWinType];
    if (cycle.fiveInARow) ++fiveInARow;
    if (cycle.cascadeCut) ++cascadeCuts;

    // A losing first drop would add only zeros to the sums below, so it can be skipped; the sample
    // size remains the number of cycles. A counter that needs losing drops too must go above this
    // line.
    if (!firstDropGrid.isWinCoins) return;
    ++firstDropHits;
    firstDrop.add(firstDropGrid.winCoins);
    bool topAward = false;
    for (uint64_t lines = firstDropGrid.coinLineMask; lines; lines &= lines - 1) {
        const int line = __builtin_ctzll(lines);
        const LineOutcome& outcome = firstDropGrid.lines[line];
        firstDropLine[line].add(outcome.winCoins);
        firstDropSymbol[SymbolCode::of(outcome.winSymbolID)].add(outcome.winCoins);
        // A flag, not a count, so a drop that shows the award on several lines is counted once.
        topAward = topAward || (outcome.winSymbolID == topSymbol && outcome.numOfWinSymbol == topCount);
    }
    if (topAward) ++firstDropTopAwards;
}

void SimulationStats::addPlay(double r, const std::array<double, kParts>& returnParts,
                              const std::array<bool, kFeatures>& features) {
    ++plays;
    sumReturn += r;
    // The higher powers are kept for the interval of the standard deviation, which needs the
    // fourth moment.
    sumReturnSquared += r * r;
    sumReturnCubed += r * r * r;
    sumReturnFourth += r * r * r * r;
    largestReturn = std::max(largestReturn, r);
    if (r > 0) ++hits;
    // Strictly more than 3, in line with bandOf, which leaves exactly 3 in the band below.
    if (r > 3) ++bigWins;
    ++winBands[bandOf(r)];
    for (int part = 0; part < kParts; ++part) parts[part].add(returnParts[part]);
    for (int feature = 0; feature < kFeatures; ++feature) playsWith[feature] += features[feature];
}

// A new counter must be added here too, or the total loses it. The largest return takes the
// maximum instead of a sum, and seconds is left out because Simulator::run measures the elapsed
// time of the whole run itself.
void SimulationStats::merge(const SimulationStats& o) {
    plays += o.plays;
    cycles += o.cycles;
    freeSpinsPlayed += o.freeSpinsPlayed;
    paidCycleWin += o.paidCycleWin;
    freeSpinWin += o.freeSpinWin;
    sumReturn += o.sumReturn;
    sumReturnSquared += o.sumReturnSquared;
    sumReturnCubed += o.sumReturnCubed;
    sumReturnFourth += o.sumReturnFourth;
    largestReturn = std::max(largestReturn, o.largestReturn);
    hits += o.hits;
    bigWins += o.bigWins;
    for (int i = 0; i < kDepthBuckets; ++i) cascadeDepth[i] += o.cascadeDepth[i];
    freeSpinTriggers += o.freeSpinTriggers;
    bonusTriggers += o.bonusTriggers;
    for (size_t i = 0; i < specialWins.size(); ++i) specialWins[i] += o.specialWins[i];
    fiveInARow += o.fiveInARow;
    cascadeCuts += o.cascadeCuts;
    freeSpinChainsCut += o.freeSpinChainsCut;
    for (int i = 0; i < kBands; ++i) winBands[i] += o.winBands[i];
    for (int i = 0; i < kParts; ++i) parts[i].merge(o.parts[i]);
    for (int i = 0; i < kFeatures; ++i) playsWith[i] += o.playsWith[i];
    firstDrop.merge(o.firstDrop);
    for (size_t i = 0; i < firstDropLine.size(); ++i) firstDropLine[i].merge(o.firstDropLine[i]);
    for (size_t i = 0; i < firstDropSymbol.size(); ++i) firstDropSymbol[i].merge(o.firstDropSymbol[i]);
    firstDropHits += o.firstDropHits;
    firstDropTopAwards += o.firstDropTopAwards;
}

double SimulationStats::standardDeviation() const {
    if (plays < 2) return 0;
    const double n = static_cast<double>(plays);
    const double mean = sumReturn / n;
    const double variance = (sumReturnSquared - n * mean * mean) / (n - 1);
    return variance > 0 ? std::sqrt(variance) : 0;
}

// The sample is the whole play, not the cycle, because free spins depend on the paid spin that
// granted them.
double SimulationStats::rtpConfidence99() const {
    if (plays < 2) return 0;
    return kZ99 * standardDeviation() / std::sqrt(static_cast<double>(plays));
}

double SimulationStats::standardDeviationConfidence99() const {
    if (plays < 2) return 0;
    // The variance's standard error is sqrt((m4 - s^4) / n) with m4 the fourth central
    // moment; the standard deviation's is that over 2s.
    const double n = static_cast<double>(plays);
    const double m1 = sumReturn / n, m2 = sumReturnSquared / n, m3 = sumReturnCubed / n, m4 = sumReturnFourth / n;
    const double variance = m2 - m1 * m1;
    // The fourth power around the mean, expanded into raw moments. Returns of 0, 0, 0 and 4 give
    // m1 to m4 of 1, 4, 16 and 64, so the variance is 3 and this is 64 - 64 + 24 - 3 = 21.
    const double central4 = m4 - 4 * m1 * m3 + 6 * m1 * m1 * m2 - 3 * m1 * m1 * m1 * m1;
    const double s = std::sqrt(std::max(variance, 0.0));
    // Equal returns have no spread, and the division by 2s below would fail.
    if (s <= 0) return 0;
    const double spread = std::max(central4 - variance * variance, 0.0);
    return kZ99 * std::sqrt(spread / n) / (2 * s);
}
