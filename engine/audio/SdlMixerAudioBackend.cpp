/*
 * Plays sound through SDL2_mixer: effects come from a cache of decoded chunks and go to a free
 * channel, while music uses the mixer's separate stream. An instance exists only after open has
 * started the audio subsystem and the device, and the destructor undoes both. The object owns
 * every cached chunk and the current music.
 */
#include "engine/audio/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {
int mixerVolume(float v) {
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("SdlMixerAudioBackend::open no audio: %s", SDL_GetError());
        return nullptr;
    }
    // MP3 support is a plug-in of the mixer; WAV always works, so a missing MP3
    // decoder only costs the music.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        log("SdlMixerAudioBackend::open no MP3 decoder: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("SdlMixerAudioBackend::open cannot open the device: %s", Mix_GetError());
        // Undoes the earlier steps by hand, because no object exists yet whose destructor could do
        // it.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Up to 16 effects can overlap; playEffect drops a further one until a channel is free.
    Mix_AllocateChannels(16);
    return std::unique_ptr<SdlMixerAudioBackend>(new SdlMixerAudioBackend());
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // Playback stops first, then the sounds are freed, and the device closes last, so the mixer is
    // not left reading freed samples.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns a pointer the cache still owns, so callers must not free it. A failed load is not
// remembered: the next request for that path tries the file again and logs again.
Mix_Chunk* SdlMixerAudioBackend::chunkFor(const std::string& fullPath) {
    auto it = chunks_.find(fullPath);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) {
        log("SdlMixerAudioBackend::playEffect cannot load %s: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_.emplace(fullPath, chunk);
    return chunk;
}

void SdlMixerAudioBackend::playEffect(const std::string& fullPath, float volume) {
    Mix_Chunk* chunk = chunkFor(fullPath);
    if (!chunk) return;
    // The volume goes on the channel before the sound starts, so not even the first
    // mixed buffer plays at the previous sound's volume.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        // Every channel busy: a click lost in a burst of sounds is not worth a stall.
        log("SdlMixerAudioBackend::playEffect no free channel for %s", fullPath.c_str());
        return;
    }
    Mix_Volume(channel, mixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, 0) < 0)
        log("SdlMixerAudioBackend::playEffect cannot play %s: %s", fullPath.c_str(), Mix_GetError());
}

void SdlMixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
}

void SdlMixerAudioBackend::setEffectsVolume(float volume) {
    // Channel -1 means all channels, so effects already sounding change volume too.
    Mix_Volume(-1, mixerVolume(volume));
}

void SdlMixerAudioBackend::playMusic(const std::string& fullPath, bool loop, float volume) {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(fullPath.c_str());
    // After a failed load the old track is already gone and music_ is null, so neither the next
    // playMusic nor the destructor frees it twice.
    if (!music_) {
        log("SdlMixerAudioBackend::playMusic cannot load %s: %s", fullPath.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixerVolume(volume));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
        log("SdlMixerAudioBackend::playMusic cannot play %s: %s", fullPath.c_str(), Mix_GetError());
}

void SdlMixerAudioBackend::stopMusic() {
    Mix_HaltMusic();
}

void SdlMixerAudioBackend::pauseMusic() {
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void SdlMixerAudioBackend::resumeMusic() {
    if (Mix_PausedMusic()) Mix_ResumeMusic();
}

bool SdlMixerAudioBackend::isMusicPlaying() const {
    // The mixer still reports paused music as playing, so the pause state has to be tested
    // separately.
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlMixerAudioBackend::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixerVolume(volume));
}

}  // namespace engine
