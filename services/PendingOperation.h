#pragma once
// The operation a social wrapper waits on: the screen that started it (held until its outcome has
// been delivered) and its handlers. A new operation replaces the pending one; an outcome takes it,
// so exactly one outcome reaches each operation and later ones find nothing.

#include "engine/base/Ref.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace SocialSupport {

using Handler = std::function<void()>;
using FailHandler = std::function<void(const std::string& text)>;

// Member handlers of the target's class. The target alone fixes the class, so a handler inherited
// from a base class fits, and nullptr stands for no handler.
template <typename T> using Member = std::type_identity_t<void (T::*)()>;
template <typename T> using FailMember = std::type_identity_t<void (T::*)(const std::string&)>;

// A member handler of the target as a function; empty for a null member.
template <typename T> Handler bind(T* target, Member<T> member) {
    if (!target || !member) {
        return {};
    }
    return [target, member] { (target->*member)(); };
}
template <typename T> FailHandler bind(T* target, FailMember<T> member) {
    if (!target || !member) {
        return {};
    }
    return [target, member](const std::string& text) { (target->*member)(text); };
}

struct PendingOperation {
    engine::RefPtr<engine::Ref> target;
    Handler success;
    FailHandler fail;
    Handler cancel;
};

class PendingHolder {
public:
    void start(engine::Ref* target, Handler success, FailHandler fail, Handler cancel) {
        pending_ = PendingOperation{engine::RefPtr<engine::Ref>(target), std::move(success), std::move(fail),
                                    std::move(cancel)};
    }
    bool isPending() const { return pending_.has_value(); }
    // Takes the operation: the caller holds the target while its handler runs, then lets it go. A
    // handler may start the next operation meanwhile.
    std::optional<PendingOperation> take() { return std::exchange(pending_, std::nullopt); }

private:
    std::optional<PendingOperation> pending_;
};

inline void deliverSuccess(std::optional<PendingOperation> operation) {
    if (operation && operation->success) {
        operation->success();
    }
}
inline void deliverFailure(std::optional<PendingOperation> operation, const std::string& text) {
    if (operation && operation->fail) {
        operation->fail(text);
    }
}
inline void deliverCancel(std::optional<PendingOperation> operation) {
    if (operation && operation->cancel) {
        operation->cancel();
    }
}

} // namespace SocialSupport
