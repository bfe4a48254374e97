#pragma once
// A layer of menu items taking touches at kMenuTouchPriority (-128, before the screens' layers)
// and swallowing the touches it claims. A touch that begins on an enabled, visible item selects
// it; moving off the item unselects it (and onto another selects that one); ending on the item
// activates it. The menu covers the design size, centred on the screen with its origin at the
// centre: an item at (0, 0) shows in the middle of the screen, and setPosition(0, 0) puts the
// origin at the lower left corner. Touches are ignored while the menu, or any node above it, is
// invisible, or while the menu is disabled.

#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"

#include <initializer_list>
#include <vector>

namespace engine {

class Menu : public Layer {
public:
    static constexpr float kDefaultPadding = 5;

    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items);
    static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItem>>& items);
    static RefPtr<Menu> createWithItem(RefPtr<MenuItem> item) { return create({std::move(item)}); }

    bool init() override;
    bool initWithItems(const std::vector<RefPtr<MenuItem>>& items);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Items in a column (or row) centred on the menu's origin, in child order, top (left) first.
    void alignItemsVertically(float padding = kDefaultPadding);
    void alignItemsHorizontally(float padding = kDefaultPadding);

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;
    using Node::removeChild;

    // The item under the press while a touch is tracked, else null.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    bool isTrackingTouch() const { return tracking_; }

protected:
    // The topmost enabled, visible item under the touch, or null.
    MenuItem* itemForTouch(Touch* touch) const;
    // Ends the tracked touch: unselects the item and forgets it (without activating it).
    void releaseSelectedItem();
    // True when the menu and every node above it are visible.
    bool isShownOnScreen() const;

    RefPtr<MenuItem> selectedItem_;
    bool tracking_ = false;

private:
    bool enabled_ = true;
};

} // namespace engine
