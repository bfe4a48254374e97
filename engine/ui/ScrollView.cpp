/*
 * Moves a container node under a fixed window in answer to drags, glides and animated jumps. A
 * touch that begins stops any motion, its moves shift the container and record the last step as
 * velocity, and its end starts a glide or a spring back. The glide and the animation are scheduled
 * steps under separate keys, and starting one ends the other. Drags, glides and offset changes all
 * reach the container through applyOffset(), which tells the delegate.
 */
#include "engine/ui/ScrollView.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Touch.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr const char* kGlideKey = "ScrollView.glide";
constexpr const char* kAnimateKey = "ScrollView.animate";
// The glide loses this share of its speed each 1/60 s and stops below kGlideStopSpeed points.
constexpr float kGlideDecay = 0.95f;
constexpr float kGlideStopSpeed = 0.5f;
constexpr float kFrameSeconds = 1.0f / 60;

} // namespace

RefPtr<ScrollView> ScrollView::create() {
    return create(Size(200, 200));
}

RefPtr<ScrollView> ScrollView::create(const Size& viewSize, RefPtr<Node> container) {
    RefPtr<ScrollView> view(new ScrollView());
    if (!view->initWithViewSize(viewSize, std::move(container))) {
        return {};
    }
    return view;
}

bool ScrollView::initWithViewSize(const Size& viewSize, RefPtr<Node> container) {
    if (!Layer::init()) {
        return false;
    }
    // Not swallowing: menus of the rows (at a later priority) see the touch too, and ask
    // isTouchMoved() before they activate an item.
    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    viewSize_ = viewSize;
    if (!container) {
        container = Node::create();
    }
    setContainer(std::move(container));
    // Only the view's own record of the size is set here, as the container already has it.
    Node::setContentSize(container_->getContentSize());
    return true;
}

void ScrollView::setContainer(RefPtr<Node> container) {
    if (!container) {
        return;
    }
    if (container_) {
        Node::removeChild(container_, true);
    }
    container_ = std::move(container);
    // The position now means the container's lower left corner, and with the zero anchor scaling
    // keeps that corner in place, which the offset limits rely on.
    container_->ignoreAnchorPointForPosition(true);
    container_->setAnchorPoint({0, 0});
    // Marks the one child that belongs to the view itself; addChild() would otherwise be free to
    // send children on to the container, and the container must not go into itself.
    addingContainer_ = true;
    Node::addChild(container_, 0, container_->getTag());
    addingContainer_ = false;
    container_->setPosition(0, 0);
}

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    if (addingContainer_ || child == container_.get() || !container_) {
        Node::addChild(child, zOrder, tag);
        return;
    }
    container_->addChild(child, zOrder, tag);
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
}

void ScrollView::setContentSize(const Size& size) {
    if (container_) {
        container_->setContentSize(size);
    }
    Node::setContentSize(size);
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2();
}

Vec2 ScrollView::maxContainerOffset() const {
    return {0, 0};
}

Vec2 ScrollView::minContainerOffset() const {
    const Size& size = container_->getContentSize();
    // For a view 200 high and a container 500 high at scale 1 this gives -300, the offset that
    // brings the container's top to the view's top. At scale 2 it is 200 - 1000 = -800.
    return {viewSize_.width - size.width * container_->getScaleX(),
            viewSize_.height - size.height * container_->getScaleY()};
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
    Vec2 low = minContainerOffset();
    Vec2 high = maxContainerOffset();
    // A container smaller than the view rests at the top left (the offset of its top at the view's top).
    float minX = std::min(low.x, high.x);
    // Taking the smaller value keeps the lower bound from exceeding the upper one, which
    // std::clamp requires. A container 120 high in a view of 200 has low.y = 80 and rests at 80,
    // while a narrow one rests at x = 0.
    float minY = std::min(low.y, high.y);
    return {std::clamp(offset.x, minX, high.x), low.y > high.y ? low.y : std::clamp(offset.y, minY, high.y)};
}

Vec2 ScrollView::restrictToDirection(Vec2 delta) const {
    switch (direction_) {
    case Direction::Horizontal:
        return {delta.x, 0};
    case Direction::Vertical:
        return {0, delta.y};
    case Direction::None:
        return {0, 0};
    case Direction::Both:
        break;
    }
    return delta;
}

void ScrollView::applyOffset(Vec2 offset) {
    // An unchanged offset returns here, so the delegate hears only of real movement.
    if (!container_ || container_->getPosition() == offset) {
        return;
    }
    container_->setPosition(offset);
    if (delegate_) {
        delegate_->scrollViewDidScroll(this);
    }
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    // A bouncing view takes the offset as given, even beyond the limits, and nothing here brings
    // it back.
    if (!bounceable_) {
        offset = clampOffset(offset);
    }
    if (animated) {
        animateTo(offset, kBounceSeconds);
        return;
    }
    // A glide or animation still scheduled would move the container away again on its next step.
    stopMotion();
    applyOffset(offset);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    if (!bounceable_) {
        offset = clampOffset(offset);
    }
    animateTo(offset, seconds);
}

void ScrollView::stopMotion() {
    unschedule(kGlideKey);
    unschedule(kAnimateKey);
    velocity_ = {};
}

void ScrollView::animateTo(Vec2 target, float seconds) {
    stopMotion();
    // Written this way round so that NaN is caught along with zero and negative times; the step
    // below divides by the duration.
    if (!(seconds > 0)) {
        applyOffset(target);
        return;
    }
    animateFrom_ = getContentOffset();
    animateTo_ = target;
    animateSeconds_ = seconds;
    animateElapsed_ = 0;
    schedule(
        [this](float dt) {
            animateElapsed_ += dt;
            // Capped at 1 so that a long frame lands on the target and not past it. Halfway
            // through the time, t = 0.5 gives 1 - 0.25 = 0.75 of the distance.
            float t = std::min(1.0f, animateElapsed_ / animateSeconds_);
            // Ease out: quick at first, settling at the end.
            float eased = 1 - (1 - t) * (1 - t);
            applyOffset(animateFrom_ + (animateTo_ - animateFrom_) * eased);
            if (t >= 1) {
                unschedule(kAnimateKey);
            }
        },
        0, kAnimateKey);
}

Rect ScrollView::getViewRect() const {
    Vec2 corner = convertToWorldSpace({0, 0});
    Vec2 far = convertToWorldSpace({viewSize_.width, viewSize_.height});
    // The minimum and the absolute difference keep the rectangle's size positive when a negative
    // scale swaps the corners.
    return {std::min(corner.x, far.x), std::min(corner.y, far.y), std::fabs(far.x - corner.x),
            std::fabs(far.y - corner.y)};
}

bool ScrollView::isNodeVisible(const Node* node) const {
    if (!node) {
        return false;
    }
    Vec2 a = node->convertToWorldSpace({0, 0});
    Vec2 b = node->convertToWorldSpace({node->getContentSize().width, node->getContentSize().height});
    Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    return getViewRect().intersectsRect(box);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // One hidden ancestor is enough to hide the view, so the whole chain up to the root is checked
    // before a touch is claimed.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    if (touch_ || !isRunning() || !getViewRect().containsPoint(touch->getLocation())) {
        return false;
    }
    // Touching a moving view catches it where it is.
    stopMotion();
    touch_ = touch;
    dragging_ = true;
    // Reset here and not at the end of the touch, so that isTouchMoved() still answers for the
    // last touch after its release.
    touchMoved_ = false;
    lastPoint_ = convertTouchToNodeSpace(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (touch != touch_ || !dragging_) {
        return;
    }
    // Distances in the view's own space: the container moves in it, whatever scales the view.
    Vec2 point = convertTouchToNodeSpace(touch);
    if (!touchMoved_) {
        // Only movement along the allowed direction counts, so a sideways swipe over a vertical
        // view stays a tap. lastPoint_ is left alone until the threshold is passed: after moves to
        // 4 and then 9 points, the first does nothing and the second shifts the container by the
        // full 9.
        if (restrictToDirection(point - convertToNodeSpace(touch->getStartLocation())).length() <=
            kMoveThreshold) {
            return;
        }
        touchMoved_ = true;
    }
    Vec2 delta = restrictToDirection(point - lastPoint_);
    lastPoint_ = point;
    velocity_ = delta;
    moveBy(delta);
}

void ScrollView::moveBy(Vec2 delta) {
    Vec2 offset = getContentOffset() + delta;
    applyOffset(bounceable_ ? offset : clampOffset(offset));
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (touch != touch_) {
        return;
    }
    bool moved = touchMoved_;
    touch_ = nullptr;
    dragging_ = false;
    if (moved) {
        startGliding();
    } else {
        // The touch may have stopped a spring back halfway, so a plain tap must finish the way
        // back inside.
        Vec2 inside = clampOffset(getContentOffset());
        if (!(inside == getContentOffset())) {
            animateTo(inside, kBounceSeconds);
        }
    }
}

void ScrollView::onTouchCancelled(Touch* touch) {
    // A cancelled drag glides or springs back like a released one, so the container is not left
    // outside its limits.
    onTouchEnded(touch);
}

void ScrollView::startGliding() {
    Vec2 velocity = velocity_;
    unschedule(kAnimateKey);
    velocity_ = velocity;
    schedule([this](float dt) { glide(dt); }, 0, kGlideKey);
}

void ScrollView::glide(float dt) {
    Vec2 offset = getContentOffset();
    Vec2 inside = clampOffset(offset);
    bool outside = !(inside == offset);
    // Time is measured in frames of 1/60 s to make the glide independent of the frame rate. A step
    // of 1/30 s is 2 frames: twice the velocity in distance, and a speed factor of 0.95 squared,
    // 0.9025. From 10 points per frame the glide lasts about a second.
    float frames = dt / kFrameSeconds;
    if (!outside && velocity_.length() > kGlideStopSpeed) {
        Vec2 next = offset + velocity_ * frames;
        // Updated before the offset is applied, so that a delegate which stops the motion in its
        // callback leaves the velocity at zero.
        velocity_ = velocity_ * std::pow(kGlideDecay, frames);
        // A bouncing view may pass its end here; the next step finds it outside, ends the glide
        // and springs back.
        applyOffset(bounceable_ ? next : clampOffset(next));
        return;
    }
    unschedule(kGlideKey);
    velocity_ = {};
    if (outside) {
        animateTo(inside, kBounceSeconds);
    }
}

void ScrollView::resetTouchState() {
    touch_ = nullptr;
    dragging_ = false;
    touchMoved_ = false;
}

void ScrollView::onExit() {
    // The touch pointer is not owned, so it is dropped when the view leaves the scene, and a later
    // move or end of that touch is ignored.
    resetTouchState();
    stopMotion();
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const Transform& parentTransform) {
    if (!isVisible()) {
        return;
    }
    Transform transform = parentTransform * getNodeToParentTransform();
    if (!clipping_) {
        visitChildrenAndSelf(renderer, transform);
        return;
    }
    // The clip covers the view size, not the content size, and must be popped after the children
    // so that it does not affect nodes drawn later.
    renderer.pushClip(transform.applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height)));
    visitChildrenAndSelf(renderer, transform);
    renderer.popClip();
}

} // namespace engine
