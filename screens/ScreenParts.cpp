/*
 * Makes the small nodes and strings that screens share, and runs the one-button dialog they show
 * over themselves. showText holds most of the logic: it closes a dialog already standing under the
 * tag, creates the new one, switches the screen's menus off and adds the dialog, whose handlers
 * switch the menus on again. A pulse is found by its action tag alone, so starting and stopping it
 * need no stored pointer.
 */
#include "screens/ScreenParts.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

#include <algorithm>

using namespace engine;

namespace ScreenParts {

RefPtr<FittedPicture> FittedPicture::create(RefPtr<Node> picture, float side) {
    RefPtr<FittedPicture> box = makeRef<FittedPicture>();
    box->side_ = side;
    box->setContentSize(Size(side, side));
    box->setAnchorPoint({0.5f, 0.5f});
    box->picture_ = std::move(picture);
    if (box->picture_) {
        box->picture_->setAnchorPoint({0.5f, 0.5f});
        box->picture_->setPosition(side / 2, side / 2);
        box->addChild(box->picture_);
    }
    box->fit();
    return box;
}

// Scales by the longer side, so the proportions stay: 200 x 100 in a box of side 50 gets 0.25 and
// is drawn 50 x 25. A picture of size 0 keeps its scale, which avoids dividing by zero.
void FittedPicture::fit() {
    if (!picture_) {
        return;
    }
    const Size size = picture_->getContentSize();
    const float longest = std::max(size.width, size.height);
    if (longest > 0) {
        picture_->setScale(side_ / longest);
    }
}

void FittedPicture::visit(Renderer& renderer, const Transform& parentTransform) {
    fit();
    Node::visit(renderer, parentTransform);
}

RefPtr<Sprite> localeSprite(const std::string& file) {
    return Sprite::create(LocalizedString::getLocaleImagePath(file));
}

RefPtr<MenuItem> button(const std::string& normal, const std::string& pressed, SenderHandler handler,
                        bool pressZoom) {
    RefPtr<Sprite> up = localeSprite(normal);
    RefPtr<Sprite> down = localeSprite(pressed.empty() ? normal : pressed);
    if (pressed.empty() || pressed == normal) {
        down->setColor(Color3B{170, 170, 170});
    }
    auto item = MenuItemSpriteWithTapSE::create(up, down, std::move(handler));
    item->setZoomOnTouchDown(pressZoom);
    return RefPtr<MenuItem>(item);
}

RefPtr<Menu> menuOf(RefPtr<MenuItem> item) {
    RefPtr<Menu> menu = Menu::createWithItem(std::move(item));
    menu->setPosition(0, 0);
    return menu;
}

void showText(Node* screen, const std::string& text, int tag, int zOrder, std::function<void()> closed) {
    if (!screen) {
        return;
    }
    if (auto* shown = screen->getChildByTag<SingleButtonDialogScene>(tag)) {
        shown->funcClosing();
    }
    // The dialog is the screen's child, so the screen outlives its handlers: a plain pointer, or
    // the two would hold each other.
    Node* owner = screen;
    // Each button gets its own copy of reopen, so closed sits behind a shared pointer: whichever
    // handler runs first empties it for the other.
    auto finish = std::make_shared<std::function<void()>>(std::move(closed));
    auto reopen = [owner, finish] {
        SingleButtonDialogScene::setEnable(owner, true);
        if (*finish) {
            // Taken out and cleared before the call, so closed runs once even if it leads back
            // here.
            std::function<void()> next = *finish;
            *finish = nullptr;
            next();
        }
    };
    // The main button closes as the close button does.
    auto self = std::make_shared<SingleButtonDialogScene*>(nullptr);
    // The handler reaches the dialog through a plain pointer, filled in once the dialog exists; an
    // owning one would make the dialog hold itself.
    auto dialog = SingleButtonDialogScene::create(text, screen, [self, reopen](Ref*) {
        if (*self) {
            (*self)->actionClosing();
        }
        reopen();
    });
    if (!dialog) {
        return;
    }
    *self = dialog.get();
    dialog->setCloseButtonTappedHandller(screen, [reopen](Ref*) { reopen(); });
    // Comes before addChild, while the dialog is not yet among the screen's children.
    LayerUtill::setEnableChildLayers(screen, false);
    screen->addChild(dialog, zOrder, tag);
}

void showMessage(Node* screen, const std::string& messageKey, int tag, int zOrder,
                 std::function<void()> closed) {
    showText(screen, LocalizedString::getLocalizedString(messageKey), tag, zOrder, std::move(closed));
}

void startPulse(Node* node) {
    if (!node || node->getActionByTag(kPulseActionTag)) {
        return;
    }
    // ScaleTo sets absolute scales, so the pulse replaces whatever scale the node had.
    auto pulse = RepeatForever::create(Sequence::create({EaseInOut::create(ScaleTo::create(0.4f, 0.95f), 2),
                                                         EaseInOut::create(ScaleTo::create(0.4f, 0.9f), 2)}));
    pulse->setTag(kPulseActionTag);
    node->runAction(pulse);
}

void stopPulse(Node* node) {
    if (node) {
        // Ends the action only; the scale is not put back here.
        node->stopActionByTag(kPulseActionTag);
    }
}

std::string untilText(const std::string& monthDay) {
    return monthDay.empty() ? std::string() : " \xEF\xBD\x9E " + monthDay;
}

std::string formatOne(const std::string& format, const std::string& value) {
    std::string text = format;
    // Fills the first "%s" only; a text without one comes back unchanged.
    if (const std::size_t at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, value);
    }
    return text;
}

} // namespace ScreenParts
