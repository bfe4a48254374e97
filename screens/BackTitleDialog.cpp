/*
 * Lets the player sign in with Facebook or Google+ from a panel, then carries on with a waiting
 * action or moves to another scene. A button starts the network's own sign-in; when that succeeds,
 * a request goes to the game server, and successLogin() chooses the next step from the header of
 * the answer. signingInWith_ carries the chosen network through these callbacks. The menus are
 * switched off when an attempt starts and come back on when it fails or is cancelled.
 */
#include "screens/BackTitleDialog.h"

#include "app/AndroidLayer.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "app/kit/NodeUtil.h"
#include "app/kit/Routes.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "model/UserDefaultUtil.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/LoginFlow.h"
#include "screens/MainScene.h"
#include "screens/ScreenParts.h"
#include "services/FBWrapper.h"
#include "services/GAIWrapper.h"
#include "services/GPlusWrapper.h"

using namespace engine;

namespace {

constexpr float kPanelScale = 0.9f;
// Shares of the panel's height: the message above the centre, the explanation and the buttons below.
constexpr float kMessageRise = 0.22f;
constexpr float kExplanationDrop = 0.03f;
constexpr float kButtonDrop = 0.29f;
constexpr float kButtonScale = 1.4f;
constexpr float kButtonGap = 48;
// The close cross's centre in from the panel's upper right corner, on its rim.
constexpr float kCloseInset = 40;
constexpr float kCloseScale = 1.3f;

} // namespace

RefPtr<BackTitleDialog> BackTitleDialog::create(const std::string& message, std::function<void()> action) {
    RefPtr<BackTitleDialog> dialog(new BackTitleDialog());
    return dialog->initBackTitle(message, std::move(action)) ? dialog : nullptr;
}

bool BackTitleDialog::initBackTitle(const std::string& message, std::function<void()> action) {
    if (!initDialog(message, false, nullptr, {})) {
        return false;
    }
    // Run only by successLogin(), and only when the account signed in is the one already stored on
    // the device.
    action_ = std::move(action);
    setVisibleButton(false);
    panel_->setTexture("Background_Pass_LS.png");
    // Measured after the texture is changed, because the positions below are worked out from this
    // picture's size.
    const Size panel = panel_->getContentSize();
    const Vec2 centre(panel.width / 2, panel.height / 2);
    fitScale_ = kPanelScale * NodeUtil::fitScale(panel, Director::getInstance()->getWinSize());
    panel_->setScale(0.05f);
    // The panel is shared with other dialogs and drawn large, so the parts stand at shares of its
    // size: the message in the upper part, the explanation under it, the two sign-in buttons side
    // by side below with a gap, each big enough to hit on a phone, and the close cross on the
    // panel's upper right corner, where a player looks for it.
    messageRise_ = panel.height * kMessageRise;
    setFontSize(36, 3);
    if (closeButton_) {
        closeButton_->setPosition(panel.width - kCloseInset, panel.height - kCloseInset);
        closeButton_->setScale(kCloseScale);
    }
    auto explanation = Label::createWithTTF(
        LocalizedString::getLocalizedString("MESSAGE_REQUEST_NO_FACEBOOK_LOGIN2"), "Thonburi", 28,
        Size(panel.width * 0.9f, panel.height * 0.25f), TextHAlignment::Center, TextVAlignment::Center);
    explanation->setTextColor(Color4B{70, 40, 20, 255});
    explanation->setPosition(centre.x, centre.y - panel.height * kExplanationDrop);
    panel_->addChild(explanation, 2);
    facebookButton_ = ScreenParts::button("Button_Signin_Facebook.png", "",
                                          makeSelector(this, &BackTitleDialog::btnFacebookCallback), true);
    googlePlusButton_ =
        ScreenParts::button("Button_Signin_GooglePlus.png", "",
                            makeSelector(this, &BackTitleDialog::btnGooglePlusCallback), true);
    const float buttonY = centre.y - panel.height * kButtonDrop;
    // Distance of each button's centre from the middle: half a scaled button plus half the gap. A
    // picture 200 wide gives 140 + 24 = 164, so the centres are 328 apart and 48 stays free
    // between the 280 wide buttons. The Facebook picture's width is used for both.
    const float apart = facebookButton_->getContentSize().width * kButtonScale / 2 + kButtonGap / 2;
    for (MenuItem* button : {facebookButton_.get(), googlePlusButton_.get()}) {
        button->setScale(kButtonScale);
        // Pressed, a button grows from its own size, not back to the picture's.
        if (auto* zooming = dynamic_cast<MenuItemSpriteWithTapSE*>(button)) {
            zooming->setZoomFactor(kButtonScale * MenuItemSpriteWithTapSE::kDefaultZoom);
        }
    }
    facebookButton_->setPosition(centre.x + apart, buttonY);
    googlePlusButton_->setPosition(centre.x - apart, buttonY);
    menu_ = Menu::create({facebookButton_, googlePlusButton_});
    menu_->setPosition(0, 0);
    panel_->addChild(menu_, 3);
    return true;
}

void BackTitleDialog::setMenusEnabled(bool enabled) {
    menu_->setEnabled(enabled);
    // The close cross has a menu of its own, which may be absent; it has to be locked together
    // with the sign-in buttons, or the dialog could be closed during an attempt.
    if (closeMenu_) {
        closeMenu_->setEnabled(enabled);
    }
}

void BackTitleDialog::close() {
    // The parent is looked up before closing starts, while the dialog is still attached to it, so
    // that the screen's other layers can be enabled again.
    if (Node* screen = getParent()) {
        LayerUtill::setEnableChildLayers(screen, true);
    }
    funcClosing();
}

void BackTitleDialog::btnFacebookCallback(Ref*) {
    startSignIn(UserModel::kFacebook);
}

void BackTitleDialog::btnGooglePlusCallback(Ref*) {
    startSignIn(UserModel::kGooglePlus);
}

void BackTitleDialog::startSignIn(int snsKind) {
    // Stored before the wrapper is called, because its callbacks are not told which network they
    // answer for. A retry also reads it to repeat the same choice.
    signingInWith_ = snsKind;
    setMenusEnabled(false);
    LoadingLayer::showLoadingLayer(true);
    if (snsKind == UserModel::kFacebook) {
        FBSupport::FBWrapper::sharedInstance()->fbLogin(this, &BackTitleDialog::successSignIn,
                                                        &BackTitleDialog::failSignIn,
                                                        &BackTitleDialog::cancelSignIn);
    } else {
        GPlusSupport::GPlusWrapper::sharedInstance()->gplusLogin(this, &BackTitleDialog::successSignIn,
                                                                 &BackTitleDialog::failSignIn,
                                                                 &BackTitleDialog::cancelSignIn);
    }
}

void BackTitleDialog::successSignIn() {
    // The network is recorded before the server has accepted the login. That is why failLogin()
    // and the rejecting paths of successLogin() set kGuest again.
    UserModel::getInstance()->setSns(signingInWith_);
    auto parameters =
        LoginFlow::socialLoginParameters(LoginFlow::storedUserIdOrZero(), signingInWith_, false, false);
    RefPtr<NetworkManager> request = NetworkManager::create();
    // The handlers are set before the request is started, so its answer has somewhere to go.
    request->setTarget(this, &BackTitleDialog::successLogin, &BackTitleDialog::failLogin);
    request->asyncConnection(LoginFlow::kSocialLoginPath, parameters);
}

// The wrapper's error text is not used; the player sees a fixed message with the network's name
// filled in.
void BackTitleDialog::failSignIn(const std::string&) {
    const bool facebook = signingInWith_ == UserModel::kFacebook;
    GAISupport::GAIWrapper::sendException(false, facebook ? "FAIL_FB_LOGIN_FROM_TITLE"
                                                          : "FAIL_GPLUS_SIGNIN_FROM_TITLE");
    LoadingLayer::hideLoadingLayer();
    setMenusEnabled(true);
    ScreenParts::showText(this,
                          ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_FAIL_FBLOGIN"),
                                                 facebook ? "Facebook" : "Google+"),
                          kDialogTag, kFailureZ, [this] { setMenusEnabled(true); });
}

// Cancelling was the player's own choice, so no message appears and the buttons simply work again.
void BackTitleDialog::cancelSignIn() {
    LoadingLayer::hideLoadingLayer();
    setMenusEnabled(true);
}

void BackTitleDialog::successLogin(TransferDataModel* model) {
    // A null model is given a header value as well, so the header checks below need not look at
    // the pointer.
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    LoadingLayer::hideLoadingLayer();
    UserModel* user = UserModel::getInstance();
    if (header == LoginFlow::kHeaderNoAccount) {
        // The stored details of both networks are cleared, not just those of the one tried, and
        // the user becomes a guest again.
        UserDefaultUtil::clearFacebook();
        UserDefaultUtil::clearGooglePlus();
        UserDefaultUtil::clearSocialAccounts();
        user->setSns(UserModel::kGuest);
        ScreenParts::showMessage(this, "MESSAGE_FAIL_NEWENTRY", kDialogTag, kDialogZ,
                                 [this] { setMenusEnabled(true); });
        return;
    }
    if (header == LoginFlow::kHeaderRefused) {
        // The player decides how to go on, and the menus stay off until then. An answer goes to
        // retryAnswered(), while the cross gives up here and returns to guest.
        auto dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_ELLOR"),
                                               this, &BackTitleDialog::retryAnswered);
        if (dialog) {
            dialog->setCloseButtonTappedHandller(this, [this](Ref*) {
                UserModel::getInstance()->setSns(UserModel::kGuest);
                setMenusEnabled(true);
            });
            addChild(dialog, kDialogZ, kDialogTag);
        }
        return;
    }
    // Any other header except 0 is a plain failure, so the code below handles only accepted
    // logins.
    if (header != 0) {
        user->setSns(UserModel::kGuest);
        ScreenParts::showMessage(this, "MESSAGE_FAIL_LOGIN", kDialogTag, kFailureZ,
                                 [this] { setMenusEnabled(true); });
        return;
    }
    // Checked before anything from the answer is stored, so a login stopped here leaves the user's
    // id and guest flag as they were.
    if (LoginFlow::isVersionUp(model)) {
        LoginFlow::showVersionUp(this, model->getString("aid"), kDialogZ);
        return;
    }
    // Read before the answer is applied below, because the comparisons need the id the device held
    // before this login.
    const std::string before = LoginFlow::storedUserId();
    const std::string uid = model->getString("uid");
    user->setGameUserId(uid);
    LoginFlow::setInToModelData(model, LoginFlow::Reader::SignInDialog);
    user->setIsGuest(false);
    LoginFlow::storeSocialAccount(model, signingInWith_);
    if (before.empty()) {
        // A device without an account: the tutorial first.
        Director::getInstance()->popToRootScene();
        // When the tutorial route cannot be taken, the main scene is shown instead, so the player
        // does not stay on the root scene.
        if (!Routes::goTo("tutorial")) {
            if (auto main = MainScene::scene()) {
                Director::getInstance()->replaceScene(main);
            }
        }
        return;
    }
    // The same account is still in use, so the waiting action can go ahead. If the device held
    // "12" and the server sent "34", this is skipped: the main scene is loaded anew and the action
    // is dropped.
    if (before == uid) {
        // Closing may release the last other reference to the dialog. This one keeps it alive to
        // the end of the block, and the action is copied out before closing so that it can run
        // afterwards.
        RefPtr<BackTitleDialog> keep(this);
        std::function<void()> action = action_;
        close();
        if (action) {
            action();
        }
        return;
    }
    if (auto main = MainScene::scene()) {
        Director::getInstance()->replaceScene(main);
    }
}

void BackTitleDialog::retryAnswered(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    removeChildByTag(kDialogTag);
    // Only the Yes button retries; any other sender, or none, counts as giving up.
    if (button && button->getTag() == YesNoDialogScene::kYesTag) {
        // The user counts as a guest during the new attempt; successLogin() clears the flag once a
        // login is accepted. The retry starts over with the network's own sign-in, not just the
        // server request.
        UserModel::getInstance()->setIsGuest(true);
        startSignIn(signingInWith_);
        return;
    }
    UserModel::getInstance()->setSns(UserModel::kGuest);
    setMenusEnabled(true);
}

// Reached when the request itself fails, so there is no header to sort by; it ends as
// successLogin() does for an unknown header.
void BackTitleDialog::failLogin() {
    LoadingLayer::hideLoadingLayer();
    UserModel::getInstance()->setSns(UserModel::kGuest);
    ScreenParts::showMessage(this, "MESSAGE_FAIL_LOGIN", kDialogTag, kFailureZ,
                             [this] { setMenusEnabled(true); });
}
