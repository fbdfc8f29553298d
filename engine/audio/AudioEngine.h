#pragma once
// Sound effects and one background music track. Names resolve through
// FileUtils::fullPathForFilename; volumes are clamped to 0..1 and kept here, so a
// backend installed later starts at the volumes the game already chose.
// The silent backend is installed until the host sets another.
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine& shared();

    // Replaces the backend (nullptr installs a fresh silent one) and hands it the volumes.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    void playEffect(const std::string& file);
    void stopAllEffects();
    // While held, an effect already played since the hold began is not played again:
    // game time that runs ahead at once (a slam-stop) sounds each thing once instead
    // of all its repeats on top of each other.
    void setHoldRepeatedEffects(bool hold);
    bool getHoldRepeatedEffects() const { return holdRepeats_; }
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }

    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
    float effectsVolume_ = 1;
    float musicVolume_ = 1;
    bool holdRepeats_ = false;
    std::unordered_set<std::string> playedWhileHeld_;
};

}  // namespace engine
