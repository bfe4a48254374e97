#pragma once
// Button and dialog handlers as the game writes them: a target object and one of its member
// functions taking the sender. The handler keeps a plain pointer; whoever holds it keeps the
// target alive (dialogs hold their target until they are cleaned up).

#include "engine/base/Ref.h"

#include <functional>
#include <type_traits>

using SenderHandler = std::function<void(engine::Ref* sender)>;

// The member may belong to a base class of the target's.
template <typename T, typename Owner>
SenderHandler makeSelector(T* target, void (Owner::*selector)(engine::Ref*)) {
    static_assert(std::is_base_of_v<Owner, T>, "the selector must be a member of the target's class");
    if (!target || !selector) {
        return {};
    }
    return [target, selector](engine::Ref* sender) { (target->*selector)(sender); };
}
