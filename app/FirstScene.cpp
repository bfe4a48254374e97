/*
 * Picks the opening scene from the platform alone and builds only that one, through its static
 * scene().
 */
#include "app/FirstScene.h"

#include "app/LoadingScene.h"
#include "app/SplashScene.h"
#include "engine/scene/Scene.h"

engine::RefPtr<engine::Scene> createFirstScene(engine::Platform platform) {
    if (platform == engine::Platform::IPhone || platform == engine::Platform::IPad) {
        return LoadingScene::scene();
    }
    return SplashScene::scene();
}
