/*
 * Wraps one node as a pressable item, takes its size from that node and shows the item's state
 * through scale and colour. The scale and colour in use are saved just before they change and put
 * back from the saved values later. The base class flags tell whether a saved value is current, so
 * each override reads them before it updates the base.
 */
#include "engine/ui/MenuItemLabel.h"

#include "engine/scene/Label.h"

namespace engine {

RefPtr<MenuItemLabel> MenuItemLabel::create(RefPtr<Node> label, MenuCallback callback) {
    RefPtr<MenuItemLabel> item(new MenuItemLabel());
    item->init();
    item->setCascadeOpacityEnabled(true);
    item->setCallback(std::move(callback));
    item->setLabel(std::move(label));
    return item;
}

RefPtr<MenuItemLabel> MenuItemLabel::createWithText(const std::string& text, const std::string& fontName,
                                                    float fontSize, MenuCallback callback) {
    return create(Label::createWithTTF(text, fontName, fontSize), std::move(callback));
}

void MenuItemLabel::setLabel(RefPtr<Node> label) {
    if (label_) {
        removeChild(label_, true);
    }
    label_ = std::move(label);
    if (label_) {
        label_->setAnchorPoint({0, 0});
        label_->setPosition(0, 0);
        addChild(label_);
        setContentSize(label_->getContentSize());
        enabledColor_ = label_->getColor();
    }
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(label_.get())) {
        label->setString(text);
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::selected() {
    if (!isEnabled()) {
        return;
    }
    // A second press without a release must not save the enlarged scale, or 1 would grow to 1.2
    // and then 1.44 and never return to 1.
    if (!isSelected()) {
        originalScale_ = getScale();
    }
    MenuItem::selected();
    setScale(originalScale_ * kPressedZoom);
}

void MenuItemLabel::unselected() {
    if (isSelected()) {
        setScale(originalScale_);
    }
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Setting the same state again is skipped: disabling twice would otherwise save the grey as
    // the enabled colour.
    if (isEnabled() != enabled && label_) {
        if (!enabled) {
            enabledColor_ = label_->getColor();
        }
        label_->setColor(enabled ? enabledColor_ : disabledColor_);
    }
    MenuItem::setEnabled(enabled);
}

} // namespace engine
