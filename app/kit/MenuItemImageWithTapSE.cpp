/*
 * Builds a button from image files and plays the tap sound before handing a press on to the base
 * class.
 */
#include "app/kit/MenuItemImageWithTapSE.h"

#include "app/kit/AudioEngineWrapper.h"
#include "engine/scene/Sprite.h"

using namespace engine;

RefPtr<MenuItemImageWithTapSE> MenuItemImageWithTapSE::create(const std::string& normal,
                                                              const std::string& selected,
                                                              const std::string& disabled,
                                                              SenderHandler handler) {
    RefPtr<MenuItemImageWithTapSE> item = makeRef<MenuItemImageWithTapSE>();
    RefPtr<Node> disabledImage = disabled.empty() ? RefPtr<Node>() : RefPtr<Node>(Sprite::create(disabled));
    // An empty selected name is passed on as a null node, just like an empty disabled one, and no
    // sprite is created for it.
    if (!item->initWithImages(Sprite::create(normal),
                              selected.empty() ? RefPtr<Node>() : RefPtr<Node>(Sprite::create(selected)),
                              disabledImage, std::move(handler))) {
        return nullptr;
    }
    return item;
}

void MenuItemImageWithTapSE::activate() {
    // The check guards the sound alone; the base class is called either way.
    if (isEnabled()) {
        AudioEngineWrapper::sharedEngine()->playEffect(kTapSound);
    }
    MenuItemImage::activate();
}
