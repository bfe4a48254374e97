#pragma once
// Runs the frame and owns the stage. mainLoop(dt): the scheduler (per-frame updates, timers,
// one-shots, the main-thread queue), the actions, a scene change asked for since the last frame,
// then drawing. Scene changes asked for at any other moment wait for that point, so a scene never
// changes under a running callback.
//
// Without a transition the old scene leaves the stage (onExitTransitionDidStart, onExit, and
// cleanup unless it waits in the scene stack, pushed away) before the new one enters (onEnter,
// onEnterTransitionDidFinish).
// A transition is a Scene that keeps both on stage while it runs (see TransitionScene).

#include "engine/action/ActionManager.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/Keypad.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class TransitionScene;

class Director {
public:
    static Director* getInstance();
    // The instance if one exists (nodes dying after the Director use this), else null.
    static Director* peekInstance();
    // Ends the stage and drops the instance with its scheduler, actions and dispatchers.
    static void destroyInstance();

    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // The first scene; it enters at once (outside a frame) and the frame loop starts.
    void runWithScene(RefPtr<Scene> scene);
    void replaceScene(RefPtr<Scene> scene);
    // Keeps the running scene below the new one (it leaves the stage but is not cleaned up).
    void pushScene(RefPtr<Scene> scene);
    // Back to the scene below; popping the last scene ends the Director.
    void popScene();
    void popToRootScene();
    // The scene on stage (the transition while one runs).
    Scene* getRunningScene() const { return runningScene_.get(); }
    // The scene that replaces the running one at the next change point, if any.
    Scene* getNextScene() const { return nextScene_.get(); }
    std::size_t getSceneCount() const { return scenes_.size(); }
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }

    // Ends the game: the stage is emptied at the next change point and the loop stops; the host
    // then quits.
    void end();
    bool isEnded() const { return ended_; }

    // Pausing freezes the scheduler's timers and updates and the actions; drawing and the
    // main-thread queue go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    // One frame of dt seconds (headless runs use 1/60).
    void mainLoop(float dt);
    // Draws the stage with the current renderer (mainLoop does this after the updates).
    void drawScene();

    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(RefPtr<GLView> view);

    void setRenderer(std::shared_ptr<Renderer> renderer);
    Renderer& getRenderer() const { return *renderer_; }
    void setClearColor(const Color4B& color) { clearColor_ = color; }

    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }
    TouchDispatcher* getTouchDispatcher() { return &touchDispatcher_; }
    KeypadDispatcher* getKeypadDispatcher() { return &keypadDispatcher_; }

    std::uint64_t getTotalFrames() const { return totalFrames_; }
    // The dt of the frame under way (or the last one).
    float getDeltaTime() const { return deltaTime_; }
    bool isInFrame() const { return inFrame_; }

private:
    friend class TransitionScene;

    void requestScene(RefPtr<Scene> scene, bool cleanupOld);
    bool isInStack(const Scene* scene) const;
    void applyNextScene();
    void enterTransition(TransitionScene* transition);
    void completeTransition(TransitionScene* transition);
    // Called by a transition when its animation ends.
    void finishTransition(TransitionScene* transition);
    void purgeStage();

    Scheduler scheduler_;
    ActionManager actionManager_;
    TouchDispatcher touchDispatcher_;
    KeypadDispatcher keypadDispatcher_;
    RefPtr<GLView> view_;
    std::shared_ptr<Renderer> renderer_;

    std::vector<RefPtr<Scene>> scenes_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    bool sendCleanupToScene_ = false;
    bool ended_ = false;
    bool endRequested_ = false;
    bool paused_ = false;
    bool animating_ = false;
    bool inFrame_ = false;
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60;
    std::uint64_t totalFrames_ = 0;
    float deltaTime_ = 0;
    Color4B clearColor_{0, 0, 0, 255};
    Size rendererFrameSize_;
};

} // namespace engine
