/*
 * Runs a scene change as a scene itself: entering it also enters the incoming scene and starts a
 * timer, whose end hands over to the Director. Subclasses that replace startTransition must call
 * finish themselves.
 */
#include "engine/scene/TransitionScene.h"

#include "engine/runtime/Director.h"

namespace engine {

namespace {

constexpr const char* kFinishKey = "engine.transition.finish";

} // namespace

RefPtr<TransitionScene> TransitionScene::create(float duration, RefPtr<Scene> scene) {
    RefPtr<TransitionScene> transition = makeRef<TransitionScene>();
    return transition->initWithDuration(duration, std::move(scene)) ? transition : nullptr;
}

bool TransitionScene::initWithDuration(float duration, RefPtr<Scene> scene) {
    if (!scene || !Scene::init()) {
        return false;
    }
    // A negative duration counts as zero.
    duration_ = duration < 0 ? 0 : duration;
    inScene_ = std::move(scene);
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (outScene_) {
        outScene_->onExitTransitionDidStart();
    }
    // Entered before startTransition, so the incoming scene is already running while the effect
    // plays.
    inScene_->onEnter();
    startTransition();
}

void TransitionScene::startTransition() {
    scheduleOnce([this](float) { finish(); }, duration_, kFinishKey);
}

void TransitionScene::finish() {
    if (finished_) {
        return;
    }
    Director::getInstance()->finishTransition(this);
}

void TransitionScene::onExit() {
    Scene::onExit();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // Both scenes are released here; visit therefore tests each for null.
    inScene_ = nullptr;
    outScene_ = nullptr;
}

void TransitionScene::draw(Renderer&, const Transform&) {}

void TransitionScene::visit(Renderer& renderer, const Transform& parentTransform) {
    if (!isVisible()) {
        return;
    }
    // The scene visited second is drawn over the first.
    Scene* first = inSceneOnTop_ ? outScene_.get() : inScene_.get();
    Scene* second = inSceneOnTop_ ? inScene_.get() : outScene_.get();
    if (first) {
        first->visit(renderer, parentTransform);
    }
    if (second) {
        second->visit(renderer, parentTransform);
    }
    // The transition's own children come last, above both scenes.
    Scene::visit(renderer, parentTransform);
}

} // namespace engine
