/*
 * Lets the player choose between guest, Facebook and Google+ and logs in to the game with that
 * choice. A tap on a row only moves selection_, or starts a network sign-in when no id is stored
 * for it; the decision button sends the login, and successLogin stores the account and ends in a
 * closing dialog. The three rows, the stamps and the login all depend on selection_, while
 * signingInWith_ remembers the network of a sign-in under way. Each way out goes through
 * leaveThen, which runs once. Menus are switched off while a sign-in or dialog is open, so each of
 * their endings has to switch them on again or leave.
 */
#include "screens/SelectAccountScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "app/kit/SingleButtonDialogScene.h"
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
#include "screens/EventModel.h"
#include "screens/LoginFlow.h"
#include "screens/MainScene.h"
#include "screens/ScreenParts.h"
#include "services/FBWrapper.h"
#include "services/GAIWrapper.h"
#include "services/GPlusWrapper.h"
#include "versus/VsModel.h"

using namespace engine;

namespace {

// Prefers a frame from a loaded sheet and falls back to a file of that name, so init loads its
// sheet before calling this.
RefPtr<Sprite> frameOrFile(const std::string& name) {
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return Sprite::createWithSpriteFrameName(name);
    }
    return Sprite::create(name);
}

// Any kind other than Google+ is looked up as Facebook, so guest must not be passed.
bool storedIdFor(int snsKind) {
    const char* key = snsKind == UserModel::kGooglePlus ? UserDefaultKey::kGooglePlusUserId
                                                        : UserDefaultKey::kFacebookUserId;
    return !UserDefault::getInstance()->getStringForKey(key, "").empty();
}

} // namespace

RefPtr<Scene> SelectAccountScene::scene() {
    RefPtr<SelectAccountScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<SelectAccountScene> SelectAccountScene::create() {
    RefPtr<SelectAccountScene> screen = makeRef<SelectAccountScene>();
    return screen->init() ? screen : nullptr;
}

bool SelectAccountScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Packer_Account.plist");
    UserModel* user = UserModel::getInstance();
    VsModel* vs = VsModel::getInstance();
    // Kept for leaveThen, which puts this network back when the player cancels.
    snsOnEntry_ = user->getSns();
    // The names shown beside the networks: the current network's from the versus model, the
    // other's as stored.
    if (user->getSns() == UserModel::kFacebook) {
        UserDefaultUtil::writeUserName(UserModel::kFacebook, vs->getName());
    } else {
        user->setFbUserName(UserDefaultUtil::readUserName(UserModel::kFacebook));
    }
    if (user->getSns() == UserModel::kGooglePlus) {
        UserDefaultUtil::writeUserName(UserModel::kGooglePlus, vs->getName());
    } else {
        user->setGplusUserName(UserDefaultUtil::readUserName(UserModel::kGooglePlus));
    }

    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_WoodBoard.png");
    addChild(board_, 10);
    title_ = ScreenParts::localeSprite("Title_ProfChange.png");
    addChild(title_, 20);

    menu_ = Menu::create();
    menu_->setPosition(0, 0);
    addChild(menu_, 30);
    // The index is also the row's tag and is compared with selection_ in redrawStamps, so icons,
    // handlers and names must all follow the numbering of the UserModel kinds.
    const char* icons[3] = {"Anonymous_1.png", "Icon_FB.png", "Icon_GP.png"};
    void (SelectAccountScene::*handlers[3])(Ref*) = {&SelectAccountScene::btnGuestCallback,
                                                     &SelectAccountScene::btnFacebookCallback,
                                                     &SelectAccountScene::btnGooglePlusCallback};
    for (int kind = 0; kind < 3; ++kind) {
        Row& row = rows_[kind];
        RefPtr<Sprite> plate = ScreenParts::localeSprite("Background_Friend.png");
        RefPtr<Sprite> pressed = ScreenParts::localeSprite("Background_Friend.png");
        pressed->setColor(Color3B{200, 200, 200});
        // Both states use the same picture, so the tint on the second one is all that shows a
        // press.
        row.button =
            MenuItemSpriteWithTapSE::create(plate, pressed, makeSelector(this, handlers[kind])).get();
        row.button->setTag(kind);
        row.button->setScale(0.85f);
        menu_->addChild(row.button);
        row.icon = frameOrFile(icons[kind]);
        row.icon->setPosition(70, plate->getContentSize().height / 2);
        row.button->addChild(row.icon, 5);
        row.stamp = Sprite::create("Button_CheckBoxOff.png");
        row.stamp->setPosition(plate->getContentSize().width - 60, plate->getContentSize().height / 2);
        row.button->addChild(row.stamp, 5);
        row.name = Label::createWithTTF("", "Thonburi", 34);
        row.name->setTextColor(Color4B{70, 40, 20, 255});
        row.name->setAnchorPoint({0, 0.5f});
        row.name->setPosition(130, plate->getContentSize().height / 2);
        row.button->addChild(row.name, 5);
    }
    decisionButton_ = ScreenParts::button("Button_Decision.png", "",
                                          makeSelector(this, &SelectAccountScene::btnDecisionCallback), true);
    cancelButton_ = ScreenParts::button("Button_Cancel.png", "",
                                        makeSelector(this, &SelectAccountScene::btnCancelCallback), true);
    menu_->addChild(decisionButton_);
    menu_->addChild(cancelButton_);
    selection_ = snsOnEntry_;
    // Stays after the building code: layout uses the background, board, title, rows and both
    // buttons without checking them.
    initPosition();
    return true;
}

// The choice is read again from the model on each entry, so a tap that was not confirmed is
// forgotten. This also fills in the names, which init leaves empty.
void SelectAccountScene::onEnter() {
    AndroidLayer::onEnter();
    selection_ = UserModel::getInstance()->getSns();
    redrawStamps();
}

// Positions are offsets from the window's centre, with tighter steps in landscape. In a 640 x 960
// window top is 740, the rows stand at 720, 600 and 480 and the buttons at 210; in 960 x 640 top
// is 485, the rows stand at 465, 370 and 275 and the buttons at 110.
void SelectAccountScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    board_->setScale(landscape ? 0.75f : 1.0f);
    board_->setPosition(centre);
    const float step = landscape ? 95 : 120;
    const float top = landscape ? centre.y + 165 : centre.y + 260;
    title_->setScale(landscape ? 0.7f : 0.9f);
    title_->setPosition(centre.x, top + (landscape ? 60 : 80));
    for (int kind = 0; kind < 3; ++kind) {
        rows_[kind].button->setScale(landscape ? 0.7f : 0.85f);
        rows_[kind].button->setPosition(centre.x, top - step * static_cast<float>(kind) - 20);
    }
    const float buttonsY = landscape ? centre.y - 210 : centre.y - 270;
    decisionButton_->setScale(landscape ? 0.8f : 1.0f);
    cancelButton_->setScale(landscape ? 0.8f : 1.0f);
    decisionButton_->setPosition(centre.x + 140, buttonsY);
    cancelButton_->setPosition(centre.x - 140, buttonsY);
}

// Redraws all three rows from selection_, so changing the choice takes two steps: set selection_,
// then call this. A network with no known user name shows its own name instead.
void SelectAccountScene::redrawStamps() {
    UserModel* user = UserModel::getInstance();
    const std::string names[3] = {
        LocalizedString::getLocalizedString("MESSAGE_PROF_GUEST_USER_NAME"),
        user->getFbUserName().empty() ? std::string("Facebook") : user->getFbUserName(),
        user->getGplusUserName().empty() ? std::string("Google+") : user->getGplusUserName()};
    for (int kind = 0; kind < 3; ++kind) {
        rows_[kind].stamp->setTexture(kind == selection_ ? "Button_CheckBoxOn.png"
                                                         : "Button_CheckBoxOff.png");
        rows_[kind].name->setString(names[kind]);
    }
}

void SelectAccountScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The menu carries the rows and both buttons, so these three nodes move all but the
    // background. The list type is spelled out because the pointers have different types and could
    // not be deduced as one.
    for (Node* node : std::initializer_list<Node*>{board_.get(), title_.get(), menu_.get()}) {
        animation->setSlideOutAnimation(node, 0.4f, window.width, 0);
    }
}

// --- Choosing ------------------------------------------------------------------------------------------

void SelectAccountScene::btnGuestCallback(Ref*) {
    // Guest needs no stored id or sign-in, so the choice moves at once; nothing is sent until the
    // decision button.
    selection_ = UserModel::kGuest;
    redrawStamps();
}

void SelectAccountScene::btnFacebookCallback(Ref*) {
    selectNetwork(UserModel::kFacebook);
}

void SelectAccountScene::btnGooglePlusCallback(Ref*) {
    selectNetwork(UserModel::kGooglePlus);
}

// With a stored id a tap works as a switch: a second tap on the ticked network goes back to guest.
// Without one the choice stays as it was until the sign-in succeeds.
void SelectAccountScene::selectNetwork(int snsKind) {
    if (storedIdFor(snsKind)) {
        selection_ = selection_ == snsKind ? UserModel::kGuest : snsKind;
        redrawStamps();
        return;
    }
    startSignIn(snsKind);
}

void SelectAccountScene::startSignIn(int snsKind) {
    // Set before the call because the success and cancel callbacks do not say which network they
    // belong to. The menus stay off until one of the three callbacks runs.
    signingInWith_ = snsKind;
    LayerUtill::setEnableChildLayers(this, false);
    if (snsKind == UserModel::kFacebook) {
        FBSupport::FBWrapper::sharedInstance()->fbLogin(this, &SelectAccountScene::successSignIn,
                                                        &SelectAccountScene::failSignIn,
                                                        &SelectAccountScene::cancelSignIn);
    } else {
        GPlusSupport::GPlusWrapper::sharedInstance()->gplusLogin(this, &SelectAccountScene::successSignIn,
                                                                 &SelectAccountScene::failSignIn,
                                                                 &SelectAccountScene::cancelSignIn);
    }
}

// Makes the network current straight away, in the stored settings as well as in the model, without
// waiting for the decision button. The game login itself still needs that button.
void SelectAccountScene::successSignIn() {
    UserModel* user = UserModel::getInstance();
    const bool facebook = signingInWith_ == UserModel::kFacebook;
    UserDefaultUtil::writeUserName(signingInWith_,
                                   facebook ? user->getFbUserName() : user->getGplusUserName());
    UserDefault::getInstance()->setStringForKey(UserDefaultKey::kSns, std::to_string(signingInWith_));
    UserDefault::getInstance()->flush();
    selection_ = signingInWith_;
    user->setSns(signingInWith_);
    user->setIsGuest(false);
    LayerUtill::setEnableChildLayers(this, true);
    redrawStamps();
}

void SelectAccountScene::failSignIn(const std::string&) {
    // Has to come before showText, which switches the menus off again for its dialog; the other
    // way round they would be live beneath it.
    LayerUtill::setEnableChildLayers(this, true);
    ScreenParts::showText(
        this,
        ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_FAIL_FBLOGIN"),
                               signingInWith_ == UserModel::kFacebook ? "Facebook" : "Google+"),
        kDialogTag, kDialogZ);
}

void SelectAccountScene::cancelSignIn() {
    // selection_ was not touched by the attempt, so the stamps are still right.
    LayerUtill::setEnableChildLayers(this, true);
}

void SelectAccountScene::btnDecisionCallback(Ref*) {
    LoadingLayer::showLoading(this);
    GAISupport::GAIWrapper::sendEvent("login", "tap", "btnSelectSnsDecision");
    // The model takes the choice before the server has answered. A failed login does not undo
    // this; leaving by Cancel or the back key does.
    UserModel::getInstance()->setSns(selection_);
    sendLogin();
}

// The answer is handled according to selection_ too, so the choice must not change while the
// request is open.
void SelectAccountScene::sendLogin() {
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &SelectAccountScene::successLogin, &SelectAccountScene::failLogin);
    const std::string uid = LoginFlow::storedUserIdOrZero();
    if (selection_ == UserModel::kGuest) {
        request->asyncConnection(LoginFlow::kGuestLoginPath, LoginFlow::guestLoginParameters(uid));
    } else {
        request->asyncConnection(LoginFlow::kSocialLoginPath,
                                 LoginFlow::socialLoginParameters(uid, selection_, true, false));
    }
}

// --- Answers -------------------------------------------------------------------------------------------

void SelectAccountScene::successLogin(TransferDataModel* model) {
    // A missing model is turned into a header value of its own. The code past the header checks
    // uses model without a test, so that value must never be 0.
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    LoadingLayer::hideLoading(this, true);
    UserModel* user = UserModel::getInstance();
    if (header == LoginFlow::kHeaderNoAccount) {
        ScreenParts::showMessage(this, "MESSAGE_FAIL_NEWENTRY", kDialogTag, kDialogZ);
        return;
    }
    // Tested ahead of the general failure below, because this answer offers a new network sign-in
    // instead of a plain message.
    if (header == LoginFlow::kHeaderRefused) {
        auto dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_ELLOR"),
                                               this, &SelectAccountScene::retryAnswered);
        // The menus go off only if there is a dialog to bring them back: its close button does so
        // here, its answer buttons in retryAnswered.
        if (dialog) {
            LayerUtill::setEnableChildLayers(this, false);
            dialog->setCloseButtonTappedHandller(
                this, [this](Ref*) { LayerUtill::setEnableChildLayers(this, true); });
            addChild(dialog, kDialogZ, kDialogTag);
        }
        return;
    }
    if (header != 0) {
        ScreenParts::showMessage(this, "MESSAGE_FAIL_LOGIN", kDialogTag, kDialogZ);
        return;
    }
    user->setGameUserId(model->getString("uid"));
    LoginFlow::setInToModelData(model, LoginFlow::Reader::Title);
    user->setIsGuest(false);
    UserDefaultUtil::writeUser(model->getString("uid"));
    // The id stored is the one in the server's answer, under a different key for each network. The
    // guest branch reverses the setIsGuest(false) above and clears the stored social accounts.
    if (selection_ == UserModel::kGooglePlus) {
        UserDefaultUtil::writeGooglePlus(model->getString("gid"));
    } else if (selection_ == UserModel::kFacebook) {
        UserDefaultUtil::writeFacebook(model->getString("fid"));
    } else {
        user->setIsGuest(true);
        UserDefaultUtil::clearSocialAccounts();
    }
    GAISupport::GAIWrapper::setUserDimension(selection_);
    LoginFlow::resendInterruptedPlay(false);
    EventModel* event = EventModel::getInstance();
    // Ranking, points and friend rank belong to the account used before, so they are reset even
    // when the answer has no event. In that case the event's name and dates are left as they were.
    event->clearRanking();
    event->setUpdated(false);
    event->setSelfPoint(0);
    event->setSelfFriendRank(0);
    if (auto* running = refCast<Dictionary>(model->getValue("event"))) {
        event->setName(running->valueForKey("name"));
        event->setStartDate(running->valueForKey("start_date"));
        event->setEndDate(running->valueForKey("end_date"));
    }
    // Signs out of whichever network was not chosen; for a guest both conditions hold, so both are
    // signed out.
    if (selection_ != UserModel::kFacebook) {
        FBSupport::FBWrapper::sharedInstance()->fbLogout();
    }
    if (selection_ != UserModel::kGooglePlus) {
        GPlusSupport::GPlusWrapper::sharedInstance()->gplusSignOut();
    }
    auto dialog = SingleButtonDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_PROF_FIN"),
                                                  this, [this](Ref*) { finished(); });
    if (dialog) {
        // Either button leads to finished; should both fire, leaving_ stops the second departure.
        dialog->setCloseButtonTappedHandller(this, [this](Ref*) { finished(); });
        LayerUtill::setEnableChildLayers(this, false);
        addChild(dialog, kDialogZ, kDialogTag);
    }
}

// Removes the dialog and restores the menus whatever the answer, since startSignIn switches them
// off again itself. A sender that is no node counts as a refusal.
void SelectAccountScene::retryAnswered(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    removeChildByTag(kDialogTag);
    LayerUtill::setEnableChildLayers(this, true);
    if (button && button->getTag() == YesNoDialogScene::kYesTag) {
        UserModel::getInstance()->setIsGuest(true);
        // Only two networks can be signed in to, so a guest selection goes to Facebook here.
        startSignIn(selection_ == UserModel::kGooglePlus ? UserModel::kGooglePlus : UserModel::kFacebook);
    }
}

void SelectAccountScene::failLogin() {
    LoadingLayer::hideLoading(this, true);
    // selection_ is kept, so the player can press the decision button again after closing the
    // message.
    ScreenParts::showMessage(this, "MESSAGE_FAIL_LOGIN", kDialogTag, kDialogZ);
}

// Asks the dialog to close before leaveThen switches the child layers off.
void SelectAccountScene::finished() {
    if (auto* dialog = getChildByTag<SingleButtonDialogScene>(kDialogTag)) {
        dialog->actionClosing();
    }
    leaveThen(true);
}

// --- Leaving -------------------------------------------------------------------------------------------

void SelectAccountScene::leaveThen(bool toMain) {
    // Further taps or back presses during the slide-out would otherwise schedule a second scene
    // change.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    releaseAnimation();
    if (!toMain) {
        // Undoes what a sign-in or the decision button set in the model, so the previous screen
        // finds the network it had.
        UserModel::getInstance()->setSns(snsOnEntry_);
    }
    // The scheduled function holds a reference because popping scenes can release this screen, and
    // goToNextScene is called on it after the pop.
    RefPtr<SelectAccountScene> self(this);
    scheduleOnce(
        [self, toMain](float) {
            Director* director = Director::getInstance();
            // Cancel goes back one scene when there is one beneath. As the only scene it has
            // nothing to return to, so it opens the main scene just as a finished login does.
            if (toMain || director->getSceneCount() <= 1) {
                UserModel::getInstance()->setIsVsMode(false);
                director->popToRootScene();
                if (auto main = MainScene::scene()) {
                    self->goToNextScene(main, false);
                }
                return;
            }
            director->popScene();
        },
        kLeaveSeconds, "SelectAccountScene::leave");
}

void SelectAccountScene::btnCancelCallback(Ref*) {
    leaveThen(false);
}

void SelectAccountScene::keyBackClicked() {
    // While a dialog is open the back key does nothing, so the player has to answer it. This
    // relies on the screen's dialogs all being added under kDialogTag.
    if (getChildByTag(kDialogTag)) {
        return;
    }
    leaveThen(false);
}
