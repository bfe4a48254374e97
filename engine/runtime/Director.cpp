/*
 * Drives the game loop and keeps the stack of scenes behind it. Scene calls edit scenes_ right
 * away but only note the target in nextScene_; applyNextScene() makes the real switch, so the
 * stack can run ahead of runningScene_ within a frame. Whether a leaving scene is cleaned up
 * depends on its presence in scenes_ at that moment, so the stack must be edited before the
 * switch. A transition holds runningScene_ while it runs, and completeTransition() settles it
 * before another scene takes over. end() only raises a flag that mainLoop() acts on.
 */
#include "engine/runtime/Director.h"

#include "engine/base/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>

namespace engine {

namespace {

// The slot is never destroyed: at the process's exit the stage is not torn down by static
// destructors in an order nobody chose (a node dying after the notification centre would reach
// a freed centre); destroyInstance() is the one way to end it.
std::unique_ptr<Director>& instanceSlot() {
    static auto* instance = new std::unique_ptr<Director>();
    return *instance;
}

} // namespace

Director* Director::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<Director>();
    }
    return slot.get();
}

Director* Director::peekInstance() {
    return instanceSlot().get();
}

void Director::destroyInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        return;
    }
    // The stage leaves while the instance can still be reached (exit callbacks use it); what dies
    // after it finds no Director and skips unregistering.
    slot->purgeStage();
    std::unique_ptr<Director> dying = std::move(slot);
    dying.reset();
}

// Neither pointer starts out null: drawScene() and the size getters dereference them unchecked.
Director::Director() : view_(GLView::create()), renderer_(std::make_shared<NullRenderer>()) {}

Director::~Director() = default;

// --- Scenes -------------------------------------------------------------------------------------

bool Director::isInStack(const Scene* scene) const {
    return std::any_of(scenes_.begin(), scenes_.end(),
                       [scene](const RefPtr<Scene>& s) { return s.get() == scene; });
}

// There is one slot and no queue, so a later request in the same frame overwrites the earlier one.
// The flag is only reported by isSendCleanupToScene(); applyNextScene() goes by isInStack()
// instead.
void Director::requestScene(RefPtr<Scene> scene, bool cleanupOld) {
    nextScene_ = std::move(scene);
    sendCleanupToScene_ = cleanupOld;
}

void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) {
        return;
    }
    if (runningScene_ || !scenes_.empty()) {
        replaceScene(std::move(scene));
        return;
    }
    // Clears the marks of an earlier end; mainLoop() would otherwise keep returning at once after
    // a purge.
    ended_ = false;
    endRequested_ = false;
    scenes_.push_back(scene);
    requestScene(std::move(scene), true);
    startAnimation();
    // Inside a frame a callback may still be running, so the switch is left to mainLoop().
    if (!inFrame_) {
        applyNextScene();
    }
}

void Director::replaceScene(RefPtr<Scene> scene) {
    if (!scene) {
        return;
    }
    if (scenes_.empty()) {
        runWithScene(std::move(scene));
        return;
    }
    // Overwriting the top entry takes the old scene out of the stack, so applyNextScene() cleans
    // it up unless it is also held lower down.
    scenes_.back() = scene;
    requestScene(std::move(scene), true);
}

void Director::pushScene(RefPtr<Scene> scene) {
    if (!scene) {
        return;
    }
    if (scenes_.empty()) {
        runWithScene(std::move(scene));
        return;
    }
    // [A] becomes [A, B]: A stays in the stack, which spares it cleanup() when it leaves.
    scenes_.push_back(scene);
    requestScene(std::move(scene), false);
}

void Director::popScene() {
    if (scenes_.empty()) {
        return;
    }
    scenes_.pop_back();
    if (scenes_.empty()) {
        // Nothing is requested here: the last scene stays on stage until mainLoop() sees the flag
        // and purges.
        end();
        return;
    }
    requestScene(scenes_.back(), true);
}

// Removes the scenes below the top first and the top last: root, A, B, C loses B, then A, then C.
// Only root is requested, so A and B are not entered on the way.
void Director::popToRootScene() {
    if (scenes_.size() <= 1) {
        return;
    }
    // The scenes between the root and the top were pushed away (off stage, not cleaned up).
    while (scenes_.size() > 2) {
        RefPtr<Scene> dropped = scenes_[scenes_.size() - 2];
        scenes_.erase(scenes_.end() - 2);
        // After a push in the same frame the running scene can sit below the top. It has to exit
        // before its cleanup, so it is left to applyNextScene().
        if (dropped != runningScene_ && !dropped->isRunning()) {
            dropped->cleanup();
        }
    }
    scenes_.pop_back();
    requestScene(scenes_.back(), true);
}

void Director::enterTransition(TransitionScene* transition) {
    // Must be read before runningScene_ is overwritten. The old scene is not exited here; that
    // waits for completeTransition().
    transition->outScene_ = runningScene_;
    transition->finished_ = false;
    runningScene_ = transition;
    // Touches wait while scenes change.
    touchDispatcher_.setDispatchEvents(false);
    transition->onEnter();
}

void Director::completeTransition(TransitionScene* transition) {
    // The stack and runningScene_ both let go of the transition below, so this reference keeps it
    // alive to the end.
    RefPtr<TransitionScene> keep(transition);
    RefPtr<Scene> in = transition->inScene_;
    RefPtr<Scene> out = transition->outScene_;
    transition->finished_ = true;
    // There is no outgoing scene when the transition was the first thing on stage.
    if (out && out->isRunning()) {
        out->onExit();
    }
    // Pushed away, the outgoing scene waits in the stack; replaced, it is done with.
    if (out && !isInStack(out)) {
        out->cleanup();
    }
    transition->onExit();
    transition->cleanup();
    for (auto& scene : scenes_) {
        if (scene.get() == transition) {
            scene = in;
        }
    }
    runningScene_ = in;
    touchDispatcher_.setDispatchEvents(true);
    if (in) {
        in->onEnterTransitionDidFinish();
    }
}

// Puts the incoming scene into the stack and asks for the change; the transition stays on stage
// until applyNextScene() completes it. A late call from a transition that is finished or no longer
// running does nothing.
void Director::finishTransition(TransitionScene* transition) {
    if (runningScene_.get() != transition || transition->finished_) {
        return;
    }
    for (auto& scene : scenes_) {
        if (scene.get() == transition) {
            scene = transition->inScene_;
        }
    }
    // A change the game asked for meanwhile wins; it completes the transition on its way.
    if (!nextScene_) {
        requestScene(transition->inScene_, true);
    }
}

void Director::applyNextScene() {
    bool wasInFrame = inFrame_;
    // Makes a runWithScene() called from an enter or exit callback file a request instead of
    // starting a second switch inside this one.
    inFrame_ = true;
    // The slot is emptied before any callback runs, so a request made by one is kept for a later
    // change point.
    RefPtr<Scene> next = std::move(nextScene_);
    nextScene_ = nullptr;
    if (runningScene_ && runningScene_->isTransition()) {
        auto* transition = static_cast<TransitionScene*>(runningScene_.get());
        RefPtr<Scene> in = transition->inScene_;
        completeTransition(transition);
        // The usual end of a transition: its own inScene_ was requested, and completeTransition()
        // has already put it on stage.
        if (next == in) {
            inFrame_ = wasInFrame;
            return;
        }
    }
    // A push undone by a pop in the same frame ends here: A is requested while A still runs, so it
    // neither exits nor enters again.
    if (next && next == runningScene_) {
        inFrame_ = wasInFrame;
        return;
    }
    if (next && next->isTransition()) {
        enterTransition(static_cast<TransitionScene*>(next.get()));
        inFrame_ = wasInFrame;
        return;
    }
    if (RefPtr<Scene> old = runningScene_) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (!isInStack(old)) {
            old->cleanup();
        }
    }
    runningScene_ = next;
    if (next) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    inFrame_ = wasInFrame;
}

void Director::end() {
    endRequested_ = true;
}

void Director::purgeStage() {
    // Completing first leaves a single running scene to exit below; the outgoing scene would
    // otherwise get no onExit() here.
    if (runningScene_ && runningScene_->isTransition()) {
        completeTransition(static_cast<TransitionScene*>(runningScene_.get()));
    }
    if (RefPtr<Scene> old = runningScene_) {
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
    }
    for (auto& scene : scenes_) {
        if (scene != runningScene_) {
            scene->cleanup();
        }
    }
    runningScene_ = nullptr;
    // Also drops a scene that an exit callback asked for meanwhile.
    nextScene_ = nullptr;
    scenes_.clear();
    touchDispatcher_.removeAllDelegates();
    keypadDispatcher_.removeAllDelegates();
    stopAnimation();
    ended_ = true;
    endRequested_ = false;
}

// --- Frame --------------------------------------------------------------------------------------

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::setAnimationInterval(double seconds) {
    // Zero, negative and NaN values leave the old interval in place.
    if (seconds > 0) {
        animationInterval_ = seconds;
    }
}

void Director::mainLoop(float dt) {
    if (ended_) {
        return;
    }
    inFrame_ = true;
    deltaTime_ = dt;
    if (!paused_) {
        scheduler_.update(dt);
        // Actions follow the scheduler's time scale, so timers and actions keep step.
        actionManager_.update(dt * scheduler_.getTimeScale());
    } else {
        scheduler_.runQueuedFunctions();
    }
    inFrame_ = false;
    // An end outranks a scene change asked for in the same frame, and the frame is then neither
    // drawn nor counted.
    if (endRequested_) {
        purgeStage();
        return;
    }
    if (nextScene_) {
        applyNextScene();
    }
    drawScene();
    ++totalFrames_;
}

void Director::drawScene() {
    Size frame = view_->getFrameSize();
    if (!(frame == rendererFrameSize_)) {
        rendererFrameSize_ = frame;
        renderer_->setFrameSize(static_cast<int>(frame.width), static_cast<int>(frame.height));
    }
    renderer_->beginFrame(clearColor_);
    if (runningScene_) {
        runningScene_->visit(*renderer_, view_->getDesignToFrameTransform());
    }
    renderer_->endFrame();
}

// --- View ---------------------------------------------------------------------------------------

Size Director::getWinSize() const {
    return view_->getDesignResolutionSize();
}

Size Director::getWinSizeInPixels() const {
    return view_->getFrameSize();
}

Size Director::getVisibleSize() const {
    return view_->getVisibleSize();
}

Vec2 Director::getVisibleOrigin() const {
    return view_->getVisibleOrigin();
}

void Director::setOpenGLView(RefPtr<GLView> view) {
    if (!view) {
        return;
    }
    view_ = std::move(view);
    Size frame = view_->getFrameSize();
    rendererFrameSize_ = frame;
    renderer_->setFrameSize(static_cast<int>(frame.width), static_cast<int>(frame.height));
}

void Director::setRenderer(std::shared_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_shared<NullRenderer>();
    // The new renderer has to be told the size here: rendererFrameSize_ describes the old one, so
    // drawScene() would see no difference and stay silent.
    Size frame = view_->getFrameSize();
    rendererFrameSize_ = frame;
    renderer_->setFrameSize(static_cast<int>(frame.width), static_cast<int>(frame.height));
}

} // namespace engine
