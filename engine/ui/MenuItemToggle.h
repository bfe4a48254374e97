#pragma once
// An item that cycles through sub-items: each activation shows the next one (wrapping round) and
// then runs the callback, so the callback sees the new index. Pressing and enabling pass to the
// sub-items.

#include "engine/ui/MenuItem.h"

#include <initializer_list>
#include <vector>

namespace engine {

class MenuItemToggle : public MenuItem {
public:
    static RefPtr<MenuItemToggle> create(MenuCallback callback,
                                         std::initializer_list<RefPtr<MenuItem>> items);
    static RefPtr<MenuItemToggle> createWithCallback(MenuCallback callback,
                                                     const std::vector<RefPtr<MenuItem>>& items);

    bool initWithItems(MenuCallback callback, const std::vector<RefPtr<MenuItem>>& items);
    void addSubItem(RefPtr<MenuItem> item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return items_; }
    // Shows the sub-item at the index (out-of-range indexes are ignored); no callback runs.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return selectedIndex_; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    std::vector<RefPtr<MenuItem>> items_;
    unsigned selectedIndex_ = 0;
    bool shown_ = false;
};

} // namespace engine
