#pragma once
// Button and dialog handlers as the game writes them: a target object and one of its member
// functions taking the sender. The handler keeps a plain pointer; whoever holds it keeps the
// target alive (dialogs hold their target until they are cleaned up).

#include "engine/base/Ref.h"

#include <functional>

using SenderHandler = std::function<void(engine::Ref* sender)>;

template <typename T> SenderHandler makeSelector(T* target, void (T::*selector)(engine::Ref*)) {
    if (!target || !selector) {
        return {};
    }
    return [target, selector](engine::Ref* sender) { (target->*selector)(sender); };
}
