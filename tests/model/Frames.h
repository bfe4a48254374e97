#pragma once
// The engine's Stage with an empty scene running: frames of 1/60 s on the manual clock, and fresh
// engine singletons before and after.

#include "engine/scene/Scene.h"
#include "engine/testing/Stage.h"

class Frames {
public:
    Frames() { stage_.run(engine::Scene::create()); }

    engine::Scene* scene() { return stage_.runningScene(); }
    void step() { stage_.step(); }
    void advance(double seconds) { stage_.advance(seconds); }

private:
    engine::testing::Stage stage_;
};
