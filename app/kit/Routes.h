#pragma once
// The few places where a lower floor acts on a higher one: the screen base and the maintenance
// dialog go back to the title screen, the browser launcher opens the event ranking, and the
// time-out clears the event model. The higher floor registers each hook once at start; a hook
// that nobody registered is logged and does nothing (a missing title scene leaves the screen as
// it is rather than crash).

#include "engine/base/Ref.h"

#include <functional>
#include <string>

namespace engine {
class Scene;
class Layer;
} // namespace engine

class Routes {
public:
    using SceneFactory = std::function<engine::RefPtr<engine::Scene>()>;

    static void setTitleSceneFactory(SceneFactory factory);
    // A new title scene, or empty when none is registered.
    static engine::RefPtr<engine::Scene> createTitleScene();
    // Replaces the running scene with the title scene through a fade of the given seconds
    // (none for 0). False when no title scene is registered.
    static bool goToTitle(float fadeSeconds);

    static void setOpenEventRanking(std::function<void()> open);
    static void openEventRanking();

    static void setClearEventModel(std::function<void()> clear);
    static void clearEventModel();

    // Named routes: a screen that a lower floor, or a screen of a folder that does not link it,
    // must reach ("main", "itemSelect", "messages", ...). The screen's own folder registers the
    // route at start. Going to a route nobody registered is logged and answers false, so the
    // caller can go on to its next step instead.
    using Route = std::function<void()>;
    static void setRoute(const std::string& name, Route route);
    static bool hasRoute(const std::string& name);
    static bool goTo(const std::string& name);

    // Named layer factories: parts that screens of other folders add to themselves ("header").
    // Empty when nobody registered the name.
    using LayerFactory = std::function<engine::RefPtr<engine::Layer>()>;
    static void setLayerFactory(const std::string& name, LayerFactory factory);
    static engine::RefPtr<engine::Layer> createLayer(const std::string& name);

    // Forgets every hook (tests).
    static void resetForTesting();
};
