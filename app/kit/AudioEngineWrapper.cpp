/*
 * Keeps one shared wrapper that multiplies each volume the game asks for by a saved on/off master
 * before handing it to the engine. The masters are loaded when the wrapper is built and afterwards
 * change only in the two on/off setters, which update the member, the engine and the store in that
 * order. Playback, preload and handle calls pass straight through, so switching music off silences
 * the track without stopping it.
 */
#include "app/kit/AudioEngineWrapper.h"

#include "engine/runtime/Audio.h"
#include "engine/runtime/UserDefault.h"

#include <memory>

namespace {

constexpr const char* kMusicKey = "volumeBgm";
constexpr const char* kEffectsKey = "volumeSe";

// The function-local static is built on first use and owns the wrapper until a reset or program
// exit.
std::unique_ptr<AudioEngineWrapper>& instance() {
    static std::unique_ptr<AudioEngineWrapper> wrapper;
    return wrapper;
}

// Stores a master volume and writes the store out at once: a setting survives a crash right after.
void storeMaster(const char* key, float value) {
    auto* store = engine::UserDefault::getInstance();
    store->setFloatForKey(key, value);
    store->flush();
}

} // namespace

AudioEngineWrapper::AudioEngineWrapper() {
    auto* store = engine::UserDefault::getInstance();
    musicMaster_ = store->getFloatForKey(kMusicKey, 1.0f);
    effectsMaster_ = store->getFloatForKey(kEffectsKey, 1.0f);
    engine().setBackgroundMusicVolume(musicMaster_);
    engine().setEffectsVolume(effectsMaster_);
}

AudioEngineWrapper* AudioEngineWrapper::sharedEngine() {
    auto& wrapper = instance();
    if (!wrapper) {
        wrapper.reset(new AudioEngineWrapper());
    }
    return wrapper.get();
}

// Destroys the wrapper, so a pointer obtained from an earlier sharedEngine() must not be used
// afterwards.
void AudioEngineWrapper::resetForTesting() {
    instance().reset();
}

engine::AudioEngine& AudioEngineWrapper::engine() {
    return engine::audio();
}

void AudioEngineWrapper::setPlayBgm(bool on) {
    float master = on ? 1.0f : 0.0f;
    // An unchanged setting skips the store write and also leaves the game's current volume alone:
    // with music on and the engine at 0.4, switching on again keeps 0.4, while off and then on
    // gives 1.0.
    if (musicMaster_ == master) {
        return;
    }
    musicMaster_ = master;
    engine().setBackgroundMusicVolume(master);
    storeMaster(kMusicKey, master);
}

void AudioEngineWrapper::setPlaySe(bool on) {
    float master = on ? 1.0f : 0.0f;
    if (effectsMaster_ == master) {
        return;
    }
    effectsMaster_ = master;
    engine().setEffectsVolume(master);
    storeMaster(kEffectsKey, master);
}

void AudioEngineWrapper::setBackgroundMusicVolume(float volume) {
    // A request of 0.5 reaches the engine as 0.5 with music on and as 0 with it off; the request
    // itself is not remembered.
    engine().setBackgroundMusicVolume(volume * musicMaster_);
}

float AudioEngineWrapper::getBackgroundMusicVolume() const {
    // Undoes the scaling to return the volume in the game's terms. A zero master cannot be divided
    // by, so it answers 0 directly.
    return musicMaster_ == 0 ? 0.0f : engine().getBackgroundMusicVolume() / musicMaster_;
}

void AudioEngineWrapper::setEffectsVolume(float volume) {
    engine().setEffectsVolume(volume * effectsMaster_);
}

float AudioEngineWrapper::getEffectsVolume() const {
    return effectsMaster_ == 0 ? 0.0f : engine().getEffectsVolume() / effectsMaster_;
}

bool AudioEngineWrapper::isBackgroundMusicPlaying() const {
    // A muted track can still be running in the engine; callers are told that nothing is playing.
    return engine().isBackgroundMusicPlaying() && musicMaster_ > 0;
}

void AudioEngineWrapper::preloadBackgroundMusic(const std::string& file) {
    engine().preloadBackgroundMusic(file);
}

void AudioEngineWrapper::playBackgroundMusic(const std::string& file, bool) {
    engine().playBackgroundMusic(file, true);
}

void AudioEngineWrapper::stopBackgroundMusic(bool releaseData) {
    engine().stopBackgroundMusic(releaseData);
}
void AudioEngineWrapper::pauseBackgroundMusic() {
    engine().pauseBackgroundMusic();
}
void AudioEngineWrapper::resumeBackgroundMusic() {
    engine().resumeBackgroundMusic();
}
void AudioEngineWrapper::rewindBackgroundMusic() {
    engine().rewindBackgroundMusic();
}
bool AudioEngineWrapper::willPlayBackgroundMusic() const {
    return engine().willPlayBackgroundMusic();
}

unsigned AudioEngineWrapper::playEffect(const std::string& file, bool loop) {
    return engine().playEffect(file, loop);
}
void AudioEngineWrapper::pauseEffect(unsigned handle) {
    engine().pauseEffect(handle);
}
void AudioEngineWrapper::resumeEffect(unsigned handle) {
    engine().resumeEffect(handle);
}
void AudioEngineWrapper::stopEffect(unsigned handle) {
    engine().stopEffect(handle);
}
void AudioEngineWrapper::pauseAllEffects() {
    engine().pauseAllEffects();
}
void AudioEngineWrapper::resumeAllEffects() {
    engine().resumeAllEffects();
}
void AudioEngineWrapper::stopAllEffects() {
    engine().stopAllEffects();
}
void AudioEngineWrapper::preloadEffect(const std::string& file) {
    engine().preloadEffect(file);
}
void AudioEngineWrapper::unloadEffect(const std::string& file) {
    engine().unloadEffect(file);
}
void AudioEngineWrapper::end() {
    engine().end();
}
