#pragma once
// The sound engine of the desktop build: SDL_mixer. One background music track at a time
// (looping when asked), short effects on mixer channels with handles, music and effects volumes.
// A name that is missing as .mp3 is looked for under the same stem as .ogg, then .wav.
//
// Without a usable sound device the engine stays silent: every call still answers sensibly
// (handles, volumes, what would play) and nothing fails.

#include "engine/runtime/Audio.h"

#include <map>
#include <string>
#include <vector>

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace engine {

class SdlAudio : public AudioEngine {
public:
    // Opens the sound device; a failure leaves the engine silent (logged once).
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool isSilent() const { return !open_; }

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool willPlayBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    float getBackgroundMusicVolume() override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;
    float getEffectsVolume() override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;
    unsigned playEffect(const std::string& file, bool loop = false) override;
    void pauseEffect(unsigned handle) override;
    void resumeEffect(unsigned handle) override;
    void stopEffect(unsigned handle) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    void end() override;

    // Whether the effect with the handle is still sounding.
    bool isEffectPlaying(unsigned handle) const;

    // The file to play for a sound name: the name itself, else the same stem as .ogg or .wav;
    // "" when none exists.
    static std::string resolveSoundFile(const std::string& file);

private:
    Mix_Chunk* chunkFor(const std::string& file);
    // The channel that plays the handle, or -1 when it ended or was reused.
    int channelOf(unsigned handle) const;
    void logMissingOnce(const std::string& file);

    bool open_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    bool musicPlaying_ = false; // asked to play and not stopped (paused counts as not playing)
    bool musicPaused_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    std::map<std::string, Mix_Chunk*> chunks_;
    // The handle each channel plays, 0 for none.
    std::vector<unsigned> channelHandles_;
    unsigned nextHandle_ = 1;
    std::vector<std::string> reportedMissing_;
};

} // namespace engine
