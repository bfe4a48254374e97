/*
 * Holds a list of items of which one at a time is the child on display; the others stay alive
 * through the list alone. setSelectedIndex() is the one place that exchanges the child, and the
 * start, the first added sub-item and each activation go through it. The child is found again by a
 * private tag.
 */
#include "engine/ui/MenuItemToggle.h"

namespace engine {

namespace {
constexpr int kCurrentItemTag = 0x7A11;
}

RefPtr<MenuItemToggle> MenuItemToggle::create(MenuCallback callback,
                                              std::initializer_list<RefPtr<MenuItem>> items) {
    return createWithCallback(std::move(callback), std::vector<RefPtr<MenuItem>>(items));
}

RefPtr<MenuItemToggle> MenuItemToggle::createWithCallback(MenuCallback callback,
                                                          const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<MenuItemToggle> toggle(new MenuItemToggle());
    toggle->init();
    toggle->initWithItems(std::move(callback), items);
    return toggle;
}

bool MenuItemToggle::initWithItems(MenuCallback callback, const std::vector<RefPtr<MenuItem>>& items) {
    setCallback(std::move(callback));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (const RefPtr<MenuItem>& item : items) {
        // Null entries are dropped, so the indexes count only the items really kept.
        if (item) {
            items_.push_back(item);
        }
    }
    selectedIndex_ = 0;
    // The index is already 0, so without clearing this flag setSelectedIndex(0) would take the
    // first item for shown and return before adding it.
    shown_ = false;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(RefPtr<MenuItem> item) {
    if (item) {
        items_.push_back(std::move(item));
        if (items_.size() == 1) {
            shown_ = false;
            setSelectedIndex(0);
        }
    }
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return selectedIndex_ < items_.size() ? items_[selectedIndex_].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= items_.size() || (shown_ && index == selectedIndex_)) {
        return;
    }
    // Removed without cleanup, because the item stays in the list and may be shown again.
    removeChildByTag(kCurrentItemTag, false);
    selectedIndex_ = index;
    shown_ = true;
    MenuItem* item = items_[index].get();
    addChild(item, 0, kCurrentItemTag);
    const Size& size = item->getContentSize();
    setContentSize(size);
    // Half the size puts a sub-item with the default centre anchor exactly over this item's area:
    // one of 80 by 40 sits at (40, 20).
    item->setPosition(size.width / 2, size.height / 2);
}

void MenuItemToggle::activate() {
    if (!isEnabled()) {
        return;
    }
    if (!items_.empty()) {
        // With three sub-items, index 2 leads to (2 + 1) % 3 = 0. The step comes before the base
        // call so that the callback reads the new index.
        setSelectedIndex(static_cast<unsigned>((selectedIndex_ + 1) % items_.size()));
    }
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) {
        item->selected();
    }
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) {
        item->unselected();
    }
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated too, so they have the right state when their turn comes.
    for (const RefPtr<MenuItem>& item : items_) {
        item->setEnabled(enabled);
    }
}

} // namespace engine
