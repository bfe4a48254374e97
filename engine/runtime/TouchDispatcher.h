#pragma once
// Hands touches to the registered handlers. Lower priority numbers are asked first, equal
// priorities in the order they registered. A handler claims a touch by answering true at its begin
// and then receives its moves and end; a claiming handler that swallows hides the touch from the
// handlers after it. Handlers added or removed while a touch is dispatched take effect after that
// dispatch (a removed handler is not called again, even in the dispatch under way).

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Touch.h"

#include <cstdint>
#include <map>
#include <vector>

namespace engine {

class TouchDelegate;

inline constexpr int kMenuTouchPriority = -128;

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registering a handler twice only changes its priority and swallowing.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    bool hasDelegate(const TouchDelegate* delegate) const;
    void setPriority(TouchDelegate* delegate, int priority);

    // Off: touches are dropped (touches under way are cancelled).
    void setDispatchEvents(bool dispatch);
    bool isDispatchEvents() const { return dispatchEvents_; }

    // Touches from the backend in frame pixels (converted through the GLView)...
    void handleTouchBegan(int id, Vec2 framePoint);
    void handleTouchMoved(int id, Vec2 framePoint);
    void handleTouchEnded(int id, Vec2 framePoint);
    void handleTouchCancelled(int id, Vec2 framePoint);
    // ...or already in design coordinates.
    void touchBegan(int id, Vec2 designPoint);
    void touchMoved(int id, Vec2 designPoint);
    void touchEnded(int id, Vec2 designPoint);
    void touchCancelled(int id, Vec2 designPoint);
    // Cancels every touch under way (the app going to the background).
    void cancelAllTouches();
    // Tells the handler its touches are cancelled and drops its claims on them (the touches go on
    // for the other handlers that hold them). For a handler that stops listening while a finger
    // is down, so it is not left waiting for an end that will never come.
    void cancelTouchesOf(TouchDelegate* delegate);

private:
    struct Handler {
        TouchDelegate* delegate = nullptr;
        int priority = 0;
        bool swallows = false;
        std::uint64_t registration = 0;
        std::vector<int> claimed;
        bool removed = false;
    };
    enum class Phase { Moved, Ended, Cancelled };

    void dispatchFollowUp(int id, Vec2 designPoint, Phase phase);
    void endDispatch();
    Vec2 toDesign(Vec2 framePoint) const;
    Handler* findHandler(const TouchDelegate* delegate);
    void insertSorted(Handler handler);

    std::vector<Handler> handlers_;
    std::vector<Handler> pendingAdds_;
    std::map<int, RefPtr<Touch>> touches_;
    std::uint64_t nextRegistration_ = 0;
    int dispatchDepth_ = 0;
    bool dispatchEvents_ = true;
};

} // namespace engine
