/*
 * Collects rows into a menu that remembers whether its list moved during the current touch, and
 * decides on lift whether the selected row fires.
 */
#include "app/kit/KestScrollMenu.h"

using namespace engine;

RefPtr<KestScrollMenu> KestScrollMenu::create() {
    return createWithArray({});
}

RefPtr<KestScrollMenu> KestScrollMenu::create(std::initializer_list<RefPtr<MenuItem>> items) {
    return createWithArray(std::vector<RefPtr<MenuItem>>(items));
}

RefPtr<KestScrollMenu> KestScrollMenu::createWithItem(RefPtr<MenuItem> item) {
    return create({std::move(item)});
}

RefPtr<KestScrollMenu> KestScrollMenu::createWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<KestScrollMenu> menu = makeRef<KestScrollMenu>();
    return menu->initScrollMenu(items) ? menu : nullptr;
}

bool KestScrollMenu::initScrollMenu(const std::vector<RefPtr<MenuItem>>& items) {
    if (!initWithItems(items)) {
        return false;
    }
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    return true;
}

bool KestScrollMenu::onTouchBegan(Touch* touch) {
    // Each touch starts unmoved; a flag left from an earlier drag would block this tap.
    moved_ = false;
    return Menu::onTouchBegan(touch);
}

void KestScrollMenu::onTouchEnded(Touch* touch) {
    (void)touch;
    // The reference keeps the row alive if its handler removes it. The selection is released
    // before the handler runs, and also when a drag suppresses it.
    RefPtr<MenuItem> item = getSelectedItem();
    releaseSelectedItem();
    if (item && !moved_) {
        item->activate();
    }
}
