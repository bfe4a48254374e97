#pragma once
// The test bed: a Director on the null renderer with a design size (default 640 x 960, ShowAll
// on an equal frame), the manual clock, Random seeded, RecordingAudio as the audio engine, a
// fresh temporary writable folder, and every engine singleton fresh (so set search paths after
// making the Stage). Frames are 1/60 s; advance() moves the manual clock with them. Destroying
// the Stage ends the stage, resets the singletons again and removes the temporary folder.

#include "engine/base/Geometry.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class RecordingAudio;

namespace testing {

class Stage {
public:
    static constexpr float kFrameSeconds = 1.0f / 60;
    static constexpr long kDefaultSeed = 1;

    explicit Stage(Size designSize = {640, 960}, long seed = kDefaultSeed);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    Director& director() { return *Director::getInstance(); }
    // Runs the scene (or replaces the running one and applies the change at once).
    void run(RefPtr<Scene> scene);
    Scene* runningScene() { return director().getRunningScene(); }

    // One frame of 1/60 s (while the Director's frame loop is stopped only the clock moves).
    void step();
    // Frames of 1/60 s covering the seconds (rounded to the nearest frame; at least one for any
    // positive time).
    void advance(double seconds);
    void stepFrames(int frames);

    // Touches in design coordinates. tap = begin and end at one point, with a frame in between.
    void touchBegin(Vec2 point, int id = 0);
    void touchMove(Vec2 point, int id = 0);
    void touchEnd(Vec2 point, int id = 0);
    void touchCancel(Vec2 point, int id = 0);
    void tap(Vec2 point, int id = 0);
    void pressBack();
    void pressMenu();

    RecordingAudio& audio();
    // The temporary writable folder (ends with '/').
    const std::string& writablePath() const { return writablePath_; }

    // The manual clock's reading when a Stage starts.
    static constexpr std::int64_t kStartSeconds = 1767225600; // 2026-01-01 00:00:00 UTC

private:
    static void resetSingletons();

    std::shared_ptr<RecordingAudio> audio_;
    std::string writablePath_;
    std::uint64_t framesStepped_ = 0;
};

} // namespace testing
} // namespace engine
