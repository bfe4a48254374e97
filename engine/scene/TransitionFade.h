#pragma once
// Fades the outgoing scene to a colour during the first half, then the incoming scene in from it.

#include "engine/scene/LayerColor.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

class TransitionFade : public TransitionScene {
public:
    static RefPtr<TransitionFade> create(float duration, RefPtr<Scene> scene,
                                         const Color3B& color = Color3B::black());

    void visit(Renderer& renderer, const Transform& parentTransform) override;

protected:
    void startTransition() override;
    void cleanup() override;

private:
    RefPtr<LayerColor> curtain_;
    Color3B color_ = Color3B::black();
    bool showingInScene_ = false;
};

} // namespace engine
