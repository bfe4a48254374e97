/*
 * Plays one music track and many short effects through SDL_mixer, and keeps answering when no
 * device could be opened. The open_ flag decides between the two modes: without it, calls only
 * update flags, names, volumes and handles. Effects are loaded once into a cache by name, played
 * on a free channel, and then addressed by a handle that is looked up in a table with one slot per
 * channel. end() releases everything and leaves the object in its silent mode.
 */
#include "engine/backend/SdlAudio.h"

#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Limits how many effects sound at once and sets the size of channelHandles_.
constexpr int kChannels = 32;

int mixerVolume(float volume) {
    // Scales 0..1 to the mixer's integer range, whose maximum is 128: 0.5 becomes 64, and 1.7 is
    // clamped to 128.
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logf("audio", "no sound device (%s): running silent", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logf("audio", "cannot open the sound device (%s): running silent", Mix_GetError());
        // Balances the successful SDL_InitSubSystem above; end() will not do it, since open_ stays
        // false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channelHandles_.assign(kChannels, 0);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

SdlAudio::~SdlAudio() {
    end();
}

// Tries the exact name first, then swaps the extension: "hit.mp3" leads to "hit.ogg", then
// "hit.wav". A name without a dot gets the extensions appended.
std::string SdlAudio::resolveSoundFile(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(file);
    if (!path.empty()) {
        return path;
    }
    auto dot = file.rfind('.');
    std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    for (const char* extension : {".ogg", ".wav"}) {
        path = files->fullPathForFilename(stem + extension);
        if (!path.empty()) {
            return path;
        }
    }
    return {};
}

void SdlAudio::logMissingOnce(const std::string& file) {
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), file) == reportedMissing_.end()) {
        reportedMissing_.push_back(file);
        logf("audio", "sound %s not found (nor .ogg or .wav of its stem)", file.c_str());
    }
}

void SdlAudio::preloadBackgroundMusic(const std::string& file) {
    // Without a device only the name is remembered. With one, asking again for the loaded track
    // returns here, so a track that is playing is not interrupted.
    if (!open_ || (music_ && file == musicFile_)) {
        musicFile_ = file;
        return;
    }
    std::string path = resolveSoundFile(file);
    if (path.empty()) {
        logMissingOnce(file);
        return;
    }
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        logf("audio", "cannot read %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    if (music_) {
        // The old track is halted before its data is freed. The flags are cleared below because
        // loading does not start the new one.
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
    }
    music_ = music;
    musicFile_ = file;
    musicPlaying_ = false;
    musicPaused_ = false;
}

void SdlAudio::playBackgroundMusic(const std::string& file, bool loop) {
    preloadBackgroundMusic(file);
    musicFile_ = file;
    musicPaused_ = false;
    // In silent mode this flag stays set, so isBackgroundMusicPlaying() reports the music as
    // playing until it is stopped or paused.
    musicPlaying_ = true;
    if (open_ && music_) {
        Mix_VolumeMusic(mixerVolume(musicVolume_));
        // For music, -1 repeats until halted and 1 plays the track once.
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            logf("audio", "cannot play %s: %s", file.c_str(), Mix_GetError());
            musicPlaying_ = false;
        }
    } else if (open_) {
        musicPlaying_ = false;
    }
}

void SdlAudio::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    musicPaused_ = false;
    if (!open_) {
        return;
    }
    Mix_HaltMusic();
    // Without releaseData the track and its name are kept, so it can start again without being
    // loaded and willPlayBackgroundMusic() still returns true.
    if (releaseData && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicFile_.clear();
    }
}

void SdlAudio::pauseBackgroundMusic() {
    // Music that is not playing is not marked as paused.
    if (musicPlaying_) {
        musicPaused_ = true;
    }
    if (open_) {
        Mix_PauseMusic();
    }
}

void SdlAudio::resumeBackgroundMusic() {
    musicPaused_ = false;
    if (open_) {
        Mix_ResumeMusic();
    }
}

void SdlAudio::rewindBackgroundMusic() {
    if (open_ && music_) {
        Mix_RewindMusic();
    }
}

bool SdlAudio::willPlayBackgroundMusic() {
    return !musicFile_.empty();
}

bool SdlAudio::isBackgroundMusicPlaying() {
    if (!open_) {
        return musicPlaying_ && !musicPaused_;
    }
    // musicPlaying_ is not cleared when a track runs out by itself, so the mixer is asked too.
    // Mix_PlayingMusic() also counts paused music, hence the separate pause check.
    return musicPlaying_ && !musicPaused_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudio::setBackgroundMusicVolume(float volume) {
    // NaN and infinities become 0 before the clamp, as std::clamp would let NaN through.
    musicVolume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (open_) {
        Mix_VolumeMusic(mixerVolume(musicVolume_));
    }
}

void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (open_) {
        // Channel -1 addresses every channel, so effects already sounding change volume too.
        Mix_Volume(-1, mixerVolume(effectsVolume_));
    }
}

// The cache key is the requested name, not the resolved path, so unloadEffect() must be given the
// same name. Failures are not cached: a later call looks for the file again.
Mix_Chunk* SdlAudio::chunkFor(const std::string& file) {
    auto found = chunks_.find(file);
    if (found != chunks_.end()) {
        return found->second;
    }
    std::string path = resolveSoundFile(file);
    if (path.empty()) {
        logMissingOnce(file);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        logf("audio", "cannot read %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

unsigned SdlAudio::playEffect(const std::string& file, bool loop) {
    // A handle is handed out even if nothing gets played. Such a handle is not entered in
    // channelHandles_, so pausing, resuming or stopping it does nothing.
    unsigned handle = nextHandle_++;
    if (!open_) {
        return handle;
    }
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) {
        return handle;
    }
    // Here the count means extra repeats, unlike for music: 0 plays the effect once.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: the effect is dropped, as a phone's mixer would.
        return handle;
    }
    Mix_Volume(channel, mixerVolume(effectsVolume_));
    if (channel < int(channelHandles_.size())) {
        // Overwrites the handle of the effect that used this channel before, so that older handle
        // no longer finds a channel.
        channelHandles_[channel] = handle;
    }
    return handle;
}

int SdlAudio::channelOf(unsigned handle) const {
    if (!open_ || handle == 0) {
        return -1;
    }
    for (int channel = 0; channel < int(channelHandles_.size()); ++channel) {
        if (channelHandles_[channel] == handle) {
            // A finished effect leaves its handle in the table until the channel is reused, so the
            // mixer must confirm that the channel is still active. Paused channels count as
            // active.
            return Mix_Playing(channel) ? channel : -1;
        }
    }
    return -1;
}

bool SdlAudio::isEffectPlaying(unsigned handle) const {
    int channel = channelOf(handle);
    return channel >= 0 && !Mix_Paused(channel);
}

void SdlAudio::pauseEffect(unsigned handle) {
    if (int channel = channelOf(handle); channel >= 0) {
        Mix_Pause(channel);
    }
}

void SdlAudio::resumeEffect(unsigned handle) {
    if (int channel = channelOf(handle); channel >= 0) {
        Mix_Resume(channel);
    }
}

void SdlAudio::stopEffect(unsigned handle) {
    if (int channel = channelOf(handle); channel >= 0) {
        Mix_HaltChannel(channel);
        channelHandles_[channel] = 0;
    }
}

void SdlAudio::pauseAllEffects() {
    if (open_) {
        Mix_Pause(-1);
    }
}

void SdlAudio::resumeAllEffects() {
    if (open_) {
        Mix_Resume(-1);
    }
}

void SdlAudio::stopAllEffects() {
    if (open_) {
        Mix_HaltChannel(-1);
        std::fill(channelHandles_.begin(), channelHandles_.end(), 0u);
    }
}

void SdlAudio::preloadEffect(const std::string& file) {
    if (open_) {
        chunkFor(file);
    }
}

void SdlAudio::unloadEffect(const std::string& file) {
    auto found = chunks_.find(file);
    if (found == chunks_.end()) {
        return;
    }
    // A chunk may not be freed while a channel still plays it.
    for (int channel = 0; channel < int(channelHandles_.size()); ++channel) {
        // The mixer remembers the last chunk of a channel after it has finished, so this also
        // clears handles of effects that have ended.
        if (Mix_GetChunk(channel) == found->second) {
            Mix_HaltChannel(channel);
            channelHandles_[channel] = 0;
        }
    }
    Mix_FreeChunk(found->second);
    chunks_.erase(found);
}

void SdlAudio::end() {
    if (!open_) {
        return;
    }
    // Playback stops before chunks and music are freed, and both are freed before the device and
    // decoders close.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [file, chunk] : chunks_) {
        Mix_FreeChunk(chunk);
    }
    chunks_.clear();
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Makes a second end(), such as the one from the destructor, return at once.
    open_ = false;
    musicPlaying_ = false;
    std::fill(channelHandles_.begin(), channelHandles_.end(), 0u);
}

} // namespace engine
