/*
 * A settings button that opens into a panel of shortcuts over the screen owning it, and leads from
 * there to other screens. A tap on the button attaches the dimming and the panel, switches the
 * owner's layers off and starts a scale animation that update advances; finishOpening then lets
 * the layer take touches. Closing runs the animation the other way and ends in resetOption, which
 * restores the closed state and gives the owner its input back. The shortcuts first start the
 * close, then leave through Routes or the owner's handlers, some after a delay. The flags open_
 * and animating_, together with motion_, decide what each call may do, so they must change
 * together.
 */
#include "play/OptionLayer.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BadgeSprite.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "puzzle/KestInterpolation.h"
#include "services/GAIWrapper.h"

using namespace engine;

// The tint of a shortcut switched off by setModal: 125 of 255 darkens the picture to about half
// its brightness.
const Color3B OptionLayer::kModalColor{125, 125, 125};

namespace {

// Names the delayed departure that pushRoute and btnHomeCallback schedule.
constexpr const char* kLeaveKey = "OptionLayer::leave";
constexpr float kSlideSeconds = 0.5f;
constexpr float kSlideOutSeconds = 0.4f;
constexpr float kSlideDistance = 200;

// Where each shortcut sits on the panel, from its lower left corner. Devices with a back key
// have no return shortcut and spread the other four wider, a little smaller so that each lies whole
// inside the panel's rim.
struct ShortcutPlace {
    // Selects both the handler and the member that buildShortcuts fills for this entry.
    OptionLayer::Shortcut shortcut;
    const char* picture;
    Vec2 android;
    Vec2 elsewhere;
};
// The first place given for Return is not used, because buildShortcuts skips that entry on
// Android.
constexpr ShortcutPlace kShortcuts[] = {
    {OptionLayer::Shortcut::Return, "Button_SettingReturn.png", {0, 0}, {50, 290}},
    {OptionLayer::Shortcut::Mail, "Button_SettingMail.png", {56, 287}, {135, 260}},
    {OptionLayer::Shortcut::Home, "Button_SettingHome.png", {162, 243}, {206, 208}},
    {OptionLayer::Shortcut::Invitation, "Button_SettingInvitation.png", {243, 162}, {260, 135}},
    {OptionLayer::Shortcut::Information, "Button_SettingInformation.png", {287, 56}, {290, 50}},
};

constexpr float kAndroidShortcutScale = 0.85f;

const Vec2 kStartButtonPlace{OptionLayer::kClosedSize / 2, OptionLayer::kClosedSize / 2};
// The badge on the start button sits on the button's upper right corner, small enough to leave
// the button's picture and word clear (from the corner, inwards); on the open panel it is bigger.
const Vec2 kBadgeInFromButtonCorner{12, 12};
constexpr float kBadgeScaleOnButton = 0.65f;
constexpr float kBadgeScaleOnPanel = 0.9f;
// The small badge's number is drawn larger within it, so it stays readable.
constexpr float kNumberScaleOnButton = 0.9f;
// The badge's own scale multiplies this one: 0.6 * 0.9 = 0.54 on the panel against 0.9 * 0.65 =
// 0.585 on the button, so the number keeps nearly the same size while the badge around it grows.
constexpr float kNumberScaleOnPanel = 0.6f;
// Both panel places lie up and to the right of the mail shortcut: {56, 287} to {86, 314} here,
// {135, 260} to {165, 290} below. Move them along with that shortcut.
const Vec2 kBadgeOnPanelAndroid{86, 314};
const Vec2 kBadgeOnPanelElsewhere{165, 290};

// Shared by all instances, so the list outlives the layer that fetched it. It is null until the
// first reply has been handled, and each later reply replaces it.
RefPtr<Array> lastMessageList;

} // namespace

// Returns null when init fails, so callers have to check before using the layer.
RefPtr<OptionLayer> OptionLayer::create() {
    RefPtr<OptionLayer> layer = makeRef<OptionLayer>();
    return layer->init() ? layer : nullptr;
}

OptionLayer::~OptionLayer() = default;

// Builds the closed state. The order matters: android_ must be known and panel_ must exist before
// buildShortcuts, and placeBadgeOnButton needs startButton_. The dimming and the panel are created
// here but stay detached until the menu opens.
bool OptionLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    android_ = Application::targetPlatform() == Platform::Android;
    windowSize_ = Director::getInstance()->getWinSize();
    windowCentre_ = Vec2(windowSize_.width / 2, windowSize_.height / 2);
    landscape_ = windowSize_.width >= windowSize_.height;
    // While closed the layer is just the size of its button; finishOpening widens it to the
    // window.
    setContentSize(Size(kClosedSize, kClosedSize));

    dimLayer_ = LayerColor::create(Color4B{0, 0, 0, kDimOpacity}, windowSize_.width, windowSize_.height);

    panel_ = Sprite::create("Background_Setting.png");
    // With the anchor in the lower left corner the panel grows out of that corner when scaled, and
    // the shortcut places count from it.
    panel_->setAnchorPoint(Vec2(0, 0));
    panel_->setPosition(Vec2(0, 0));
    buildShortcuts();

    startButton_ = RefPtr<MenuItem>(
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_Setting-LS.png"),
                                       LocalizedString::getLocaleImagePath("Button_Settingon-LS.png"), this,
                                       &OptionLayer::btnStartCallback));
    startButton_->setPosition(kStartButtonPlace);
    startMenu_ = Menu::create({startButton_});
    startMenu_->setPosition(Vec2(0, 0));
    addChild(startMenu_, kStartMenuZ);

    badge_ = BadgeSprite::create("Icon_Badge.png");
    placeBadgeOnButton();

    // Set last, since btnStartCallback ignores calls until this is true.
    canOpen_ = true;
    return true;
}

// Turns the table into menu items. On Android the return entry is skipped, which leaves
// returnItem_ null; getShortcut and setModal both cope with that.
void OptionLayer::buildShortcuts() {
    std::vector<RefPtr<MenuItem>> items;
    for (const ShortcutPlace& place : kShortcuts) {
        if (place.shortcut == Shortcut::Return && android_) {
            continue;
        }
        const std::string picture = LocalizedString::getLocaleImagePath(place.picture);
        SenderHandler handler;
        switch (place.shortcut) {
        case Shortcut::Return:
            handler = makeSelector(this, &OptionLayer::btnReturnCallback);
            break;
        case Shortcut::Mail:
            handler = makeSelector(this, &OptionLayer::btnMailCallback);
            break;
        case Shortcut::Home:
            handler = makeSelector(this, &OptionLayer::btnHomeCallback);
            break;
        case Shortcut::Invitation:
            handler = makeSelector(this, &OptionLayer::btnInvitationCallback);
            break;
        case Shortcut::Information:
            handler = makeSelector(this, &OptionLayer::btnInformationCallback);
            break;
        }
        // The same picture serves as normal and pressed image, so a press does not swap the
        // picture.
        RefPtr<MenuItem> item(MenuItemImageWithTapSE::create(picture, picture, std::move(handler)));
        item->setPosition(android_ ? place.android : place.elsewhere);
        if (android_) {
            item->setScale(kAndroidShortcutScale);
        }
        // Lets the tint from setModal reach the pictures inside the item.
        item->setCascadeColorEnabled(true);
        // The member takes its own reference here, before the item is moved into the list below.
        switch (place.shortcut) {
        case Shortcut::Return:
            returnItem_ = item;
            break;
        case Shortcut::Mail:
            mailItem_ = item;
            break;
        case Shortcut::Home:
            homeItem_ = item;
            break;
        case Shortcut::Invitation:
            invitationItem_ = item;
            break;
        case Shortcut::Information:
            informationItem_ = item;
            break;
        }
        items.push_back(std::move(item));
    }
    shortcutMenu_ = Menu::createWithArray(items);
    shortcutMenu_->setPosition(Vec2(0, 0));
    panel_->addChild(shortcutMenu_);
}

// The result is borrowed from the layer, and is null for Return on Android.
MenuItem* OptionLayer::getShortcut(Shortcut shortcut) const {
    switch (shortcut) {
    case Shortcut::Return:
        return returnItem_.get();
    case Shortcut::Mail:
        return mailItem_.get();
    case Shortcut::Home:
        return homeItem_.get();
    case Shortcut::Invitation:
        return invitationItem_.get();
    case Shortcut::Information:
        return informationItem_.get();
    }
    return nullptr;
}

// Hands out a borrowed pointer that stays good only until the next message reply replaces the
// list; null before the first one.
Array* OptionLayer::getLastMessageList() {
    return lastMessageList.get();
}

// --- Handlers and modal buttons ---------------------------------------------------------------------

void OptionLayer::setCloseHandller(Ref* target, SenderHandler handler) {
    (void)target;
    // The handler carries its own receiver, so the target goes unused. Having a handler here also
    // makes pushRoute and btnHomeCallback wait kLeaveDelaySeconds before leaving; an empty one
    // makes them leave at once.
    closeHandler_ = std::move(handler);
}

void OptionLayer::setReturnHandller(Ref* target, SenderHandler handler) {
    (void)target;
    // Called by the return shortcut after the close handler, without a delay.
    returnHandler_ = std::move(handler);
}

// Marks a shortcut as unavailable by greying and disabling it. A null item is ignored, which
// setModalReturnButton relies on where there is no return shortcut.
void OptionLayer::setModal(MenuItem* item) {
    if (!item) {
        return;
    }
    item->setColor(kModalColor);
    item->setEnabled(false);
}

void OptionLayer::setModalReturnButton() {
    setModal(returnItem_.get());
}
void OptionLayer::setModalMailButton() {
    setModal(mailItem_.get());
}
void OptionLayer::setModalHomeButton() {
    setModal(homeItem_.get());
}
void OptionLayer::setModalInviButton() {
    setModal(invitationItem_.get());
}
void OptionLayer::setModalInfoButton() {
    setModal(informationItem_.get());
}

// --- Badge -----------------------------------------------------------------------------------------

void OptionLayer::refreshBadge() {
    // The count is read afresh on entering the screen and after each reset. At 0 the badge is
    // hidden rather than showing a zero.
    const int unread = UserModel::getInstance()->getUnread();
    badge_->setNumber(unread);
    badge_->setVisible(unread >= 1);
}

// Moves the single badge back to the button. A node can have one parent, so it is detached first,
// without cleanup because it is about to be used again. On a button of 100 by 100 it lands at (88,
// 88).
void OptionLayer::placeBadgeOnButton() {
    RefPtr<BadgeSprite> keep = badge_;
    badge_->removeFromParentAndCleanup(false);
    const Size button = startButton_->getContentSize();
    badge_->setPosition(Vec2(button.width, button.height) - kBadgeInFromButtonCorner);
    badge_->setScale(kBadgeScaleOnButton);
    badge_->getNumberLabel()->setScale(kNumberScaleOnButton);
    startButton_->addChild(badge_, 1);
}

// The counterpart for the open menu. The badge becomes a child of the panel, so it scales with it
// and would vanish with it if resetOption did not move it back.
void OptionLayer::placeBadgeOnPanel() {
    RefPtr<BadgeSprite> keep = badge_;
    badge_->removeFromParentAndCleanup(false);
    badge_->setPosition(android_ ? kBadgeOnPanelAndroid : kBadgeOnPanelElsewhere);
    badge_->setScale(kBadgeScaleOnPanel);
    badge_->getNumberLabel()->setScale(kNumberScaleOnPanel);
    panel_->addChild(badge_, 1);
}

void OptionLayer::onEnter() {
    Layer::onEnter();
    refreshBadge();
}

void OptionLayer::onExit() {
    // A menu left open (the owner replaced at once) starts closed when the owner comes back.
    if (open_ || animating_) {
        resetOption();
    }
    Layer::onExit();
}

// --- Opening and closing ---------------------------------------------------------------------------

void OptionLayer::openMenu() {
    // Goes through the button's own handler, so a call while the menu is open closes it, and one
    // during an animation does nothing.
    btnStartCallback(startButton_.get());
}

void OptionLayer::btnStartCallback(Ref* sender) {
    (void)sender;
    // Both directions wait for a running animation to end.
    if (!canOpen_ || animating_) {
        return;
    }
    // Stays off until finishOpening or resetOption switches it back on.
    startButton_->setEnabled(false);
    if (open_) {
        closeOption();
        return;
    }
    // Another screen's panel may not have been removed yet if a close was cut short.
    dimLayer_->removeFromParent();
    panel_->removeFromParent();
    // From here the order counts: the owner's layers go off first, then this layer's are switched
    // on again, because the panel has to work while the screen behind it does not.
    addChild(dimLayer_, kDimZ);
    addChild(panel_, kPanelZ);
    if (Node* screen = owner()) {
        LayerUtill::setEnableChildLayers(screen, false);
    }
    LayerUtill::setEnableChildLayers(this, true);
    // Switched back on with the rest: the start button waits for the end of the opening.
    startButton_->setEnabled(false);
    placeBadgeOnPanel();
    panelScale_ = 0;
    panel_->setScale(panelScale_);
    animationTime_ = 0;
    motion_ = Motion::Opening;
    animating_ = true;
    // Places the dimming correctly before the first frame; later frames do it through update.
    followWindow();
    scheduleUpdate();
}

// Starts the closing animation; the rest of the clean-up waits for resetOption at its end. It may
// also cut an opening short, in which case the panel jumps to full size and shrinks from there.
// Until the reset, open_ keeps its value and the owner's layers stay off.
void OptionLayer::closeOption() {
    if (!open_ && !animating_) {
        return;
    }
    // A second call must not restart the animation from full size.
    if (motion_ == Motion::Closing) {
        return;
    }
    // The dimming goes at once, while the panel is still shrinking.
    dimLayer_->removeFromParent();
    setContentSize(Size(kClosedSize, kClosedSize));
    panelScale_ = 1.0f;
    panel_->setScale(panelScale_);
    animationTime_ = 0;
    motion_ = Motion::Closing;
    animating_ = true;
    scheduleUpdate();
}

// Advances the animation by elapsed time. It stays scheduled while the menu rests open, with
// motion_ at None, so that followWindow keeps reacting to size changes; resetOption ends the
// schedule.
void OptionLayer::update(float dt) {
    followWindow();
    if (motion_ == Motion::None) {
        return;
    }
    animationTime_ += dt;
    const float t = animationTime_;
    if (motion_ == Motion::Opening) {
        if (t < kAnimationSeconds) {
            // Two stretches: swell past full size to kOverScale, then settle back to 1. At exactly
            // kOpenSwellSeconds the first ends at kOverScale, where the second begins, so there is
            // no jump.
            panelScale_ =
                t <= kOpenSwellSeconds
                    ? KestInterpolation::quarEaseIn(t, 0, kOpenSwellSeconds, kOpenStartScale, kOverScale)
                    : KestInterpolation::quarEaseOut(t, kOpenSwellSeconds, kAnimationSeconds, kOverScale,
                                                     1.0f);
            panel_->setScale(panelScale_);
            return;
        }
        finishOpening();
        return;
    }
    if (t < kAnimationSeconds) {
        // The same shape for closing: from 1 up to kOverScale, then down to 0.
        panelScale_ =
            t <= kCloseSwellSeconds
                ? KestInterpolation::quarEaseIn(t, 0, kCloseSwellSeconds, 1.0f, kOverScale)
                : KestInterpolation::quarEaseOut(t, kCloseSwellSeconds, kAnimationSeconds, kOverScale, 0);
        panel_->setScale(panelScale_);
        return;
    }
    resetOption();
}

// Sets the exact final scale, since the last frame seldom falls on the end time, and starts taking
// touches across the whole window so that a tap beside the shortcuts can close the menu.
void OptionLayer::finishOpening() {
    setContentSize(windowSize_);
    panelScale_ = 1.0f;
    panel_->setScale(panelScale_);
    open_ = true;
    animating_ = false;
    motion_ = Motion::None;
    startButton_->setEnabled(true);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

// Returns to the closed state at once from any stage, open or mid-animation. It ends each closing
// animation and also cuts one short when the owner slides, exits or leaves. Without it the owner's
// layers would stay disabled.
void OptionLayer::resetOption() {
    setTouchEnabled(false);
    if (Node* screen = owner()) {
        LayerUtill::setEnableChildLayers(screen, true);
    }
    dimLayer_->removeFromParent();
    panel_->removeFromParent();
    setContentSize(Size(kClosedSize, kClosedSize));
    open_ = false;
    animating_ = false;
    motion_ = Motion::None;
    animationTime_ = 0;
    panelScale_ = 0;
    startButton_->setEnabled(true);
    // Needed because the badge was a child of the panel that has just been removed.
    placeBadgeOnButton();
    refreshBadge();
    unscheduleUpdate();
}

// Adapts to a rotated or resized window. Equal width and height count as landscape, as in init.
void OptionLayer::followWindow() {
    const Size window = Director::getInstance()->getWinSize();
    const bool landscape = window.width >= window.height;
    if (landscape != landscape_ || window.width != windowSize_.width || window.height != windowSize_.height) {
        windowSize_ = window;
        windowCentre_ = Vec2(window.width / 2, window.height / 2);
        landscape_ = landscape;
        // The layer's own size follows only while open; closed, it must stay at the button's size.
        dimLayer_->setContentSize(window);
        if (open_) {
            setContentSize(window);
        }
    }
    // The dimming covers the whole window wherever the owner put the button.
    dimLayer_->setPosition(convertToNodeSpace(Vec2(0, 0)));
}

// --- Touches while open ----------------------------------------------------------------------------

bool OptionLayer::onTouchBegan(Touch* touch) {
    (void)touch;
    // Still true during the closing animation, so touches are claimed until the reset;
    // onTouchEnded then ignores them.
    return open_;
}

void OptionLayer::onTouchEnded(Touch* touch) {
    (void)touch;
    if (open_ && !animating_) {
        closeOption();
    }
}

void OptionLayer::onTouchCancelled(Touch* touch) {
    (void)touch;
}

// --- Sliding with the owner ------------------------------------------------------------------------

void OptionLayer::initAnimation() {
    // An open or moving menu is reset first, so that just the button slides.
    if (open_ || animating_) {
        resetOption();
    }
    stopAllActions();
    // The current position is taken as the destination, so the owner must place the layer before
    // calling this. From x = 100 it jumps to -100 and slides back to 100 in half a second.
    const Vec2 place = getPosition();
    setPosition(Vec2(place.x - kSlideDistance, place.y));
    runAction(EaseExponentialOut::create(MoveTo::create(kSlideSeconds, place)));
}

void OptionLayer::releaseAnimation() {
    if (open_ || animating_) {
        resetOption();
    }
    // Moves relative to the current place and leaves the layer 200 further left, so it has to be
    // placed again before the next initAnimation.
    runAction(EaseBackIn::create(MoveBy::create(kSlideOutSeconds, Vec2(-kSlideDistance, 0))));
}

// --- Shortcuts -------------------------------------------------------------------------------------

void OptionLayer::settleBeforeLeaving() {
    // Ends any closing animation that the shortcut started, as the screen is about to be replaced.
    if (open_ || animating_) {
        resetOption();
    }
    // Covers a menu that had already finished closing, for example when the message reply arrives
    // late and no reset runs above.
    if (Node* screen = owner()) {
        LayerUtill::setEnableChildLayers(screen, true);
    }
}

// Unlike the other shortcuts, this one fetches its data first: the screen changes in
// successMessageList, and a failure leaves the player where they are with a dialog.
void OptionLayer::btnMailCallback(Ref* sender) {
    (void)sender;
    if (animating_) {
        return;
    }
    closeOption();
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenMessageFromHeader");
    // The loading display goes on the owner, or on this layer when there is none; both reply
    // handlers pick the node the same way to take it off again.
    LoadingLayer::showLoading(owner() ? owner() : this);
    UserModel* user = UserModel::getInstance();
    RefPtr<Dictionary> parameters = Dictionary::create();
    // Guests send "-1" for both the id and the token, while uid is sent in either case.
    const bool guest = user->getIsGuset();
    parameters->setString(guest ? "-1" : user->getFbUserId(), "fid");
    parameters->setString(guest ? "-1" : user->getFbAccessToken(), "access_token");
    parameters->setString(std::to_string(user->getUid()), "uid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &OptionLayer::successMessageList, &OptionLayer::failMessageList);
    request->asyncConnection(kMessageListPath, parameters);
}

void OptionLayer::successMessageList(TransferDataModel* model) {
    LoadingLayer::hideLoading(owner() ? owner() : this, true);
    // Only a reply with header 0 whose detail is an array counts. Anything else, a null model
    // included, gives an empty list, and the message screen opens all the same.
    auto* list = model && model->getHeader() == 0 ? dynamic_cast<Array*>(model->getDetail()) : nullptr;
    lastMessageList = list ? RefPtr<Array>(list) : Array::create();
    settleBeforeLeaving();
    if (Node* screen = owner()) {
        // Stops the owner from reacting to the app becoming active once it is being left.
        NotificationCenter::getInstance()->removeObserver(screen, kNoticeDidBecomeActive);
    }
    Routes::goTo("messages");
}

void OptionLayer::failMessageList() {
    LoadingLayer::hideLoading(owner() ? owner() : this, true);
    Node* screen = owner() ? owner() : this;
    if (RefPtr<SingleButtonDialogScene> dialog = SingleButtonDialogScene::createWithModal(
            LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"))) {
        screen->addChild(dialog, kFailureDialogZ);
    }
}

// The shared way out for information and invitations. The texts are copied into strings because
// the departure may run later, after the caller's pointers are gone.
void OptionLayer::pushRoute(const char* route, const char* analyticsLabel) {
    const std::string name = route;
    const std::string label = analyticsLabel;
    auto leave = [this, name, label](float) {
        settleBeforeLeaving();
        GAISupport::GAIWrapper::sendEvent("move", "tap", label);
        if (Node* screen = owner()) {
            NotificationCenter::getInstance()->removeObserver(screen, kNoticeDidBecomeActive);
        }
        Routes::goTo(name);
    };
    if (closeHandler_) {
        scheduleOnce(leave, kLeaveDelaySeconds, kLeaveKey);
    } else {
        // With no close handler nothing has to play out first, so the closing animation just
        // started is cut off by settleBeforeLeaving.
        leave(0);
    }
}

void OptionLayer::btnInformationCallback(Ref* sender) {
    (void)sender;
    // Closing sets animating_, so this also keeps a second tap from leaving twice.
    if (animating_) {
        return;
    }
    closeOption();
    pushRoute("information", "btnOpenSettingFromMain");
}

void OptionLayer::btnInvitationCallback(Ref* sender) {
    (void)sender;
    if (animating_) {
        return;
    }
    closeOption();
    pushRoute("invitations", "btnOpenInvitationFromMain");
}

void OptionLayer::btnHomeCallback(Ref* sender) {
    (void)sender;
    if (animating_) {
        return;
    }
    closeOption();
    // Runs after the delay or at once. By then the closing animation may or may not have ended,
    // hence the check.
    auto leave = [this](float) {
        if (open_ || animating_) {
            resetOption();
        }
        AudioEngineWrapper::sharedEngine()->playBackgroundMusic("BGM_Main.mp3", true);
        Routes::goTo("main");
    };
    if (closeHandler_) {
        // Tells the owner to begin its own departure, which then has kLeaveDelaySeconds before the
        // main screen replaces it.
        closeHandler_(this);
        scheduleOnce(leave, kLeaveDelaySeconds, kLeaveKey);
    } else {
        leave(0);
    }
}

void OptionLayer::btnReturnCallback(Ref* sender) {
    (void)sender;
    if (animating_) {
        return;
    }
    // Only starts the closing; both handlers run right away, while the panel is still shrinking.
    // Where to go is left to the return handler, and with neither handler set the shortcut simply
    // closes the menu.
    closeOption();
    if (closeHandler_) {
        closeHandler_(this);
    }
    if (returnHandler_) {
        returnHandler_(this);
    }
}
