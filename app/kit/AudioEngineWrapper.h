#pragma once
// The game's single door to the audio engine: one looping music track, short effects with handles.
// Two player settings, music on/off and effects on/off, are kept as master volumes (1 or 0) in the
// user-defaults store under "volumeBgm" and "volumeSe"; every volume the game sets is scaled by them.

#include <string>

namespace engine {
class AudioEngine;
}

class AudioEngineWrapper {
public:
    // The first call reads both masters (a missing key reads 1.0) and sets the engine's volumes.
    static AudioEngineWrapper* sharedEngine();
    // Forgets the instance, so the next sharedEngine() reads the store again (tests only).
    static void resetForTesting();

    void setBgmOn() { setPlayBgm(true); }
    void setBgmOff() { setPlayBgm(false); }
    void setSeOn() { setPlaySe(true); }
    void setSeOff() { setPlaySe(false); }
    void setPlayBgm(bool on);
    void setPlaySe(bool on);
    bool isPlayBgm() const { return musicMaster_ > 0; }
    bool isPlaySe() const { return effectsMaster_ > 0; }

    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;
    bool isBackgroundMusicPlaying() const;

    void preloadBackgroundMusic(const std::string& file);
    // Music always loops, whatever the caller passes.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic() const;

    unsigned playEffect(const std::string& file, bool loop = false);
    void pauseEffect(unsigned handle);
    void resumeEffect(unsigned handle);
    void stopEffect(unsigned handle);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);

    // Shuts the engine down when the game exits.
    void end();

private:
    AudioEngineWrapper();
    static engine::AudioEngine& engine();

    float musicMaster_ = 1.0f;
    float effectsMaster_ = 1.0f;
};
