#pragma once
// The sound engine the game plays through: one background music track at a time and short effects
// with handles, each with a volume in 0..1. The program sets the engine once at start (the
// desktop's SDL mixer, the phone's, or a RecordingAudio in tests and headless runs); until then
// audio() is a RecordingAudio.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void rewindBackgroundMusic() = 0;
    // True once a track was asked for (played or preloaded) and not released.
    virtual bool willPlayBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual float getBackgroundMusicVolume() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // Returns a handle (never 0) for pause/resume/stop; 0 when the effect could not be played.
    virtual unsigned playEffect(const std::string& file, bool loop = false) = 0;
    virtual void pauseEffect(unsigned handle) = 0;
    virtual void resumeEffect(unsigned handle) = 0;
    virtual void stopEffect(unsigned handle) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void unloadEffect(const std::string& file) = 0;

    // Shuts the engine down; it stays usable as a silent engine afterwards.
    virtual void end() = 0;
};

// The process's sound engine.
AudioEngine& audio();
// Sets the engine (an empty pointer restores a fresh RecordingAudio). Returns the previous one.
std::shared_ptr<AudioEngine> setAudio(std::shared_ptr<AudioEngine> engine);
// The engine as a shared pointer, for code that keeps it.
std::shared_ptr<AudioEngine> audioEngine();

// An engine that plays nothing and records every call with its arguments, keeping the state a
// real engine would report (volumes, whether music plays, live effect handles). Tests assert on
// calls(); headless runs use it as their silent engine.
class RecordingAudio : public AudioEngine {
public:
    struct Call {
        std::string operation; // the method's name, e.g. "playEffect"
        std::string file;      // "" when the call takes none
        bool loop = false;
        float volume = 0;    // for the volume setters
        unsigned handle = 0; // for effect calls (the returned handle for playEffect)

        bool operator==(const Call&) const = default;
    };

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool willPlayBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    float getBackgroundMusicVolume() override;
    void setBackgroundMusicVolume(float volume) override;
    float getEffectsVolume() override;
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

    // Every call so far, in order (getters included: "isBackgroundMusicPlaying" and the like).
    std::vector<Call> calls() const;
    // The calls of one operation, in order.
    std::vector<Call> callsOf(const std::string& operation) const;
    std::size_t count(const std::string& operation) const;
    // The files passed to playEffect, in order.
    std::vector<std::string> playedEffects() const;
    void clearCalls();

    // State as a real engine reports it.
    const std::string& currentMusic() const { return music_; }
    bool isMusicPaused() const { return musicPaused_; }
    bool isEffectPlaying(unsigned handle) const;
    bool isEffectPreloaded(const std::string& file) const;

private:
    void record(const char* operation, const std::string& file = {}, bool loop = false, float volume = 0,
                unsigned handle = 0);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::string music_;
    bool musicLoaded_ = false;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    unsigned nextHandle_ = 1;
    // handle -> paused
    std::unordered_map<unsigned, bool> effects_;
    std::vector<std::string> preloaded_;
};

} // namespace engine
