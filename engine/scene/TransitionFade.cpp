/*
 * Plays a fade as one action sequence on a colour layer: it turns opaque, the scenes switch behind
 * it, it clears, and the transition finishes.
 */
#include "engine/scene/TransitionFade.h"

#include "engine/action/ActionInstants.h"
#include "engine/action/ActionIntervals.h"

namespace engine {

RefPtr<TransitionFade> TransitionFade::create(float duration, RefPtr<Scene> scene, const Color3B& color) {
    RefPtr<TransitionFade> transition = makeRef<TransitionFade>();
    if (!transition->initWithDuration(duration, std::move(scene))) {
        return nullptr;
    }
    transition->color_ = color;
    return transition;
}

void TransitionFade::startTransition() {
    showingInScene_ = false;
    curtain_ = LayerColor::create({color_.r, color_.g, color_.b, 0});
    // The very high order keeps the curtain above other children.
    addChild(curtain_, 1 << 20);
    // A duration of 1 gives 0.5 to cover and 0.5 to uncover.
    float half = getDuration() / 2;
    curtain_->runAction(Sequence::create({
        FadeIn::create(half),
        CallFunc::create([this] { showingInScene_ = true; }),
        FadeOut::create(half),
        CallFunc::create([this] { finish(); }),
    }));
}

void TransitionFade::cleanup() {
    TransitionScene::cleanup();
    curtain_ = nullptr;
}

void TransitionFade::visit(Renderer& renderer, const Transform& parentTransform) {
    if (!isVisible()) {
        return;
    }
    // The outgoing scene until the colour covers everything, then the incoming one.
    Scene* shown = showingInScene_ ? inScene_.get() : outScene_.get();
    if (shown) {
        shown->visit(renderer, parentTransform);
    }
    // Calls Scene's visit, not TransitionScene's, which would draw both scenes; this draws the
    // curtain over the one shown.
    Scene::visit(renderer, parentTransform);
}

} // namespace engine
