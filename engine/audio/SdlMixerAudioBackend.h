#pragma once
// The sound card through SDL2_mixer: WAV effects on the mixer's channels (each file
// decoded once and kept), one music stream (MP3 or WAV) that may loop.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class SdlMixerAudioBackend : public AudioBackend {
public:
    // Opens the default audio device; nullptr (with a log line) when there is none.
    [[nodiscard]] static std::unique_ptr<SdlMixerAudioBackend> open();
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    void playEffect(const std::string& fullPath, float volume) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& fullPath, bool loop, float volume) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

private:
    SdlMixerAudioBackend() = default;
    Mix_Chunk* chunkFor(const std::string& fullPath);
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    _Mix_Music* music_ = nullptr;
};

}  // namespace engine
