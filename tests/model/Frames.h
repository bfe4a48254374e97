#pragma once
// Runs the Director frame by frame on the manual clock, 1/60 s a frame, with fresh engine
// singletons before and after. A stand-in for the engine's Stage fixture with only what these
// suites need.

#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"

#include <cmath>

class Frames {
public:
    static constexpr float kFrameSeconds = 1.0f / 60;

    Frames() {
        engine::Director::destroyInstance();
        engine::NotificationCenter::destroyInstance();
        engine::Clock::setManual({1700000000, 250000});
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        step();
    }
    ~Frames() {
        engine::Director::destroyInstance();
        engine::NotificationCenter::destroyInstance();
        engine::Clock::useSystem();
    }
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;

    engine::Scene* scene() { return engine::Director::getInstance()->getRunningScene(); }
    void step() {
        engine::Clock::advance(kFrameSeconds);
        engine::Director::getInstance()->mainLoop(kFrameSeconds);
    }
    void advance(double seconds) {
        long frames = std::lround(seconds / kFrameSeconds);
        for (long i = 0; i < frames; ++i) {
            step();
        }
    }
};
