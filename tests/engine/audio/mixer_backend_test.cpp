// The SDL2_mixer backend on SDL's dummy audio driver: real decoding and mixing state,
// no sound card needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "engine/audio/SdlMixerAudioBackend.h"
#include "tests/support/TempDir.h"

namespace {

// One second of a quiet 440 Hz tone, 16-bit mono PCM.
void writeWav(const std::string& path) {
    // The sample count equals the rate, so the tone lasts one second: 22050 samples of 2 bytes,
    // 44100 bytes of sound data.
    const uint32_t rate = 22050, samples = rate;
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian and these helpers write the machine's own byte order, so the
    // two agree on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining headers plus
    // 44100 of samples gives 44136.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    // Format chunk in its fixed order: chunk length 16, PCM, one channel, sample rate, bytes per
    // second, bytes per frame, bits per sample.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out << "data";
    u32(samples * 2);
    // The sign flips every 25 samples, so a square wave repeats every 50: 22050 / 50 is 441 Hz.
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * ((i / 25) % 2 ? 1 : -1))));
}

class MixerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before open(), because SDL picks its audio driver from the environment when
        // audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = engine::SdlMixerAudioBackend::open();
        // A skip in SetUp keeps the test body from running, so the bodies can use mixer without a
        // null check.
        if (!mixer) GTEST_SKIP() << "no audio driver at all";
        writeWav(dir.file("tone.wav"));
    }
    testsupport::TempDir dir;
    // Declared after dir, so the mixer is destroyed first, while the file it may be playing still
    // exists.
    std::unique_ptr<engine::SdlMixerAudioBackend> mixer;
};

TEST_F(MixerBackendTest, LoopingMusicPausesResumesAndStops) {
    EXPECT_FALSE(mixer->isMusicPlaying());
    // Looping keeps the one-second tone from running out between the checks below.
    mixer->playMusic(dir.file("tone.wav"), true, 0.5f);
    EXPECT_TRUE(mixer->isMusicPlaying());
    mixer->pauseMusic();
    EXPECT_FALSE(mixer->isMusicPlaying());
    mixer->resumeMusic();
    EXPECT_TRUE(mixer->isMusicPlaying());
    mixer->stopMusic();
    EXPECT_FALSE(mixer->isMusicPlaying());
}

TEST_F(MixerBackendTest, MissingFilesAreLoggedNotFatal) {
    mixer->playMusic(dir.file("absent.mp3"), true, 1);
    EXPECT_FALSE(mixer->isMusicPlaying());
    mixer->playEffect(dir.file("absent.wav"), 1);
    mixer->playEffect(dir.file("tone.wav"), 0.3f);  // a real effect still plays afterwards
    mixer->setEffectsVolume(0.2f);
    mixer->stopAllEffects();
}

}  // namespace
