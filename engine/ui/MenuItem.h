#pragma once
// A tappable item of a Menu. The menu selects it when a touch begins on it, unselects it when the
// touch leaves it, and activates it when the touch ends on it; activate() runs the callback with
// the item as sender while the item is enabled. The anchor defaults to the centre.

#include "engine/scene/Node.h"

#include <functional>

namespace engine {

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static RefPtr<MenuItem> create(MenuCallback callback = {});

    MenuItem();

    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    // The area that takes touches, in the parent's space (the bounding box).
    virtual Rect rect() const { return getBoundingBox(); }

private:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

} // namespace engine
