/*
 * Lets the player choose which name others see, and opens the screens that change the nickname or
 * the network. The two name items write only nnFlag_, a working copy of the flag in VsModel; the
 * decision compares the two, sends the copy when they differ and stores it in the model once the
 * server accepts it. Closing drops the copy, so an unsent choice is lost. Opening another screen
 * takes this one off the become-active notification, and onEnter() puts it back and redraws the
 * player on return.
 */
#include "screens/SettingAccountScene.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemLabel.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/ScreenParts.h"
#include "screens/SelectAccountScene.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"

#include <algorithm>

using namespace engine;

namespace {

// The name items are never disabled, so colour and size alone tell the player which one is chosen.
const Color4B kChosen{200, 80, 20, 255};
const Color4B kOther{120, 100, 80, 255};

std::string text(const char* key) {
    return LocalizedString::getLocalizedString(key);
}

} // namespace

// Returns null when init() fails, so the caller has to check before pushing the result; the view
// is reported only once the screen has been built.
RefPtr<Scene> SettingAccountScene::scene() {
    RefPtr<SettingAccountScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("SettingAccount");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<SettingAccountScene> SettingAccountScene::create() {
    RefPtr<SettingAccountScene> screen = makeRef<SettingAccountScene>();
    return screen->init() ? screen : nullptr;
}

bool SettingAccountScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    // The frames have to be in the cache before showPlayer() and the network icon below look them
    // up by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Packer_Account.plist");
    nnFlag_ = VsModel::getInstance()->getNnFlg();
    UserModel* user = UserModel::getInstance();
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 10);
    title_ = ScreenParts::localeSprite("Title_ProfChange.png");
    addChild(title_, 20);
    name_ = Label::createWithTTF("", "ArialRoundedMTBold", 34);
    name_->setTextColor(Color4B{90, 50, 20, 255});
    name_->setAnchorPoint({0, 0.5f});
    addChild(name_, 20);
    // Creates picture_, which layout() places without a null check, so this has to run before the
    // first layout.
    showPlayer();
    // The network the account is signed in with, beside the button that switches it.
    const int sns = user->getIsGuset() ? UserModel::kGuest : user->getSns();
    // The guest flag wins over the stored network: a guest gets no icon, whatever getSns()
    // returns.
    const char* networkIcon = sns == UserModel::kFacebook     ? "Icon_FB.png"
                              : sns == UserModel::kGooglePlus ? "Icon_GP.png"
                                                              : nullptr;
    // network_ stays null for a guest, for another network or when the frame is not loaded, which
    // is why layout() tests it before use.
    if (networkIcon && SpriteFrameCache::getInstance()->getSpriteFrameByName(networkIcon)) {
        network_ = Sprite::createWithSpriteFrameName(networkIcon);
        network_->setScale(0.8f);
        addChild(network_, 20);
    }
    question_ =
        Label::createWithTTF(text("WORD_NN_DISPLAY"), "Thonburi", 28, Size(520, 0), TextHAlignment::Center);
    question_->setTextColor(Color4B{90, 50, 20, 255});
    addChild(question_, 20);
    nickname_ = MenuItemLabel::createWithText(text("WORD_NN_SHOW"), "ArialRoundedMTBold", 28,
                                              makeSelector(this, &SettingAccountScene::btnNicknameCallback));
    realName_ = MenuItemLabel::createWithText(text("WORD_NN_HIDE"), "ArialRoundedMTBold", 28,
                                              makeSelector(this, &SettingAccountScene::btnRealNameCallback));
    editName_ = ScreenParts::button("Headline_ChangeName.png", "",
                                    makeSelector(this, &SettingAccountScene::btnEditNameCallback), true);
    editName_->setScale(0.8f);
    sns_ = ScreenParts::button("SettingBtn_Account.png", "",
                               makeSelector(this, &SettingAccountScene::btnSnsCallback));
    sns_->setScale(0.8f);
    decision_ = ScreenParts::button("Button_Decision.png", "",
                                    makeSelector(this, &SettingAccountScene::btnDecisionCallback), true);
    decision_->setScale(0.8f);
    close_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                 makeSelector(this, &SettingAccountScene::btnCloseCallback));
    menu_ = Menu::create(
        {editName_, RefPtr<MenuItem>(nickname_), RefPtr<MenuItem>(realName_), sns_, decision_, close_});
    // The menu sits at the origin so that layout() can place its items in the same coordinates as
    // the nodes added straight to the layer.
    menu_->setPosition(0, 0);
    addChild(menu_, 30);
    refresh();
    initPosition();
    return true;
}

MenuItem* SettingAccountScene::nicknameItem() const {
    return nickname_.get();
}
MenuItem* SettingAccountScene::realNameItem() const {
    return realName_.get();
}

// Places the rows by their distance from the board's edges. The board is scaled first and top and
// bottom are worked out from the scaled height, so the rows follow the board when it shrinks. y
// grows upwards, hence top minus an offset.
void SettingAccountScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    const Size board = board_->getContentSize();
    if (landscape) {
        // Two columns on a wide board: the player and the name's editing on the left, the
        // name's display and the network on the right.
        board_->setScaleX(std::min(1.5f, (window.width - 20) / board.width));
        // A low window squeezes the board: at a window height of 640, a picture 650 high gets 520
        // / 650 = 0.8 and spans y 50 to 570 around boardY 310.
        board_->setScaleY(std::min(1.0f, (window.height - 120) / board.height));
        const float boardY = centre.y - 10;
        board_->setPosition(centre.x, boardY);
        const float top = boardY + board.height * board_->getScaleY() / 2;
        const float bottom = boardY - board.height * board_->getScaleY() / 2;
        title_->setScale(0.8f);
        title_->setPosition(centre.x, top - 10);
        const float left = centre.x - 220;
        const float right = centre.x + 200;
        picture_->setPosition(left - 130, top - 130);
        name_->setPosition(left - 75, top - 130);
        editName_->setPosition(left, top - 230);
        // The question wraps at 400 to fit its column; portrait sets 520 again, so both branches
        // have to set the width.
        question_->setDimensions(400, 0);
        question_->setPosition(right, top - 120);
        nickname_->setPosition(right, top - 200);
        realName_->setPosition(right, top - 255);
        sns_->setPosition(right + 30, top - 340);
        if (network_) {
            network_->setPosition(right - 120, top - 340);
        }
        decision_->setPosition(centre.x, bottom + 70);
        // Keeps the button inside a narrow window: at a width of 960 it stands at min(910, 915) =
        // 910, at 900 it is held at 855.
        close_->setPosition(std::min(centre.x + 430, window.width - 45), top - 20);
        return;
    }
    board_->setScaleX(1.0f);
    // Portrait may also stretch the board. At a window height of 960, a picture 600 high gets 660
    // / 600 = 1.1, which puts top at 830 and bottom at 170 around boardY 500.
    board_->setScaleY(std::min(1.3f, (window.height - 300) / board.height));
    const float boardY = centre.y + 20;
    board_->setPosition(centre.x, boardY);
    const float top = boardY + board.height * board_->getScaleY() / 2;
    const float bottom = boardY - board.height * board_->getScaleY() / 2;
    title_->setScale(0.9f);
    title_->setPosition(centre.x, top + 5);
    picture_->setPosition(centre.x - 170, top - 115);
    name_->setPosition(centre.x - 115, top - 115);
    editName_->setPosition(centre.x, top - 210);
    question_->setDimensions(520, 0);
    question_->setPosition(centre.x, top - 300);
    nickname_->setPosition(centre.x - 125, top - 360);
    realName_->setPosition(centre.x + 125, top - 360);
    sns_->setPosition(centre.x + 30, top - 460);
    if (network_) {
        network_->setPosition(centre.x - 145, top - 460);
    }
    close_->setPosition(centre.x + 270, top - 20);
    decision_->setPosition(centre.x, bottom + 75);
}

// Redraws both name items from nnFlag_, so it has to follow each change of the flag.
void SettingAccountScene::refresh() {
    for (auto [item, chosen] : {std::pair{nickname_.get(), nnFlag_}, std::pair{realName_.get(), !nnFlag_}}) {
        // An item whose label is not a Label keeps its colour, but its size still shows the
        // choice.
        if (auto* label = dynamic_cast<Label*>(item->getLabel())) {
            label->setTextColor(chosen ? kChosen : kOther);
        }
        item->setScale(chosen ? 1.1f : 0.9f);
    }
}

void SettingAccountScene::btnNicknameCallback(Ref*) {
    nnFlag_ = true;
    refresh();
}

void SettingAccountScene::btnRealNameCallback(Ref*) {
    nnFlag_ = false;
    refresh();
}

// Runs from init() and again when a pushed screen closes, so it replaces the old picture instead
// of adding a second one. A guest, or an icon whose frame is not loaded, gets the general picture.
void SettingAccountScene::showPlayer() {
    UserModel* user = UserModel::getInstance();
    VsModel* vs = VsModel::getInstance();
    const bool guest = user->getIsGuset();
    // An empty icon counts as 1, so the frame looked up is Anonymous_1.png.
    const std::string icon =
        "Anonymous_" + (vs->getIcon().empty() ? std::string("1") : vs->getIcon()) + ".png";
    RefPtr<Sprite> picture;
    if (guest || !SpriteFrameCache::getInstance()->getSpriteFrameByName(icon)) {
        picture = Sprite::create("MessageFacebookImage.png");
    } else {
        picture = Sprite::createWithSpriteFrameName(icon);
    }
    // No layout runs here, so the new sprite takes over the old one's position. On the first call
    // there is no old sprite, and layout() places the new one.
    if (picture_) {
        picture->setPosition(picture_->getPosition());
        picture_->removeFromParent();
    }
    picture_ = picture;
    // The guest's picture is larger than the icons: both stand in the same square.
    const Size size = picture_->getContentSize();
    // The longer side becomes 80: a picture of 160 by 120 is scaled by 0.5 to 80 by 60. The test
    // avoids dividing by zero when the picture has no size.
    if (std::max(size.width, size.height) > 0) {
        picture_->setScale(80 / std::max(size.width, size.height));
    }
    addChild(picture_, 20);
    // A guest gets a fixed localized name; for others an empty nickname falls back to
    // getFbUserName(). The choice in nnFlag_ has no effect on this label.
    name_->setString(guest ? text("MESSAGE_PROF_GUEST_USER_NAME")
                           : (vs->getNickName().empty() ? user->getFbUserName() : vs->getNickName()));
    // A long name shrinks to the board's width rather than run past it.
    name_->setScale(1.0f);
    const float width = name_->getContentSize().width;
    // A name 440 wide gets 330 / 440 = 0.75. The reset to 1 above keeps a shorter name, set later,
    // from staying shrunk.
    if (width > 330) {
        name_->setScale(330 / width);
    }
}

void SettingAccountScene::onEnter() {
    AndroidLayer::onEnter();
    // Back from the screen it pushed: the name or the icon may have changed.
    if (!observing_) {
        // observing_ starts out true, so the first entry skips this block; it runs only after
        // stopObservingBecomeActive() has cleared the flag.
        observing_ = true;
        NotificationCenter::getInstance()->addObserver(
            this, [this](Ref* object) { applicationDidBecomeActive(object); },
            AndroidLayer::kDidBecomeActive);
        showPlayer();
    }
}

void SettingAccountScene::stopObservingBecomeActive() {
    // The pushed screen may send the player out to the network's page and back; this screen,
    // off the stage meanwhile, must not take that for its own return.
    NotificationCenter::getInstance()->removeObserver(this, AndroidLayer::kDidBecomeActive);
    // Makes the next onEnter() register again and redraw the player.
    observing_ = false;
}

void SettingAccountScene::btnEditNameCallback(Ref*) {
    // The route is tested before the observer is removed; otherwise, with no such route, this
    // screen would stay up without hearing the notification.
    if (leaving_ || !Routes::hasRoute("versusNickname")) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenHNSetFromSetting");
    stopObservingBecomeActive();
    Routes::goTo("versusNickname");
}

void SettingAccountScene::btnSnsCallback(Ref*) {
    if (leaving_) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("move", "tap", "SelectAccountButtonFromSetting");
    // The observer goes only when there is a scene to push. If none could be built, this screen
    // stays on the stage and keeps listening.
    if (auto select = SelectAccountScene::scene()) {
        stopObservingBecomeActive();
        Director::getInstance()->pushScene(select);
    }
}

void SettingAccountScene::btnDecisionCallback(Ref*) {
    if (leaving_) {
        return;
    }
    // An unchanged flag needs no request, so the decision then works like closing.
    if (nnFlag_ == VsModel::getInstance()->getNnFlg()) {
        leave();
        return;
    }
    // Keeps a tap from changing nnFlag_ between the sending and successUpdate(), which stores
    // whatever the flag holds by then. failUpdate() turns the menu on again; after success the
    // screen leaves.
    menu_->setEnabled(false);
    LoadingLayer::showLoading(this);
    auto parameters = Dictionary::create();
    // The value comes first and the key second; the flag travels as the text 1 or 0.
    parameters->setString(nnFlag_ ? "1" : "0", "nn_flg");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &SettingAccountScene::successUpdate, &SettingAccountScene::failUpdate);
    request->asyncConnection(kUpdateNnFlagPath, parameters.get());
}

void SettingAccountScene::successUpdate(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    // An answer can still be a refusal: no model, or a header other than 0, counts as a failure,
    // and VsModel keeps its old flag.
    if (!model || model->getHeader() != 0) {
        failUpdate();
        return;
    }
    VsModel::getInstance()->setNnFlg(nnFlag_);
    leave();
}

// Also called by successUpdate() for a refused answer, when the loading display has already been
// hidden once. nnFlag_ keeps the player's choice, so tapping the decision again sends the same
// value.
void SettingAccountScene::failUpdate() {
    LoadingLayer::hideLoading(this, true);
    menu_->setEnabled(true);
    ScreenParts::showMessage(this, "MESSAGE_FAIL_CONECTION", kDialogTag, kDialogZ);
}

void SettingAccountScene::btnCloseCallback(Ref*) {
    leave();
}

void SettingAccountScene::leave() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    Director* director = Director::getInstance();
    // With another scene below, this one is popped to return to it, and the route is not tried.
    // Opened alone, it goes to the settings by route and pops only if goTo() returns false.
    if (director->getSceneCount() > 1 || !Routes::goTo("settings")) {
        director->popScene();
    }
}

void SettingAccountScene::keyBackClicked() {
    // An open dialog takes the back key for itself: the first press removes it and enables the
    // child layers again, and the next press leaves.
    if (getChildByTag(kDialogTag)) {
        removeChildByTag(kDialogTag);
        LayerUtill::setEnableChildLayers(this, true);
        return;
    }
    leave();
}
