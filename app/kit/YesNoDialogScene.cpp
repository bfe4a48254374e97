/*
 * Puts a Yes and a No button in place of the single main button. The base's initDialog calls the
 * setButton override here once the panel exists, so mainMenu_ stays null. Both buttons share one
 * lambda: with a handler the tap goes there and the dialog stays open until the handler closes it,
 * and without one either answer closes it.
 */
#include "app/kit/YesNoDialogScene.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

using namespace engine;

namespace {
constexpr float kButtonDrop = 95;
constexpr float kYesShare = 0.65f;
constexpr float kNoShare = 0.35f;
constexpr float kButtonGap = 12;
} // namespace

RefPtr<YesNoDialogScene> YesNoDialogScene::create(const std::string& message, Ref* target,
                                                  SenderHandler handler) {
    RefPtr<YesNoDialogScene> dialog(new YesNoDialogScene());
    return dialog->initDialog(message, false, target, std::move(handler)) ? dialog : nullptr;
}

void YesNoDialogScene::setModal(Node* node, bool enable) {
    LayerUtill::setEnableAllMenus(node, enable);
}

void YesNoDialogScene::setButton(Ref* target, SenderHandler handler) {
    // Held here because a makeSelector handler has only a plain pointer to its target.
    target_ = target;
    mainHandler_ = std::move(handler);
    const Size panel = panel_->getContentSize();
    const float y = panel.height / 2 - kButtonDrop;
    auto answer = [this](Ref* sender) {
        if (closing_) {
            return;
        }
        RefPtr<YesNoDialogScene> keep(this);
        if (mainHandler_) {
            // Copied so that a handler which calls setButton does not destroy the function it is
            // running in.
            SenderHandler call = mainHandler_;
            call(sender);
        } else {
            actionClosing();
        }
    };
    yesButton_ =
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_Yes.png"),
                                       LocalizedString::getLocaleImagePath("Button_Yeson.png"), "", answer)
            .get();
    yesButton_->setTag(kYesTag);
    yesMenu_ = addMenu(yesButton_, Vec2(panel.width * kYesShare, y));
    noButton_ =
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_No.png"),
                                       LocalizedString::getLocaleImagePath("Button_Noon.png"), "", answer)
            .get();
    noButton_->setTag(kNoTag);
    noMenu_ = addMenu(noButton_, Vec2(panel.width * kNoShare, y));
    // Buttons wider than the gap between their centres are shrunk so that they stand apart.
    const float room = panel.width * (kYesShare - kNoShare) - kButtonGap;
    for (MenuItem* button : {yesButton_.get(), noButton_.get()}) {
        const float width = button->getContentSize().width;
        // On a panel 600 wide the centres are 180 apart, which leaves room for 168; a button 210
        // wide is scaled to 0.8.
        if (width > room && width > 0) {
            button->setScale(room / width);
        }
    }
}

void YesNoDialogScene::setButtonTouchEnable(bool enable) {
    // The base switches the close menu and skips its null main menu.
    SingleButtonDialogScene::setButtonTouchEnable(enable);
    for (Menu* menu : {yesMenu_.get(), noMenu_.get()}) {
        if (menu) {
            menu->setEnabled(enable);
        }
    }
}
