/*
 * Keeps the scene tree: children in drawing order, transforms computed on demand, opacity and
 * colour passed down, and lifecycle calls that spread from parent to child. A parent holds counted
 * references to its children, while parent_ is a plain back pointer that has to be cleared when
 * the two separate. onEnter and onExit switch running_, which decides whether new schedules and
 * actions start at once or wait. Timing itself is left to the Director's scheduler and action
 * manager, where the node serves as the target key.
 */
#include "engine/scene/Node.h"

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Touch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

RefPtr<Node> Node::create() {
    RefPtr<Node> node = makeRef<Node>();
    return node->init() ? node : nullptr;
}

Node::Node() = default;

Node::~Node() {
    // Children can outlive this node through references held elsewhere, so their back pointers
    // must not be left dangling.
    for (auto& child : children_) {
        child->parent_ = nullptr;
    }
    if (Director* director = Director::peekInstance()) {
        // Scheduled updates capture this as a raw pointer, so they have to go before the node
        // does.
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getActionManager()->removeAllActionsFromTarget(this);
    }
    // A node that dies still registered is never notified again (nor looked at while posting).
    if (NotificationCenter* center = NotificationCenter::peekInstance()) {
        center->removeAllObservers(this);
    }
}

// --- Children -----------------------------------------------------------------------------------

void Node::insertChild(Node* child, int zOrder) {
    child->zOrder_ = zOrder;
    // Finds the place after all siblings of equal order: with orders 0, 0, 5 a new 0 goes in at
    // index 2. The list thus stays sorted, which both this search and the drawing split rely on,
    // and equal orders draw in the order they were added.
    auto position = std::upper_bound(children_.begin(), children_.end(), zOrder,
                                     [](int z, const RefPtr<Node>& node) { return z < node->zOrder_; });
    children_.insert(position, RefPtr<Node>(child));
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        return;
    }
    // The walk begins at this node, so adding a node to itself is refused as well. A cycle would
    // make every loop that climbs parent_ endless.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == child) {
            logLine("engine", "addChild: a node cannot become its own descendant; ignored");
            return;
        }
    }
    if (child->parent_) {
        logLine("engine", "addChild: the node already has a parent; it is moved");
        child->removeFromParentAndCleanup(false);
    }
    RefPtr<Node> keep(child);
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, zOrder);
    child->transformDirty_ = true;
    // The displayed values depend on the parent, so they are worked out again here. 255 and white
    // are the neutral factors when the parent does not cascade.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    if (running_) {
        child->onEnter();
        // Joining a scene whose entry transition is still running, it hears the end with it.
        if (transitionFinished_ && child->parent_ == this) {
            // The parent test guards this call because the child's onEnter may already have
            // removed or moved it.
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::detachChild(std::size_t index, bool cleanup) {
    // Holds the child alive through the callbacks below, which could drop the list's own
    // reference. The child still has its parent while they run.
    RefPtr<Node> child = children_[index];
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // Exit callbacks may have moved children around: find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a callback has already taken the child out, parent_ is left alone, since it may name a
    // new parent by now.
    if (it != children_.end()) {
        (*it)->parent_ = nullptr;
        children_.erase(it);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) {
        return;
    }
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const RefPtr<Node>& node) { return node.get() == child; });
    if (it != children_.end()) {
        detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) {
        parent_->removeChild(this, cleanup);
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The list is moved out before any callback runs, so a callback that adds a new node or calls
    // removeChild cannot disturb this loop. A new node added that way lands in the emptied list
    // and stays.
    std::vector<RefPtr<Node>> children = std::move(children_);
    children_.clear();
    for (auto& child : children) {
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->parent_ = nullptr;
    }
}

// When several children share the tag, the first in drawing order is returned. The pointer carries
// no reference of its own.
Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) {
            return child.get();
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) {
            return child.get();
        }
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const RefPtr<Node>& node) { return node.get() == child; });
    if (it == children_.end()) {
        return;
    }
    // Erasing could drop the last reference, so one is held until the child is back in the list.
    // The move fires no exit or enter callbacks, and it places the child behind its equals in the
    // list even if the order is unchanged.
    RefPtr<Node> keep = *it;
    children_.erase(it);
    insertChild(child, zOrder);
}

void Node::setZOrder(int zOrder) {
    if (parent_) {
        parent_->reorderChild(this, zOrder);
    } else {
        zOrder_ = zOrder;
    }
}

// --- Geometry -----------------------------------------------------------------------------------

void Node::setPosition(Vec2 position) {
    position_ = position;
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    transformDirty_ = true;
}

void Node::setScaleX(float scale) {
    scaleX_ = scale;
    transformDirty_ = true;
}

void Node::setScaleY(float scale) {
    scaleY_ = scale;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

// Recomputed only when a setter has marked it dirty. With the anchor at (50, 50), position (100,
// 100) and scale 2, tx and ty come to 100 - 2 * 50 = 0, and the anchor lands at 2 * 50 + 0 = 100
// on each axis, on the position.
const Transform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        // position * rotation * scale * (-anchor): the anchor is the pivot and lands on the position.
        Vec2 anchorPoints = getAnchorPointInPoints();
        float cosine = 1;
        float sine = 0;
        if (rotation_ != 0) {
            // The sign is turned so that positive degrees rotate clockwise with y pointing up: at
            // 90 the cosine is 0 and the sine -1, and (1, 0) maps to (0, -1).
            float radians = -rotation_ * std::numbers::pi_v<float> / 180.0f;
            cosine = std::cos(radians);
            sine = std::sin(radians);
        }
        float a = cosine * scaleX_;
        float b = sine * scaleX_;
        float c = -sine * scaleY_;
        float d = cosine * scaleY_;
        // With the anchor ignored the node's corner sits at the position and it still turns and
        // scales about the anchor.
        Vec2 origin = ignoreAnchor_ ? position_ + anchorPoints : position_;
        float tx = origin.x - (a * anchorPoints.x + c * anchorPoints.y);
        float ty = origin.y - (b * anchorPoints.x + d * anchorPoints.y);
        nodeToParent_ = {a, b, c, d, tx, ty};
        transformDirty_ = false;
    }
    return nodeToParent_;
}

// Each ancestor is multiplied on the left, so the node's own transform applies first. The product
// is not cached, which is why moving a parent need not mark its descendants dirty; the cost grows
// with depth.
Transform Node::getNodeToWorldTransform() const {
    Transform transform = getNodeToParentTransform();
    for (const Node* node = parent_; node; node = node->parent_) {
        transform = node->getNodeToParentTransform() * transform;
    }
    return transform;
}

// In the parent's space, and from this node's content size alone: children that reach beyond it
// are not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// Measured from the anchor instead of the node's corner: a world point lying on the anchor comes
// out as (0, 0).
Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2{};
}

// position_ is expressed in the parent's space, so it is the parent that converts it. A node
// without a parent is its own root, and its position is already a world position.
Vec2 Node::getWorldPosition() const {
    return parent_ ? parent_->convertToWorldSpace(position_) : position_;
}

// --- Colour -------------------------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    // The parent's displayed opacity already includes its own ancestors, so one step up is enough.
    std::uint8_t parentOpacity = parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // Scales by the parent's share, rounding down: 128 under a parent shown at 128 gives 128 * 128
    // / 255 = 64. The product is computed as int, so it does not overflow a byte.
    displayedOpacity_ = static_cast<std::uint8_t>(opacity_ * parentOpacity / 255);
    if (cascadeOpacity_) {
        propagateOpacity();
    }
}

void Node::propagateOpacity() {
    for (auto& child : children_) {
        child->updateDisplayedOpacity(displayedOpacity_);
    }
}

void Node::setColor(const Color3B& color) {
    color_ = color;
    Color3B parentColor = parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white();
    updateDisplayedColor(parentColor);
}

// Each channel is scaled like the opacity, so a white parent leaves the child's colour as it is
// and a black one turns it black.
void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_.r = static_cast<std::uint8_t>(color_.r * parentColor.r / 255);
    displayedColor_.g = static_cast<std::uint8_t>(color_.g * parentColor.g / 255);
    displayedColor_.b = static_cast<std::uint8_t>(color_.b * parentColor.b / 255);
    if (cascadeColor_) {
        propagateColor();
    }
}

void Node::propagateColor() {
    for (auto& child : children_) {
        child->updateDisplayedColor(displayedColor_);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) {
        return;
    }
    cascadeOpacity_ = enabled;
    // The children are updated directly because updateDisplayedOpacity passes nothing down once
    // the flag is off. Switching off hands them 255, which brings back their own opacity.
    for (auto& child : children_) {
        child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) {
        return;
    }
    cascadeColor_ = enabled;
    for (auto& child : children_) {
        child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
    }
}

// --- Lifecycle ----------------------------------------------------------------------------------

// Lifecycle callbacks may add or remove children: each walks a copy of the list.

void Node::onEnter() {
    // Set before the children enter, so a child that a callback adds meanwhile is entered by
    // addChild.
    running_ = true;
    transitionFinished_ = false;
    resume();
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children) {
        // An earlier sibling's callback may have removed this child, or removed it and added it
        // again, in which case addChild has already entered it. The test prevents a second
        // onEnter.
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children) {
        if (child->parent_ == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    transitionFinished_ = false;
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children) {
        if (child->parent_ == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    // Schedules and actions are paused, not removed, so a node taken out without cleanup picks
    // them up again at its next onEnter.
    pause();
    running_ = false;
    transitionFinished_ = false;
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
}

// Drops the actions and schedules of the whole subtree for good, unlike onExit. It does not touch
// running_ or the tree itself.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children) {
        child->cleanup();
    }
}

// --- Schedules ----------------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    // A node that is not running registers its update as paused, and the resume in onEnter starts
    // it. The same flag is passed for schedule and runAction.
    Director::getInstance()->getScheduler()->scheduleUpdate(this, priority, !running_,
                                                            [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(std::move(fn), this, interval, repeat, delay, !running_,
                                                      key);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    schedule(std::move(fn), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

// --- Actions ------------------------------------------------------------------------------------

Action* Node::runAction(RefPtr<Action> action) {
    if (!action) {
        return nullptr;
    }
    // An action already running (on this node or another) keeps its run; this one gets a copy.
    if (action->getTarget()) {
        // From here on the running action is the copy, so the caller has to keep the returned
        // pointer, not the one passed in, to stop this run later.
        action = action->clone();
    }
    // Taken before the move below, which leaves action empty.
    Action* raw = action.get();
    Director::getInstance()->getActionManager()->addAction(std::move(action), this, !running_);
    return raw;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // The node is not passed on, unlike in stopActionByTag: the action alone says what to stop.
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// Affects this node only. Children have their own targets, and on exit they are paused by their
// own onExit.
void Node::pause() {
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
}

void Node::resume() {
    Director* director = Director::getInstance();
    director->getScheduler()->resumeTarget(this);
    director->getActionManager()->resumeTarget(this);
}

// --- Drawing ------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Transform& parentTransform) {
    // A hidden node hides its whole subtree, since the children are reached only through this
    // call.
    if (!visible_) {
        return;
    }
    visitChildrenAndSelf(renderer, parentTransform * getNodeToParentTransform());
}

void Node::visitChildrenAndSelf(Renderer& renderer, const Transform& transform) {
    std::size_t i = 0;
    // Children of negative order are drawn behind the node, the others over it: orders -1, 0, 3
    // give -1, the node, 0, 3. Stopping at the first non-negative order is enough because the list
    // is sorted.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) {
        children_[i]->visit(renderer, transform);
    }
    draw(renderer, transform);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, transform);
    }
}

} // namespace engine
