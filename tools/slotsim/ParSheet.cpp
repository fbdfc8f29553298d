/*
 * Writes up one machine's results from two sources: exact first-drop figures and the statistics of
 * a simulated run. The Markdown page, the SVG charts beside it and the JSON output read the same
 * stored figures, so they agree with each other. Pays are kept in bets per line and turned into
 * shares of the total bet only when they are written, while probabilities are written as they are.
 * Symbols are handled by a dense code and shown by their id.
 */
#include "tools/slotsim/ParSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/slotsim/ExactReport.h"
#include "tools/slotsim/FirstDropSample.h"
#include "tools/slotsim/JsonWriter.h"
#include "tools/slotsim/SimulationReport.h"

namespace {

constexpr double kZ99 = 2.5758293035489;

// `pattern` must take exactly one double. The result is cut at 63 characters, the room the buffer
// leaves before its terminator.
std::string fmt(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Takes a fraction, not a percentage: 0.9512 becomes "95.120 %".
std::string percent(double share, const char* pattern = "%.3f") {
    return fmt(pattern, 100 * share) + " %";
}

// Both ends are fractions and share one percent sign: 0.94 and 0.96 give "94.000 – 96.000 %".
std::string percentRange(double low, double high) {
    return fmt("%.3f", 100 * low) + " – " + fmt("%.3f", 100 * high) + " %";
}

// "1 in N" for a chance, or "never seen".
std::string oneIn(double chance) {
    // Also keeps the division below from dividing by zero.
    if (chance <= 0) return "never seen";
    const double n = 1 / chance;
    // Small odds keep a decimal, where rounding would show: 0.02 gives "1 in 50.0", 0.004 gives "1
    // in 250".
    return "1 in " + fmt(n < 100 ? "%.1f" : "%.0f", n);
}

std::string symbolName(int id) {
    switch (id) {
        case SymbolID::Wild:
            return "wild (0)";
        case SymbolID::Bonus:
            return "bonus (100)";
        case SymbolID::Scatter:
            return "scatter (200)";
        default:
            return "symbol " + std::to_string(id);
    }
}

// Indexed by feature number, so the order must match `playsWith` and the `perCycle` list in
// `writePage`; moving one entry alone would put a title on another feature's odds.
const char* const kFeatureTitles[SimulationStats::kFeatures] = {"free spins (three or more scatters)",
                                                                "bonus game (three bonus symbols on a line)",
                                                                "experience star",
                                                                "chest",
                                                                "treasure-map piece",
                                                                "diamond",
                                                                "five in a row"};

}  // namespace

// The limits belong to the class above them: a deviation of exactly `kLowBelow` is medium, and one
// of exactly `kHighFrom` is high.
const char* ParSheet::volatilityClass(double sd) {
    if (sd < kLowBelow) return "low";
    if (sd < kHighFrom) return "medium";
    return "high";
}

// Scans line by line and returns the first title whose closing quote is on the same line. A file
// that cannot be opened yields no lines, so the result is empty, as it is when no title is found;
// the page heading then leaves the title out.
std::string ParSheet::titleFromTheme(const std::string& themePath) {
    std::ifstream theme(themePath);
    std::string line;
    while (std::getline(theme, line)) {
        const size_t at = line.find("TITLE=\"");
        if (at == std::string::npos) continue;
        // 7 is the length of `TITLE="`, so the search for the closing quote starts just after the
        // opening one.
        const size_t end = line.find('"', at + 7);
        if (end != std::string::npos) return line.substr(at + 7, end - at - 7);
    }
    return {};
}

ParSheet::ParSheet(Machine machine, const MachineConfig& config, const SimulationOptions& options,
                   const FirstDropFigures& exact, const SimulationStats& stats, std::string command)
    : machine_(std::move(machine)),
      config_(config),
      options_(options),
      exact_(exact),
      stats_(stats),
      command_(std::move(command)) {}

// The shared stem of the page and its charts. A number of zero or less means the shared
// configuration; machine 12 gives "machine-12.md", "machine-12-return.svg" and so on.
std::string ParSheet::baseName() const {
    return machine_.number > 0 ? "machine-" + std::to_string(machine_.number) : "shared";
}

std::string ParSheet::pagePath(const std::string& dir) const {
    return (std::filesystem::path(dir) / (baseName() + ".md")).string();
}

// The page refers to its charts by bare file name, so they must land in the same folder under the
// same stem. The result is true only if the page and the three charts succeed.
bool ParSheet::write(const std::string& dir) const {
    std::error_code error;
    // The error code keeps this from throwing; a folder that could not be made shows up when the
    // page fails to open.
    std::filesystem::create_directories(dir, error);
    const std::filesystem::path folder(dir);
    std::ofstream page(pagePath(dir));
    if (!page) return false;
    writePage(page);
    const SimulationReport report(stats_, options_, config_);
    // The chain stops at the first failure, so later charts are not attempted, while files already
    // written stay in the folder.
    return static_cast<bool>(page) && writeReturnChart((folder / (baseName() + "-return.svg")).string()) &&
           writeSymbolChart((folder / (baseName() + "-symbols.svg")).string()) &&
           report.writePlot((folder / (baseName() + "-wins.svg")).string());
}

void ParSheet::writePage(std::ostream& out) const {
    const uint64_t plays = stats_.plays;
    const double rtp = stats_.rtp(), rtpHalf = stats_.rtpConfidence99();
    const double sd = stats_.standardDeviation(), sdHalf = stats_.standardDeviationConfidence99();
    // The simulated counterpart of `exact_`: the same first-drop figures, estimated from the run
    // with their intervals.
    const FirstDropSample sample = FirstDropSample::of(stats_);
    // `betIndex` must be a valid index into `bets`. A bet of 50 per line on 20 lines makes a total
    // bet of 1000.
    const double totalBet = config_.bets[options_.betIndex] * config_.numOfLines;
    const std::string name = baseName();

    out << "# PAR sheet: "
        << (machine_.number > 0 ? "machine " + std::to_string(machine_.number) : "the shared configuration");
    if (!machine_.title.empty()) out << ", " << machine_.title;
    out << "\n\n";
    out << "Normal play at the bet a new player starts with (bet index " << options_.betIndex << ", "
        << fmt("%.0f", config_.bets[options_.betIndex]) << " per line on " << config_.numOfLines << " lines, "
        << fmt("%.0f", totalBet) << " a paid spin). A *paid spin* is one press of Spin with every free spin it grants; "
        << "returns are per paid spin, in total bets. The risk bonus game, chests, treasure map and diamond pool are "
           "not "
        << "in the return (they are played or paid for apart). The *first drop* is the grid a spin cycle lands before "
        << "any cascade; its exact figures come from the strips and the shuffle's rule alone.\n\n";
    out << "Reproduce with `" << command_ << "` (seed " << options_.seed << ", " << plays << " paid spins, "
        << options_.threads << " threads; a seed and a thread count always give the same figures).\n\n";

    out << "## Summary\n\n";
    out << "| Figure | Value | 99 % interval |\n|---|---|---|\n";
    // The half-width lies on both sides of the mean: a return of 0.95 with a half-width of 0.01
    // prints as 94.000 – 96.000 %.
    out << "| Return to player | " << percent(rtp) << " | " << percentRange(rtp - rtpHalf, rtp + rtpHalf) << " |\n";
    out << "| Hit frequency (paid spins that return anything) | "
        << percent(static_cast<double>(stats_.hits) / plays, "%.2f") << " | |\n";
    out << "| Volatility (standard deviation of a paid spin's return) | " << fmt("%.3f", sd) << " total bets | "
        << fmt("%.3f", sd - sdHalf) << " – " << fmt("%.3f", sd + sdHalf) << " |\n";
    out << "| Volatility class | **" << volatilityClass(sd) << "** | low below " << fmt("%.1f", kLowBelow)
        << ", high from " << fmt("%.1f", kHighFrom) << " total bets |\n";
    out << "| Big wins (over 3 total bets) | " << percent(static_cast<double>(stats_.bigWins) / plays, "%.2f")
        << " of paid spins | |\n";
    out << "| Largest win seen | " << fmt("%.1f", stats_.largestReturn) << " total bets | |\n";
    // Without a top award the row is left out, and so is its row in the comparison table further
    // down.
    if (exact_.topAwardCount > 0)
        out << "| Top award | " << exact_.topAwardCount << " × " << symbolName(exact_.topAwardSymbol) << ", "
            << fmt("%.0f", exact_.topAwardPay) << " × the bet per line (" << fmt("%.1f", ofTotalBet(exact_.topAwardPay))
            << " total bets) | " << oneIn(exact_.topAwardChance) << " first drops, exactly |\n";
    out << "\n";

    out << "## Return\n\n![Return split into first drop, cascades and free spins](" << name << "-return.svg)\n\n";
    out << "| Part | Return | 99 % interval |\n|---|---|---|\n";
    // Follows the order of `stats_.parts`; the titles in `writeReturnChart` rely on the same
    // order.
    const char* const partTitles[SimulationStats::kParts] = {"First drop of the paid spin", "Its cascades",
                                                             "Free spins (with their cascades)"};
    for (int part = 0; part < SimulationStats::kParts; ++part) {
        const double mean = stats_.parts[part].mean(plays), half = stats_.parts[part].confidence99(plays);
        out << "| " << partTitles[part] << " | " << percent(mean) << " | " << percentRange(mean - half, mean + half)
            << " |\n";
    }
    // The total's interval is computed for the whole return, not by adding the three parts'
    // half-widths, so the column does not sum.
    out << "| **All** | **" << percent(rtp) << "** | " << percentRange(rtp - rtpHalf, rtp + rtpHalf) << " |\n\n";
    out << "Exactly, a first drop returns " << percent(ofTotalBet(exact_.totalPay), "%.4f") << " of the total bet.\n\n";

    out << "## Each symbol's part of the first drop\n\n![Return of the first drop by paying symbol](" << name
        << "-symbols.svg)\n\n";
    out << "| Symbol | Pays 2 / 3 / 4 / 5 in a row (× bet per line) | On reels 1–5 | Return (exact) "
           "|\n|---|---|---|---|\n";
    // Strips are searched by symbol id, while the pay table and `symbolPay` are indexed by code,
    // so both forms are needed for a row.
    for (int code = 0; code < SymbolCode::kCount; ++code) {
        const int id = SymbolCode::idOf(static_cast<uint8_t>(code));
        // Sized for five reels, so `kReels` must not exceed five; the row printed below also has
        // five counts.
        int onReels[5] = {};
        bool onAny = false;
        for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
            onReels[reel] = static_cast<int>(std::count(config_.strips[reel].begin(), config_.strips[reel].end(), id));
            onAny = onAny || onReels[reel] > 0;
        }
        // A symbol on none of the strips cannot land in a first drop, so it gets no row even if
        // the pay table lists it.
        if (!onAny) continue;
        std::string pays;
        // Runs of two to five go into one cell, such as "0 / 5 / 20 / 100"; `%g` drops needless
        // decimals but keeps a fractional pay.
        for (int n = 2; n <= 5; ++n)
            pays += (n > 2 ? " / " : "") + fmt("%g", config_.payTable.payOfCode(static_cast<uint8_t>(code), n));
        std::string counts;
        for (int reel = 0; reel < 5; ++reel) counts += (reel ? " " : "") + std::to_string(onReels[reel]);
        // The strip length is taken from the first reel and printed once for the five counts,
        // which reads correctly only when the strips are equally long.
        out << "| " << symbolName(id) << " | " << pays << " | " << counts << " of " << config_.strips[0].size() << " | "
            << percent(ofTotalBet(exact_.symbolPay[code]), "%.4f") << " |\n";
    }
    out << "\n";

    out << "## Hit frequency\n\n";
    out << "- Paid spins that return anything (first drop, cascades or free spins): "
        << percent(static_cast<double>(stats_.hits) / plays, "%.2f") << ".\n";
    // This counts first drops, free spins' included, and line pays only, so it is not comparable
    // with the paid-spin frequency above it.
    out << "- First drops that pay a line: " << percent(exact_.hitFrequency, "%.3f") << " exactly, "
        << percent(sample.hitFrequency.value, "%.3f") << " simulated ("
        << percentRange(sample.hitFrequency.low, sample.hitFrequency.high) << ").\n\n";

    out << "## Volatility\n\n";
    out << "The standard deviation of a paid spin's return is " << fmt("%.3f", sd) << " total bets (99 % interval "
        << fmt("%.3f", sd - sdHalf) << " – " << fmt("%.3f", sd + sdHalf) << "), so the machine is of the **"
        << volatilityClass(sd) << "** class (low below " << fmt("%.1f", kLowBelow) << ", medium up to "
        << fmt("%.1f", kHighFrom) << ", high from there).\n\n";

    out << "## Win distribution\n\n![Win per paid spin](" << name << "-wins.svg)\n\n";
    out << "| Win per paid spin (total bets) | Share of paid spins |\n|---|---|\n";
    for (int band = 0; band < SimulationStats::kBands; ++band)
        out << "| " << SimulationStats::bandName(band) << " | "
            << percent(static_cast<double>(stats_.winBands[band]) / plays, "%.4f") << " |\n";
    out << "\n";

    out << "## Features\n\n| Feature | Paid spins that see it | Spin cycles that trigger it |\n|---|---|---|\n";
    // Triggers counted over spin cycles, put in the order of `kFeatureTitles`; the four
    // `specialWins` entries fill the places from the experience star to the diamond.
    const uint64_t perCycle[SimulationStats::kFeatures] = {
        stats_.freeSpinTriggers, stats_.bonusTriggers,  stats_.specialWins[0], stats_.specialWins[1],
        stats_.specialWins[2],   stats_.specialWins[3], stats_.fiveInARow};
    // The two columns have different denominators: a paid spin that grants ten free spins is one
    // play but eleven cycles.
    for (int feature = 0; feature < SimulationStats::kFeatures; ++feature)
        out << "| " << kFeatureTitles[feature] << " | " << oneIn(static_cast<double>(stats_.playsWith[feature]) / plays)
            << " | " << oneIn(static_cast<double>(perCycle[feature]) / stats_.cycles) << " |\n";
    out << "\nSpin cycles: " << stats_.cycles << " (" << stats_.freeSpinsPlayed << " of them free spins).\n\n";

    out << "## Exact against simulated: the first drop\n\n";
    out << "Per spin cycle (" << stats_.cycles << " first drops). A figure agrees when the exact value lies inside the "
        << "simulated 99 % interval.\n\n";
    out << "| Figure | Exact | Simulated | 99 % interval | Agrees |\n|---|---|---|---|---|\n";
    int rows = 0, agreeing = 0;
    // Adds one comparison row and updates the tally, so the calls must come before the closing
    // sentence is written. `share` marks a probability, printed as it is; otherwise the figure is
    // a pay in bets per line and is divided by the line count. On 20 lines an exact pay of 9.5
    // prints as 47.5000 %.
    auto row = [&](const std::string& title, double exact, const Measured& measured, bool share) {
        const double scale = share ? 1 : 1.0 / config_.numOfLines;
        // Tested on the unscaled figures, since `exact` and `measured` share a unit; scaling or
        // rounding one side first could change the verdict.
        const bool agrees = measured.contains(exact);
        ++rows;
        agreeing += agrees;
        out << "| " << title << " | " << percent(exact * scale, "%.4f") << " | "
            << percent(measured.value * scale, "%.4f") << " | " << fmt("%.4f", 100 * measured.low * scale) << " – "
            << fmt("%.4f", 100 * measured.high * scale) << " % | " << (agrees ? "yes" : "**no**") << " |\n";
    };
    row("Return of the first drop", exact_.totalPay, sample.totalPay, false);
    row("Hit frequency", exact_.hitFrequency, sample.hitFrequency, true);
    if (exact_.topAwardCount > 0) row("Top award", exact_.topAwardChance, sample.topAwardChance, true);
    // Only symbols that add to the exact return are compared, so the number of rows depends on the
    // machine.
    for (int code = 0; code < SymbolCode::kCount; ++code)
        if (exact_.symbolPay[code] > 0)
            row("Return of " + symbolName(SymbolCode::idOf(static_cast<uint8_t>(code))), exact_.symbolPay[code],
                sample.symbolPay[code], false);
    // `linePay` counts lines from 0, the titles from 1.
    for (int line = 0; line < config_.numOfLines; ++line)
        row("Return of line " + std::to_string(line + 1), exact_.linePay[line], sample.linePay[line], false);
    // With 40 rows, about 0.4 would be expected outside by chance, so a single "no" is weak
    // evidence of a real difference.
    out << "\n"
        << agreeing << " of " << rows << " figures agree. At 99 % about one figure in a hundred falls outside "
        << "its interval by chance alone.\n";
}

// Draws a horizontal bar for the mean of each return part, with a whisker for its interval. False
// means the file could not be opened or a write had failed by the end.
bool ParSheet::writeReturnChart(const std::string& path) const {
    std::ofstream svg(path);
    if (!svg) return false;
    // The height is fitted to three bars: the last ends at 40 + 2 × 50 + 36 = 176. A fourth would
    // end at 226, below the edge of the 220-pixel picture.
    const int width = 760, height = 220, left = 230, right = 40, top = 40, barHeight = 36, gap = 14;
    double most = 0;
    // The scale is set by the furthest whisker end rather than the longest bar, so the whiskers
    // stay inside the right margin.
    for (const Moments& part : stats_.parts)
        most = std::max(most, part.mean(stats_.plays) + part.confidence99(stats_.plays));
    // A run that returned nothing would make this zero and the scale infinite; the floor of 1 %
    // keeps it finite.
    most = std::max(most, 0.01);
    // Pixels per unit of return: 490 pixels are free for bars, so with `most` at 0.7 the scale is
    // 700 and a mean of 0.5 draws a bar of 350.
    const double scale = (width - left - right) / most;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << width / 2 << "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">Return per paid spin: "
        << fmt("%.2f", 100 * stats_.rtp()) << " % (bars: simulated, whiskers: 99 % interval)</text>\n";
    const char* const titles[SimulationStats::kParts] = {"first drop", "cascades", "free spins"};
    const char* const colours[SimulationStats::kParts] = {"#3b7dd8", "#2ba36b", "#d9822b"};
    for (int part = 0; part < SimulationStats::kParts; ++part) {
        const double mean = stats_.parts[part].mean(stats_.plays), half = stats_.parts[part].confidence99(stats_.plays);
        const int y = top + part * (barHeight + gap);
        // The text ends 8 pixels left of the bars; the extra 4 lowers the baseline so the label
        // looks centred on its bar.
        svg << "<text x=\"" << left - 8 << "\" y=\"" << y + barHeight / 2 + 4 << "\" text-anchor=\"end\">"
            << titles[part] << " " << fmt("%.2f", 100 * mean) << " %</text>\n";
        svg << "<rect x=\"" << left << "\" y=\"" << y << "\" width=\"" << mean * scale << "\" height=\"" << barHeight
            << "\" fill=\"" << colours[part] << "\"/>\n";
        // The low end is not held at zero: a part whose half-width exceeds its mean has a whisker
        // that starts left of the bar.
        const double x0 = left + (mean - half) * scale, x1 = left + (mean + half) * scale;
        svg << "<line x1=\"" << x0 << "\" y1=\"" << y + barHeight / 2 << "\" x2=\"" << x1 << "\" y2=\""
            << y + barHeight / 2 << "\" stroke=\"black\" stroke-width=\"2\"/>\n";
    }
    svg << "</svg>\n";
    return static_cast<bool>(svg);
}

// Draws the exact return per symbol as bars and the simulated one over them as dots with whiskers,
// so a bar top outside its whisker shows a disagreement.
bool ParSheet::writeSymbolChart(const std::string& path) const {
    std::ofstream svg(path);
    if (!svg) return false;
    const FirstDropSample sample = FirstDropSample::of(stats_);
    // The codes that get a bar, in code order; a bar's place is its index in this list, so symbols
    // that pay nothing leave no gap.
    std::vector<int> codes;
    double most = 0;
    for (int code = 0; code < SymbolCode::kCount; ++code) {
        if (exact_.symbolPay[code] <= 0) continue;
        codes.push_back(code);
        // Includes the upper end of the simulated interval, which can stand above the exact bar.
        // Both are converted here, so `most` is a share of the total bet.
        most = std::max({most, ofTotalBet(exact_.symbolPay[code]), ofTotalBet(sample.symbolPay[code].high)});
    }
    // Keeps the divisions by `most` below valid when no symbol pays.
    most = std::max(most, 0.001);
    const int width = 760, height = 360, left = 60, bottom = 50, top = 40;
    const int plotHeight = height - bottom - top;
    // The width of one slot, bar and gap together, rounded down: 12 symbols share 680 pixels,
    // giving slots of 56 and bars of 48. With no symbols the loop below draws nothing, and the 1
    // merely avoids dividing by zero.
    const int barWidth = codes.empty() ? 1 : (width - left - 20) / static_cast<int>(codes.size());
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << width / 2 << "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">First-drop return by "
        << "paying symbol (bars: exact, dots and whiskers: simulated)</text>\n";
    for (int tick = 0; tick <= 4; ++tick) {
        const double value = most * tick / 4;
        // SVG's y grows downwards, so heights are subtracted from the base at 40 + 270 = 310: tick
        // 0 lies there, tick 2 at 175 and tick 4 at the top, 40.
        const double y = top + plotHeight - plotHeight * tick / 4.0;
        svg << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << width - 20 << "\" y2=\"" << y
            << "\" stroke=\"#ddd\"/>\n<text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">"
            << fmt("%.2f", 100 * value) << " %</text>\n";
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        const double exact = ofTotalBet(exact_.symbolPay[code]);
        const Measured& measured = sample.symbolPay[code];
        // Four pixels are left free on either side of a bar, which is why 8 is taken off its
        // width.
        const int x = left + static_cast<int>(i) * barWidth + 4;
        const double h = plotHeight * exact / most;
        svg << "<rect x=\"" << x << "\" y=\"" << top + plotHeight - h << "\" width=\"" << barWidth - 8 << "\" height=\""
            << h << "\" fill=\"" << (code == SymbolCode::Wild ? "#d9822b" : "#3b7dd8") << "\"/>\n";
        const double cx = x + (barWidth - 8) / 2.0;
        // Takes a pay in bets per line and converts it itself, so pass the measured values raw;
        // `exact` above is already converted.
        const auto yOf = [&](double v) { return top + plotHeight - plotHeight * ofTotalBet(v) / most; };
        svg << "<line x1=\"" << cx << "\" y1=\"" << yOf(measured.low) << "\" x2=\"" << cx << "\" y2=\""
            << yOf(measured.high) << "\" stroke=\"black\"/>\n<circle cx=\"" << cx << "\" cy=\"" << yOf(measured.value)
            << "\" r=\"3\"/>\n";
        // The label is the symbol id, the number the strips use, not the internal code.
        svg << "<text x=\"" << cx << "\" y=\"" << height - bottom + 16 << "\" text-anchor=\"middle\">"
            << SymbolCode::idOf(static_cast<uint8_t>(code)) << "</text>\n";
    }
    svg << "<text x=\"" << width / 2 << "\" y=\"" << height - 10
        << "\" text-anchor=\"middle\">symbol id (0: wild), share of the total bet</text>\n</svg>\n";
    return static_cast<bool>(svg);
}

// Writes returns and chances as fractions, not percentages: a return the page shows as 95.000 % is
// 0.95 here. Keys and begin/end calls must stay paired in this order, as they shape the nesting.
void ParSheet::writeJson(std::ostream& out) const {
    const uint64_t plays = stats_.plays;
    JsonWriter json(out);
    json.beginObject();
    json.field("machine", machine_.number);
    json.field("title", machine_.title);
    json.field("command", command_);
    json.field("seed", static_cast<long long>(options_.seed));
    json.field("spins", static_cast<long long>(plays));
    json.field("threads", options_.threads);
    json.field("rtp", stats_.rtp());
    json.field("rtpConfidence99", stats_.rtpConfidence99());
    // A run without paid spins gives 0 here instead of a NaN, which JSON cannot represent.
    json.field("hitFrequency", plays ? static_cast<double>(stats_.hits) / plays : 0);
    json.field("volatility", stats_.standardDeviation());
    json.field("volatilityConfidence99", stats_.standardDeviationConfidence99());
    json.field("volatilityClass", std::string(volatilityClass(stats_.standardDeviation())));
    json.field("largestWin", stats_.largestReturn);
    SimulationReport::writeReturnParts(json, stats_);
    json.key("oneInPaidSpins");
    json.beginObject();
    for (int feature = 0; feature < SimulationStats::kFeatures; ++feature) {
        const double chance = plays ? static_cast<double>(stats_.playsWith[feature]) / plays : 0;
        // 0 stands for a feature that was not seen, where the page says "never seen"; a chance of
        // 0.02 is written as 50.
        json.field(SimulationStats::featureName(feature), chance > 0 ? 1 / chance : 0);
    }
    json.endObject();
    const FirstDropSample sample = FirstDropSample::of(stats_);
    json.key("firstDrop");
    json.beginObject();
    // The JSON counterpart of `row` in `writePage`, with the same meaning of `share` and the same
    // unscaled test; change the two together or the page and the data will disagree.
    auto compared = [&](const char* name, double exact, const Measured& measured, bool share) {
        const double scale = share ? 1 : 1.0 / config_.numOfLines;
        json.key(name);
        json.beginObject();
        json.field("exact", exact * scale);
        json.field("simulated", measured.value * scale);
        json.field("low", measured.low * scale);
        json.field("high", measured.high * scale);
        json.field("agrees", measured.contains(exact));
        json.endObject();
    };
    compared("rtp", exact_.totalPay, sample.totalPay, false);
    compared("hitFrequency", exact_.hitFrequency, sample.hitFrequency, true);
    // Written even when the machine has no top award, whereas the page drops that row.
    compared("topAwardChance", exact_.topAwardChance, sample.topAwardChance, true);
    json.key("symbols");
    json.beginObject();
    // Keyed by symbol id as text. The temporary string behind `c_str()` lives until the call
    // returns, long enough for the key to be written.
    for (int code = 0; code < SymbolCode::kCount; ++code)
        if (exact_.symbolPay[code] > 0)
            compared(std::to_string(SymbolCode::idOf(static_cast<uint8_t>(code))).c_str(), exact_.symbolPay[code],
                     sample.symbolPay[code], false);
    json.endObject();
    json.key("lines");
    json.beginObject();
    // Keys count from 1, as the line titles on the page do.
    for (int line = 0; line < config_.numOfLines; ++line)
        compared(std::to_string(line + 1).c_str(), exact_.linePay[line], sample.linePay[line], false);
    json.endObject();
    // Closes "firstDrop", so the top award that follows belongs to the outer object.
    json.endObject();
    ExactReport::writeTopAward(json, exact_);
    json.endObject();
    out << '\n';
}
