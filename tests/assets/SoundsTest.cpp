// Every sound decodes with the mixer the game plays it with, lasts a sane time, and
// peaks below full scale (the generator normalises to -1 dBFS).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/assets/GeneratedTree.h"

namespace fs = std::filesystem;
using assettests::GeneratedTree;

namespace {

// Opens the mixer once for the whole suite and keeps the outcome in ready_. SetUpTestSuite asserts
// nothing itself, so each test asserts ready_ before it loads a sound.
class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SDL picks its audio driver during SDL_Init, so the variable has to be set first; the
        // dummy driver needs no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ready_ = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) == 0;
        Mix_Init(MIX_INIT_MP3);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    static std::vector<fs::path> soundsWith(const std::string& ext) {
        auto files = GeneratedTree::filesWith(GeneratedTree::shared().appDir(), {ext});
        for (const auto& machine : GeneratedTree::shared().machines()) {
            auto more = GeneratedTree::filesWith(machine.unpacked, {ext});
            files.insert(files.end(), more.begin(), more.end());
        }
        return files;
    }
    static inline bool ready_ = false;
};

// The largest sample of a 16-bit PCM WAV file, or -1 when it is not one.
int peakOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t data = bytes.find("data");
    if (bytes.compare(0, 4, "RIFF") != 0 || data == std::string::npos) return -1;
    int peak = 0;
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        // Each byte passes through uint8_t because a signed char would spread its sign over the
        // high byte: FF 7F must give 32767, not -1.
        int16_t s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        // Widened to int before abs, so -32768 counts as 32768.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

}  // namespace

TEST_F(Sounds, EffectsDecodeLastASaneTimeAndDoNotClip) {
    ASSERT_TRUE(ready_) << Mix_GetError();
    auto files = soundsWith(".wav");
    EXPECT_GT(files.size(), 80u);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    for (const auto& path : files) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
        // The mixer has converted the chunk to the output format, so alen counts output bytes at
        // two per sample: at 44100 Hz mono, 88200 bytes last one second.
        double seconds = double(chunk->alen) / (frequency * channels * 2);
        EXPECT_GT(seconds, 0.03) << path;
        EXPECT_LT(seconds, 6.0) << path;
        Mix_FreeChunk(chunk);
        int peak = peakOf(path);
        // A peak of -1 dBFS is about 29200 and falls between the two bounds. The -1 that peakOf
        // returns for another format fails here too.
        EXPECT_GT(peak, 8000) << path << " is nearly silent";
        EXPECT_LT(peak, 32000) << path << " clips";
    }
}

TEST_F(Sounds, MusicLoopsDecodeAndLastLongEnoughToLoop) {
    ASSERT_TRUE(ready_) << Mix_GetError();
    auto files = soundsWith(".mp3");
    EXPECT_EQ(files.size(), 3u + GeneratedTree::shared().machines().size());
    for (const auto& path : files) {
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ASSERT_NE(music, nullptr) << path << ": " << Mix_GetError();
        // SDL_mixer answers -1 when it can not tell the duration, which fails the lower bound.
        double seconds = Mix_MusicDuration(music);
        EXPECT_GT(seconds, 8.0) << path;
        EXPECT_LT(seconds, 90.0) << path;
        Mix_FreeMusic(music);
    }
}
