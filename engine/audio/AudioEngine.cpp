/*
 * Sits between game code and the sound device: it resolves file names to full paths, keeps both
 * volumes in range, and passes each request to the current backend. The backend pointer is filled
 * in the constructor and refilled by setBackend, which is why the other methods use it without a
 * null check.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/FileUtils.h"

namespace engine {
namespace {
float clampVolume(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

AudioEngine& AudioEngine::shared() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudioBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Assigning destroys the previous backend, and music it was playing is not restarted on the
    // new one.
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    backend_->setEffectsVolume(effectsVolume_);
    backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::playEffect(const std::string& file) {
    const std::string path = FileUtils::shared().fullPathForFilename(file);
    // The set is touched only while holding. It stores resolved paths, so two names for one file
    // count as the same effect: requests a, a, b reach the backend as a, b.
    if (holdRepeats_ && !playedWhileHeld_.insert(path).second) return;
    backend_->playEffect(path, effectsVolume_);
}

void AudioEngine::setHoldRepeatedEffects(bool hold) {
    holdRepeats_ = hold;
    // Cleared on every call, so passing true again during a hold starts a new one and lets each
    // effect sound once more.
    playedWhileHeld_.clear();
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend_->playMusic(FileUtils::shared().fullPathForFilename(file), loop, musicVolume_);
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
}
void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    backend_->resumeMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() const {
    return backend_->isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    backend_->setMusicVolume(musicVolume_);
}

}  // namespace engine
