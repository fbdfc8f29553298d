// The quillreels program as a player starts it, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/render/SdlTextureFactory.h"
#include "tests/support/TempDir.h"

namespace {

int runHost(const std::string& arguments) {
    std::string command = std::string(QUILL_HOST_BINARY) + " " + arguments + " > /dev/null 2>&1";
    int status = std::system(command.c_str());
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
    for (size_t i = 4; i < rgba.size(); i += 4)
        if (rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2]) ++distinct;
    EXPECT_GT(distinct, rgba.size() / 40);  // well over 10 % of the pixels differ from the first
}

TEST(HostBinaryTest, ABadScriptOrOptionFailsWithANonZeroExit) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("bad.txt")) << "wait 0.1\nfly away\n";
    std::ofstream(dir.file("hidden.txt")) << "tap no.such.node\n";
    EXPECT_NE(runHost("--headless --data-dir " + dir.file("data") + " --script " + dir.file("bad.txt")), 0);
    EXPECT_NE(runHost("--headless --data-dir " + dir.file("data") + " --script " + dir.file("hidden.txt")), 0);
    EXPECT_NE(runHost("--no-such-option"), 0);
    EXPECT_EQ(runHost("--help"), 0);
    EXPECT_EQ(runHost("--version"), 0);
}

}  // namespace
