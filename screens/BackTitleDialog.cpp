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

constexpr std::uint8_t kDimOpacity = 150;
constexpr float kPanelScale = 0.9f;

} // namespace

RefPtr<BackTitleDialog> BackTitleDialog::create(const std::string& message, std::function<void()> action) {
    RefPtr<BackTitleDialog> dialog = makeRef<BackTitleDialog>();
    return dialog->initDialog(message, std::move(action)) ? dialog : nullptr;
}

BackTitleDialog::~BackTitleDialog() {
    if (NotificationCenter* center = NotificationCenter::getInstance()) {
        center->removeAllObservers(this);
    }
}

bool BackTitleDialog::initDialog(const std::string& message, std::function<void()> action) {
    const Size window = Director::getInstance()->getWinSize();
    if (!initWithColor(Color4B{0, 0, 0, kDimOpacity}, window.width, window.height)) {
        return false;
    }
    action_ = std::move(action);
    panel_ = Sprite::create("Background_Pass_LS.png");
    addChild(panel_);
    const Size panel = panel_->getContentSize();
    const Vec2 centre(panel.width / 2, panel.height / 2);

    auto text = Label::createWithTTF(message, "Thonburi", 36, Size(panel.width * 0.85f, 0),
                                     TextHAlignment::Center);
    text->setPosition(centre.x, centre.y + 90);
    if (auto stroke = NodeUtil::createStroke(text.get(), 3, Color3B{255, 255, 255})) {
        panel_->addChild(stroke, 1);
    }
    panel_->addChild(text, 2);
    auto explanation = Label::createWithTTF(LocalizedString::getLocalizedString("MESSAGE_REQUEST_NO_FACEBOOK_LOGIN2"),
                                            "Thonburi", 28, Size(panel.width * 0.9f, panel.height * 0.25f),
                                            TextHAlignment::Center, TextVAlignment::Center);
    explanation->setTextColor(Color4B{70, 40, 20, 255});
    explanation->setPosition(centre.x, centre.y - 60);
    panel_->addChild(explanation, 2);

    facebookButton_ = ScreenParts::button("Button_Signin_Facebook.png", "",
                                          makeSelector(this, &BackTitleDialog::btnFacebookCallback), true);
    facebookButton_->setPosition(centre.x + 130, centre.y - 145);
    googlePlusButton_ = ScreenParts::button("Button_Signin_GooglePlus.png", "",
                                            makeSelector(this, &BackTitleDialog::btnGooglePlusCallback), true);
    googlePlusButton_->setPosition(centre.x - 130, centre.y - 145);
    closeButton_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                       makeSelector(this, &BackTitleDialog::btnCloseCallback));
    closeButton_->setPosition(centre.x + 250, centre.y + 190);
    menu_ = Menu::create({facebookButton_, googlePlusButton_, closeButton_});
    menu_->setPosition(0, 0);
    panel_->addChild(menu_, 3);

    layout();
    panel_->setScale(0.05f);
    panel_->runAction(EaseElasticOut::create(ScaleTo::create(0.666f, kPanelScale * NodeUtil::fitScale(panel, window))));
    NotificationCenter::getInstance()->addObserver(this, [this](Ref*) { layout(); }, AndroidLayer::kOrientationChanged);
    return true;
}

void BackTitleDialog::layout() {
    const Size window = Director::getInstance()->getWinSize();
    changeWidthAndHeight(window.width, window.height);
    panel_->setPosition(window.width / 2, window.height / 2);
    if (!panel_->getNumberOfRunningActions()) {
        panel_->setScale(kPanelScale * NodeUtil::fitScale(panel_->getContentSize(), window));
    }
}

void BackTitleDialog::setMenusEnabled(bool enabled) {
    menu_->setEnabled(enabled);
    menu_->setVisible(enabled);
}

void BackTitleDialog::close() {
    if (Node* screen = getParent()) {
        LayerUtill::setEnableChildLayers(screen, true);
    }
    removeFromParent();
}

void BackTitleDialog::btnCloseCallback(Ref*) {
    close();
}

void BackTitleDialog::btnFacebookCallback(Ref*) {
    startSignIn(UserModel::kFacebook);
}

void BackTitleDialog::btnGooglePlusCallback(Ref*) {
    startSignIn(UserModel::kGooglePlus);
}

void BackTitleDialog::startSignIn(int snsKind) {
    signingInWith_ = snsKind;
    setMenusEnabled(false);
    LoadingLayer::showLoadingLayer(true);
    if (snsKind == UserModel::kFacebook) {
        FBSupport::FBWrapper::sharedInstance()->fbLogin(this, &BackTitleDialog::successSignIn,
                                                        &BackTitleDialog::failSignIn, &BackTitleDialog::cancelSignIn);
    } else {
        GPlusSupport::GPlusWrapper::sharedInstance()->gplusLogin(this, &BackTitleDialog::successSignIn,
                                                                 &BackTitleDialog::failSignIn,
                                                                 &BackTitleDialog::cancelSignIn);
    }
}

void BackTitleDialog::successSignIn() {
    UserModel::getInstance()->setSns(signingInWith_);
    auto parameters = LoginFlow::socialLoginParameters(LoginFlow::storedUserIdOrZero(), signingInWith_, false, false);
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &BackTitleDialog::successLogin, &BackTitleDialog::failLogin);
    request->asyncConnection(LoginFlow::kSocialLoginPath, parameters);
}

void BackTitleDialog::failSignIn(const std::string&) {
    const bool facebook = signingInWith_ == UserModel::kFacebook;
    GAISupport::GAIWrapper::sendException(false, facebook ? "FAIL_FB_LOGIN_FROM_TITLE" : "FAIL_GPLUS_SIGNIN_FROM_TITLE");
    LoadingLayer::hideLoadingLayer();
    setMenusEnabled(true);
    ScreenParts::showText(this,
                          ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_FAIL_FBLOGIN"),
                                                 facebook ? "Facebook" : "Google+"),
                          kDialogTag, kFailureZ, [this] { setMenusEnabled(true); });
}

void BackTitleDialog::cancelSignIn() {
    LoadingLayer::hideLoadingLayer();
    setMenusEnabled(true);
}

void BackTitleDialog::successLogin(TransferDataModel* model) {
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    LoadingLayer::hideLoadingLayer();
    UserModel* user = UserModel::getInstance();
    if (header == LoginFlow::kHeaderNoAccount) {
        UserDefaultUtil::clearFacebook();
        UserDefaultUtil::clearGooglePlus();
        UserDefaultUtil::clearSocialAccounts();
        user->setSns(UserModel::kGuest);
        ScreenParts::showMessage(this, "MESSAGE_FAIL_NEWENTRY", kDialogTag, kDialogZ, [this] { setMenusEnabled(true); });
        return;
    }
    if (header == LoginFlow::kHeaderRefused) {
        auto dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_ELLOR"), this,
                                               &BackTitleDialog::retryAnswered);
        if (dialog) {
            dialog->setCloseButtonTappedHandller(this, [this](Ref*) {
                UserModel::getInstance()->setSns(UserModel::kGuest);
                setMenusEnabled(true);
            });
            addChild(dialog, kDialogZ, kDialogTag);
        }
        return;
    }
    if (header != 0) {
        user->setSns(UserModel::kGuest);
        ScreenParts::showMessage(this, "MESSAGE_FAIL_LOGIN", kDialogTag, kFailureZ, [this] { setMenusEnabled(true); });
        return;
    }
    if (LoginFlow::isVersionUp(model)) {
        LoginFlow::showVersionUp(this, model->getString("aid"), kDialogZ);
        return;
    }
    const std::string before = LoginFlow::storedUserId();
    const std::string uid = model->getString("uid");
    user->setGameUserId(uid);
    LoginFlow::setInToModelData(model, LoginFlow::Reader::SignInDialog);
    user->setIsGuest(false);
    LoginFlow::storeSocialAccount(model, signingInWith_);
    if (before.empty()) {
        // A device without an account: the tutorial first.
        Director::getInstance()->popToRootScene();
        if (!Routes::goTo("tutorial")) {
            if (auto main = MainScene::scene()) {
                Director::getInstance()->replaceScene(main);
            }
        }
        return;
    }
    if (before == uid) {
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
    if (button && button->getTag() == YesNoDialogScene::kYesTag) {
        UserModel::getInstance()->setIsGuest(true);
        startSignIn(signingInWith_);
        return;
    }
    UserModel::getInstance()->setSns(UserModel::kGuest);
    setMenusEnabled(true);
}

void BackTitleDialog::failLogin() {
    LoadingLayer::hideLoadingLayer();
    UserModel::getInstance()->setSns(UserModel::kGuest);
    ScreenParts::showMessage(this, "MESSAGE_FAIL_LOGIN", kDialogTag, kFailureZ, [this] { setMenusEnabled(true); });
}
