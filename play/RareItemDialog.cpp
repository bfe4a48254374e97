/*
 * Shows the item offered by RareItemModel and sells it for pearls. init reads the offer to choose
 * the pictures, text and price, and wires the two buttons. A purchase checks the balance in
 * UserModel, books the price there, marks the offer used and leaves through closeButton_Tapped,
 * the same exit the close button takes. With too few pearls a second dialog goes on top, and the
 * offer's menu stays off until shortPearlTapped or shortPearlClosed switches it on again.
 */
#include "play/RareItemDialog.h"

#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "play/RareItemModel.h"
#include "services/GAIWrapper.h"

using namespace engine;

namespace {

const Color4B kShade{32, 32, 32, 192};
const Color4B kTextColour{50, 10, 10, 255};
constexpr float kDescriptionScale = 1.4f;

} // namespace

RefPtr<RareItemDialog> RareItemDialog::create() {
    auto dialog = makeRef<RareItemDialog>();
    return dialog->init() ? dialog : nullptr;
}

bool RareItemDialog::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    // The screen below takes the keys; this dialog only its buttons.
    setKeypadEnabled(false);
    RareItemModel* offer = RareItemModel::getInstance();
    // "r1" picks the combo pictures; any other id shows the time-stop ones, so a third item would
    // need its own case here.
    const bool comboRush = offer->getItem_id() == "r1";

    shade_ = LayerColor::create(kShade);
    addChild(shade_, 0);
    panel_ = RefPtr<Node>(Sprite::create("Background_RareItem.png"));
    addChild(panel_, 1);
    const Size panel = panel_->getContentSize();
    const Vec2 middle(panel.width / 2, panel.height / 2);

    auto title = Sprite::create(LocalizedString::getLocaleImagePath("Title_RareItem.png"));
    title->setPosition(middle + Vec2(0, panel.height / 2 - 10));
    panel_->addChild(title, 2);
    itemPicture_ = comboRush ? "RareItem_ExtentionCombo.png" : "RareItem_TimeStop.png";
    auto picture = Sprite::create(LocalizedString::getLocaleImagePath(itemPicture_));
    picture->setPosition(middle + Vec2(0, panel.height / 2 - 85));
    panel_->addChild(picture, 2);
    auto name = Sprite::create(
        LocalizedString::getLocaleImagePath(comboRush ? "Text_ComboRush.png" : "Text_TimeStop.png"));
    name->setPosition(middle + Vec2(0, panel.height / 2 - 165));
    panel_->addChild(name, 2);

    // Once scaled up the box is as wide as nine tenths of the panel and holds four lines, between
    // the item's name and the price over the buttons.
    const float boxWidth = panel.width * 0.9f / kDescriptionScale;
    // The division undoes the later setScale: 130 / 1.4 is about 93, which scaled by 1.4 is 130
    // again. In the same way a panel 560 wide gives a box of 360, shown as 504.
    const float boxHeight = 130 / kDescriptionScale;
    // The offer's text marks its line breaks with the two characters "¥n"; they become real line
    // breaks here.
    description_ =
        Label::createWithTTF(StringUtil::string_replace(offer->getEffect_str(), "¥n", "\n"), "Thonburi", 24,
                             Size(boxWidth, boxHeight), TextHAlignment::Center, TextVAlignment::Center);
    description_->setTextColor(kTextColour);
    description_->setScale(kDescriptionScale);
    description_->setPosition(middle + Vec2(0, -25));
    panel_->addChild(description_, 2);

    useButton_ = RefPtr<MenuItem>(
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_RareItemUse.png"),
                                       LocalizedString::getLocaleImagePath("Button_RareItemUse.png"), this,
                                       &RareItemDialog::useButton_Tapped));
    // The buttons stand inside the panel's lower edge; the price sits on top of the buy button, as
    // its tag, where the button's own words leave it readable.
    const Vec2 buyPlace = middle + Vec2(-135, -panel.height / 2 + 70);
    auto pearl = Sprite::create("Icon_Pearl.png");
    pearl->setScale(0.4f);
    pearl->setPosition(buyPlace + Vec2(-24, 62));
    panel_->addChild(pearl, 3);
    auto price = Label::createWithBMFont("Fnt_WhiteNum.fnt", "×" + std::to_string(offer->getPearl_qty()));
    price->setScale(0.8f);
    price->setColor(Color3B{90, 30, 20});
    // Anchored at its left edge, so a longer price grows to the right, away from the pearl.
    price->setAnchorPoint(Vec2(0, 0.5f));
    price->setPosition(buyPlace + Vec2(-6, 62));
    panel_->addChild(price, 3);
    closeButton_ = RefPtr<MenuItem>(
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_RareItem_Close.png"),
                                       LocalizedString::getLocaleImagePath("Button_RareItem_Close.png"), this,
                                       &RareItemDialog::closeButton_Tapped));
    useButton_->setPosition(buyPlace);
    closeButton_->setPosition(middle + Vec2(135, -panel.height / 2 + 70));
    menu_ = Menu::create({useButton_, closeButton_});
    menu_->setPosition(Vec2(0, 0));
    panel_->addChild(menu_, 3);

    initPosition();
    return true;
}

// Needs shade_ and panel_, so init must have built them first. The pictures, texts and buttons are
// children of the panel and move and shrink with it; the shade is sized to the window on its own.
void RareItemDialog::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    shade_->setContentSize(window);
    panel_->setPosition(window.width / 2, window.height / 2 + (landscape ? 20 : 0));
    panel_->setScale(landscape ? 0.9f : 1.0f);
}

// The target is not kept, and a later call replaces the handler.
void RareItemDialog::setCloseButtonTappedHandller(Ref*, SenderHandler handler) {
    closeHandler_ = std::move(handler);
}

void RareItemDialog::setMenusEnabled(bool enabled) {
    menu_->setEnabled(enabled);
}

void RareItemDialog::useButton_Tapped(Ref*) {
    RareItemModel* offer = RareItemModel::getInstance();
    UserModel* user = UserModel::getInstance();
    // A balance equal to the price is enough.
    if (user->getPeal() < offer->getPearl_qty()) {
        // The menu goes off first so that the offer's buttons do not react under the message. If
        // the message cannot be made the menu comes back on, or neither button would work again.
        setMenusEnabled(false);
        auto dialog =
            SingleButtonDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_SHORT_PEARL"), this,
                                            &RareItemDialog::shortPearlTapped);
        if (!dialog) {
            setMenusEnabled(true);
            return;
        }
        dialog->setCloseButtonTappedHandller(this, &RareItemDialog::shortPearlClosed);
        // Clears an earlier message with the same tag before the new one takes its place.
        removeChildByTag(kShortPearlDialogTag);
        addChild(dialog, kShortPearlDialogZ, kShortPearlDialogTag);
        return;
    }
    GAISupport::GAIWrapper::sendEvent("usePearl", "tap", "btnUseRareItem");
    // With 10 pearls and a price of 3 the balance becomes 7 and the used total grows by 3. All of
    // this is booked before closeButton_Tapped, so the close handler already sees the new balance
    // and the used mark.
    user->setPeal(user->getPeal() - offer->getPearl_qty());
    offer->setUsed(true);
    user->setUsedPearl(user->getUsedPearl() + offer->getPearl_qty());
    setMenusEnabled(true);
    removeChildByTag(kShortPearlDialogTag);
    closeButton_Tapped(nullptr);
}

void RareItemDialog::closeButton_Tapped(Ref*) {
    // The handler may remove this dialog, so the reference keeps it alive until the function ends.
    // The handler is copied for a like reason: it may set a new closeHandler_ while it runs. Once
    // a handler is set, taking the dialog off the screen is left to it.
    RefPtr<RareItemDialog> keep(this);
    if (closeHandler_) {
        SenderHandler handler = closeHandler_;
        handler(this);
    } else {
        removeFromParent();
    }
}

void RareItemDialog::shortPearlTapped(Ref*) {
    // Going to the shop may release the screen that holds this dialog; the reference keeps it
    // valid to the end.
    RefPtr<RareItemDialog> keep(this);
    setMenusEnabled(true);
    removeChildByTag(kShortPearlDialogTag);
    // Without a "shop" route the message just closes and the offer stays open.
    if (Routes::hasRoute("shop")) {
        GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenShopFromHeader");
        Routes::goTo("shop");
    }
}

void RareItemDialog::shortPearlClosed(Ref*) {
    setMenusEnabled(true);
}
