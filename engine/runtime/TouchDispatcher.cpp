/*
 * Routes touches to the handlers that claimed them. A begin creates the Touch and offers it in
 * priority order until a swallowing handler claims it; a claim puts the id in the handler's
 * claimed list, and later moves, ends and cancels go by those lists. While dispatchDepth_ is above
 * zero the handler list keeps its shape: additions wait in pendingAdds_, removals set a flag, and
 * endDispatch() applies both when the outermost dispatch finishes. The handle functions convert
 * frame points, while the touch functions expect design points.
 */
#include "engine/runtime/TouchDispatcher.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDelegate.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

TouchDelegate::~TouchDelegate() = default;

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

// Looks only in handlers_, so a registration waiting in pendingAdds_ is not found. The pointer is
// good until handlers_ next changes shape.
TouchDispatcher::Handler* TouchDispatcher::findHandler(const TouchDelegate* delegate) {
    for (auto& handler : handlers_) {
        if (handler.delegate == delegate && !handler.removed) {
            return &handler;
        }
    }
    return nullptr;
}

void TouchDispatcher::insertSorted(Handler handler) {
    // Lower priority numbers are offered a touch first, and equal ones go by registration: a new
    // handler of priority 0 goes after the other zeros and before a 1.
    auto position =
        std::upper_bound(handlers_.begin(), handlers_.end(), handler, [](const Handler& a, const Handler& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.registration < b.registration;
        });
    handlers_.insert(position, std::move(handler));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate) {
        return;
    }
    if (dispatchDepth_ > 0) {
        auto pending =
            std::find_if(pendingAdds_.begin(), pendingAdds_.end(),
                         [delegate](const Handler& handler) { return handler.delegate == delegate; });
        // A second change within the same dispatch edits the waiting entry, so a delegate has at
        // most one there and keeps the claims already copied to it.
        if (pending != pendingAdds_.end()) {
            pending->priority = priority;
            pending->swallows = swallows;
            return;
        }
        Handler handler{delegate, priority, swallows, nextRegistration_++, {}, false};
        // Re-registering during a dispatch replaces the old entry once the dispatch ends.
        if (Handler* existing = findHandler(delegate)) {
            // Taking over the number keeps the handler's place among equals, and taking over the
            // claims lets later dispatches still reach it for touches it holds.
            handler.registration = existing->registration;
            handler.claimed = existing->claimed;
            existing->removed = true;
        }
        pendingAdds_.push_back(std::move(handler));
        return;
    }
    if (Handler* existing = findHandler(delegate)) {
        // Copied before the erase below destroys the original; the copy carries the claims and the
        // registration number along.
        Handler handler = *existing;
        handler.priority = priority;
        handler.swallows = swallows;
        std::erase_if(handlers_, [delegate](const Handler& h) { return h.delegate == delegate; });
        insertSorted(std::move(handler));
        return;
    }
    insertSorted(Handler{delegate, priority, swallows, nextRegistration_++, {}, false});
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) {
        return;
    }
    // A waiting registration is dropped at once, whatever the depth, or endDispatch() would bring
    // the removed delegate back.
    std::erase_if(pendingAdds_, [delegate](const Handler& handler) { return handler.delegate == delegate; });
    if (dispatchDepth_ > 0) {
        for (auto& handler : handlers_) {
            if (handler.delegate == delegate) {
                handler.removed = true;
            }
        }
        return;
    }
    std::erase_if(handlers_, [delegate](const Handler& handler) { return handler.delegate == delegate; });
}

void TouchDispatcher::removeAllDelegates() {
    pendingAdds_.clear();
    if (dispatchDepth_ > 0) {
        for (auto& handler : handlers_) {
            handler.removed = true;
        }
        return;
    }
    handlers_.clear();
}

// Counts a registration that still waits for the dispatch to end, so a delegate added or
// re-registered by a handler is reported right away.
bool TouchDispatcher::hasDelegate(const TouchDelegate* delegate) const {
    auto matches = [delegate](const Handler& handler) {
        return handler.delegate == delegate && !handler.removed;
    };
    return std::any_of(handlers_.begin(), handlers_.end(), matches) ||
           std::any_of(pendingAdds_.begin(), pendingAdds_.end(), matches);
}

void TouchDispatcher::setPriority(TouchDelegate* delegate, int priority) {
    for (const auto* list : {&handlers_, &pendingAdds_}) {
        for (const auto& handler : *list) {
            if (handler.delegate == delegate && !handler.removed) {
                // This call may change the lists being walked here, so the loops must end right
                // after it.
                addTargetedDelegate(delegate, priority, handler.swallows);
                return;
            }
        }
    }
}

void TouchDispatcher::setDispatchEvents(bool dispatch) {
    // The flag only stops new begins. Touches already down are cancelled now, so their claimers
    // are not left waiting for an end.
    if (!dispatch && dispatchEvents_) {
        cancelAllTouches();
    }
    dispatchEvents_ = dispatch;
}

void TouchDispatcher::endDispatch() {
    // A nested dispatch leaves the list alone, since the outer loop still holds an index into it.
    if (--dispatchDepth_ > 0) {
        return;
    }
    std::erase_if(handlers_, [](const Handler& handler) { return handler.removed; });
    std::vector<Handler> adds = std::move(pendingAdds_);
    pendingAdds_.clear();
    for (auto& handler : adds) {
        insertSorted(std::move(handler));
    }
}

Vec2 TouchDispatcher::toDesign(Vec2 framePoint) const {
    GLView* view = Director::getInstance()->getOpenGLView();
    // With no view there is nothing to convert with, and the point passes through unchanged.
    return view ? view->convertFramePointToDesign(framePoint) : framePoint;
}

void TouchDispatcher::handleTouchBegan(int id, Vec2 framePoint) {
    touchBegan(id, toDesign(framePoint));
}
void TouchDispatcher::handleTouchMoved(int id, Vec2 framePoint) {
    touchMoved(id, toDesign(framePoint));
}
void TouchDispatcher::handleTouchEnded(int id, Vec2 framePoint) {
    touchEnded(id, toDesign(framePoint));
}
void TouchDispatcher::handleTouchCancelled(int id, Vec2 framePoint) {
    touchCancelled(id, toDesign(framePoint));
}

void TouchDispatcher::touchBegan(int id, Vec2 designPoint) {
    if (!dispatchEvents_) {
        return;
    }
    if (auto previous = touches_.find(id); previous != touches_.end()) {
        // A begin for a finger still down: the old touch was lost; cancel it first.
        dispatchFollowUp(id, previous->second->getLocation(), Phase::Cancelled);
    }
    RefPtr<Touch> touch = makeRef<Touch>(id, designPoint);
    touches_[id] = touch;
    ++dispatchDepth_;
    // The list does not change shape during the dispatch (changes wait in pendingAdds_ and
    // removed marks), so indices stay valid.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].removed) {
            continue;
        }
        TouchDelegate* delegate = handlers_[i].delegate;
        RefPtr<Node> hold = holdIfNodeOnStage(delegate);
        if (delegate->onTouchBegan(touch.get())) {
            Handler* handler = &handlers_[i];
            if (handler->removed) {
                // Registered again during its own begin (a new priority or swallowing): the claim
                // goes to the new registration. Removed for good: the claim goes with it.
                auto again = std::find_if(pendingAdds_.begin(), pendingAdds_.end(),
                                          [delegate](const Handler& h) { return h.delegate == delegate; });
                if (again == pendingAdds_.end()) {
                    continue;
                }
                handler = &*again;
            }
            handler->claimed.push_back(id);
            // A claimer that does not swallow lets the touch go on to later handlers, so several
            // can hold the same id.
            if (handler->swallows) {
                break;
            }
        }
    }
    endDispatch();
}

void TouchDispatcher::touchMoved(int id, Vec2 designPoint) {
    dispatchFollowUp(id, designPoint, Phase::Moved);
}
void TouchDispatcher::touchEnded(int id, Vec2 designPoint) {
    dispatchFollowUp(id, designPoint, Phase::Ended);
}
void TouchDispatcher::touchCancelled(int id, Vec2 designPoint) {
    dispatchFollowUp(id, designPoint, Phase::Cancelled);
}

// Moves and the end go to every handler that claimed the touch at its begin (swallowing already
// kept it from the handlers after a swallowing claimer then), so no claim outlives its touch even
// when a handler changes its swallowing or priority while the touch is down.
void TouchDispatcher::dispatchFollowUp(int id, Vec2 designPoint, Phase phase) {
    auto found = touches_.find(id);
    if (found == touches_.end()) {
        return;
    }
    RefPtr<Touch> touch = found->second;
    // The touch leaves touches_ before the handlers run, so a nested end or cancel of the same id
    // finds nothing to deliver. The RefPtr above keeps the object alive for the rest of the
    // dispatch.
    if (phase != Phase::Moved) {
        touches_.erase(found);
    }
    touch->moveTo(designPoint);
    ++dispatchDepth_;
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        Handler& handler = handlers_[i];
        auto claim = std::find(handler.claimed.begin(), handler.claimed.end(), id);
        if (handler.removed || claim == handler.claimed.end()) {
            continue;
        }
        TouchDelegate* delegate = handler.delegate;
        // Erased before the callback, which may change the claimed list and leave the iterator
        // dangling.
        if (phase != Phase::Moved) {
            handler.claimed.erase(claim);
        }
        RefPtr<Node> hold = holdIfNodeOnStage(delegate);
        switch (phase) {
        case Phase::Moved:
            delegate->onTouchMoved(touch.get());
            break;
        case Phase::Ended:
            delegate->onTouchEnded(touch.get());
            break;
        case Phase::Cancelled:
            delegate->onTouchCancelled(touch.get());
            break;
        }
    }
    // Pending re-registrations keep their claims; drop the finished touch from them too.
    if (phase != Phase::Moved) {
        for (auto& handler : pendingAdds_) {
            std::erase(handler.claimed, id);
        }
    }
    endDispatch();
}

// The ids are gathered and the claims cleared before the first callback, because a callback may
// add or remove handlers and so change the lists. The touches themselves stay in touches_, so
// other claimers go on receiving them.
void TouchDispatcher::cancelTouchesOf(TouchDelegate* delegate) {
    std::vector<int> held;
    for (auto* list : {&handlers_, &pendingAdds_}) {
        for (Handler& handler : *list) {
            if (handler.delegate == delegate) {
                held.insert(held.end(), handler.claimed.begin(), handler.claimed.end());
                handler.claimed.clear();
            }
        }
    }
    for (int id : held) {
        auto touch = touches_.find(id);
        if (touch != touches_.end()) {
            // Holds the touch through the callback, which may end it and so drop it from touches_.
            RefPtr<Touch> keep = touch->second;
            delegate->onTouchCancelled(keep.get());
        }
    }
}

void TouchDispatcher::cancelAllTouches() {
    // dispatchFollowUp() erases from touches_, so the ids and locations are copied first. A touch
    // that a callback finishes in the meantime is no longer found there and is passed over.
    std::vector<std::pair<int, Vec2>> under;
    for (auto& [id, touch] : touches_) {
        under.emplace_back(id, touch->getLocation());
    }
    for (auto& [id, location] : under) {
        dispatchFollowUp(id, location, Phase::Cancelled);
    }
}

} // namespace engine
