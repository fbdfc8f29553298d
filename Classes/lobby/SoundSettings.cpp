#include "Classes/lobby/SoundSettings.h"

#include <algorithm>

#include "Classes/core/ZephConfig.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/SettingsStore.h"

namespace {

constexpr const char* kMusicKey = "musicVolume";
constexpr const char* kEffectsKey = "effectVolume";

// A switch turned off is 0 whatever volume is remembered; a sound that is on plays at
// its remembered volume, or at 100 % when none is (settings from before the volumes).
int percentFor(const char* key, bool off) {
    if (off) return 0;
    engine::SettingsStore& store = engine::SettingsStore::shared();
    if (!store.hasKey(key)) return SoundSettings::kFull;
    const int stored = std::clamp(store.getIntegerForKey(key), 0, SoundSettings::kFull);
    return stored > 0 ? stored : SoundSettings::kFull;
}

// Off is the switch; a volume above 0 is remembered for when the sound is on again.
void remember(const char* key, int percent) {
    if (percent > 0) engine::SettingsStore::shared().setIntegerForKey(key, percent);
}

float fraction(int percent) {
    return static_cast<float>(percent) / SoundSettings::kFull;
}

}  // namespace

int SoundSettings::musicPercent() {
    return percentFor(kMusicKey, ZephConfig::sharedConfig()->getMusicOff());
}

int SoundSettings::effectsPercent() {
    return percentFor(kEffectsKey, ZephConfig::sharedConfig()->getEffectOff());
}

void SoundSettings::setMusicPercent(int percent) {
    percent = std::clamp(percent, 0, kFull);
    ZephConfig::sharedConfig()->setMusicOff(percent == 0);
    remember(kMusicKey, percent);
    engine::AudioEngine::shared().setBackgroundMusicVolume(fraction(percent));
}

void SoundSettings::setEffectsPercent(int percent) {
    percent = std::clamp(percent, 0, kFull);
    ZephConfig::sharedConfig()->setEffectOff(percent == 0);
    remember(kEffectsKey, percent);
    engine::AudioEngine::shared().setEffectsVolume(fraction(percent));
}

void SoundSettings::store() {
    // The switches and the volumes are in the same store; saving the settings object
    // writes them all.
    ZephConfig::sharedConfig()->saveState();
}

void SoundSettings::apply() {
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    audio.setBackgroundMusicVolume(fraction(musicPercent()));
    audio.setEffectsVolume(fraction(effectsPercent()));
}
