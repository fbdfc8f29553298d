/*
 * Turns one finished set of simulation counters into aligned text, a single JSON object or an SVG
 * bar chart. The constructor works out the total bet, the line count and the top award from the
 * configuration; the counters themselves are held by reference, so they must outlive the report.
 * Event counts become rates through two helpers, one dividing by spin cycles and one by paid
 * spins, and picking the wrong one changes what a figure means. The text and the JSON also build a
 * sample of the first drops, whose pays are in bets per line and have to be scaled to the total
 * bet. The writers change no state, so they can be called in any order and repeatedly.
 */
#include "tools/slotsim/SimulationReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "tools/slotsim/FirstDropSample.h"
#include "tools/slotsim/JsonWriter.h"

namespace {

// Indexed like specialWins, so the order has to follow the SpecialWinType values. The same strings
// serve as JSON keys under specialTriggerRate, so renaming one changes the output format as well
// as the text.
const char* const kSpecialNames[4] = {"experienceStar", "chest", "mapPiece", "diamond"};

// The name followed by blanks up to `width` (at least one blank).
std::string padded(const std::string& name, size_t width) {
    // A name as long as the column or longer still gets one blank, so it pushes its figure to the
    // right instead of running into it. With width 9, "50-100x" gets two blanks.
    return name + std::string(name.size() < width ? width - name.size() : 1, ' ');
}

// The pattern must take exactly one double, and a literal percent sign in it is written %%. Text
// beyond 63 characters is cut off.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

// betIndex must be a valid index into config.bets, as it is used unchecked. A bet of 10 per line
// on 20 lines gives a total bet of 200. The configuration is only read here and no reference to it
// is kept.
SimulationReport::SimulationReport(const SimulationStats& stats, const SimulationOptions& options,
                                   const MachineConfig& config)
    : stats_(stats),
      options_(options),
      totalBet_(config.bets[options.betIndex] * config.numOfLines),
      numOfLines_(config.numOfLines),
      topAward_(config.payTable.topAward()) {}

// A fraction from 0 to 1, not a percentage, for events counted once per cycle; an empty run gives
// 0 instead of dividing by zero.
double SimulationReport::perCycle(uint64_t count) const {
    return stats_.cycles ? static_cast<double>(count) / static_cast<double>(stats_.cycles) : 0;
}

// The divisor is paid spins only. With 100 paid spins and 10 free spins, 11 events are 0.11 per
// play but 0.1 per cycle.
double SimulationReport::perPlay(uint64_t count) const {
    return stats_.plays ? static_cast<double>(count) / static_cast<double>(stats_.plays) : 0;
}

void SimulationReport::writeText(std::ostream& out) const {
    // At least 1, so a run without spins prints zeros below instead of NaN.
    const double plays = static_cast<double>(std::max<uint64_t>(stats_.plays, 1));
    out << "paid spins           " << stats_.plays << " (seed " << options_.seed << ", " << options_.threads
        << " threads, " << (options_.playType == PlayTypeLuckyMode ? "Lucky Mode" : "normal play") << ", bet index "
        << options_.betIndex << ", total bet " << format("%.0f", totalBet_) << ")\n";
    out << "spin cycles          " << stats_.cycles << " (" << stats_.freeSpinsPlayed << " free spins)\n";
    out << "return to player     " << format("%.3f %%", 100 * stats_.rtp()) << " +/- "
        << format("%.3f %%", 100 * stats_.rtpConfidence99()) << " (99 % confidence)\n";
    // Every cycle's win goes to exactly one of these two sums, so the two lines add up to the
    // return to player, apart from rounding.
    out << "  from paid spins    " << format("%.3f %%", 100 * stats_.paidCycleWin / plays) << "\n";
    out << "  from free spins    " << format("%.3f %%", 100 * stats_.freeSpinWin / plays) << "\n";
    // A hit belongs to the whole play: a paid spin that wins nothing itself but whose free spins
    // pay still counts, once.
    out << "hit frequency        " << format("%.2f %%", 100 * perPlay(stats_.hits)) << " of paid spins\n";
    out << "big wins (>3x bet)   " << format("%.2f %%", 100 * perPlay(stats_.bigWins)) << " of paid spins\n";
    const char* const partTitles[SimulationStats::kParts] = {"from first drops", "from cascades", "from free spins"};
    out << "split (paid spins' first drops, their cascades, free spins):\n";
    // All three parts are averaged over the same number of plays, so their means add up to the
    // return. Their intervals do not add up, since each is computed from its own spread. The
    // indent of 2 plus the width of 19 keeps the figures in the same column, 21, as the lines
    // above.
    for (int part = 0; part < SimulationStats::kParts; ++part)
        out << "  " << padded(partTitles[part], 19) << format("%.3f %%", 100 * stats_.parts[part].mean(stats_.plays))
            << " +/- " << format("%.3f %%", 100 * stats_.parts[part].confidence99(stats_.plays)) << "\n";
    out << "volatility           " << format("%.3f", stats_.standardDeviation()) << " +/- "
        << format("%.3f", stats_.standardDeviationConfidence99()) << " total bets (standard deviation)\n";
    out << "largest win          " << format("%.1f", stats_.largestReturn) << " total bets\n";
    // Free spins can trigger features too, so these rates are taken over all cycles rather than
    // over paid spins.
    out << "free-spin triggers   " << format("%.3f %%", 100 * perCycle(stats_.freeSpinTriggers)) << " of spin cycles\n";
    out << "bonus-game triggers  " << format("%.3f %%", 100 * perCycle(stats_.bonusTriggers)) << " of spin cycles\n";
    for (int i = 0; i < 4; ++i)
        out << padded(std::string("special ") + kSpecialNames[i], 21)
            << format("%.3f %%", 100 * perCycle(stats_.specialWins[i])) << " of spin cycles\n";
    out << "five in a row        " << format("%.3f %%", 100 * perCycle(stats_.fiveInARow)) << " of spin cycles\n";
    // The two cut counters are printed only when something was cut; the JSON writes them even at
    // zero.
    if (stats_.cascadeCuts) out << "cascades cut         " << stats_.cascadeCuts << " (every grid wins?)\n";
    if (stats_.freeSpinChainsCut)
        out << "free spins cut       " << stats_.freeSpinChainsCut << " paid spins (their free spins never end?)\n";
    out << "cascade steps per spin cycle:\n";
    // The last bucket collects that many steps or more, hence its plus sign. Each cycle falls in
    // one bucket, so the shares add up to 100 %.
    for (int d = 0; d < SimulationStats::kDepthBuckets; ++d)
        out << "  " << d << (d == SimulationStats::kDepthBuckets - 1 ? "+ " : "  ")
            << format("%8.4f %%", 100 * perCycle(stats_.cascadeDepth[d])) << "\n";
    out << "win per paid spin, in total bets:\n";
    // Each play falls in exactly one band, so these shares also add up to 100 %, this time of paid
    // spins.
    for (int b = 0; b < SimulationStats::kBands; ++b) {
        const std::string name = SimulationStats::bandName(b);
        out << "  " << padded(name, 9) << format("%8.4f %%", 100 * perPlay(stats_.winBands[b]))
            << "\n";
    }
    // The pays in this sample are in units of the bet per line. An average of 5 on 20 lines
    // becomes 5 / 20 = 0.25 of the total bet and prints as 25.000 %. Hit frequency and top award
    // chance are already shares and are not scaled.
    const FirstDropSample firstDrop = FirstDropSample::of(stats_);
    out << "first drop (the grid each spin cycle lands, before any cascade):\n";
    out << "  return             " << format("%.3f %%", 100 * ofTotalBet(firstDrop.totalPay.value)) << " ["
        << format("%.3f", 100 * ofTotalBet(firstDrop.totalPay.low)) << ", "
        << format("%.3f", 100 * ofTotalBet(firstDrop.totalPay.high)) << "] of the total bet\n";
    out << "  hit frequency      " << format("%.3f %%", 100 * firstDrop.hitFrequency.value) << " ["
        << format("%.3f", 100 * firstDrop.hitFrequency.low) << ", " << format("%.3f", 100 * firstDrop.hitFrequency.high)
        << "]\n";
    // Printed with significant digits, because fixed decimals could round a very rare award down
    // to zero.
    out << "  top award          " << stats_.firstDropTopAwards << " seen ("
        << format("%.4g", firstDrop.topAwardChance.value) << " a cycle)\n";
    // Simulator::run sets the seconds, and merge does not carry them over, so counters put
    // together another way have 0 here and the speed prints as 0.
    out << "speed                " << format("%.0f", stats_.seconds > 0 ? stats_.cycles / stats_.seconds : 0)
        << " spin cycles per second (" << format("%.2f", stats_.seconds) << " s)\n";
}

// Writes its own key, so the caller must have a JSON object open at this point. It is static and
// takes the counters as an argument, so it needs no report object.
void SimulationReport::writeReturnParts(JsonWriter& json, const SimulationStats& stats) {
    json.key("returnParts");
    json.beginObject();
    for (int part = 0; part < SimulationStats::kParts; ++part) {
        json.key(SimulationStats::partName(part));
        json.beginObject();
        json.field("rtp", stats.parts[part].mean(stats.plays));
        json.field("rtpConfidence99", stats.parts[part].confidence99(stats.plays));
        json.endObject();
    }
    json.endObject();
}

// Rates are plain fractions here, where the text prints percentages: 95.000 % there is 0.95 here.
// The nested writers add to the object opened below, so they must run before its endObject.
void SimulationReport::writeJson(std::ostream& out) const {
    JsonWriter json(out);
    json.beginObject();
    json.field("spins", static_cast<long long>(stats_.plays));
    json.field("seed", static_cast<long long>(options_.seed));
    json.field("threads", options_.threads);
    json.field("playType", static_cast<int>(options_.playType));
    json.field("betIndex", static_cast<int>(options_.betIndex));
    json.field("totalBet", totalBet_);
    json.field("spinCycles", static_cast<long long>(stats_.cycles));
    json.field("freeSpinsPlayed", static_cast<long long>(stats_.freeSpinsPlayed));
    json.field("rtp", stats_.rtp());
    json.field("rtpConfidence99", stats_.rtpConfidence99());
    json.field("rtpPaidSpins", stats_.plays ? stats_.paidCycleWin / static_cast<double>(stats_.plays) : 0);
    json.field("rtpFreeSpins", stats_.plays ? stats_.freeSpinWin / static_cast<double>(stats_.plays) : 0);
    json.field("hitFrequency", perPlay(stats_.hits));
    json.field("bigWinRate", perPlay(stats_.bigWins));
    json.field("volatility", stats_.standardDeviation());
    json.field("volatilityConfidence99", stats_.standardDeviationConfidence99());
    json.field("largestWin", stats_.largestReturn);
    writeReturnParts(json, stats_);
    json.key("paidSpinsWithFeature");
    json.beginObject();
    // A play counts once for a feature however many of its cycles show it, so these shares can
    // differ from the per-cycle trigger rates that follow.
    for (int feature = 0; feature < SimulationStats::kFeatures; ++feature)
        json.field(SimulationStats::featureName(feature), perPlay(stats_.playsWith[feature]));
    json.endObject();
    json.field("freeSpinTriggerRate", perCycle(stats_.freeSpinTriggers));
    json.field("bonusTriggerRate", perCycle(stats_.bonusTriggers));
    json.key("specialTriggerRate");
    json.beginObject();
    for (int i = 0; i < 4; ++i) json.field(kSpecialNames[i], perCycle(stats_.specialWins[i]));
    json.endObject();
    json.field("fiveInARowRate", perCycle(stats_.fiveInARow));
    json.field("cascadesCut", static_cast<long long>(stats_.cascadeCuts));
    json.field("freeSpinChainsCut", static_cast<long long>(stats_.freeSpinChainsCut));
    json.key("cascadeDepth");
    json.beginArray();
    // The position in the array is the number of cascade steps, and the last entry stands for that
    // many or more.
    for (uint64_t count : stats_.cascadeDepth) json.value(perCycle(count));
    json.endArray();
    json.key("winBands");
    json.beginArray();
    for (int b = 0; b < SimulationStats::kBands; ++b) {
        json.beginObject();
        json.field("band", std::string(SimulationStats::bandName(b)));
        json.field("share", perPlay(stats_.winBands[b]));
        json.endObject();
    }
    json.endArray();
    writeFirstDropJson(json);
    json.field("seconds", stats_.seconds);
    json.field("spinCyclesPerSecond", stats_.seconds > 0 ? stats_.cycles / stats_.seconds : 0);
    json.endObject();
    out << '\n';
}

void SimulationReport::writeFirstDropJson(JsonWriter& json) const {
    const FirstDropSample firstDrop = FirstDropSample::of(stats_);
    // Pass share as true for figures that are already probabilities and false for pays per line
    // bet. The value and both ends of its interval are scaled alike, so the interval stays around
    // its value.
    auto measured = [&](const char* name, const Measured& m, bool share) {
        json.key(name);
        json.beginObject();
        json.field("value", share ? m.value : ofTotalBet(m.value));
        json.field("low", share ? m.low : ofTotalBet(m.low));
        json.field("high", share ? m.high : ofTotalBet(m.high));
        json.endObject();
    };
    json.key("firstDrop");
    json.beginObject();
    measured("rtp", firstDrop.totalPay, false);
    measured("hitFrequency", firstDrop.hitFrequency, true);
    json.key("lines");
    json.beginArray();
    // Lines count from 0 in the code and from 1 in the output. Each line's pay is set against the
    // total bet, not that line's own bet: an average of 1 on 20 lines is written as 0.05.
    for (int line = 0; line < numOfLines_; ++line) {
        json.beginObject();
        json.field("line", line + 1);
        measured("rtp", firstDrop.linePay[line], false);
        json.endObject();
    }
    json.endArray();
    json.key("symbols");
    json.beginArray();
    for (int code = 0; code < SymbolCode::kCount; ++code) {
        // Symbols whose interval does not reach above zero are left out, so a reader must go by
        // the "symbol" field and not by the position in the array.
        if (firstDrop.symbolPay[code].high <= 0) continue;
        json.beginObject();
        json.field("symbol", SymbolCode::idOf(static_cast<uint8_t>(code)));
        measured("rtp", firstDrop.symbolPay[code], false);
        json.endObject();
    }
    json.endArray();
    json.key("topAward");
    json.beginObject();
    // A count of 0 means that the pay table names no top award; -1 then takes the place of the
    // symbol id, as it does in the simulator.
    json.field("symbol", topAward_.count > 0 ? SymbolCode::idOf(topAward_.code) : -1);
    json.field("count", topAward_.count);
    json.field("pay", topAward_.pay);
    json.field("seen", static_cast<long long>(stats_.firstDropTopAwards));
    measured("chance", firstDrop.topAwardChance, true);
    json.endObject();
    json.endObject();
}

// An existing file at this path is overwritten. The directory is not created here, so a missing
// one makes the opening fail and the result false.
bool SimulationReport::writePlot(const std::string& path) const {
    std::ofstream svg(path);
    if (!svg) return false;
    // Bars on a logarithmic scale from 0.001 % to 100 %, so rare big wins stay visible.
    const int width = 760, height = 380, left = 70, bottom = 60, top = 40;
    // 380 - 60 - 40 leaves 280 pixels for the bars, with the margins for the title above and the
    // labels below.
    const int plotHeight = height - bottom - top;
    // Whole-number division: (760 - 70 - 20) / 11 gives 60 pixels a band, and the remaining 10
    // stay empty on the right. Adding bands narrows the bars.
    const int barWidth = (width - left - 20) / SimulationStats::kBands;
    const double floorLog = -5;  // 10^-5 = 0.001 %
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << width / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">Win per paid spin ("
        << stats_.plays << " spins, RTP " << format("%.2f", 100 * stats_.rtp()) << " %)</text>\n";
    // One grid line for each power of ten. SVG's y grows downward, so 100 % lies at y = 40, 10 %
    // at 96, and 0.001 % on the base line at 320.
    for (int e = 0; e >= static_cast<int>(floorLog); --e) {
        const double y = top + plotHeight * (static_cast<double>(-e) / -floorLog);
        svg << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << width - 20 << "\" y2=\"" << y
            << "\" stroke=\"#ddd\"/>\n";
        svg << "<text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">"
            << format("%g %%", 100 * std::pow(10.0, e)) << "</text>\n";
    }
    for (int b = 0; b < SimulationStats::kBands; ++b) {
        const double share = perPlay(stats_.winBands[b]);
        // The logarithm of zero is minus infinity, so an empty band is put on the floor. Shares
        // under 0.001 % are raised to the floor as well and get a bar of no height, but their
        // printed label still shows the real share.
        const double logShare = share > 0 ? std::max(std::log10(share), floorLog) : floorLog;
        // A share of 0.1 has logarithm -1, so its bar is 280 * 4 / 5 = 224 high and its top lies
        // at y = 96, on the 10 % grid line.
        const double barHeight = plotHeight * (logShare - floorLog) / -floorLog;
        const int x = left + b * barWidth + 4;
        // Band 5 is the first above 3 total bets, so the orange bars cover the same plays as the
        // bigWins counter. Both this index and the caption depend on the band edges.
        svg << "<rect x=\"" << x << "\" y=\"" << top + plotHeight - barHeight << "\" width=\"" << barWidth - 8
            << "\" height=\"" << barHeight << "\" fill=\"" << (b >= 5 ? "#d9822b" : "#3b7dd8") << "\"/>\n";
        // The name ">100x" goes in unescaped, which XML allows for that sign in text; a name with
        // "<" or "&" would need escaping.
        svg << "<text x=\"" << x + (barWidth - 8) / 2 << "\" y=\"" << height - bottom + 16
            << "\" text-anchor=\"middle\">" << SimulationStats::bandName(b) << "</text>\n";
        svg << "<text x=\"" << x + (barWidth - 8) / 2 << "\" y=\"" << height - bottom + 32
            << "\" text-anchor=\"middle\" font-size=\"10\">" << format("%.3g %%", 100 * share) << "</text>\n";
    }
    svg << "<text x=\"" << width / 2 << "\" y=\"" << height - 8
        << "\" text-anchor=\"middle\">win in total bets (orange: big wins, over 3x)</text>\n";
    svg << "</svg>\n";
    // Stream errors persist, so a failure noticed during any earlier write still shows here.
    return static_cast<bool>(svg);
}
