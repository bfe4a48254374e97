/*
 * Delivers the back and menu keys to the registered handlers through one shared loop, which takes
 * the handler method to call as a member pointer. The list must not shrink while that loop walks
 * it, so a depth counter tells the removing calls to blank slots instead of erasing them. The
 * outermost dispatch drops the blanks when it ends.
 */
#include "engine/runtime/Keypad.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

KeypadDelegate::~KeypadDelegate() = default;

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (delegate && !hasDelegate(delegate)) {
        delegates_.push_back(delegate);
    }
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    auto found = std::find(delegates_.begin(), delegates_.end(), delegate);
    if (found == delegates_.end()) {
        return;
    }
    // Erasing here would shift the slots under the running loop: if the first of three handlers
    // removed itself, the second would move to index 0 and be skipped.
    if (dispatchDepth_ > 0) {
        *found = nullptr;
    } else {
        delegates_.erase(found);
    }
}

void KeypadDispatcher::removeAllDelegates() {
    if (dispatchDepth_ > 0) {
        std::fill(delegates_.begin(), delegates_.end(), nullptr);
    } else {
        delegates_.clear();
    }
}

bool KeypadDispatcher::hasDelegate(const KeypadDelegate* delegate) const {
    // The null test keeps a null argument from matching a slot blanked during a dispatch.
    return delegate && std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

std::size_t KeypadDispatcher::delegateCount() const {
    return static_cast<std::size_t>(std::count_if(delegates_.begin(), delegates_.end(),
                                                  [](const KeypadDelegate* d) { return d != nullptr; }));
}

bool KeypadDispatcher::dispatch(void (KeypadDelegate::*key)()) {
    bool heard = false;
    ++dispatchDepth_;
    // Handlers added during the dispatch land past `count` and wait for the next key.
    std::size_t count = delegates_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (KeypadDelegate* delegate = delegates_[i]) {
            heard = true;
            RefPtr<Node> hold = holdIfNodeOnStage(delegate);
            (delegate->*key)();
        }
    }
    if (--dispatchDepth_ == 0) {
        std::erase(delegates_, nullptr);
    }
    return heard;
}

bool KeypadDispatcher::dispatchBackClicked() {
    return dispatch(&KeypadDelegate::keyBackClicked);
}
bool KeypadDispatcher::dispatchMenuClicked() {
    return dispatch(&KeypadDelegate::keyMenuClicked);
}

} // namespace engine
