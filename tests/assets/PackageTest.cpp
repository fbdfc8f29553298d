// Packages are byte-for-byte repeatable (so their digests in the slot list stay put
// from build to build), and the music loops have the length their bars give.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/support/TempDir.h"
#include "tools/assetgen/FileDigest.h"
#include "tools/assetgen/MusicSynth.h"
#include "tools/assetgen/ZipWriter.h"

TEST(ZipWriter, TheSameFilesGiveTheSameBytes) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("a.plist")) << "<plist/>";
    std::ofstream(dir.file("b.png")) << std::string(1000, 'x');
    std::vector<std::filesystem::path> files = {dir.file("a.plist"), dir.file("b.png")};
    ASSERT_TRUE(assetgen::ZipWriter::write(dir.file("one.zip"), files));
    ASSERT_TRUE(assetgen::ZipWriter::write(dir.file("two.zip"), files));
    std::string md5 = assetgen::fileMd5(dir.file("one.zip"));
    EXPECT_EQ(md5.size(), 32u);
    EXPECT_EQ(md5, assetgen::fileMd5(dir.file("two.zip")));
}

TEST(ZipWriter, AMissingFileLeavesNoHalfPackage) {
    testsupport::TempDir dir;
    EXPECT_FALSE(assetgen::ZipWriter::write(dir.file("p.zip"), {dir.file("missing.png")}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("p.zip")));
}

TEST(FileDigest, KnownDigestAndUnreadableFile) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("abc")) << "abc";
    EXPECT_EQ(assetgen::fileMd5(dir.file("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(assetgen::fileMd5(dir.file("nothing")), "");
}

TEST(MusicSynth, LoopLastsItsBarsAndPeaksAtMinusOneDecibel) {
    auto samples = assetgen::MusicSynth::render({{"TEMPO", "120"}, {"BARS", "2"}, {"SEED", "4"}});
    EXPECT_EQ(samples.size(), 4u * 44100u);  // two bars of four beats at two beats a second
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.891f, 0.001f);
    auto again = assetgen::MusicSynth::render({{"TEMPO", "120"}, {"BARS", "2"}, {"SEED", "4"}});
    EXPECT_EQ(samples, again) << "a seed gives the same tune every build";
}
