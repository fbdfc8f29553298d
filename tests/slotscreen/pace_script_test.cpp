// The real game on machine 1, played by scripts, each run in a fresh data directory
// with a fixed seed: autoplay 10 counts down to 0, turbo pays what the normal pace pays,
// a slam-stop and a skipped show pay what the full show pays, and Space spins. Runs are
// compared by their dumps (the labels a player reads).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// The text and visibility of every named node, one map per `dump` of the script.
struct Dump {
    std::map<std::string, std::string> text;
    std::map<std::string, bool> visible;
};

std::string field(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\":";
    const size_t at = line.find(marker);
    if (at == std::string::npos) return {};
    size_t from = at + marker.size();
    if (line[from] == '"') {
        const size_t end = line.find('"', from + 1);
        return line.substr(from + 1, end - from - 1);
    }
    const size_t end = line.find_first_of(",}", from);
    return line.substr(from, end - from);
}

std::vector<Dump> play(const std::string& script, int seed) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("script.txt")) << script;
    const std::string command = std::string(QUILL_HOST_BINARY) + " --headless --slot 1 --seed " + std::to_string(seed) +
                                " --data-dir " + dir.file("data") + " --script " + dir.file("script.txt") +
                                " 2>/dev/null";
    std::vector<Dump> dumps;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return dumps;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out)) {
        const std::string line(buffer);
        if (line.rfind("{\"depth\":", 0) != 0) continue;
        if (field(line, "depth") == "0") dumps.emplace_back();
        if (dumps.empty()) continue;
        const std::string name = field(line, "name");
        if (name.empty() || dumps.back().text.count(name)) continue;  // the first of a name
        dumps.back().text[name] = field(line, "text");
        dumps.back().visible[name] = field(line, "visible") == "true";
    }
    EXPECT_EQ(pclose(out), 0) << script;
    return dumps;
}

constexpr int kTenSpinSeed = 13;  // ten spins without a chest or a tip to answer
constexpr int kCascadeSeed = 6;   // the first spin wins and cascades

TEST(PaceScripts, AutoplayTenCountsDownToZeroAndTurboPaysWhatTheNormalPacePays) {
    // Both runs press at the same frames: the turbo tap's two frames are waited here.
    const auto normal =
        play("wait 2\nwait 0.034\ntap autoplay\ntap autoplay10\nwait 25\ndump\nwait 35\ndump\n", kTenSpinSeed);
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_NE(normal[0].text.at("autoplayLeft"), "0") << "25 seconds are not enough at the normal pace";
    EXPECT_TRUE(normal[0].visible.at("autoplayBadge"));
    EXPECT_EQ(normal[1].text.at("autoplayLeft"), "0");
    EXPECT_FALSE(normal[1].visible.at("autoplayBadge"));
    EXPECT_NE(normal[1].text.at("coinBalance"), "6000") << "ten spins moved coins";

    const auto turbo = play("wait 2\ntap turbo\ntap autoplay\ntap autoplay10\nwait 25\ndump\n", kTenSpinSeed);
    ASSERT_EQ(turbo.size(), 1u);
    EXPECT_EQ(turbo[0].text.at("autoplayLeft"), "0") << "turbo plays the ten in a third of the time";
    for (const char* label : {"coinBalance", "gemBalance", "level", "winAmount"})
        EXPECT_EQ(turbo[0].text.at(label), normal[1].text.at(label)) << label;
}

TEST(PaceScripts, ASlamStopAndASkippedShowPayWhatTheWholeShowPays) {
    const auto show = play("wait 2\ntap spin\nwait 15.6\ndump\n", kCascadeSeed);
    const auto slam = play("wait 2\ntap spin\nwait 0.3\ntap spin\nwait 15\ndump\n", kCascadeSeed);
    const auto skip = play("wait 2\ntap spin\nwait 0.3\ntap spin\nwait 0.3\ntap spin\nwait 15\ndump\n", kCascadeSeed);
    ASSERT_EQ(show.size(), 1u);
    ASSERT_EQ(slam.size(), 1u);
    ASSERT_EQ(skip.size(), 1u);
    ASSERT_NE(show[0].text.at("winAmount"), "0") << "the seed's first spin wins";
    for (const char* label : {"coinBalance", "winAmount", "level"}) {
        EXPECT_EQ(slam[0].text.at(label), show[0].text.at(label)) << label;
        EXPECT_EQ(skip[0].text.at(label), show[0].text.at(label)) << label;
    }
}

TEST(PaceScripts, SpaceSpins) {
    const auto run = play("wait 2\nkey space\nwait 0.2\ndump\n", kCascadeSeed);
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].text.at("coinBalance"), "5900") << "the bet of the first spin is charged";
}

}  // namespace
