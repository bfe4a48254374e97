#pragma once
// The first screen the start hook runs: the loading screen on iPhone and iPad, the splash screen
// (which hands over to the loading screen) everywhere else.

#include "engine/base/Ref.h"
#include "engine/runtime/Application.h"

namespace engine {
class Scene;
}

engine::RefPtr<engine::Scene> createFirstScene(engine::Platform platform);
