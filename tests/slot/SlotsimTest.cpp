// The simulator as a player of the balance would run it: grids in, verdicts out;
// simulations that repeat for a seed and a thread count; clear refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

std::string run(const std::string& arguments, const std::string& input, int* status) {
    testsupport::TempDir dir;
    const std::string inputFile = dir.file("in.txt");
    std::ofstream(inputFile) << input;
    const std::string command = std::string(SLOTSIM_PATH) + " " + arguments + " < " + inputFile + " 2>/dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int code = ::pclose(pipe);
    *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return output;
}

// Everything but the timing fields, which differ from run to run.
std::string withoutTiming(std::string json) {
    return json.substr(0, json.find("\"seconds\""));
}

TEST(Slotsim, EvalPrintsOneVerdictPerGrid) {
    int status = -1;
    const std::string out = run("eval",
                                "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                "200 1 2 200 3 4 200 5 6 1 2 3 4 5 6\n"
                                "\n"
                                "1 2 3\n",
                                &status);
    EXPECT_EQ(status, 1) << "one line was not a grid";
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u);
    // Fifteen wilds: every line pays five wilds (7500 a line in the shipped pay table).
    EXPECT_EQ(lines[0].rfind("{\"winType\":2,\"winCoins\":150000,\"isWinCoins\":true,\"isWinBonus\":false,"
                             "\"isWinScatter\":false,\"numOfScatter\":0,\"winBonusLine\":0,\"lines\":[{\"lineID\":1,"
                             "\"winSymbolID\":0,\"numOfWinSymbol\":5,\"winCoins\":7500,\"winType\":0}",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1], "{\"winType\":2,\"winCoins\":0,\"isWinCoins\":false,\"isWinBonus\":false,\"isWinScatter\":true,"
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
    EXPECT_NE(withoutTiming(a), withoutTiming(c));
    EXPECT_NE(a.find("\"spins\":20000"), std::string::npos);
    EXPECT_NE(a.find("\"rtp\":"), std::string::npos);
    EXPECT_NE(a.find("\"winBands\":["), std::string::npos);
}

TEST(Slotsim, SimulationWritesItsPlot) {
    testsupport::TempDir dir;
    int status = -1;
    const std::string text = run("simulate --spins 5000 --lucky --plot " + dir.file("wins.svg"), "", &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(text.find("Lucky Mode"), std::string::npos);
    std::ifstream svg(dir.file("wins.svg"));
    std::string content((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.rfind("<svg", 0), 0u);
    EXPECT_NE(content.find("3-5x"), std::string::npos);
}

TEST(Slotsim, RefusesWhatItCannotRun) {
    const char* const refused[] = {"simulate", "simulate --spins 0", "simulate --spins ten",
                                   "simulate --spins 10 --bet-index 99", "simulate --spins 10 --threads 0",
                                   "eval --config /nonexistent/Slot1Data.plist", "juggle"};
    for (const char* arguments : refused) {
        int status = 0;
        run(arguments, "", &status);
        EXPECT_NE(status, 0) << arguments;
    }
}

}  // namespace
