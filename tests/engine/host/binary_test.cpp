// The quillreels program as a player starts it, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/SdlTextureFactory.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the program through the shell and returns its exit code, or -1 when the status says it did
// not exit normally. The output is thrown away, so a test that reads what the program prints has
// to build its own command. The arguments are pasted in unquoted and the shell splits them at
// spaces.
int runHost(const std::string& arguments) {
    std::string command = std::string(QUILL_HOST_BINARY) + " " + arguments + " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself: on Linux an exit code of 2
    // arrives as 512, which WEXITSTATUS turns back into 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostBinaryTest, AHeadlessRunWritesANonBlankScreenshot) {
    testsupport::TempDir dir;
    std::string shot = dir.file("out.png");
    ASSERT_EQ(runHost("--headless --data-dir " + dir.file("data") + " --seconds 2 --screenshot " + shot), 0);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(engine::SdlTextureFactory::decodeImage(shot, w, h, rgba));
    EXPECT_EQ(w, 1136);
    EXPECT_EQ(h, 640);
    size_t distinct = 0;
    // Pixel 0 is the reference, so the walk starts at byte 4, the second pixel. Alpha is left out
    // of the comparison.
    for (size_t i = 4; i < rgba.size(); i += 4)
        if (rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2]) ++distinct;
    // 1136 x 640 is 727040 pixels, or 2908160 bytes; a fortieth of the bytes is 72704, a tenth of
    // the pixels.
    EXPECT_GT(distinct, rgba.size() / 40);  // well over 10 % of the pixels differ from the first
}

TEST(HostBinaryTest, ABadScriptOrOptionFailsWithANonZeroExit) {
    testsupport::TempDir dir;
    // The two scripts fail at different stages: "fly" is no command, so parsing refuses it, while
    // "tap no.such.node" is well formed and fails only once the script runs and finds no such
    // node.
    std::ofstream(dir.file("bad.txt")) << "wait 0.1\nfly away\n";
    std::ofstream(dir.file("hidden.txt")) << "tap no.such.node\n";
    EXPECT_NE(runHost("--headless --data-dir " + dir.file("data") + " --script " + dir.file("bad.txt")), 0);
    EXPECT_NE(runHost("--headless --data-dir " + dir.file("data") + " --script " + dir.file("hidden.txt")), 0);
    EXPECT_NE(runHost("--no-such-option"), 0);
    EXPECT_EQ(runHost("--help"), 0);
    EXPECT_EQ(runHost("--version"), 0);
}

// The settings file's text, where the game keeps the servers it was pointed at.
std::string readAll(const std::string& path) {
    // A file that cannot be opened gives an empty string, so a caller's search for expected text
    // fails instead of the read.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HostBinaryTest, ARelativeCertificateFileIsStoredAbsoluteAndAMissingOneIsRefused) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("certs"));
    std::ofstream(dir.file("certs/ca.pem")) << "-----BEGIN CERTIFICATE-----\n";
    // Started from the temporary folder with a path relative to it, as scripts/play.sh does.
    const std::string start = "cd " + dir.str() + " && " + std::string(QUILL_HOST_BINARY) + " --headless --data-dir " +
                              dir.file("data") + " --seconds 0 --ca-file ";
    // runHost puts the program first in its command; here a cd has to come before it, in the same
    // shell, for the relative path to mean anything.
    auto run = [](const std::string& command) {
        const int status = std::system((command + " > /dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run(start + "certs/ca.pem"), 0);
    const std::string settings = readAll(dir.file("data/Settings.plist"));
    // canonical also resolves symbolic links, so the stored path is expected in its resolved form
    // even when the temporary folder is reached through a link.
    const std::string absolute = std::filesystem::canonical(dir.file("certs/ca.pem")).string();
    EXPECT_NE(settings.find("<string>" + absolute + "</string>"), std::string::npos)
        << "the stored path must serve a start from any folder:\n"
        << settings;
    EXPECT_EQ(settings.find("<string>certs/ca.pem</string>"), std::string::npos);

    // This start uses the same data folder as the first, so the settings written then are still
    // there to be compared.
    EXPECT_EQ(run(start + "certs/missing.pem"), 2) << "a certificate file that is not there is an error";
    EXPECT_NE(readAll(dir.file("data/Settings.plist")).find(absolute), std::string::npos) << "and changes nothing";
}

// The text of the first node of that name in a dump.
std::string dumpedText(const std::string& dump, const std::string& name, size_t from = 0) {
    // A dump has one node per line, so the text counts only if it begins before the line's end;
    // otherwise it belongs to a later node. The 8 is the length of the key with its quotes and
    // colon. On a last line without a newline, end is npos and the text is still accepted.
    // Bracketed answers stand for a missing node or text, so a failed comparison says which it
    // was.
    const size_t at = dump.find("\"name\":\"" + name + "\"", from);
    if (at == std::string::npos) return "<no " + name + ">";
    const size_t text = dump.find("\"text\":\"", at);
    const size_t end = dump.find('\n', at);
    if (text == std::string::npos || text > end) return "<no text>";
    return dump.substr(text + 8, dump.find('"', text + 8) - text - 8);
}

TEST(HostBinaryTest, TheInGamePurchaseQuestionConfirmsAndCancelsThroughAScript) {
    testsupport::TempDir dir;
    // Cancel, the back key, then Buy; a dump after each answer shows the balance.
    std::ofstream(dir.file("buy.txt")) << "wait 1\n"
                                          "tap buyCoins\nwait 0.6\n"
                                          "tap buyCoins5\nwait 0.7\ntap storeQuestionNo\nwait 0.3\ndump\n"
                                          "tap buyCoins5\nwait 0.7\nkey back\nwait 0.3\ndump\n"
                                          "tap buyCoins5\nwait 0.7\ntap storeQuestionYes\nwait 0.3\ndump\n";
    // Standard output is kept, since the dumps are printed there, and the error stream is dropped
    // so that no message mixes with them.
    const std::string command = std::string(QUILL_HOST_BINARY) + " --headless --store ask --data-dir " +
                                dir.file("data") + " --script " + dir.file("buy.txt") + " > " + dir.file("dump.txt") +
                                " 2> /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the script stopped";
    const std::string dump = readAll(dir.file("dump.txt"));
    // Each dump starts with the scene, at depth 0.
    std::vector<size_t> dumps;
    // Searching on from at + 1 steps past the match just found; without it the loop would find the
    // same scene forever.
    for (size_t at = dump.find("{\"depth\":0,"); at != std::string::npos; at = dump.find("{\"depth\":0,", at + 1))
        dumps.push_back(at);
    ASSERT_EQ(dumps.size(), 3u);
    // The two refusals come before the purchase, so 6000 must hold twice and 8200 can only come
    // from a single grant of 2200.
    EXPECT_EQ(dumpedText(dump, "coinBalance", dumps[0]), "6000") << "Cancel buys nothing";
    EXPECT_EQ(dumpedText(dump, "coinBalance", dumps[1]), "6000") << "the back key is Cancel too";
    EXPECT_EQ(dumpedText(dump, "coinBalance", dumps[2]), "8200") << "Buy grants the 2200 coins of the pack";
    EXPECT_EQ(dumpedText(dump, "grantToastText", dumps[2]), "+2200 coins");
    EXPECT_EQ(dump.find("\"name\":\"storeQuestion\""), std::string::npos) << "no question left on screen";
}

}  // namespace
