// The simulator as a player of the balance would run it: grids in, verdicts out;
// simulations that repeat for a seed and a thread count; clear refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/slotsim/Simulator.h"

namespace {

// Feeds the input to the simulator as standard input through a shell and returns its standard
// output; error text is dropped. The exit code comes back through status, which stays as the
// caller set it if the pipe cannot be opened.
std::string run(const std::string& arguments, const std::string& input, int* status) {
    testsupport::TempDir dir;
    const std::string inputFile = dir.file("in.txt");
    // The unnamed stream closes at the end of this statement, so the whole input is on disk before
    // the shell opens the file.
    std::ofstream(inputFile) << input;
    // Nothing is quoted: the shell splits the arguments into words, so the paths that callers join
    // in must hold no spaces or shell characters.
    const std::string command = std::string(SLOTSIM_PATH) + " " + arguments + " < " + inputFile + " 2>/dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // Closing the pipe waits for the command and yields a wait status, not an exit code. A death
    // by signal becomes -1, which no exit code can equal.
    const int code = ::pclose(pipe);
    *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return output;
}

// Everything but the timing fields, which differ from run to run.
std::string withoutTiming(std::string json) {
    // Cuts from the timing field to the end, so only fields printed before it are compared.
    // Without that field find gives npos and the whole text stays.
    return json.substr(0, json.find("\"seconds\""));
}

TEST(Slotsim, EvalPrintsOneVerdictPerGrid) {
    int status = -1;
    // Four input lines give three output lines: the blank one is skipped, and the short one gets
    // an error object and turns the exit code to 1 without costing the good grids their verdicts.
    const std::string out = run("eval",
                                "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                "200 1 2 200 3 4 200 5 6 1 2 3 4 5 6\n"
                                "\n"
                                "1 2 3\n",
                                &status);
    EXPECT_EQ(status, 1) << "one line was not a grid";
    std::vector<std::string> lines;
    size_t start = 0;
    // A line counts only when its newline is found, so text after the last newline would not be
    // collected.
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    // Must stop the test here, since the checks below index the lines. In the first verdict 150000
    // is 20 lines of 7500; only its start, up to the first line's entry, is compared.
    ASSERT_EQ(lines.size(), 3u);
    // Fifteen wilds: every line pays five wilds (7500 a line in the shipped pay table).
    EXPECT_EQ(lines[0].rfind("{\"winType\":2,\"winCoins\":150000,\"isWinCoins\":true,\"isWinBonus\":false,"
                             "\"isWinScatter\":false,\"numOfScatter\":0,\"winBonusLine\":0,\"lines\":[{\"lineID\":1,"
                             "\"winSymbolID\":0,\"numOfWinSymbol\":5,\"winCoins\":7500,\"winType\":0}",
                             0),
              0u)
        << lines[0];
    // The three 200s in this grid are counted as scatters, and they alone make the verdict a win:
    // no line pays, so the coins stay 0 and the list is empty.
    EXPECT_EQ(lines[1],
              "{\"winType\":2,\"winCoins\":0,\"isWinCoins\":false,\"isWinBonus\":false,\"isWinScatter\":true,"
              "\"numOfScatter\":3,\"winBonusLine\":0,\"lines\":[]}");
    EXPECT_EQ(lines[2].rfind("{\"error\":", 0), 0u);
}

TEST(Slotsim, SimulationRepeatsForASeedAndThreadCount) {
    int status = -1;
    const std::string a = run("simulate --spins 20000 --seed 7 --threads 2 --json", "", &status);
    ASSERT_EQ(status, 0);
    const std::string b = run("simulate --spins 20000 --seed 7 --threads 2 --json", "", &status);
    EXPECT_EQ(withoutTiming(a), withoutTiming(b));
    const std::string c = run("simulate --spins 20000 --seed 8 --threads 2 --json", "", &status);
    // Another seed must change the figures; otherwise the equality above would also hold for a
    // program that ignores its seed.
    EXPECT_NE(withoutTiming(a), withoutTiming(c));
    EXPECT_NE(a.find("\"spins\":20000"), std::string::npos);
    EXPECT_NE(a.find("\"rtp\":"), std::string::npos);
    EXPECT_NE(a.find("\"winBands\":["), std::string::npos);
}

// The text of one field's value in a JSON object: a number, or a balanced object or array.
std::string jsonField(const std::string& json, const std::string& key) {
    // The quotes and the colon belong to the marker, so "rtp" does not match "rtpPaidSpins". The
    // first match in the text wins, at whatever depth it lies.
    const std::string marker = "\"" + key + "\":";
    const size_t start = json.find(marker);
    if (start == std::string::npos) return "missing";
    size_t end = start + marker.size();
    // Counts the brackets opened inside the value, so that its own commas do not end it. In
    // {"a":[1,2],"b":3} the value of a passes the inner comma at depth 1, returns to 0 at the
    // bracket and stops at the next comma, giving [1,2]. Quotes are not tracked, so string values
    // must hold no commas or brackets.
    int depth = 0;
    for (; end < json.size(); ++end) {
        const char c = json[end];
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') {
            // A closing bracket at depth 0 belongs to the enclosing object, which is how the value
            // of a last field ends.
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
    }
    return json.substr(start + marker.size(), end - start - marker.size());
}

// Seeded simulations pinned field by field: making a spin cheaper must not move a figure.
TEST(Slotsim, SeededSimulationKeepsItsFigures) {
    // Values are kept as text and compared as text, so a change in the number of printed digits
    // fails as well as a change in the figure.
    struct Pin {
        const char* arguments;
        std::vector<std::pair<const char*, const char*>> fields;
    };
    // The figures tie together: 100000 paid and 2295 free spins make 102295 cycles, and returns of
    // 0.8971735 and 0.0217435 add up to 0.918917. Trigger rates are per cycle (437 / 102295 =
    // 0.004271958551), while the hit frequency is per paid spin.
    const Pin pins[] = {
        {"simulate --spins 100000 --seed 11 --threads 2 --json",
         {{"spinCycles", "102295"},
          {"freeSpinsPlayed", "2295"},
          {"rtp", "0.918917"},
          {"rtpConfidence99", "0.03411126863"},
          {"rtpPaidSpins", "0.8971735"},
          {"rtpFreeSpins", "0.0217435"},
          {"hitFrequency", "0.37182"},
          {"bigWinRate", "0.05051"},
          {"volatility", "4.187750431"},
          {"freeSpinTriggerRate", "0.004271958551"},
          {"bonusTriggerRate", "0.01589520504"},
          {"specialTriggerRate",
           "{\"experienceStar\":0.03715724131,\"chest\":0.01860305978,\"mapPiece\":0.01089007283,\"diamond\":0."
           "01122244489}"},
          {"fiveInARowRate", "0.01987389413"},
          {"cascadeDepth",
           "[0.6299721394,0.2812551933,0.07003274842,0.01481988367,0.003098880688,0.000625641527,0.0001564103817,2."
           "932694658e-05,9.775648859e-06]"}}},
        {"simulate --spins 50000 --seed 3 --lucky --json",
         {{"spinCycles", "51195"},
          {"rtp", "0.940953"},
          {"hitFrequency", "0.37922"},
          {"volatility", "4.050752038"},
          {"bonusTriggerRate", "0.01732591073"},
          {"cascadeDepth",
           "[0.6231077254,0.2878601426,0.06953804082,0.0155483934,0.003125305206,0.0006445941987,9.766578767e-05,7."
           "813263014e-05,0]"}}},
    };
    for (const Pin& pin : pins) {
        int status = -1;
        const std::string json = run(pin.arguments, "", &status);
        ASSERT_EQ(status, 0) << pin.arguments;
        for (const auto& [key, value] : pin.fields)
            EXPECT_EQ(jsonField(json, key), value) << pin.arguments << " " << key;
    }
}

// The generator steps a counter by a constant; two streams overlap when their starts
// lie a whole number of steps apart. Neighbouring seeds and the threads of a run must
// start far apart in those steps.
TEST(Slotsim, NeighbouringSeedsAndThreadsDrawUnrelatedStreams) {
    constexpr uint64_t kStep = 0x9E3779B97F4A7C15ull;
    uint64_t inverse = 1;  // kStep is odd: Newton's iteration finds its inverse mod 2^64
    // Each round doubles the number of correct low bits. An odd number times 1 is right in at
    // least one bit, so six rounds reach 2, 4, 8, 16, 32 and then all 64.
    for (int i = 0; i < 6; ++i) inverse *= 2 - kStep * inverse;
    // Sixteen streams for each seed, in order: position 35 in a failure message is seed 2, stream
    // 3.
    std::vector<uint64_t> starts;
    for (uint64_t seed = 0; seed < 40; ++seed)
        for (int stream = 0; stream < 16; ++stream) starts.push_back(Simulator::streamSeed(seed, stream));
    for (size_t a = 0; a < starts.size(); ++a) {
        for (size_t b = a + 1; b < starts.size(); ++b) {
            // Multiplying the difference by the inverse gives the number of steps from one start
            // to the other, mod 2^64. Read as signed, it is the shorter way round: three steps
            // back comes out as -3, not 2^64 - 3.
            const auto steps = static_cast<int64_t>((starts[b] - starts[a]) * inverse);
            // Equal starts give 0 steps and fail here too. The bound of 2^40 is about 1.1 million
            // million steps, in either direction.
            ASSERT_GT(steps > 0 ? steps : -steps, int64_t{1} << 40) << a << " " << b;
        }
    }
}

TEST(Slotsim, SimulationWritesItsPlot) {
    testsupport::TempDir dir;
    int status = -1;
    const std::string text = run("simulate --spins 5000 --lucky --plot " + dir.file("wins.svg"), "", &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(text.find("Lucky Mode"), std::string::npos);
    std::ifstream svg(dir.file("wins.svg"));
    std::string content((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    // A plot that was not written reads as an empty string, which fails this check.
    EXPECT_EQ(content.rfind("<svg", 0), 0u);
    EXPECT_NE(content.find("3-5x"), std::string::npos);
}

// The number after `"key":` at or after `from`, or NaN.
double numberAfter(const std::string& json, const std::string& key, size_t from = 0) {
    // A from of npos, left by an earlier search that failed, finds nothing here and so also ends
    // in NaN. Callers can nest searches without checking each one.
    const size_t at = json.find("\"" + key + "\":", from);
    if (at == std::string::npos) return std::nan("");
    // The 3 covers the two quotes and the colon around the key. The value must be a plain number:
    // strtod gives 0 for an object.
    return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

struct Interval {
    double low, high;
    // Both ends count as inside. NaN in the figure or in a bound makes this false, so a field that
    // is absent from the output fails the check instead of passing it.
    bool contains(double x) const { return x >= low && x <= high; }
};
// The simulated interval of a figure whose object starts at `from`.
Interval intervalAfter(const std::string& json, size_t from) {
    // Takes the first low and high after the position, without checking that they lie in the same
    // object; the object must therefore carry both itself.
    return {numberAfter(json, "low", from), numberAfter(json, "high", from)};
}

// The exact first drop of a real machine lies inside the intervals a few million
// simulated spins measure: its return, hit frequency and top award always, and all but
// a couple of the per-symbol and per-line returns (at 99 %, one figure in a hundred
// falls outside by chance).
TEST(Slotsim, ExactAndSimulatedFirstDropsAgreeOnARealMachine) {
    int status = -1;
    const std::string exact = run("exact --machine 3 --json", "", &status);
    ASSERT_EQ(status, 0);
    const std::string sim = run("simulate --machine 3 --spins 3000000 --threads 2 --seed 5 --json", "", &status);
    ASSERT_EQ(status, 0);
    // Searches start from this section because the simulation also prints a return and a hit
    // frequency for the whole game, earlier matches for which would be the wrong figures.
    const size_t exactDrop = exact.find("\"firstDrop\"");
    const size_t simDrop = sim.find("\"firstDrop\"");
    ASSERT_NE(exactDrop, std::string::npos);
    ASSERT_NE(simDrop, std::string::npos);
    // The exact output holds a plain number under this key and the simulated one an object with
    // bounds, hence the brace in the second marker.
    EXPECT_TRUE(intervalAfter(sim, sim.find("\"rtp\":{", simDrop)).contains(numberAfter(exact, "rtp", exactDrop)));
    EXPECT_TRUE(intervalAfter(sim, sim.find("\"hitFrequency\":{", simDrop))
                    .contains(numberAfter(exact, "hitFrequency", exactDrop)));
    const double topChance = numberAfter(exact, "chance", exact.find("\"topAward\""));
    // Rules out a chance of zero, which an interval reaching down to 0 could contain.
    EXPECT_GT(topChance, 0);
    EXPECT_TRUE(intervalAfter(sim, sim.find("\"chance\":{", sim.find("\"topAward\"", simDrop))).contains(topChance));

    int figures = 0, outside = 0;
    for (const char* kind : {"line", "symbol"}) {
        for (int n = 0; n <= 20; ++n) {
            const std::string marker = std::string("{\"") + kind + "\":" + std::to_string(n) + ",";
            const size_t inExact = exact.find(marker), inSim = sim.find(marker, simDrop);
            // The range serves both kinds, so numbers without an entry in the exact output are
            // passed over. An entry that is there must also appear in the simulation.
            if (inExact == std::string::npos) continue;
            ASSERT_NE(inSim, std::string::npos) << marker;
            ++figures;
            if (!intervalAfter(sim, inSim).contains(numberAfter(exact, "rtp", inExact))) ++outside;
        }
    }
    // Without this floor, a changed output format would match no marker and leave nothing outside.
    // At 99 %, 29 figures put about 0.3 outside on average, so the limit of two leaves room for
    // chance.
    EXPECT_GE(figures, 29) << "twenty lines and the paying symbols";
    EXPECT_LE(outside, 2);
}

TEST(Slotsim, MachineMathsComeFromTheMachineFolder) {
    testsupport::TempDir dir;
    int status = -1;
    // A machine without a maths file plays the shared maths.
    const std::string shared = run("simulate --spins 20000 --seed 4 --json", "", &status);
    ASSERT_EQ(status, 0);
    // The folder is still empty here, so machine 7 has no file to find.
    const std::string none =
        run("simulate --spins 20000 --seed 4 --json --machine 7 --machines " + dir.str(), "", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(withoutTiming(none), withoutTiming(shared));
    // Its own file changes the outcomes.
    const std::string own = run("simulate --spins 20000 --seed 4 --json --machine 3", "", &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(withoutTiming(own), withoutTiming(shared));
    // A file that would not run is refused, not played.
    std::ofstream(dir.file("Slot8Data.plist")) << "<plist><dict><key>LEVEL</key><dict/></dict></plist>";
    // The status is still 0 from the run before, so a command that could not be started fails the
    // check rather than passing as a refusal.
    run("simulate --spins 100 --machine 8 --machines " + dir.str(), "", &status);
    EXPECT_NE(status, 0);
}

// A machine of eight-entry strips: the sheet comes quickly, and its strips and pays
// show in it.
void writeSmallMachine(const testsupport::TempDir& dir, int n) {
    // Symbol 3 stands once among the eight entries, and all five reels share the strip: this is
    // the "1 1 1 1 1 of 8" that the sheet test looks for.
    std::string strip;
    for (const char* id : {"1", "2", "0", "1", "3", "100", "2", "1"})
        strip += std::string("<string>") + id + "</string>";
    std::string reels;
    for (int reel = 1; reel <= 5; ++reel)
        reels += "<key>reel" + std::to_string(reel) + "</key><array>" + strip + "</array>";
    // Only runs of three and five get a pay. The sheet lists runs of two to five, so symbol 3
    // reads 0 / 4 / 0 / 30 there.
    std::string pays;
    for (const char* id : {"0", "1", "2", "3"})
        pays += std::string("<key>") + id + "</key><dict><key>3inaR</key><string>" + (id[0] == '0' ? "20" : "4") +
                "</string><key>5inaR</key><string>" + (id[0] == '0' ? "900" : "30") + "</string></dict>";
    std::ofstream(dir.file("Slot" + std::to_string(n) + "Data.plist"))
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>LEVEL</key><dict><key>REELS</key><dict>" << reels
        << "</dict><key>bet</key><array><string>1</string><string>2</string><string>5</string></array><key>line</key>"
        << "<string>20</string><key>PAYTABLE</key><dict>" << pays << "</dict></dict></dict></plist>";
    // The title in this file is the one expected in the sheet's heading.
    std::ofstream(dir.file("Slot" + std::to_string(n) + ".theme")) << "NUMBER=" << n << " TITLE=\"TEST BENCH\"\n";
}

TEST(Slotsim, ParSheetHasItsSectionsChartsAndCommand) {
    // One folder holds the machine's files to read, the other receives the sheet and its charts.
    testsupport::TempDir machines, dir;
    writeSmallMachine(machines, 4);
    int status = -1;
    const std::string json = run("par --machine 4 --spins 20000 --seed 9 --threads 2 --json --machines " +
                                     machines.str() + " --out " + dir.str(),
                                 "", &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(json.find("\"volatilityClass\":"), std::string::npos) << json.substr(0, 400);
    std::ifstream page(dir.file("machine-4.md"));
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    // These texts tie the page to the small machine's data and to this run's seed and spin count;
    // changing the strip, the pays or the arguments means changing them too.
    for (const char* part :
         {"# PAR sheet: machine 4, TEST BENCH", "| symbol 3 | 0 / 4 / 0 / 30 | 1 1 1 1 1 of 8 |", "## Return",
          "## Each symbol's part", "## Hit frequency", "## Volatility", "## Win distribution", "## Features",
          "## Exact against simulated", "--seed 9", "20000 paid spins", "1 in ", "Largest win seen", "Top award"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    for (const char* chart : {"machine-4-return.svg", "machine-4-symbols.svg", "machine-4-wins.svg"}) {
        EXPECT_NE(text.find(chart), std::string::npos) << chart;
        std::ifstream svg(dir.file(chart));
        // Filled with spaces so that a missing or shorter file leaves something other than the
        // expected start.
        std::string head(4, ' ');
        svg.read(head.data(), 4);
        EXPECT_EQ(head, "<svg") << chart;
    }
}

// Free spins that grant more than they use would never end: each paid spin is cut
// after a long chain and the cut is reported.
TEST(Slotsim, EndlessFreeSpinsAreCut) {
    testsupport::TempDir machines;
    std::string strip;
    // Half of the four entries are 200, the scatter. A reel's three cells come from different
    // entries, so each reel shows at least one and a grid at least five, more than the three that
    // win in the eval test.
    for (const char* id : {"200", "1", "200", "2"}) strip += std::string("<string>") + id + "</string>";
    std::string reels;
    for (int reel = 1; reel <= 5; ++reel)
        reels += "<key>reel" + std::to_string(reel) + "</key><array>" + strip + "</array>";
    std::ofstream(machines.file("Slot5Data.plist"))
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>LEVEL</key><dict><key>REELS</key><dict>" << reels
        << "</dict><key>bet</key><array><string>1</string></array><key>line</key><string>20</string>"
        << "<key>PAYTABLE</key><dict/></dict></dict></plist>";
    int status = -1;
    const std::string json = run("simulate --spins 2 --json --machine 5 --machines " + machines.str(), "", &status);
    ASSERT_EQ(status, 0);
    // One cut for each of the two paid spins: the second still runs after the first has been cut.
    EXPECT_EQ(jsonField(json, "freeSpinChainsCut"), "2");
}

TEST(Slotsim, RefusesWhatItCannotRun) {
    // Covers absent, zero, non-numeric and out-of-range values, an unknown command, and an option
    // whose value is left off at the end.
    const char* const refused[] = {"simulate",
                                   "simulate --spins 0",
                                   "simulate --spins ten",
                                   "simulate --spins 10 --bet-index 99",
                                   "simulate --spins 10 --threads 0",
                                   "eval --config /nonexistent/Slot1Data.plist",
                                   "juggle",
                                   "exact --lucky",
                                   "par --spins 100",
                                   "par --out /tmp --lucky --spins 100",
                                   "exact --machine 0",
                                   "simulate --spins 10 --machine"};
    for (const char* arguments : refused) {
        // Starts at 0, the value the check rejects, so a run that never started cannot count as a
        // refusal.
        int status = 0;
        run(arguments, "", &status);
        EXPECT_NE(status, 0) << arguments;
    }
}

}  // namespace
