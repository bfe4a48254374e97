/*
 * Puts up the title picture with its buttons and turns a tap into a login request, whose answer
 * either fills the models and leaves the screen or brings it back with a message. init decides
 * from the stored account which buttons exist. A social tap runs through startSocialSignIn, the
 * network wrapper's callback, sendSocialLogin and successSocialLogin; a guest tap goes to
 * sendGuestLogin or straight to the guide screen. Both answers end in moveOn once the header is 0
 * and no version-up applies. The loading layer, the disabled children and the stopped pulse are
 * shared state, and becomeUsable undoes them when a way in ends without success.
 */
#include "screens/TitleScene.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "model/UserDefaultKeys.h"
#include "model/UserDefaultUtil.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/FBGuideScene.h"
#include "screens/LoginFlow.h"
#include "screens/ScreenParts.h"
#include "services/AdWrapper.h"
#include "services/FBWrapper.h"
#include "services/GAIWrapper.h"
#include "services/GPlusWrapper.h"

using namespace engine;

namespace {

constexpr const char* kMusic = "BGM_Main.mp3";

// Lets the music run on when it is already the title's track: it starts again only if another name
// was recorded last or nothing is playing. The name is recorded with the start because the next
// call compares against it.
void playTitleMusic() {
    UserModel* user = UserModel::getInstance();
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    if (user->getSoundName() != kMusic || !audio->isBackgroundMusicPlaying()) {
        audio->playBackgroundMusic(kMusic, true);
        user->setSoundName(kMusic);
    }
}

// A stored social account the screen may continue with: the kind, or 0.
int storedSocialAccount() {
    // The network kind alone is not enough: its own id must also differ from "-1", the text for no
    // id. With Facebook as the kind and "-1" as the Facebook id the result is 0, even if a Google+
    // id is present.
    UserModel* user = UserModel::getInstance();
    if (user->getSns() == UserModel::kFacebook && user->getFbUserId() != "-1") {
        return UserModel::kFacebook;
    }
    if (user->getSns() == UserModel::kGooglePlus && user->getGplusUserId() != "-1") {
        return UserModel::kGooglePlus;
    }
    return 0;
}

} // namespace

RefPtr<Scene> TitleScene::scene() {
    RefPtr<TitleScene> title = create();
    if (!title) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(title);
    return scene;
}

// A failed init gives the caller null instead of a half-built screen, and scene() passes that null
// on.
RefPtr<TitleScene> TitleScene::create() {
    RefPtr<TitleScene> title = makeRef<TitleScene>();
    return title->init() ? title : nullptr;
}

bool TitleScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    background_ = Sprite::create("Background_Title.png");
    addChild(background_);
    logo_ = Sprite::create("Logo_Title2.png");
    addChild(logo_, 1);
    buttonBack_ = Sprite::create("Background_Title_ButtonBG.png");
    // Anchored at the middle of its bottom edge, so the y set in layout is the plate's lower edge
    // and the buttons can be placed by fractions of its height.
    buttonBack_->setAnchorPoint({0.5f, 0});
    buttonBack_->setOpacity(kButtonBackOpacity);
    addChild(buttonBack_, 2);

    UserModel* user = UserModel::getInstance();
    // The stored values must be in the model before storedSocialAccount is asked below, since it
    // reads only the model.
    UserDefaultUtil::readUserDefault(user);
    // A stored id that no longer reads back is kept aside; the player comes in as a new guest.
    LoginFlow::setAsideDamagedAccount();

    menu_ = Menu::create();
    menu_->setPosition(0, 0);
    addChild(menu_, 3);
    // A kind of 0 counts as false, so a device whose network is stored without an id also gets the
    // three buttons.
    if (int kind = storedSocialAccount()) {
        startButton_ = ScreenParts::button("Button_Start.png", "",
                                           makeSelector(this, &TitleScene::btnStartCallback), true);
        // btnStartCallback serves this button and both social buttons and learns the network from
        // the tag alone.
        startButton_->setTag(kind);
        menu_->addChild(startButton_);
        GAISupport::GAIWrapper::setUserDimension(kind);
        user->setIsGuest(false);
    } else {
        if (user->getSns() != 0) {
            // "sns" names a network whose id cannot be read: a guest again.
            user->setSns(UserModel::kGuest);
        }
        googlePlusButton_ = ScreenParts::button("Button_Googlelogin.png", "",
                                                makeSelector(this, &TitleScene::btnStartCallback));
        googlePlusButton_->setTag(UserModel::kGooglePlus);
        facebookButton_ = ScreenParts::button("Button_Facebooklogin.png", "",
                                              makeSelector(this, &TitleScene::btnStartCallback), true);
        facebookButton_->setTag(UserModel::kFacebook);
        guestButton_ = ScreenParts::button("Button_Guestlogin.png", "",
                                           makeSelector(this, &TitleScene::btnGuestCallback), true);
        for (MenuItem* item : {googlePlusButton_.get(), facebookButton_.get(), guestButton_.get()}) {
            menu_->addChild(item);
        }
    }
    // Has to follow the creation of the buttons, as pulseButtons passes over those that are still
    // null.
    pulseButtons(true);
    playTitleMusic();
    initPosition();
    return true;
}

// Heights build on the plate's lower edge. In portrait with a window 1000 high the plate starts at
// 120; if it is 200 high, the start button sits at 220, or else the social row at 256 and the
// guest button at 174.
void TitleScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const float centreX = window.width / 2;
    background_->setTexture(landscape ? "Background_Title-LS.png" : "Background_Title.png");
    background_->setPosition(centreX, window.height / 2);
    logo_->setScale(landscape ? 0.7f : 1.0f);
    logo_->setPosition(centreX, landscape ? 0.78f * window.height : 0.74f * window.height);
    const float backBottom = landscape ? 20.0f : 0.12f * window.height;
    buttonBack_->setPosition(centreX, backBottom);
    const float backHeight = buttonBack_->getContentSize().height;
    // With a start button the other three were not created, so returning here keeps their null
    // pointers from being used.
    if (startButton_) {
        startButton_->setPosition(centreX, backBottom + backHeight / 2);
        return;
    }
    // Facebook and Google+ side by side above the guest button.
    const float row = backBottom + backHeight * 0.68f;
    facebookButton_->setPosition(centreX - 135, row);
    googlePlusButton_->setPosition(centreX + 135, row);
    guestButton_->setPosition(centreX, backBottom + backHeight * 0.27f);
}

// The guest button is not in the list and does not pulse. Which of the listed buttons exist
// depends on the branch init took, hence the null check.
void TitleScene::pulseButtons(bool on) {
    for (MenuItem* item : {startButton_.get(), facebookButton_.get(), googlePlusButton_.get()}) {
        if (!item) {
            continue;
        }
        if (on) {
            ScreenParts::startPulse(item);
        } else {
            ScreenParts::stopPulse(item);
        }
    }
}

// --- Ways in -------------------------------------------------------------------------------------------

void TitleScene::btnStartCallback(Ref* sender) {
    // A sender that is no node has no tag to read, and the sign-in then falls back to Facebook.
    auto* button = dynamic_cast<Node*>(sender);
    startSocialSignIn(button ? button->getTag() : UserModel::kFacebook);
}

void TitleScene::startSocialSignIn(int snsKind) {
    // Remembered because failSocialLogin receives only a text and still has to tell the networks
    // apart.
    signingInWith_ = snsKind;
    pulseButtons(false);
    LayerUtill::setEnableChildLayers(this, false);
    LoadingLayer::showLoading(this);
    // The loading picture stands still while the network's own sign-in runs. Each of the four
    // outcome callbacks sets it going again, the successes directly, failure and cancel through
    // becomeUsable.
    LoadingLayer::pauseAnimation();
    // The lambda's strong reference keeps the screen alive until the delayed call has run; the
    // wrapper itself is handed only a raw pointer.
    RefPtr<TitleScene> self(this);
    scheduleOnce(
        [self, snsKind](float) {
            if (snsKind == UserModel::kFacebook) {
                FBSupport::FBWrapper::sharedInstance()->fbLogin(self.get(), &TitleScene::successFbLogin,
                                                                &TitleScene::failSocialLogin,
                                                                &TitleScene::cancelSocialLogin);
            } else {
                GPlusSupport::GPlusWrapper::sharedInstance()->gplusLogin(
                    self.get(), &TitleScene::successGplusLogin, &TitleScene::failSocialLogin,
                    &TitleScene::cancelSocialLogin);
            }
        },
        kSignInDelay, "TitleScene::signIn");
}

void TitleScene::successFbLogin() {
    LoadingLayer::resumeAnimation();
    GAISupport::GAIWrapper::sendEvent("login", "tap", "btnFBLogin");
    // The kind must be in the model before sendSocialLogin runs, which reads it back from there.
    UserModel::getInstance()->setSns(UserModel::kFacebook);
    sendSocialLogin();
}

void TitleScene::successGplusLogin() {
    LoadingLayer::resumeAnimation();
    GAISupport::GAIWrapper::sendEvent("login", "tap", "btnGPlusLogin");
    UserModel::getInstance()->setSns(UserModel::kGooglePlus);
    sendSocialLogin();
}

void TitleScene::failSocialLogin(const std::string&) {
    const bool facebook = signingInWith_ == UserModel::kFacebook;
    GAISupport::GAIWrapper::sendException(false, facebook ? "FAIL_FB_LOGIN_FROM_TITLE"
                                                          : "FAIL_GPLUS_SIGNIN_FROM_TITLE");
    // The screen is released first and the text put up afterwards. One message serves both
    // networks, with the name filled in by formatOne.
    becomeUsable();
    ScreenParts::showText(this,
                          ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_FAIL_FBLOGIN"),
                                                 facebook ? "Facebook" : "Google+"),
                          kDialogTag, kDialogZ);
}

void TitleScene::cancelSocialLogin() {
    becomeUsable();
}

// Reverses the steps of startSocialSignIn. It also ends failed guest logins, where only the
// loading layer and the pulse were changed; the other calls are then repeated without need.
void TitleScene::becomeUsable() {
    LoadingLayer::resumeAnimation();
    LoadingLayer::hideLoading(this, true);
    LayerUtill::setEnableChildLayers(this, true);
    pulseButtons(true);
}

void TitleScene::sendSocialLogin() {
    const int kind = UserModel::getInstance()->getSns();
    // The stored user id goes along because the server's socialLogin can turn the guest behind it
    // into the social account.
    auto parameters = LoginFlow::socialLoginParameters(LoginFlow::storedUserIdOrZero(), kind, true, false);
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &TitleScene::successSocialLogin, &TitleScene::failSocialLoginRequest);
    request->asyncConnection(LoginFlow::kSocialLoginPath, parameters);
}

void TitleScene::btnGuestCallback(Ref*) {
    pulseButtons(false);
    // Without a stored id there is no account to log in to, so no request is sent and the guide
    // screen takes over. The children stay disabled because this screen is being left.
    if (LoginFlow::storedUserId().empty()) {
        LayerUtill::setEnableChildLayers(this, false);
        goToNextScene(FBGuideScene::scene(), false);
        return;
    }
    LoadingLayer::showLoading(this);
    sendGuestLogin();
}

void TitleScene::sendGuestLogin() {
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &TitleScene::successGuestLogin, &TitleScene::failGuestLogin);
    request->asyncConnection(LoginFlow::kGuestLoginPath,
                             LoginFlow::guestLoginParameters(LoginFlow::storedUserIdOrZero()));
}

// --- Answers -------------------------------------------------------------------------------------------

void TitleScene::showDialog(const std::string& messageKey) {
    becomeUsable();
    ScreenParts::showMessage(this, messageKey, kDialogTag, kDialogZ);
}

void TitleScene::successSocialLogin(TransferDataModel* model) {
    // A null model is given kNoHeader and sorted by the same tests as a real answer. That value
    // must not be 0, or the null model would pass as a success and be used below.
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    if (header == LoginFlow::kHeaderNoAccount) {
        UserDefaultUtil::clearFacebook();
        showDialog("MESSAGE_FAIL_NEWENTRY");
        return;
    }
    if (header == LoginFlow::kHeaderRefused) {
        becomeUsable();
        auto dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_ELLOR"),
                                               this, &TitleScene::retryAnswered);
        if (dialog) {
            dialog->setCloseButtonTappedHandller(this, &TitleScene::retryClosed);
            removeChildByTag(kDialogTag);
            // becomeUsable has just enabled the children, so they are disabled again under the
            // dialog. The dialog is added after this call and is therefore not among them. If it
            // could not be created, the screen simply stays usable.
            LayerUtill::setEnableChildLayers(this, false);
            addChild(dialog, kDialogZ, kDialogTag);
        }
        return;
    }
    if (header != 0) {
        showDialog("MESSAGE_FAIL_LOGIN");
        return;
    }
    // Tested before anything is written to the models, so an answer that asks for a new version
    // leaves the player's data as it was.
    if (LoginFlow::isVersionUp(model)) {
        becomeUsable();
        appId_ = model->getString("aid");
        LoginFlow::showVersionUp(this, appId_, kDialogZ);
        return;
    }
    UserModel* user = UserModel::getInstance();
    user->setGameUserId(model->getString("uid"));
    LoginFlow::setInToModelData(model, LoginFlow::Reader::Title);
    LoginFlow::storeSocialAccount(model, user->getSns());
    LoginFlow::resendInterruptedPlay(true);
    user->setIsGuest(false);
    moveOn(model);
}

void TitleScene::retryAnswered(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    removeChildByTag(kDialogTag);
    UserDefaultUtil::clearFacebook();
    // Yes leads into a fresh sign-in, which disables the children itself; only the other answer
    // has to enable them here.
    if (button && button->getTag() == YesNoDialogScene::kYesTag) {
        UserModel::getInstance()->setIsGuest(true);
        startSocialSignIn(UserModel::kFacebook);
        return;
    }
    LayerUtill::setEnableChildLayers(this, true);
}

void TitleScene::retryClosed(Ref*) {
    LayerUtill::setEnableChildLayers(this, true);
    UserDefaultUtil::clearFacebook();
    engine::UserDefault::getInstance()->setBoolForKey(UserDefaultKey::kIsSelectNickName, false);
    // Writes the changed flag out at once instead of leaving it to a later save.
    engine::UserDefault::getInstance()->flush();
}

void TitleScene::failSocialLoginRequest() {
    showDialog("MESSAGE_FAIL_LOGIN");
}

void TitleScene::successGuestLogin(TransferDataModel* model) {
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    if (header != 0) {
        showDialog("MESSAGE_FAIL_GUESTLOGIN");
        return;
    }
    // As in the social answer, this comes before the models are filled and before the login is
    // reported as an event.
    if (LoginFlow::isVersionUp(model)) {
        becomeUsable();
        appId_ = model->getString("aid");
        LoginFlow::showVersionUp(this, appId_, kDialogZ);
        return;
    }
    GAISupport::GAIWrapper::sendEvent("login", "tap", "btnGuestLogin");
    UserModel* user = UserModel::getInstance();
    user->setIsGuest(true);
    if (LoginFlow::storedUserId().empty()) {
        UserDefaultUtil::writeUser(model->getString("uid"));
    }
    user->setGameUserId(model->getString("uid"));
    LoginFlow::setInToModelData(model, LoginFlow::Reader::Title);
    LoginFlow::resendInterruptedPlay(true);
    moveOn(model);
}

void TitleScene::failGuestLogin() {
    GAISupport::GAIWrapper::sendException(false, "FAIL_GUEST_LOGIN_FROM_TITLE");
    showDialog("MESSAGE_FAIL_GUESTLOGIN");
}

void TitleScene::moveOn(TransferDataModel* model) {
    LoadingLayer::resumeAnimation();
    LoadingLayer::hideLoading(this, false);
    // The callback owns a reference to the screen, so it can still call goToNextScene whenever
    // goToNextScreen decides to run it. The ad is hidden only then, when the next scene is there.
    RefPtr<TitleScene> self(this);
    LoginFlow::goToNextScreen(model, true, [self](RefPtr<Scene> next) {
        AdSupport::AdWrapper::sharedInstance()->hideAdView();
        self->goToNextScene(std::move(next), false);
    });
    LoginFlow::openNotice();
}

void TitleScene::keyBackClicked() {
    // Back closes an open message or dialog first and enables the buttons under it; the base class
    // gets the key only when none is open.
    if (getChildByTag(kDialogTag)) {
        removeChildByTag(kDialogTag);
        LayerUtill::setEnableChildLayers(this, true);
        return;
    }
    AndroidLayer::keyBackClicked();
}
