// What the game asks of the sound layer, checked through the silent backend's record.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/FileUtils.h"
#include "tests/support/TempDir.h"

namespace {

using engine::AudioEngine;
using engine::SilentAudioBackend;
using Kind = SilentAudioBackend::Kind;

// Sends play, pause, stop and volume calls to the shared AudioEngine and compares them with the
// events a SilentAudioBackend has recorded. Setup builds a small resource directory, puts both
// volumes at 1, installs a new backend and empties its record, so each test starts from a known
// state. The engine object outlives the single test, which is why a setting changed in one test
// can reach the next unless it is put back.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "iPhone");
        // The file only has to exist for the name to resolve. Nothing here decodes the sound.
        std::ofstream(dir.file("iPhone/button.wav")) << "RIFF";
        engine::FileUtils::shared().setResourceRoot(dir.path().string());
        engine::FileUtils::shared().setSearchPaths({"iPhone"});
        auto backend = std::make_unique<SilentAudioBackend>();
        // The pointer must be taken before the move, which leaves the local unique_ptr empty. It
        // is good only while this backend stays installed.
        silent = backend.get();
        audio.setEffectsVolume(1);
        audio.setBackgroundMusicVolume(1);
        audio.setBackend(std::move(backend));
        // Installing a backend sends it both volumes, and those two events would otherwise head
        // each expected list.
        silent->clear();
    }
    void TearDown() override { audio.setBackend(nullptr); }

    testsupport::TempDir dir;
    AudioEngine& audio = AudioEngine::shared();
    SilentAudioBackend* silent = nullptr;
};

TEST_F(AudioEngineTest, EffectsResolveThroughTheResourceSearchPathAndCarryTheVolume) {
    audio.setEffectsVolume(0.25f);
    audio.playEffect("button.wav");
    audio.playEffect("missing.wav");  // unresolved names pass through as they are
    audio.stopAllEffects();

    std::vector<SilentAudioBackend::Event> expected{
        {Kind::EffectsVolume, "", 0.25f},
        {Kind::PlayEffect, dir.file("iPhone/button.wav"), 0.25f},
        {Kind::PlayEffect, "missing.wav", 0.25f},
        {Kind::StopAllEffects, "", 0},
    };
    EXPECT_EQ(silent->events(), expected);
}

TEST_F(AudioEngineTest, MusicPlaysPausesResumesAndStops) {
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("theme.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Resuming after a stop must not bring the track back.
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    auto plays = silent->eventsOf(Kind::PlayMusic);
    // Neither resume may count as a new play, so the whole sequence holds a single one. It loops,
    // as the call did not say otherwise.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(silent->eventsOf(Kind::PauseMusic).size(), 1u);
    EXPECT_EQ(silent->eventsOf(Kind::StopMusic).size(), 1u);
}

TEST_F(AudioEngineTest, VolumesAreClampedAndHandedToALaterBackend) {
    struct Case {
        float asked, kept;
    };
    // Volumes are kept within 0 to 1: -0.5 becomes 0, 3 becomes 1, and 0.4 stays.
    for (Case c : {Case{-0.5f, 0}, Case{0.4f, 0.4f}, Case{3, 1}}) {
        audio.setBackgroundMusicVolume(c.asked);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), c.kept) << c.asked;
        audio.setEffectsVolume(c.asked);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), c.kept) << c.asked;
    }
    // Two different values, so that a mix-up between effects and music would show in the new
    // backend.
    audio.setEffectsVolume(0.3f);
    audio.setBackgroundMusicVolume(0.6f);

    auto next = std::make_unique<SilentAudioBackend>();
    SilentAudioBackend* later = next.get();
    audio.setBackend(std::move(next));
    std::vector<SilentAudioBackend::Event> expected{{Kind::EffectsVolume, "", 0.3f}, {Kind::MusicVolume, "", 0.6f}};
    EXPECT_EQ(later->events(), expected);
    audio.playBackgroundMusic("theme.mp3", false);
    // The play event carries the music volume of 0.6, not the effects volume of 0.3.
    EXPECT_FLOAT_EQ(later->events().back().volume, 0.6f);
    EXPECT_FALSE(later->events().back().loop);
}

}  // namespace

TEST_F(AudioEngineTest, HeldRepeatsSoundEachEffectOnceUntilReleased) {
    std::ofstream(dir.file("iPhone/reel_down.wav")) << "RIFF";
    audio.setHoldRepeatedEffects(true);
    for (int reel = 0; reel < 5; ++reel) audio.playEffect("reel_down.wav");
    audio.playEffect("button.wav");
    audio.playEffect(dir.file("iPhone/button.wav"));  // the same file by its full path
    // Seven plays leave two events, one per file. The short name and the full path of the button
    // count as the same sound, so repeats are matched on the resolved path.
    EXPECT_EQ(silent->eventsOf(Kind::PlayEffect).size(), 2u);

    audio.setHoldRepeatedEffects(false);
    audio.playEffect("reel_down.wav");
    audio.playEffect("reel_down.wav");
    // Both plays after the release sound, 2 + 2 = 4, though this file was already heard during the
    // hold.
    EXPECT_EQ(silent->eventsOf(Kind::PlayEffect).size(), 4u) << "released: every play sounds";

    audio.setHoldRepeatedEffects(true);
    audio.playEffect("reel_down.wav");
    // One more event makes 5: the new hold has forgotten what the earlier one let through.
    EXPECT_EQ(silent->eventsOf(Kind::PlayEffect).size(), 5u) << "a new hold starts afresh";
    // Releases the hold on the shared engine, which would otherwise still be in force for whatever
    // test runs next.
    audio.setHoldRepeatedEffects(false);
}
