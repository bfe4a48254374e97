#pragma once
// A scene that shows the change from the running scene to the next one. While it runs both scenes
// are on stage: at its start the outgoing scene hears onExitTransitionDidStart and the incoming one
// onEnter; at its end the outgoing scene hears onExit (and is cleaned up unless it was pushed
// away) and the incoming one onEnterTransitionDidFinish; then the Director shows the incoming
// scene in the transition's place.

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    static RefPtr<TransitionScene> create(float duration, RefPtr<Scene> scene);

    bool initWithDuration(float duration, RefPtr<Scene> scene);
    bool isTransition() const override { return true; }
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    // Ends the transition (its animation calls this when done).
    void finish();
    bool isFinished() const { return finished_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer& renderer, const Transform& transform) override;
    void visit(Renderer& renderer, const Transform& parentTransform) override;

protected:
    // Starts the transition's animation; it must end by calling finish(). The base finishes
    // after the duration.
    virtual void startTransition();
    // Whether the incoming scene is drawn above the outgoing one.
    bool inSceneOnTop_ = true;

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0;
    bool finished_ = false;

private:
    friend class Director;
};

} // namespace engine
