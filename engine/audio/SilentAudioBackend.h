#pragma once
// A backend with no sound device: it plays nothing and records every call, so tests can
// assert on what the game played, stopped and turned up or down.
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
public:
    enum class Kind {
        PlayEffect,
        StopAllEffects,
        EffectsVolume,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
    };
    struct Event {
        Kind kind;
        std::string file;   // the full path for plays, empty otherwise
        float volume = 0;   // the volume in force (plays) or the new one (volume changes)
        bool loop = false;  // music plays only
        bool operator==(const Event&) const = default;
    };

    void playEffect(const std::string& fullPath, float volume) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& fullPath, bool loop, float volume) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return musicLoaded_ && !musicPaused_; }
    void setMusicVolume(float volume) override;

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }
    // The events of one kind, in order.
    std::vector<Event> eventsOf(Kind kind) const;

private:
    std::vector<Event> events_;
    bool musicLoaded_ = false;  // a track was started and not stopped
    bool musicPaused_ = false;
};

}  // namespace engine
