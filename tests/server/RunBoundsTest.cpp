// The run bounds: read from the Lucky Mode configuration the game ships with, the
// arithmetic of the bet bound, and the win multiple against what the simulator
// derives from the game's rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "server/QuillServer.h"
#include "server/RunBounds.h"
#include "tests/support/TempDir.h"

namespace {

using quillserver::RunBounds;

TEST(RunBounds, ComeFromTheLuckyModeConfiguration) {
    std::optional<RunBounds> bounds = RunBounds::load(QUILL_TEST_MATCH_MODE_DATA);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->largestBetPerSpin(), 10 * 20) << "the last bet of the table on every line";
    EXPECT_EQ(bounds->runSeconds(), 180);

    testsupport::TempDir dir;
    const std::string broken[] = {
        "",
        "<plist version=\"1.0\"><dict/></plist>",
        "<plist version=\"1.0\"><dict><key>MatchMode</key><dict><key>line</key><string>20</string>"
        "<key>MatchModeTime</key><string>180</string></dict></dict></plist>",
        "<plist version=\"1.0\"><dict><key>MatchMode</key><dict><key>bet</key><array><string>5</string></array>"
        "<key>line</key><string>20</string><key>MatchModeTime</key><string>0</string></dict></dict></plist>",
    };
    for (const std::string& text : broken) {
        std::ofstream(dir.file("m.plist")) << text;
        EXPECT_FALSE(RunBounds::load(dir.file("m.plist"))) << text;
    }
    EXPECT_FALSE(RunBounds::load(dir.file("missing.plist")));
}

TEST(RunBounds, TheBetAllowsTheLargestBetOncePerShortestCycle) {
    const RunBounds bounds(200, 180, 2.4, 1000);
    struct Case {
        long long age, largest;
    };
    // (age + 30 s for the ticket's request) / 2.4 s, whole, plus the first spin.
    for (const Case& c : {Case{0, 200 * 13}, Case{175, 200 * 86}, Case{180, 200 * 88}, Case{3600, 200 * 1513}}) {
        EXPECT_EQ(bounds.largestBet(c.age), c.largest) << c.age;
    }
    struct Verdict {
        long long age, bet, win;
        RunBounds::Verdict verdict;
    };
    for (const Verdict& v :
         {Verdict{180, 17600, 17600 * 1000, RunBounds::Verdict::Accepted},
          Verdict{180, 17601, 0, RunBounds::Verdict::BetTooHigh},
          Verdict{180, 200, 200 * 1000 + 1, RunBounds::Verdict::WinTooHigh},
          Verdict{174, 200, 0, RunBounds::Verdict::Early}, Verdict{175, 200, 0, RunBounds::Verdict::Accepted},
          Verdict{RunBounds::kPaymentWindowSeconds + 1, 200, 0, RunBounds::Verdict::Expired}}) {
        EXPECT_EQ(bounds.check(v.age, v.bet, v.win), v.verdict) << v.age << " " << v.bet << " " << v.win;
    }
    // The multiple of the real bound is far outside 64 bits when multiplied out.
    const RunBounds real(200, 180, 2.4, RunBounds::kDefaultRunWinMultiple);
    EXPECT_EQ(real.check(180, 999999999999999, 999999999999999), RunBounds::Verdict::BetTooHigh);
    EXPECT_EQ(real.check(180, 1000, 999999999999999), RunBounds::Verdict::Accepted);
}

TEST(RunBounds, TheServersWinMultipleCoversWhatTheSimulatorDerives) {
    // A short simulation (the full figure in server/README.md takes 10^7 paid spins):
    // the derived multiple moves little with the number of spins.
    const std::string command = std::string(QUILLREELS_SLOTSIM_BINARY) +
                                " luckybound --spins 200000 --threads 2 --shortest-spin " +
                                std::to_string(RunBounds::kDefaultShortestSpinSeconds) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) output += line;
    ASSERT_EQ(pclose(pipe), 0) << output;
    const size_t at = output.find("run-win multiple");
    ASSERT_NE(at, std::string::npos) << output;
    const double derived = std::strtod(output.c_str() + output.find_first_not_of(' ', at + 16), nullptr);
    EXPECT_GT(derived, 1e6) << output;
    EXPECT_LE(derived, RunBounds::kDefaultRunWinMultiple) << output;
    EXPECT_NE(output.find("largest bet per spin  10 x 20 lines = 200"), std::string::npos) << output;
}

}  // namespace
