/*
 * Makes no sound: each call is appended to events_ in order, and two flags follow whether music is
 * loaded and paused. Calls that carry no path or volume record an empty path and 0.
 */
#include "engine/audio/SilentAudioBackend.h"

namespace engine {

void SilentAudioBackend::playEffect(const std::string& fullPath, float volume) {
    events_.push_back({Kind::PlayEffect, fullPath, volume});
}

void SilentAudioBackend::stopAllEffects() {
    events_.push_back({Kind::StopAllEffects, {}, 0});
}

void SilentAudioBackend::setEffectsVolume(float volume) {
    events_.push_back({Kind::EffectsVolume, {}, volume});
}

void SilentAudioBackend::playMusic(const std::string& fullPath, bool loop, float volume) {
    musicLoaded_ = true;
    musicPaused_ = false;
    events_.push_back({Kind::PlayMusic, fullPath, volume, loop});
}

void SilentAudioBackend::stopMusic() {
    musicLoaded_ = false;
    musicPaused_ = false;
    events_.push_back({Kind::StopMusic, {}, 0});
}

void SilentAudioBackend::pauseMusic() {
    // Pausing without music leaves the flag unset, yet the call is still recorded, so events show
    // requests rather than state changes.
    if (musicLoaded_) musicPaused_ = true;
    events_.push_back({Kind::PauseMusic, {}, 0});
}

void SilentAudioBackend::resumeMusic() {
    musicPaused_ = false;
    events_.push_back({Kind::ResumeMusic, {}, 0});
}

void SilentAudioBackend::setMusicVolume(float volume) {
    events_.push_back({Kind::MusicVolume, {}, volume});
}

// Returns copies in call order, so the result stays valid when more events are recorded.
std::vector<SilentAudioBackend::Event> SilentAudioBackend::eventsOf(Kind kind) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

}  // namespace engine
