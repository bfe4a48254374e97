/*
 * Creates an empty scene as large as the Director's window size, or returns null when init()
 * fails.
 */
#include "engine/scene/Scene.h"

#include "engine/runtime/Director.h"

namespace engine {

RefPtr<Scene> Scene::create() {
    RefPtr<Scene> scene = makeRef<Scene>();
    return scene->init() ? scene : nullptr;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace engine
