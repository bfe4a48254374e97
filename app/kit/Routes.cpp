/*
 * Keeps a process-wide set of callbacks through which code can open screens or build layers
 * without knowing who provides them. Providers store functions with the setters, and callers run
 * them through the matching calls. An empty function counts as not registered, and storing under a
 * name already in use replaces the earlier entry.
 */
#include "app/kit/Routes.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

#include <map>

namespace {

struct Hooks {
    Routes::SceneFactory titleScene;
    std::function<void()> openEventRanking;
    std::function<void()> clearEventModel;
    std::map<std::string, Routes::Route> routes;
    std::map<std::string, Routes::LayerFactory> layers;
};

// Built on the first call, so hooks can be registered even from static initialisers of other
// source files.
Hooks& hooks() {
    static Hooks instance;
    return instance;
}

} // namespace

void Routes::setTitleSceneFactory(SceneFactory factory) {
    hooks().titleScene = std::move(factory);
}

engine::RefPtr<engine::Scene> Routes::createTitleScene() {
    if (!hooks().titleScene) {
        engine::logLine("Routes", "no title scene registered");
        return {};
    }
    return hooks().titleScene();
}

// The title scene is made before the director is touched, so a missing one leaves the running
// scene in place. A negative fade is treated like 0.
bool Routes::goToTitle(float fadeSeconds) {
    engine::RefPtr<engine::Scene> title = createTitleScene();
    if (!title) {
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    if (fadeSeconds > 0) {
        director->replaceScene(engine::TransitionFade::create(fadeSeconds, title));
    } else {
        director->replaceScene(title);
    }
    return true;
}

void Routes::setOpenEventRanking(std::function<void()> open) {
    hooks().openEventRanking = std::move(open);
}

void Routes::openEventRanking() {
    if (!hooks().openEventRanking) {
        engine::logLine("Routes", "no event ranking registered");
        return;
    }
    hooks().openEventRanking();
}

void Routes::setClearEventModel(std::function<void()> clear) {
    hooks().clearEventModel = std::move(clear);
}

// Does nothing, and logs nothing, when no hook is set.
void Routes::clearEventModel() {
    if (hooks().clearEventModel) {
        hooks().clearEventModel();
    }
}

void Routes::setRoute(const std::string& name, Route route) {
    hooks().routes[name] = std::move(route);
}

bool Routes::hasRoute(const std::string& name) {
    auto found = hooks().routes.find(name);
    return found != hooks().routes.end() && found->second;
}

// True means that a route was found and run; it says nothing about what the route achieved.
bool Routes::goTo(const std::string& name) {
    auto found = hooks().routes.find(name);
    if (found == hooks().routes.end() || !found->second) {
        engine::logLine("Routes", "no screen registered for the route \"" + name + "\"");
        return false;
    }
    // A copy: the route may register routes itself.
    Route route = found->second;
    // Storing the same name again from inside the route replaces the map's function, not the one
    // running here.
    route();
    return true;
}

void Routes::setLayerFactory(const std::string& name, LayerFactory factory) {
    hooks().layers[name] = std::move(factory);
}

// An unknown name gives an empty result without a log line, so the caller has to check for it.
engine::RefPtr<engine::Layer> Routes::createLayer(const std::string& name) {
    auto found = hooks().layers.find(name);
    if (found == hooks().layers.end() || !found->second) {
        return {};
    }
    return found->second();
}

void Routes::resetForTesting() {
    hooks() = Hooks{};
}
