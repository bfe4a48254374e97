/*
 * Holds the process's sound engine in a mutex-guarded slot, which gets a silent recorder on first
 * use or when set to null. Each engine call on the recorder takes the instance mutex, appends to
 * the call log, and then reads or changes whatever state it concerns. Log and state are separate,
 * so clearing the log leaves music and effects as they were. Music is never playing and paused at
 * once, and looping effects live in a map until they are stopped.
 */
#include "engine/runtime/Audio.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::mutex engineMutex;
std::shared_ptr<AudioEngine> currentEngine;

// Non-finite volumes become 0, since std::clamp would let NaN through.
float clampVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

} // namespace

std::shared_ptr<AudioEngine> audioEngine() {
    std::lock_guard lock(engineMutex);
    // Created under the lock, so threads racing on the first call get the same engine.
    if (!currentEngine) {
        currentEngine = std::make_shared<RecordingAudio>();
    }
    return currentEngine;
}

// The temporary shared pointer is gone when this returns, so the reference is valid only while the
// slot or another owner keeps the engine. Code that outlasts a replacement should hold
// audioEngine() instead.
AudioEngine& audio() {
    // The engine lives until replaced; callers use it on the main thread, where it is replaced.
    return *audioEngine();
}

std::shared_ptr<AudioEngine> setAudio(std::shared_ptr<AudioEngine> engine) {
    std::lock_guard lock(engineMutex);
    // Moved out and returned, so an engine nobody else owns is destroyed by the caller, after the
    // lock is released. The result is null if no engine had been set or created yet.
    std::shared_ptr<AudioEngine> previous = std::move(currentEngine);
    currentEngine = engine ? std::move(engine) : std::make_shared<RecordingAudio>();
    return previous;
}

// The caller must already hold mutex_. It is not recursive, so locking here would deadlock.
void RecordingAudio::record(const char* operation, const std::string& file, bool loop, float volume,
                            unsigned handle) {
    calls_.push_back(Call{operation, file, loop, volume, handle});
}

// Preloading is enough to make willPlayBackgroundMusic() true; the playing and paused flags stay
// as they were.
void RecordingAudio::preloadBackgroundMusic(const std::string& file) {
    std::lock_guard lock(mutex_);
    record("preloadBackgroundMusic", file);
    music_ = file;
    musicLoaded_ = true;
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    std::lock_guard lock(mutex_);
    record("playBackgroundMusic", file, loop);
    music_ = file;
    musicLoaded_ = true;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    std::lock_guard lock(mutex_);
    // The log entry's loop field carries releaseData for this call.
    record("stopBackgroundMusic", "", releaseData);
    musicPlaying_ = false;
    musicPaused_ = false;
    // Without a release the track stays loaded, so willPlayBackgroundMusic() keeps its answer
    // after a plain stop.
    if (releaseData) {
        musicLoaded_ = false;
        music_.clear();
    }
}

void RecordingAudio::pauseBackgroundMusic() {
    std::lock_guard lock(mutex_);
    record("pauseBackgroundMusic");
    // Only playing music can become paused, so a pause followed by a resume does not start music
    // that was stopped.
    if (musicPlaying_) {
        musicPlaying_ = false;
        musicPaused_ = true;
    }
}

void RecordingAudio::resumeBackgroundMusic() {
    std::lock_guard lock(mutex_);
    record("resumeBackgroundMusic");
    if (musicPaused_) {
        musicPlaying_ = true;
        musicPaused_ = false;
    }
}

void RecordingAudio::rewindBackgroundMusic() {
    std::lock_guard lock(mutex_);
    // There is no playback position to reset, so the call is only logged.
    record("rewindBackgroundMusic");
}

bool RecordingAudio::willPlayBackgroundMusic() {
    std::lock_guard lock(mutex_);
    record("willPlayBackgroundMusic");
    return musicLoaded_;
}

bool RecordingAudio::isBackgroundMusicPlaying() {
    std::lock_guard lock(mutex_);
    record("isBackgroundMusicPlaying");
    return musicPlaying_;
}

float RecordingAudio::getBackgroundMusicVolume() {
    std::lock_guard lock(mutex_);
    record("getBackgroundMusicVolume");
    return musicVolume_;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    std::lock_guard lock(mutex_);
    // The log keeps the volume as passed while the state keeps the clamped one: 1.5 is recorded as
    // 1.5 and read back as 1.
    record("setBackgroundMusicVolume", "", false, volume);
    musicVolume_ = clampVolume(volume);
}

float RecordingAudio::getEffectsVolume() {
    std::lock_guard lock(mutex_);
    record("getEffectsVolume");
    return effectsVolume_;
}

void RecordingAudio::setEffectsVolume(float volume) {
    std::lock_guard lock(mutex_);
    record("setEffectsVolume", "", false, volume);
    effectsVolume_ = clampVolume(volume);
}

unsigned RecordingAudio::playEffect(const std::string& file, bool loop) {
    std::lock_guard lock(mutex_);
    // Counting starts at 1, because 0 means the effect could not be played.
    unsigned handle = nextHandle_++;
    record("playEffect", file, loop, 0, handle);
    // A one-shot effect of a silent engine ends at once; a looping one plays until stopped.
    if (loop) {
        // The value is the paused flag, so false means playing. A one-shot's handle never enters
        // the map: isEffectPlaying() is false for it at once, and pausing, resuming or stopping it
        // is only logged.
        effects_[handle] = false;
    }
    return handle;
}

void RecordingAudio::pauseEffect(unsigned handle) {
    std::lock_guard lock(mutex_);
    record("pauseEffect", "", false, 0, handle);
    // A lookup with find, because operator[] would add an unknown handle to the map as a live
    // effect.
    if (auto found = effects_.find(handle); found != effects_.end()) {
        found->second = true;
    }
}

void RecordingAudio::resumeEffect(unsigned handle) {
    std::lock_guard lock(mutex_);
    record("resumeEffect", "", false, 0, handle);
    if (auto found = effects_.find(handle); found != effects_.end()) {
        found->second = false;
    }
}

void RecordingAudio::stopEffect(unsigned handle) {
    std::lock_guard lock(mutex_);
    record("stopEffect", "", false, 0, handle);
    effects_.erase(handle);
}

void RecordingAudio::pauseAllEffects() {
    std::lock_guard lock(mutex_);
    record("pauseAllEffects");
    // Marks only the effects live now; a looping effect started afterwards plays.
    for (auto& effect : effects_) {
        effect.second = true;
    }
}

void RecordingAudio::resumeAllEffects() {
    std::lock_guard lock(mutex_);
    record("resumeAllEffects");
    for (auto& effect : effects_) {
        effect.second = false;
    }
}

void RecordingAudio::stopAllEffects() {
    std::lock_guard lock(mutex_);
    record("stopAllEffects");
    effects_.clear();
}

void RecordingAudio::preloadEffect(const std::string& file) {
    std::lock_guard lock(mutex_);
    record("preloadEffect", file);
    // Each file is listed once however often it is preloaded, so a single unload forgets it.
    if (std::find(preloaded_.begin(), preloaded_.end(), file) == preloaded_.end()) {
        preloaded_.push_back(file);
    }
}

void RecordingAudio::unloadEffect(const std::string& file) {
    std::lock_guard lock(mutex_);
    record("unloadEffect", file);
    preloaded_.erase(std::remove(preloaded_.begin(), preloaded_.end(), file), preloaded_.end());
}

// Resets music, effects and preloads, but keeps the log, both volumes and the handle counter, so
// handles given out later do not repeat earlier ones.
void RecordingAudio::end() {
    std::lock_guard lock(mutex_);
    record("end");
    musicPlaying_ = false;
    musicPaused_ = false;
    musicLoaded_ = false;
    music_.clear();
    effects_.clear();
    preloaded_.clear();
}

std::vector<RecordingAudio::Call> RecordingAudio::calls() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while other calls are being
    // recorded.
    return calls_;
}

std::vector<RecordingAudio::Call> RecordingAudio::callsOf(const std::string& operation) const {
    std::lock_guard lock(mutex_);
    std::vector<Call> matching;
    for (const Call& call : calls_) {
        if (call.operation == operation) {
            matching.push_back(call);
        }
    }
    return matching;
}

std::size_t RecordingAudio::count(const std::string& operation) const {
    // Takes no lock of its own, because callsOf() locks the same non-recursive mutex.
    // playedEffects() relies on it in the same way.
    return callsOf(operation).size();
}

std::vector<std::string> RecordingAudio::playedEffects() const {
    std::vector<std::string> files;
    for (const Call& call : callsOf("playEffect")) {
        files.push_back(call.file);
    }
    return files;
}

void RecordingAudio::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

bool RecordingAudio::isEffectPlaying(unsigned handle) const {
    std::lock_guard lock(mutex_);
    auto found = effects_.find(handle);
    // Unknown, stopped and paused handles all answer false.
    return found != effects_.end() && !found->second;
}

bool RecordingAudio::isEffectPreloaded(const std::string& file) const {
    std::lock_guard lock(mutex_);
    return std::find(preloaded_.begin(), preloaded_.end(), file) == preloaded_.end() ? false : true;
}

} // namespace engine
