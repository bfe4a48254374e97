#pragma once
// The scene graph's element. A node holds its children (sorted by z order; equal z keep the order
// they arrived in), has a position, anchor, size, scale and rotation that together give its
// transform, an opacity and colour that may cascade to its children, and runs schedules and
// actions while it is on stage. Leaving the stage pauses them; cleanup drops them.
//
// Geometry is in design coordinates, y up. Rotation is in degrees, clockwise.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Transform.h"
#include "engine/runtime/Scheduler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Touch;

inline constexpr int kNodeTagInvalid = -1;

class Node : public Ref {
public:
    static RefPtr<Node> create();

    Node();
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual bool init() { return true; }

    // --- Children -------------------------------------------------------------------------------
    // A RefPtr to any node converts to Node*; the parent takes its own reference. The short forms
    // keep the child's own tag (and z). A subclass overriding addChild adds `using Node::addChild;`.
    virtual void addChild(Node* child, int zOrder, int tag);
    void addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kNodeTagInvalid); }
    void addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    // The first child with the tag, or nullptr.
    Node* getChildByTag(int tag) const;
    template <typename T> T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    Node* getChildByName(const std::string& name) const;
    // In drawing order: z order, equal z in the order they were added or last reordered.
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void reorderChild(Node* child, int zOrder);
    int getZOrder() const { return zOrder_; }
    // Moves the node among its siblings (or just records z when it has no parent).
    void setZOrder(int zOrder);
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    void setUserObject(RefPtr<Ref> object) { userObject_ = std::move(object); }
    Ref* getUserObject() const { return userObject_.get(); }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // --- Geometry -------------------------------------------------------------------------------
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(Vec2 anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    // When set, the node's position places its bottom left corner whatever the anchor (the anchor
    // still centres scale and rotation).
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scale);
    virtual void setScaleY(float scale);
    // The x scale (equal to y unless they were set apart).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // The node's rectangle (0, 0, content size) in its parent's space.
    Rect getBoundingBox() const;
    // Node space has its origin at the node's bottom left corner.
    const Transform& getNodeToParentTransform() const;
    Transform getNodeToWorldTransform() const;
    Transform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // Where the node's position lies in world (design) coordinates.
    Vec2 getWorldPosition() const;

    // --- Colour ---------------------------------------------------------------------------------
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return opacity_; }
    // The opacity drawn: own opacity times the parent's displayed opacity when the parent cascades.
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Recomputes the displayed values from the parent's (called down the tree when they change).
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- Lifecycle ------------------------------------------------------------------------------
    // Joining a running scene: onEnter, then onEnterTransitionDidFinish (at once without a
    // transition, at its end with one). Leaving: onExitTransitionDidStart, then onExit.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the node's actions and schedules, and its children's.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Schedules ------------------------------------------------------------------------------
    void scheduleUpdate(int priority = 0);
    void scheduleUpdateWithPriority(int priority) { scheduleUpdate(priority); }
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    // fn runs every `interval` seconds (every frame for 0), `repeat` times after the first
    // (kRepeatForever for ever), the first time after `delay`. The same key replaces the timer.
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, const std::string& key) {
        schedule(std::move(fn), interval, kRepeatForever, 0, key);
    }
    void schedule(std::function<void(float)> fn, const std::string& key) { schedule(std::move(fn), 0, key); }
    // fn runs once, `delay` seconds from now (at the next frame for 0).
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- Actions --------------------------------------------------------------------------------
    // Starts the action (a copy when that action object is already running somewhere) and
    // returns the running one.
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Pauses or resumes this node's schedules and actions (not its children's).
    void pause();
    void resume();

    // --- Drawing --------------------------------------------------------------------------------
    // Draws the node itself; `transform` maps node space to frame pixels.
    virtual void draw(Renderer& renderer, const Transform& transform) {
        (void)renderer;
        (void)transform;
    }
    // Draws the node and its subtree: children below z 0, itself, the others. Invisible nodes
    // are skipped with their subtree.
    virtual void visit(Renderer& renderer, const Transform& parentTransform);

protected:
    // Whether a child's displayed values follow this node's.
    void propagateOpacity();
    void propagateColor();
    void markTransformDirty() { transformDirty_ = true; }
    // Draws the children below z 0, itself and the rest (the part of visit after the
    // visibility check), for nodes that wrap it (clipping).
    void visitChildrenAndSelf(Renderer& renderer, const Transform& transform);

private:
    void insertChild(Node* child, int zOrder);
    void detachChild(std::size_t index, bool cleanup);

    std::vector<RefPtr<Node>> children_;
    Node* parent_ = nullptr;
    int zOrder_ = 0;
    int tag_ = kNodeTagInvalid;
    std::string name_;
    RefPtr<Ref> userObject_;
    void* userData_ = nullptr;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool running_ = false;
    // On stage with the entry transition over (children added now hear its end at once).
    bool transitionFinished_ = false;
    mutable bool transformDirty_ = true;
    mutable Transform nodeToParent_;

    std::uint8_t opacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    Color3B color_;
    Color3B displayedColor_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
};

// A handler that is a node on stage, held for the length of a callback that may take it off the
// stage for good (a dialog closing itself on a touch or the back key). Anything else is not held:
// it may not be owned by a reference at all.
template <typename Handler> RefPtr<Node> holdIfNodeOnStage(Handler* handler) {
    Node* node = dynamic_cast<Node*>(handler);
    return node && node->isRunning() ? RefPtr<Node>(node) : RefPtr<Node>();
}

} // namespace engine
