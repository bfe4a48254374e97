#pragma once
// A window onto a larger container node. Dragging inside the view moves the container along the
// allowed direction; a bounceable view may be dragged past its ends and springs back inside when
// released, an unbounceable one stops at them. A released drag glides on and slows down. The
// container's offset lies between minContainerOffset() (the container's far end at the view's
// far end) and maxContainerOffset() (0, 0). Drawing is clipped to the view's rectangle.
//
// The view takes touches at priority 0 by default, without swallowing them, and claims only those
// that begin inside its visible rectangle. isTouchMoved() turns true once the touch has moved more than a few
// points, so that a drag that began on a row does not activate the row when it ends.
//
// As the engine's scroll views do, setContentSize()/getContentSize() are the container's size;
// the view's own size is setViewSize()/getViewSize().

#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Layer {
public:
    enum class Direction { None, Horizontal, Vertical, Both };

    // Points a touch may travel before it counts as a drag.
    static constexpr float kMoveThreshold = 6;
    // Seconds of a spring back or an animated offset.
    static constexpr float kBounceSeconds = 0.15f;

    static RefPtr<ScrollView> create();
    static RefPtr<ScrollView> create(const Size& viewSize, RefPtr<Node> container = nullptr);

    bool initWithViewSize(const Size& viewSize, RefPtr<Node> container);

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setClippingToBounds(bool clipping) { clipping_ = clipping; }
    bool isClippingToBounds() const { return clipping_; }

    void setContainer(RefPtr<Node> container);
    Node* getContainer() const { return container_.get(); }
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // The container's size.
    void setContentSize(const Size& size) override;

    // Moves the container; without animation at once, with animation over kBounceSeconds. Outside
    // the limits it is kept inside unless the view bounces.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    // Touches the view is following (it follows one at a time).
    std::size_t getTouchCount() const { return touch_ ? 1 : 0; }
    // The view's rectangle in world (design) coordinates.
    Rect getViewRect() const;
    // True when part of the node (a descendant of the container) lies inside the view's rectangle.
    bool isNodeVisible(const Node* node) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    void visit(Renderer& renderer, const Transform& parentTransform) override;

    using Node::addChild;
    // Children go into the container (the container itself is the view's own child).
    void addChild(Node* child, int zOrder, int tag) override;

protected:
    // Drops a touch under way and the drag state.
    void resetTouchState();

private:
    void moveBy(Vec2 delta);
    void applyOffset(Vec2 offset);
    Vec2 clampOffset(Vec2 offset) const;
    Vec2 restrictToDirection(Vec2 delta) const;
    void startGliding();
    void glide(float dt);
    void animateTo(Vec2 target, float seconds);
    void stopMotion();

    RefPtr<Node> container_;
    Size viewSize_;
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    bool dragging_ = false;
    bool touchMoved_ = false;
    Touch* touch_ = nullptr;
    Vec2 lastPoint_;
    Vec2 velocity_; // points per frame of the last drag step
    Vec2 animateFrom_;
    Vec2 animateTo_;
    float animateSeconds_ = 0;
    float animateElapsed_ = 0;
    bool addingContainer_ = false;
};

} // namespace engine
