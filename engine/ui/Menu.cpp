/*
 * Turns touches into selection and activation of menu items, and lays items out in rows or
 * columns. A touch is claimed only if it begins on a usable item; from then until it ends or is
 * cancelled, the tracking flag stays set while the selected item follows the finger and may become
 * null. Leaving the stage or disabling the menu drops the press without activating anything.
 */
#include "engine/ui/Menu.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDispatcher.h"

namespace engine {

RefPtr<Menu> Menu::create() {
    return createWithArray({});
}

RefPtr<Menu> Menu::create(std::initializer_list<RefPtr<MenuItem>> items) {
    return createWithArray(std::vector<RefPtr<MenuItem>>(items));
}

RefPtr<Menu> Menu::createWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<Menu> menu(new Menu());
    if (!menu->initWithItems(items)) {
        return {};
    }
    return menu;
}

bool Menu::init() {
    return initWithItems({});
}

bool Menu::initWithItems(const std::vector<RefPtr<MenuItem>>& items) {
    if (!Layer::init()) {
        return false;
    }
    setTouchPriority(kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    Size size = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    // With the anchor ignored, the position places the origin itself: a 640 x 960 design puts it
    // at (320, 480).
    setPosition(size.width / 2, size.height / 2);
    int z = 0;
    for (const RefPtr<MenuItem>& item : items) {
        if (item) {
            // Null entries are skipped without using up a z value, and later items lie above
            // earlier ones.
            addChild(item, z++);
        }
    }
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && tracking_) {
        releaseSelectedItem();
    }
}

bool Menu::isShownOnScreen() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 point = convertTouchToNodeSpace(touch);
    const auto& children = getChildren();
    // Searching from the back lets the later child win where items overlap. Children that are not
    // menu items are passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(point)) {
            return item;
        }
    }
    return nullptr;
}

void Menu::releaseSelectedItem() {
    if (selectedItem_) {
        selectedItem_->unselected();
    }
    selectedItem_ = nullptr;
    tracking_ = false;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while one is tracked, so it cannot replace the selected item.
    if (tracking_ || !enabled_ || !isRunning() || !isShownOnScreen()) {
        return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (!item) {
        return false;
    }
    selectedItem_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!tracking_) {
        return;
    }
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_.get()) {
        return;
    }
    if (selectedItem_) {
        selectedItem_->unselected();
    }
    // The item may be null when the finger is off every item; tracking goes on, so sliding back
    // selects again.
    selectedItem_ = item;
    if (item) {
        item->selected();
    }
}

void Menu::onTouchEnded(Touch* touch) {
    (void)touch;
    if (!tracking_) {
        return;
    }
    // This reference outlives the release below, which clears the member. The press is fully reset
    // before activate(), so a callback that closes or disables this menu finds no touch in
    // progress.
    RefPtr<MenuItem> item = selectedItem_;
    releaseSelectedItem();
    if (item && enabled_ && item->isEnabled()) {
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    (void)touch;
    releaseSelectedItem();
}

void Menu::onExit() {
    releaseSelectedItem();
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == selectedItem_.get()) {
        // Forgetting a removed item keeps the touch's end from activating it. Tracking stays on,
        // so the finger can still move to another item.
        selectedItem_ = nullptr;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::alignItemsVertically(float padding) {
    // Starting at minus one padding cancels the extra one the loop adds. Two items 40 high with
    // padding 5 give 85, so y starts at 42.5 and the centres land at 22.5 and -22.5.
    float height = -padding;
    for (const RefPtr<Node>& child : getChildren()) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2;
    for (const RefPtr<Node>& child : getChildren()) {
        float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - childHeight / 2);
        y -= childHeight + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Items 100 and 60 wide with padding 5 give 165, so x starts at -82.5 and the centres land at
    // -32.5 and 52.5.
    float width = -padding;
    for (const RefPtr<Node>& child : getChildren()) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    float x = -width / 2;
    for (const RefPtr<Node>& child : getChildren()) {
        float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + childWidth / 2, 0);
        x += childWidth + padding;
    }
}

} // namespace engine
