#include "app/FirstScene.h"

#include "engine/scene/Scene.h"

engine::RefPtr<engine::Scene> createFirstScene(engine::Platform) { return engine::Scene::create(); }
