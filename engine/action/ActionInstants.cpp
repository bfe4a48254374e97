/*
 * Implements actions that do their whole job in a single update: calling a function, changing
 * visibility or position, or detaching the node. These updates ignore the progress value they are
 * given, and where a node is involved they do nothing while target_ is null. Each clone is built
 * from the stored settings alone, so it takes nothing over from the run of the action it was made
 * from.
 */
#include "engine/action/ActionInstants.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return RefPtr<CallFunc>(new CallFunc(std::move(fn)));
}

void CallFunc::update(float) {
    if (fn_) {
        // A copy: the function may stop this very action and drop its own closure.
        auto fn = fn_;
        fn();
    }
}

RefPtr<Action> CallFunc::clone() const {
    return CallFunc::create(fn_);
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    return RefPtr<CallFuncN>(new CallFuncN(std::move(fn)));
}

void CallFuncN::update(float) {
    if (fn_ && target_) {
        // The local copy keeps the closure alive during the call, as in CallFunc::update.
        auto fn = fn_;
        fn(target_);
    }
}

RefPtr<Action> CallFuncN::clone() const {
    return CallFuncN::create(fn_);
}

RefPtr<Show> Show::create() {
    return makeRef<Show>();
}
void Show::update(float) {
    if (target_) {
        target_->setVisible(true);
    }
}
RefPtr<Action> Show::clone() const {
    return Show::create();
}

RefPtr<Hide> Hide::create() {
    return makeRef<Hide>();
}
void Hide::update(float) {
    if (target_) {
        target_->setVisible(false);
    }
}
RefPtr<Action> Hide::clone() const {
    return Hide::create();
}

RefPtr<ToggleVisibility> ToggleVisibility::create() {
    return makeRef<ToggleVisibility>();
}
void ToggleVisibility::update(float) {
    if (target_) {
        // The state is read when the action runs, not when it is created, so two toggles in a row
        // cancel out.
        target_->setVisible(!target_->isVisible());
    }
}
RefPtr<Action> ToggleVisibility::clone() const {
    return ToggleVisibility::create();
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    return RefPtr<RemoveSelf>(new RemoveSelf(cleanup));
}
void RemoveSelf::update(float) {
    if (target_) {
        target_->removeFromParentAndCleanup(cleanup_);
    }
}
RefPtr<Action> RemoveSelf::clone() const {
    return RemoveSelf::create(cleanup_);
}

RefPtr<Place> Place::create(Vec2 position) {
    return RefPtr<Place>(new Place(position));
}
void Place::update(float) {
    if (target_) {
        target_->setPosition(position_);
    }
}
RefPtr<Action> Place::clone() const {
    return Place::create(position_);
}

} // namespace engine
