/*
 * Builds a button from ready-made nodes, sounds it on activation and scales it between press and
 * release when press-zoom is on.
 */
#include "app/kit/MenuItemSpriteWithTapSE.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/MenuItemImageWithTapSE.h"

using namespace engine;

RefPtr<MenuItemSpriteWithTapSE> MenuItemSpriteWithTapSE::create(RefPtr<Node> normal, RefPtr<Node> selected,
                                                                RefPtr<Node> disabled,
                                                                SenderHandler handler) {
    RefPtr<MenuItemSpriteWithTapSE> item = makeRef<MenuItemSpriteWithTapSE>();
    if (!item->initWithImages(std::move(normal), std::move(selected), std::move(disabled),
                              std::move(handler))) {
        return nullptr;
    }
    return item;
}

void MenuItemSpriteWithTapSE::activate() {
    if (isEnabled()) {
        AudioEngineWrapper::sharedEngine()->playEffect(MenuItemImageWithTapSE::kTapSound);
    }
    MenuItemSprite::activate();
}

void MenuItemSpriteWithTapSE::selected() {
    MenuItemSprite::selected();
    // A repeated selected() must not save the scale again, or the zoomed scale would be taken for
    // the resting one.
    if (pressZoom_ && !zoomed_) {
        zoomed_ = true;
        scaleAtPress_ = getScale();
        setScale(zoomFactor_);
    }
}

void MenuItemSpriteWithTapSE::unselected() {
    MenuItemSprite::unselected();
    // Tests zoomed_ and not pressZoom_, so the scale comes back even if press-zoom was switched
    // off during the press.
    if (zoomed_) {
        zoomed_ = false;
        setScale(scaleAtPress_);
    }
}
