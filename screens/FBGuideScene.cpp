/*
 * Offers Facebook, Google+ or a guest start and leads the player to the screen the login flow
 * picks. An icon starts the provider's own sign-in, whose success stores the account and sends it
 * to the server; skip sends a guest login instead. Both answers check the header and the version,
 * then put the server's data into the shared UserModel and end in moveOn. The child layers are
 * disabled from a button press on, and usable gives the screen back when the player has to stay.
 */
#include "screens/FBGuideScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "model/UserDefaultKeys.h"
#include "model/UserDefaultUtil.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/LoginFlow.h"
#include "screens/ScreenParts.h"
#include "services/AdWrapper.h"
#include "services/FBWrapper.h"
#include "services/GPlusWrapper.h"

using namespace engine;

namespace {

// Longer than the 0.4 s slide-out in releaseAnimation, so the parts are out of sight before the
// title scene takes over.
constexpr float kLeaveSeconds = 0.5f;

// Asks the frame cache first and falls back to a localised picture. init has to load the sheet
// before it builds the icons, or the lookup would miss.
RefPtr<Sprite> frameOrFile(const std::string& name) {
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return Sprite::createWithSpriteFrameName(name);
    }
    return ScreenParts::localeSprite(name);
}

} // namespace

RefPtr<Scene> FBGuideScene::scene() {
    RefPtr<FBGuideScene> guide = create();
    if (!guide) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(guide);
    return scene;
}

RefPtr<FBGuideScene> FBGuideScene::create() {
    RefPtr<FBGuideScene> guide = makeRef<FBGuideScene>();
    return guide->init() ? guide : nullptr;
}

bool FBGuideScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Packer_Account.plist");
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 10);
    contact_ = ScreenParts::localeSprite("Contact.png");
    addChild(contact_, 20);
    // What the two icons do, in words.
    explanation_ =
        Label::createWithTTF(LocalizedString::getLocalizedString("MESSAGE_REQUEST_NO_FACEBOOK_LOGIN2"),
                             "Thonburi", 30, Size(500, 0), TextHAlignment::Center);
    explanation_->setTextColor(Color4B{70, 40, 20, 255});
    addChild(explanation_, 20);

    // The pressed sprite is the same picture tinted to 170 of 255, about two thirds of its
    // brightness.
    auto iconButton = [this](const std::string& frame, void (FBGuideScene::*handler)(Ref*)) {
        RefPtr<Sprite> up = frameOrFile(frame);
        RefPtr<Sprite> down = frameOrFile(frame);
        down->setColor(Color3B{170, 170, 170});
        auto item = MenuItemSpriteWithTapSE::create(up, down, makeSelector(this, handler));
        item->setScale(kItemScale);
        return RefPtr<MenuItem>(item);
    };
    facebookButton_ = iconButton("Icon_FB.png", &FBGuideScene::btnFacebookCallback);
    googlePlusButton_ = iconButton("Icon_GP.png", &FBGuideScene::btnGooglePlusCallback);
    skipButton_ = ScreenParts::button("Button_Skip.png", "Button_Skipon.png",
                                      makeSelector(this, &FBGuideScene::btnSkipCallback));
    skipButton_->setScale(kItemScale);
    menu_ = Menu::create({facebookButton_, googlePlusButton_, skipButton_});
    // With the menu at the origin, the buttons' positions are plain window coordinates, which is
    // what layout hands them.
    menu_->setPosition(0, 0);
    addChild(menu_, 30);
    // Comes after all parts exist, since layout uses each of them without a null test.
    initPosition();
    return true;
}

// Places everything by offsets from the window's centre. In a 640 x 960 portrait window the centre
// is (320, 480): the icons land at x 230 and 410 on y 520, and skip at y 180.
void FBGuideScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    const float boardScale = landscape ? 0.95f : 1.0f;
    board_->setScale(boardScale);
    board_->setPosition(centre.x, centre.y + (landscape ? 40 : 60));
    contact_->setPosition(centre.x, centre.y + (landscape ? 220 : 260));
    explanation_->setPosition(centre.x, centre.y + (landscape ? 130 : 150));
    const float iconsY = landscape ? centre.y - 20 : centre.y + 40;
    facebookButton_->setPosition(centre.x - 90, iconsY);
    googlePlusButton_->setPosition(centre.x + 90, iconsY);
    skipButton_->setPosition(centre.x, landscape ? centre.y - 250 : centre.y - 300);
}

void FBGuideScene::initAnimation() {
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    for (Node* node :
         std::initializer_list<Node*>{board_.get(), contact_.get(), explanation_.get(), menu_.get()}) {
        animation->setSlideInAnimation(node, 0.5f, window.width, 0);
    }
}

void FBGuideScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    for (Node* node :
         std::initializer_list<Node*>{board_.get(), contact_.get(), explanation_.get(), menu_.get()}) {
        animation->setSlideOutAnimation(node, 0.4f, -window.width, 0);
    }
}

// --- Ways in -------------------------------------------------------------------------------------------

void FBGuideScene::btnFacebookCallback(Ref*) {
    startSignIn(UserModel::kFacebook);
}

void FBGuideScene::btnGooglePlusCallback(Ref*) {
    startSignIn(UserModel::kGooglePlus);
}

// Both providers report to the same three callbacks, which aren't told who called; signingInWith_
// is therefore set before the sign-in starts. Any kind other than kGooglePlus goes to Facebook.
// Google+ shows the loading layer at once, Facebook only after its sign-in has succeeded.
void FBGuideScene::startSignIn(int snsKind) {
    signingInWith_ = snsKind;
    LayerUtill::setEnableChildLayers(this, false);
    if (snsKind == UserModel::kGooglePlus) {
        LoadingLayer::showLoading(this);
        GPlusSupport::GPlusWrapper::sharedInstance()->gplusLogin(
            this, &FBGuideScene::successSignIn, &FBGuideScene::failSignIn, &FBGuideScene::cancelSignIn);
    } else {
        FBSupport::FBWrapper::sharedInstance()->fbLogin(
            this, &FBGuideScene::successSignIn, &FBGuideScene::failSignIn, &FBGuideScene::cancelSignIn);
    }
}

// The provider has accepted the player, but the game's server hasn't been asked yet. The id is
// stored and the guest flag cleared ahead of the answer, which is why a refusal in
// successSocialLogin finds stored data to clear.
void FBGuideScene::successSignIn() {
    UserModel* user = UserModel::getInstance();
    user->setSns(signingInWith_);
    if (signingInWith_ == UserModel::kGooglePlus) {
        UserDefaultUtil::writeGooglePlus(user->getGplusUserId());
    } else {
        UserDefaultUtil::writeFacebook(user->getFbUserId());
    }
    user->setIsGuest(false);
    LoadingLayer::showLoading(this);
    sendSocialLogin();
}

void FBGuideScene::failSignIn(const std::string&) {
    usable();
    ScreenParts::showText(
        this,
        ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_FAIL_FBLOGIN"),
                               signingInWith_ == UserModel::kFacebook ? "Facebook" : "Google+"),
        kDialogTag, kDialogZ);
}

void FBGuideScene::cancelSignIn() {
    if (signingInWith_ == UserModel::kFacebook) {
        UserDefaultUtil::clearFacebook();
    }
    UserDefaultUtil::clearGooglePlus();
    usable();
}

// Undoes the lock of startSignIn and btnSkipCallback. An answer that keeps the player here has to
// pass through it, or the loading layer stays up and the child layers stay disabled.
void FBGuideScene::usable() {
    LoadingLayer::hideLoading(this, true);
    LayerUtill::setEnableChildLayers(this, true);
}

void FBGuideScene::sendSocialLogin() {
    auto parameters =
        LoginFlow::socialLoginParameters(LoginFlow::storedUserIdOrZero(), signingInWith_, false, true);
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &FBGuideScene::successSocialLogin, &FBGuideScene::failLogin);
    request->asyncConnection(LoginFlow::kSocialLoginPath, parameters);
}

void FBGuideScene::btnSkipCallback(Ref*) {
    LayerUtill::setEnableChildLayers(this, false);
    LoadingLayer::showLoading(this);
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &FBGuideScene::successGuestLogin, &FBGuideScene::failLogin);
    request->asyncConnection(LoginFlow::kGuestLoginPath,
                             LoginFlow::guestLoginParameters(LoginFlow::storedUserIdOrZero()));
}

// --- Answers -------------------------------------------------------------------------------------------

void FBGuideScene::successSocialLogin(TransferDataModel* model) {
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    if (header == LoginFlow::kHeaderNoAccount) {
        UserDefaultUtil::clearFacebook();
        usable();
        ScreenParts::showMessage(this, "MESSAGE_FAIL_NEWENTRY", kDialogTag, kDialogZ);
        return;
    }
    // The order counts: usable takes the loading layer away, then the child layers are disabled
    // again before the dialog is added, so the dialog itself isn't disabled with them. If no
    // dialog could be made, the screen is left usable.
    if (header == LoginFlow::kHeaderRefused) {
        usable();
        auto dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_ELLOR"),
                                               this, &FBGuideScene::retryAnswered);
        if (dialog) {
            removeChildByTag(kDialogTag);
            LayerUtill::setEnableChildLayers(this, false);
            dialog->setCloseButtonTappedHandller(this, [this](Ref*) {
                UserDefaultUtil::clearFacebook();
                LayerUtill::setEnableChildLayers(this, true);
            });
            addChild(dialog, kDialogZ, kDialogTag);
        }
        return;
    }
    if (header != 0) {
        failLogin();
        return;
    }
    // Checked before the answer is stored, so none of it reaches the model or the defaults while
    // an update is due.
    if (LoginFlow::isVersionUp(model)) {
        usable();
        LoginFlow::showVersionUp(this, model->getString("aid"), kDialogZ);
        return;
    }
    // Has to be read before writeUser below, after which an id is stored for everyone. A new
    // player has an empty stored id here, so hadUserId is false and moveOn passes true to
    // goToNextScreen.
    const bool hadUserId = !LoginFlow::storedUserId().empty();
    UserModel::getInstance()->setGameUserId(model->getString("uid"));
    LoginFlow::setInToModelData(model, LoginFlow::Reader::Guide);
    UserDefaultUtil::writeUser(model->getString("uid"));
    moveOn(model, hadUserId);
}

// Any sender other than the yes button, null included, counts as no. On yes the child layers stay
// disabled, since startSignIn goes on with the provider still held in signingInWith_; the guest
// flag returns to true until that sign-in succeeds.
void FBGuideScene::retryAnswered(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    removeChildByTag(kDialogTag);
    UserDefaultUtil::clearFacebook();
    if (button && button->getTag() == YesNoDialogScene::kYesTag) {
        UserModel::getInstance()->setIsGuest(true);
        startSignIn(signingInWith_);
        return;
    }
    LayerUtill::setEnableChildLayers(this, true);
}

void FBGuideScene::successGuestLogin(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        usable();
        ScreenParts::showMessage(this, "MESSAGE_FAIL_GUESTLOGIN", kDialogTag, kDialogZ);
        return;
    }
    if (LoginFlow::isVersionUp(model)) {
        usable();
        LoginFlow::showVersionUp(this, model->getString("aid"), kDialogZ);
        return;
    }
    const bool hadUserId = !LoginFlow::storedUserId().empty();
    UserModel* user = UserModel::getInstance();
    user->setIsGuest(true);
    user->setSns(UserModel::kGuest);
    // An id already stored stays; only a player without one gets the server's written down. The
    // model takes the answer's id in both cases.
    if (!hadUserId) {
        UserDefaultUtil::writeUser(model->getString("uid"));
    }
    user->setGameUserId(model->getString("uid"));
    LoginFlow::setInToModelData(model, LoginFlow::Reader::Guide);
    moveOn(model, hadUserId);
}

void FBGuideScene::failLogin() {
    usable();
    ScreenParts::showMessage(this, "MESSAGE_FAIL_LOGIN", kDialogTag, kDialogZ);
}

void FBGuideScene::moveOn(TransferDataModel* model, bool hadUserId) {
    LoadingLayer::hideLoading(this, false);
    // The next scene may be handed over after this method has returned, so the callback holds its
    // own reference to the layer.
    RefPtr<FBGuideScene> self(this);
    LoginFlow::goToNextScreen(model, !hadUserId, [self](RefPtr<Scene> next) {
        AdSupport::AdWrapper::sharedInstance()->hideAdView();
        self->goToNextScene(std::move(next), false);
    });
}

// Back closes an open dialog first and goes no further. While the loading layer shows or the
// screen is already leaving, the key does nothing; otherwise it returns to the title.
void FBGuideScene::keyBackClicked() {
    if (getChildByTag(kDialogTag)) {
        removeChildByTag(kDialogTag);
        LayerUtill::setEnableChildLayers(this, true);
        return;
    }
    if (leaving_ || LoadingLayer::isShowing()) {
        return;
    }
    // Set before the delay, so a second press during the half second can't schedule another change
    // of scene.
    leaving_ = true;
    releaseAnimation();
    RefPtr<FBGuideScene> self(this);
    scheduleOnce(
        [self](float) {
            if (auto title = Routes::createTitleScene()) {
                self->goToNextScene(title, false);
            }
        },
        kLeaveSeconds, "FBGuideScene::back");
}
