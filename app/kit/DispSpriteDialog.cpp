/*
 * Builds a panel with its buttons and menu, swells it to fit the window, and routes taps to the
 * handlers given at creation. Message, picture and button textures can be replaced at any time
 * after creation, since they hang on the panel and use its coordinates. Closing runs from
 * exitDialog(), which plays the shrink, to closeDialog(), which removes the node. The closing_
 * flag is shared by both and by the tap handlers, so once closing has begun further taps do
 * nothing. An orientation notice re-centres and rescales the panel.
 */
#include "app/kit/DispSpriteDialog.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/NodeUtil.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

using namespace engine;

namespace {

constexpr const char* kOrientationChanged = "NOTICE_ORIENTATION_CHANGED";
constexpr const char* kMessageFont = "Thonburi-Bold";
constexpr float kSwellSeconds = 0.666f;
constexpr float kCloseSeconds = 0.4f;
constexpr float kButtonDrop = 160;
constexpr float kYesShare = 0.7f;
constexpr float kNoShare = 0.3f;
constexpr float kMessageHeightShare = 0.8f;
constexpr float kStrokeSize = 3;
// Within the panel the stroke lies just under the message, and both lie above the main picture at
// 100.
constexpr int kStrokeZ = 1000;
constexpr int kMessageZ = 1001;
constexpr int kMenuZ = 1000;
constexpr int kMainImageZ = 100;
const Color3B kStrokeColor{10, 10, 10};

} // namespace

RefPtr<DispSpriteDialog> DispSpriteDialog::create(Ref* target, SenderHandler yesNoHandler,
                                                  SenderHandler closeHandler) {
    RefPtr<DispSpriteDialog> dialog(new DispSpriteDialog());
    return dialog->initDialog(target, std::move(yesNoHandler), std::move(closeHandler)) ? dialog : nullptr;
}

bool DispSpriteDialog::initDialog(Ref* target, SenderHandler yesNoHandler, SenderHandler closeHandler) {
    if (!Layer::init()) {
        return false;
    }
    target_ = target;
    yesNoHandler_ = std::move(yesNoHandler);
    closeHandler_ = std::move(closeHandler);
    // Opacity cascades from the layer and from the panel, so that fading them on close also fades
    // what they contain.
    setCascadeOpacityEnabled(true);

    const Size window = Director::getInstance()->getWinSize();
    setContentSize(window);
    panel_ = Sprite::create("Background_Pass_LS.png");
    panel_->setPosition(window.width / 2, window.height / 2);
    panel_->setCascadeOpacityEnabled(true);
    // The panel starts at nothing and swells to the scale that fits the window; relayout()
    // computes the same target.
    panel_->setScale(0);
    addChild(panel_);
    panel_->runAction(EaseElasticOut::create(
        ScaleTo::create(kSwellSeconds, NodeUtil::fitScale(panel_->getContentSize(), window))));

    const Size panel = panel_->getContentSize();
    auto answer = makeSelector(this, &DispSpriteDialog::answerTapped);
    yesItem_ = makeItem(LocalizedString::getLocaleImagePath("Button_Yes.png"),
                        LocalizedString::getLocaleImagePath("Button_Yeson.png"), kYesTag, answer);
    // Positions are in panel coordinates: on a 1000 x 600 panel Yes sits at (700, 140) and No at
    // (300, 140).
    yesItem_->setPosition(panel.width * kYesShare, panel.height / 2 - kButtonDrop);
    noItem_ = makeItem(LocalizedString::getLocaleImagePath("Button_No.png"),
                       LocalizedString::getLocaleImagePath("Button_Noon.png"), kNoTag, answer);
    noItem_->setPosition(panel.width * kNoShare, panel.height / 2 - kButtonDrop);
    closeItem_ = makeItem("Button_CloseBatsu.png", "Button_CloseBatsuon.png", kCloseTag,
                          makeSelector(this, &DispSpriteDialog::closeTapped));
    const Size close = closeItem_->getContentSize();
    // Half the button's size in from the top right corner, so a 60 x 60 button on a 1000 x 600
    // panel is placed at (970, 570).
    closeItem_->setPosition(panel.width - close.width / 2, panel.height - close.height / 2);

    menu_ = Menu::create();
    // With the menu at the panel's origin, item positions can be read directly as panel
    // coordinates.
    menu_->setPosition(Vec2(0, 0));
    for (MenuItem* item : {yesItem_.get(), noItem_.get(), closeItem_.get()}) {
        menu_->addChild(item);
    }
    panel_->addChild(menu_, kMenuZ);

    // The callback captures a bare this, so the observer must be gone before the dialog is; the
    // destructor removes it.
    NotificationCenter::getInstance()->addObserver(
        this, [this](Ref*) { relayout(); }, kOrientationChanged);
    return true;
}

DispSpriteDialog::~DispSpriteDialog() {
    // The centre may already be gone when the dialog is destroyed, hence the null check.
    if (NotificationCenter* center = NotificationCenter::getInstance()) {
        center->removeAllObservers(this);
    }
}

void DispSpriteDialog::cleanup() {
    Layer::cleanup();
    // target_ is a counted reference; dropping it here means a removed dialog no longer holds its
    // target through this member.
    target_ = nullptr;
}

RefPtr<MenuItem> DispSpriteDialog::makeItem(const std::string& normal, const std::string& selected, int tag,
                                            SenderHandler handler) {
    RefPtr<MenuItem> item = MenuItemImageWithTapSE::create(normal, selected, "", std::move(handler)).get();
    item->setTag(tag);
    return item;
}

void DispSpriteDialog::setMessage(const std::string& text, float fontSize) {
    // The previous label and its stroke are taken off first, so repeated calls replace the message
    // and do not stack.
    if (message_) {
        message_->removeFromParent();
    }
    if (messageStroke_) {
        messageStroke_->removeFromParent();
    }
    const Size panel = panel_->getContentSize();
    // Any negative size selects the default of 27, not only -1. The text gets 90% of the panel's
    // width.
    message_ =
        Label::createWithTTF(text, kMessageFont, fontSize < 0 ? kDefaultFontSize : fontSize,
                             Size(panel.width * 0.9f, 0), TextHAlignment::Center, TextVAlignment::Center);
    message_->setPosition(panel.width / 2, panel.height * kMessageHeightShare);
    panel_->addChild(message_, kMessageZ);
    messageStroke_ = NodeUtil::createStroke(message_, kStrokeSize, kStrokeColor);
    if (messageStroke_) {
        panel_->addChild(messageStroke_, kStrokeZ);
    }
}

void DispSpriteDialog::setMainImage(Sprite* sprite) {
    const Size panel = panel_->getContentSize();
    setMainImage(sprite, Vec2(panel.width / 2, panel.height / 2));
}

void DispSpriteDialog::setMainImage(Sprite* sprite, Vec2 point) {
    // The old picture leaves the panel before the new one is stored; passing null therefore just
    // clears the picture.
    if (mainImage_) {
        mainImage_->removeFromParent();
    }
    mainImage_ = sprite;
    if (mainImage_) {
        mainImage_->setPosition(point);
        panel_->addChild(mainImage_, kMainImageZ);
    }
}

void DispSpriteDialog::setVisibleButton(int index, bool visible) {
    MenuItem* items[] = {yesItem_.get(), noItem_.get(), closeItem_.get()};
    // Indexes outside 0 to 2 are ignored. Visibility and enabling change together, so a hidden
    // button is also disabled.
    if (index >= 0 && index < 3 && items[index]) {
        items[index]->setVisible(visible);
        items[index]->setEnabled(visible);
    }
}

void DispSpriteDialog::setYesButtonTexture(const std::string& normal, const std::string& selected) {
    // The cast is unchecked and relies on makeItem() building every button as this class.
    auto* item = static_cast<MenuItemImageWithTapSE*>(yesItem_.get());
    item->setNormalImage(Sprite::create(normal));
    item->setSelectedImage(Sprite::create(selected));
}

void DispSpriteDialog::setNoButtonTexture(const std::string& normal, const std::string& selected) {
    auto* item = static_cast<MenuItemImageWithTapSE*>(noItem_.get());
    item->setNormalImage(Sprite::create(normal));
    item->setSelectedImage(Sprite::create(selected));
}

void DispSpriteDialog::setEnabledMenus(Node* node, bool enable) {
    // The walk may reach the dialog's own menu when it lies below the node, so that menu's state
    // is saved and put back.
    const bool own = menu_->isEnabled();
    LayerUtill::setEnableAllMenus(node, enable);
    menu_->setEnabled(own);
}

void DispSpriteDialog::answerTapped(Ref* sender) {
    if (closing_) {
        return;
    }
    // The handler may remove the dialog, so this reference keeps it alive until the method
    // returns. The handler is copied for a similar reason: it runs from a local, not from a
    // member.
    RefPtr<DispSpriteDialog> keep(this);
    if (yesNoHandler_) {
        SenderHandler handler = yesNoHandler_;
        handler(sender);
    }
}

void DispSpriteDialog::closeTapped(Ref* sender) {
    if (closing_) {
        return;
    }
    RefPtr<DispSpriteDialog> keep(this);
    if (closeHandler_) {
        SenderHandler handler = closeHandler_;
        handler(sender);
    }
    // Does nothing if the handler has already closed the dialog, because closing_ is then set.
    exitDialog();
}

void DispSpriteDialog::exitDialog() {
    if (closing_) {
        return;
    }
    closing_ = true;
    menu_->setEnabled(false);
    // The layer's own sequence decides when the dialog goes: after the 0.4 s fade it calls
    // closeDialog().
    runAction(
        Sequence::create({FadeTo::create(kCloseSeconds, 0), CallFunc::create([this] { closeDialog(); })}));
    // A swell still running would set the scale at the same time as the shrink, so it is stopped
    // first.
    panel_->stopAllActions();
    panel_->runAction(Spawn::create(
        {EaseBackIn::create(ScaleTo::create(kCloseSeconds, 0.0f)), FadeOut::create(kCloseSeconds)}));
}

void DispSpriteDialog::closeDialog() {
    // Set here too, because this method can be called without exitDialog(). The local reference
    // covers the case where the parent held the last one.
    closing_ = true;
    RefPtr<DispSpriteDialog> keep(this);
    removeFromParent();
}

// During closing only the size and position follow the window; the shrink keeps control of the
// scale.
void DispSpriteDialog::relayout() {
    const Size window = Director::getInstance()->getWinSize();
    setContentSize(window);
    panel_->setPosition(window.width / 2, window.height / 2);
    // A swell still under way was aimed at the old window's size: the panel takes the new one now.
    if (!closing_) {
        panel_->stopAllActions();
        panel_->setScale(NodeUtil::fitScale(panel_->getContentSize(), window));
    }
}
