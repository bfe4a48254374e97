/*
 * Keeps up to three pictures as children of one item and makes at most one state's picture
 * visible. Every change of a picture, of the pressed flag or of the enabled flag ends in
 * updateImagesVisibility(), which works the choice out afresh from the current state. The image
 * variant adds no state of its own; it builds sprites from names and hands them to the same
 * setters.
 */
#include "engine/ui/MenuItemSprite.h"

#include "engine/scene/Sprite.h"

namespace engine {

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Node> normal, RefPtr<Node> selected,
                                              RefPtr<Node> disabled, MenuCallback callback) {
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    item->init();
    item->initWithImages(std::move(normal), std::move(selected), std::move(disabled), std::move(callback));
    return item;
}

bool MenuItemSprite::initWithImages(RefPtr<Node> normal, RefPtr<Node> selected, RefPtr<Node> disabled,
                                    MenuCallback callback) {
    setCallback(std::move(callback));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setNormalImage(std::move(normal));
    setSelectedImage(std::move(selected));
    setDisabledImage(std::move(disabled));
    return true;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, RefPtr<Node> image, int zOrder) {
    // Setting the picture already held, or null on an empty slot, changes nothing, so a picture in
    // use is not removed with cleanup and added again.
    if (slot == image) {
        return;
    }
    if (slot) {
        removeChild(slot, true);
    }
    slot = std::move(image);
    if (slot) {
        // With anchor and position both at zero, the picture's lower left corner meets the item's,
        // so pictures of different sizes line up there and not at their centres.
        slot->setAnchorPoint({0, 0});
        slot->setPosition(0, 0);
        addChild(slot, zOrder);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(RefPtr<Node> image) {
    replaceImage(normal_, std::move(image), 0);
    // Without a normal picture the item keeps its former size. The size is read again even when
    // the same picture is set, which picks up a size it has changed since.
    if (normal_) {
        setContentSize(normal_->getContentSize());
    }
}

void MenuItemSprite::setSelectedImage(RefPtr<Node> image) {
    replaceImage(selected_, std::move(image), 0);
}

void MenuItemSprite::setDisabledImage(RefPtr<Node> image) {
    replaceImage(disabled_, std::move(image), 0);
}

void MenuItemSprite::selected() {
    // The base flag has to change first, because the visibility is worked out from it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // The normal picture is the fallback. A disabled item without a disabled picture shows it, and
    // so does a pressed one without a selected picture. Being disabled wins over being pressed: a
    // pressed item that gets disabled does not show its selected picture. If the fallback is
    // needed and is null, all the pictures are hidden.
    Node* shown = normal_.get();
    if (!isEnabled() && disabled_) {
        shown = disabled_.get();
    } else if (isEnabled() && isSelected() && selected_) {
        shown = selected_.get();
    }
    for (Node* image : {normal_.get(), selected_.get(), disabled_.get()}) {
        if (image) {
            image->setVisible(image == shown);
        }
    }
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                            const std::string& disabledFile, MenuCallback callback) {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    item->init();
    // The normal sprite is made whatever its name, while an empty selected or disabled name leaves
    // that slot null, so the fallback to the normal picture applies.
    item->initWithImages(Sprite::create(normalFile),
                         selectedFile.empty() ? nullptr : Sprite::create(selectedFile),
                         disabledFile.empty() ? nullptr : Sprite::create(disabledFile), std::move(callback));
    return item;
}

RefPtr<MenuItemImage> MenuItemImage::createWithFrameNames(const std::string& normalFrame,
                                                          const std::string& selectedFrame,
                                                          const std::string& disabledFrame,
                                                          MenuCallback callback) {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    item->init();
    item->initWithImages(Sprite::createWithSpriteFrameName(normalFrame),
                         selectedFrame.empty() ? nullptr : Sprite::createWithSpriteFrameName(selectedFrame),
                         disabledFrame.empty() ? nullptr : Sprite::createWithSpriteFrameName(disabledFrame),
                         std::move(callback));
    return item;
}

void MenuItemImage::setNormalSpriteFrame(const std::string& frameName) {
    setNormalImage(Sprite::createWithSpriteFrameName(frameName));
}

void MenuItemImage::setSelectedSpriteFrame(const std::string& frameName) {
    setSelectedImage(Sprite::createWithSpriteFrameName(frameName));
}

void MenuItemImage::setDisabledSpriteFrame(const std::string& frameName) {
    setDisabledImage(Sprite::createWithSpriteFrameName(frameName));
}

} // namespace engine
