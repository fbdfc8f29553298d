// Packages and sounds are byte-for-byte repeatable (so digests in the slot list stay put
// from build to build), and the music loops have the length their bars give.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/support/TempDir.h"
#include "tools/assetgen/FileDigest.h"
#include "tools/assetgen/MusicSynth.h"
#include "tools/assetgen/ProgramRunner.h"
#include "tools/assetgen/SoundMaker.h"
#include "tools/assetgen/ZipWriter.h"

TEST(ZipWriter, TheSameFilesGiveTheSameBytes) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("a.plist")) << "<plist/>";
    std::ofstream(dir.file("b.png")) << std::string(1000, 'x');
    std::vector<std::filesystem::path> files = {dir.file("a.plist"), dir.file("b.png")};
    ASSERT_TRUE(assetgen::ZipWriter::write(dir.file("one.zip"), files));
    ASSERT_TRUE(assetgen::ZipWriter::write(dir.file("two.zip"), files));
    std::string md5 = assetgen::fileMd5(dir.file("one.zip"));
    // fileMd5 gives an empty string for a file it cannot read, and two empty strings would compare
    // equal below. The length check makes sure a real digest is being compared.
    EXPECT_EQ(md5.size(), 32u);
    EXPECT_EQ(md5, assetgen::fileMd5(dir.file("two.zip")));
}

TEST(ZipWriter, AMissingFileLeavesNoHalfPackage) {
    testsupport::TempDir dir;
    EXPECT_FALSE(assetgen::ZipWriter::write(dir.file("p.zip"), {dir.file("missing.png")}));
    // The return value is not enough: a partial zip left on disk could later be taken for a
    // finished package.
    EXPECT_FALSE(std::filesystem::exists(dir.file("p.zip")));
}

TEST(FileDigest, KnownDigestAndUnreadableFile) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("abc")) << "abc";
    // This is the well-known MD5 of the three bytes "abc". The stream writes no newline, which
    // would change the digest.
    EXPECT_EQ(assetgen::fileMd5(dir.file("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(assetgen::fileMd5(dir.file("nothing")), "");
}

TEST(MusicSynth, LoopLastsItsBarsAndPeaksAtMinusOneDecibel) {
    auto samples = assetgen::MusicSynth::render({{"TEMPO", "120"}, {"BARS", "2"}, {"SEED", "4"}});
    // Eight beats at 120 a minute last 4 seconds, and 4 x 44100 gives 176400 samples, one value
    // per instant. A loop even slightly longer or shorter would drift from its bars.
    EXPECT_EQ(samples.size(), 4u * 44100u);  // two bars of four beats at two beats a second
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    // Minus one decibel is 10^(-1/20), about 0.891 of full scale.
    EXPECT_NEAR(peak, 0.891f, 0.001f);
    auto again = assetgen::MusicSynth::render({{"TEMPO", "120"}, {"BARS", "2"}, {"SEED", "4"}});
    EXPECT_EQ(samples, again) << "a seed gives the same tune every build";
}

TEST(SoundMaker, RecipesAreRepeatableAndEndBelowFullScale) {
    // The recipes need the external sox program, so a machine without it skips the test instead of
    // failing it.
    if (!assetgen::ProgramRunner::available("sox")) GTEST_SKIP() << "sox is not installed";
    testsupport::TempDir dir;
    assetgen::SoundMaker maker(dir.path());
    // Noise and a pitch shift: the two things that made builds differ and peaks clip.
    const std::string recipe = "synth 0.3 whitenoise highpass 800 && synth 0.3 sine 200 => pitch 300";
    ASSERT_TRUE(maker.makeEffect(recipe, dir.file("a.wav")));
    // The same maker runs the same recipe twice, so noise drawn from a changing seed would show as
    // a different digest.
    ASSERT_TRUE(maker.makeEffect(recipe, dir.file("b.wav")));
    EXPECT_EQ(assetgen::fileMd5(dir.file("a.wav")), assetgen::fileMd5(dir.file("b.wav")));
    std::ifstream in(dir.file("a.wav"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    int peak = 0;
    // In a WAV file the "data" tag is followed by a four-byte length, so samples start 8 bytes
    // after the tag. The i + 1 bound keeps a lone last byte from being read as half a sample.
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        // Samples are 16-bit little-endian: bytes 34 12 (hex) give 0x1234, or 4660. Going through
        // uint8_t matters, because a low byte of 0x80 or more held in a signed char would be
        // sign-extended and overwrite the high byte.
        int16_t s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    // Full scale is 32767, and 0.8913 of it is about 29204. The band from 29000 to 29300 leaves
    // room for rounding, while a peak that is clipped or left unscaled falls outside it.
    EXPECT_LE(peak, 29300) << "the peak should sit at -1 dBFS (29204)";
    EXPECT_GE(peak, 29000);
}

TEST(SoundMaker, ABrokenRecipeFails) {
    if (!assetgen::ProgramRunner::available("sox")) GTEST_SKIP() << "sox is not installed";
    testsupport::TempDir dir;
    EXPECT_FALSE(assetgen::SoundMaker(dir.path()).makeEffect("synth 0.1 nosuchwave 440", dir.file("x.wav")));
}
