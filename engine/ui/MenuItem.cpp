#include "engine/ui/MenuItem.h"

namespace engine {

RefPtr<MenuItem> MenuItem::create(MenuCallback callback) {
    RefPtr<MenuItem> item(new MenuItem());
    item->init();
    item->setCallback(std::move(callback));
    return item;
}

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) {
        return;
    }
    // The callback may drop the last other reference to this item (a dialog closing itself).
    RefPtr<MenuItem> keepAlive(this);
    MenuCallback callback = callback_;
    callback(this);
}

} // namespace engine
