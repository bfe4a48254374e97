/*
 * Builds, shows and closes a message dialog that lives as a colour layer on a screen. The create
 * functions run initDialog, which makes the panel, message and menus, and the caller then adds the
 * dialog to a node. The first onEnter starts the swell; a tap runs a handler or actionClosing,
 * which ends in funcClosing and the closed handler. closing_ is set when closing begins and turns
 * away further taps. displayCounter is shared by the whole family, raised in initDialog and
 * lowered in onExit.
 */
#include "app/kit/SingleButtonDialogScene.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/NodeUtil.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

#include <typeinfo>

using namespace engine;

namespace {

constexpr const char* kOrientationChanged = "NOTICE_ORIENTATION_CHANGED";
constexpr const char* kMessageFont = "Thonburi";
constexpr float kStartScale = 0.05f;
// Opacity out of 255 between creation and the first onEnter, where actionShowing starts again from
// 0 and settles at kShownOpacity.
constexpr std::uint8_t kCreatedOpacity = 80;
constexpr std::uint8_t kShownOpacity = 40;
constexpr float kFadeSeconds = 0.4f;
constexpr float kSwellSeconds = 0.666f;
// The layer's fade and the panel's shrink both take this long, so the dialog is removed just as
// the panel reaches nothing.
constexpr float kCloseSeconds = 0.4f;
constexpr float kMainButtonDrop = 85;
const Vec2 kCloseButtonOffset{235, 115};
const Color3B kStrokeColor{10, 10, 10};

int displayCounter = 0;

} // namespace

RefPtr<SingleButtonDialogScene> SingleButtonDialogScene::create(const std::string& message) {
    RefPtr<SingleButtonDialogScene> dialog(new SingleButtonDialogScene());
    return dialog->initDialog(message, false, nullptr, nullptr) ? dialog : nullptr;
}

RefPtr<SingleButtonDialogScene> SingleButtonDialogScene::create(const std::string& message, Ref* target,
                                                                SenderHandler handler) {
    RefPtr<SingleButtonDialogScene> dialog(new SingleButtonDialogScene());
    return dialog->initDialog(message, false, target, std::move(handler)) ? dialog : nullptr;
}

RefPtr<SingleButtonDialogScene> SingleButtonDialogScene::createWithModal(const std::string& message) {
    RefPtr<SingleButtonDialogScene> dialog(new SingleButtonDialogScene());
    if (!dialog->initDialog(message, true, nullptr, nullptr)) {
        return nullptr;
    }
    // The new dialog is not on the scene yet, so a count of 0 means no other is open, and its own
    // menus are not among those switched off here.
    if (Scene* scene = Director::getInstance()->getRunningScene(); scene && countShownDialog(scene) == 0) {
        LayerUtill::setEnableChildLayers(scene, false);
    }
    return dialog;
}

int SingleButtonDialogScene::getDisplayCounter() {
    return displayCounter;
}

int SingleButtonDialogScene::countShownDialog(Node* node) {
    if (!node) {
        return 0;
    }
    int count = 0;
    for (const RefPtr<Node>& child : node->getChildren()) {
        const Node& current = *child;
        // The exact type is compared, so a class derived from either dialog is not counted, nor is
        // a dialog nested deeper than the direct children.
        if (typeid(current) == typeid(SingleButtonDialogScene) ||
            typeid(current) == typeid(YesNoDialogScene)) {
            ++count;
        }
    }
    return count;
}

void SingleButtonDialogScene::setEnable(Node* node, bool enable) {
    const int shown = countShownDialog(node);
    // Switch off before adding a dialog and on while the closing one is still a child. With two
    // open, closing one finds 2 and leaves the menus off; closing the last finds 1 and switches
    // them on.
    if ((enable && shown > 1) || (!enable && shown > 0)) {
        return;
    }
    LayerUtill::setEnableChildLayers(node, enable);
}

bool SingleButtonDialogScene::initDialog(const std::string& message, bool modal, Ref* target,
                                         SenderHandler handler) {
    windowSize_ = Director::getInstance()->getWinSize();
    if (!initWithColor(Color4B{0, 0, 0, kCreatedOpacity}, windowSize_.width, windowSize_.height)) {
        return false;
    }
    // Counted only after the layer is set up, so a failed dialog leaves the counter alone;
    // counted_ lets onExit take it back exactly once.
    ++displayCounter;
    counted_ = true;
    modal_ = modal;
    message_ = message;

    panel_ = Sprite::create("Background_Dialog.png");
    panel_->setPosition(windowSize_.width / 2, windowSize_.height / 2);
    // Art larger than the window is shown whole.
    fitScale_ = NodeUtil::fitScale(panel_->getContentSize(), windowSize_);
    // A modal dialog already stands at its final scale, so the swell started by onEnter has
    // nothing to grow; the others grow from kStartScale.
    panel_->setScale(modal ? fitScale_ : kStartScale);
    panel_->setCascadeOpacityEnabled(true);
    addChild(panel_);
    addMessage(kDefaultFontSize, kDefaultStrokeSize);

    const Size panel = panel_->getContentSize();
    closeButton_ =
        MenuItemImageWithTapSE::create("Button_CloseBatsu.png", "Button_CloseBatsuon.png", "",
                                       makeSelector(this, &SingleButtonDialogScene::closeButtonTapped))
            .get();
    closeMenu_ = addMenu(closeButton_, Vec2(panel.width / 2, panel.height / 2) + kCloseButtonOffset);

    // Called here and not in a constructor, so the virtual call reaches the override of a
    // two-button dialog. It needs panel_ to exist.
    setButton(target, std::move(handler));

    // The observer captures a plain pointer to the dialog, which is why the destructor must remove
    // it.
    NotificationCenter::getInstance()->addObserver(
        this, [this](Ref*) { relayout(); }, kOrientationChanged);
    return true;
}

SingleButtonDialogScene::~SingleButtonDialogScene() {
    if (NotificationCenter* center = NotificationCenter::getInstance()) {
        center->removeAllObservers(this);
    }
}

void SingleButtonDialogScene::setButton(Ref* target, SenderHandler handler) {
    target_ = target;
    mainHandler_ = std::move(handler);
    const Size panel = panel_->getContentSize();
    mainButton_ =
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_ItemSelected.png"),
                                       LocalizedString::getLocaleImagePath("Button_ItemSelectedon.png"), "",
                                       makeSelector(this, &SingleButtonDialogScene::mainButtonTapped))
            .get();
    // Positions are in the panel's own space: on a panel 400 high the button stands at y = 200 -
    // 85 = 115.
    mainMenu_ = addMenu(mainButton_, Vec2(panel.width / 2, panel.height / 2 - kMainButtonDrop));
}

RefPtr<Menu> SingleButtonDialogScene::addMenu(RefPtr<MenuItem> item, Vec2 position) {
    RefPtr<Menu> menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    item->setPosition(position);
    menu->addChild(item);
    panel_->addChild(menu, 1);
    return menu;
}

void SingleButtonDialogScene::addMessage(float fontSize, float strokeSize) {
    // The old label and outline go first, so that setFontSize replaces the message instead of
    // stacking a second one over it.
    panel_->removeChildByTag(kMessageTag);
    panel_->removeChildByTag(kMessageStrokeTag);
    const Size panel = panel_->getContentSize();
    RefPtr<Label> label = Label::createWithTTF(message_, kMessageFont, fontSize, Size(panel.width * 0.9f, 0),
                                               TextHAlignment::Center, TextVAlignment::Center);
    label->setColor(Color3B{255, 255, 255});
    label->setPosition(panel.width / 2, panel.height / 2 + messageRise_);
    panel_->addChild(label, 1, kMessageTag);
    // The outline is made from the finished label and sits at order 0, under the label at 1. When
    // none can be made, the message stands without it.
    if (RefPtr<RenderTexture> stroke = NodeUtil::createStroke(label, strokeSize, kStrokeColor)) {
        panel_->addChild(stroke, 0, kMessageStrokeTag);
    }
}

Label* SingleButtonDialogScene::getMessageLabel() const {
    return panel_ ? dynamic_cast<Label*>(panel_->getChildByTag(kMessageTag)) : nullptr;
}

void SingleButtonDialogScene::setFontSize(float size, float strokeSize) {
    addMessage(size, strokeSize);
}

void SingleButtonDialogScene::setCloseButtonTappedHandller(Ref* target, SenderHandler handler) {
    closeTarget_ = target;
    closeHandler_ = std::move(handler);
    // An empty handler, such as makeSelector gives for a null target, counts as none.
    hasCloseHandler_ = static_cast<bool>(closeHandler_);
}

void SingleButtonDialogScene::setVisibleCloseButton(bool visible) {
    if (closeMenu_) {
        closeMenu_->setVisible(visible);
        // Showing the button during the closing motion must not make it tappable again.
        closeMenu_->setEnabled(visible && !closing_);
    }
}

void SingleButtonDialogScene::setVisibleButton(bool visible) {
    // A two-button dialog never sets mainMenu_, so this does nothing there.
    if (mainMenu_) {
        mainMenu_->setVisible(visible);
        mainMenu_->setEnabled(visible && !closing_);
    }
}

void SingleButtonDialogScene::setButtonTouchEnable(bool enable) {
    for (Menu* menu : {closeMenu_.get(), mainMenu_.get()}) {
        if (menu) {
            menu->setEnabled(enable);
        }
    }
}

void SingleButtonDialogScene::onEnter() {
    LayerColor::onEnter();
    // A layer can enter the stage again, for instance when its scene comes back; the swell plays
    // only the first time.
    if (!shown_) {
        shown_ = true;
        actionShowing();
    }
}

void SingleButtonDialogScene::onExit() {
    LayerColor::onExit();
    if (counted_) {
        counted_ = false;
        --displayCounter;
    }
}

void SingleButtonDialogScene::cleanup() {
    LayerColor::cleanup();
    // The handlers' targets usually hold this dialog; dropping them here breaks the cycle when
    // the screen goes away with the dialog still open.
    target_ = nullptr;
    closeTarget_ = nullptr;
}

void SingleButtonDialogScene::actionShowing() {
    setOpacity(0);
    runAction(FadeTo::create(kFadeSeconds, kShownOpacity));
    panel_->runAction(EaseElasticOut::create(ScaleTo::create(kSwellSeconds, fitScale_)));
}

void SingleButtonDialogScene::actionClosing() {
    if (closing_) {
        return;
    }
    // Set before anything else, so a second tap or call cannot start another closing or run
    // funcClosing twice.
    closing_ = true;
    setButtonTouchEnable(false);
    // Without the motion funcClosing runs inside this call, so the closed handler has already run
    // when actionClosing returns.
    if (notAction_) {
        funcClosing();
        return;
    }
    // A fade or swell still under way would go on setting the same opacity and scale as the
    // closing actions.
    stopAllActions();
    panel_->stopAllActions();
    runAction(
        Sequence::create({FadeTo::create(kCloseSeconds, 0), CallFunc::create([this] { funcClosing(); })}));
    panel_->runAction(Spawn::create(
        {EaseBackIn::create(ScaleTo::create(kCloseSeconds, 0.0f)), FadeOut::create(kCloseSeconds)}));
}

void SingleButtonDialogScene::funcClosing() {
    closing_ = true;
    // Leaving the parent may drop the last other reference; this one keeps the members valid until
    // the handler has returned.
    RefPtr<SingleButtonDialogScene> keep(this);
    setVisible(false);
    removeFromParent();
    if (closedHandler_) {
        // Moved out and cleared before the call, so it runs once, and a new handler set from
        // inside it is not overwritten.
        std::function<void()> handler = std::move(closedHandler_);
        closedHandler_ = nullptr;
        handler();
    }
}

void SingleButtonDialogScene::mainButtonTapped(Ref* sender) {
    if (closing_) {
        return;
    }
    RefPtr<SingleButtonDialogScene> keep(this);
    // A handler takes over the tap: the dialog stays open and the steps below are skipped until
    // the handler closes it.
    if (mainHandler_) {
        // The copy keeps the running function alive if the handler calls setButton and so replaces
        // mainHandler_.
        SenderHandler handler = mainHandler_;
        handler(sender);
        return;
    }
    if (modal_) {
        if (Scene* scene = Director::getInstance()->getRunningScene();
            scene && countShownDialog(scene) <= 1) {
            LayerUtill::setEnableChildLayers(scene, true);
        }
    }
    actionClosing();
}

void SingleButtonDialogScene::closeButtonTapped(Ref* sender) {
    if (closing_) {
        return;
    }
    RefPtr<SingleButtonDialogScene> keep(this);
    if (modal_) {
        if (Scene* scene = Director::getInstance()->getRunningScene();
            scene && countShownDialog(scene) <= 1) {
            // The scene's menus come on before actionClosing switches off this dialog's own, so
            // those end up off even if the walk reached them.
            LayerUtill::setEnableChildLayers(scene, true);
        }
    }
    actionClosing();
    if (hasCloseHandler_ && closeHandler_) {
        SenderHandler handler = closeHandler_;
        handler(sender);
    }
}

void SingleButtonDialogScene::relayout() {
    windowSize_ = Director::getInstance()->getWinSize();
    changeWidthAndHeight(windowSize_.width, windowSize_.height);
    panel_->setPosition(windowSize_.width / 2, windowSize_.height / 2);
    fitScale_ = NodeUtil::fitScale(panel_->getContentSize(), windowSize_);
    // A swell still under way was aimed at the old window's size: the panel takes the new one now.
    if (!closing_) {
        panel_->stopAllActions();
        panel_->setScale(fitScale_);
    }
}
