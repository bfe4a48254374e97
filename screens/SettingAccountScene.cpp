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

using namespace engine;

namespace {

const Color4B kChosen{200, 80, 20, 255};
const Color4B kOther{120, 100, 80, 255};

std::string text(const char* key) {
    return LocalizedString::getLocalizedString(key);
}

} // namespace

RefPtr<Scene> SettingAccountScene::scene() {
    RefPtr<SettingAccountScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("Setting/Account");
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
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Packer_Account.plist");
    nnFlag_ = VsModel::getInstance()->getNnFlg();
    UserModel* user = UserModel::getInstance();
    const bool guest = user->getIsGuset();
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 10);
    std::string icon =
        "Anonymous_" +
        (VsModel::getInstance()->getIcon().empty() ? std::string("1") : VsModel::getInstance()->getIcon()) +
        ".png";
    if (guest || !SpriteFrameCache::getInstance()->getSpriteFrameByName(icon)) {
        picture_ = Sprite::create("MessageFacebookImage.png");
    } else {
        picture_ = Sprite::createWithSpriteFrameName(icon);
    }
    addChild(picture_, 20);
    const std::string shownName =
        guest ? text("MESSAGE_PROF_GUEST_USER_NAME")
              : (VsModel::getInstance()->getNickName().empty() ? user->getFbUserName()
                                                               : VsModel::getInstance()->getNickName());
    name_ = Label::createWithTTF(shownName, "ArialRoundedMTBold", 34);
    name_->setTextColor(Color4B{90, 50, 20, 255});
    name_->setAnchorPoint({0, 0.5f});
    addChild(name_, 20);
    question_ =
        Label::createWithTTF(text("WORD_NN_DISPLAY"), "Thonburi", 28, Size(520, 0), TextHAlignment::Center);
    question_->setTextColor(Color4B{90, 50, 20, 255});
    addChild(question_, 20);
    nickname_ = MenuItemLabel::createWithText(text("WORD_NN_SHOW"), "ArialRoundedMTBold", 28,
                                              makeSelector(this, &SettingAccountScene::btnNicknameCallback));
    realName_ = MenuItemLabel::createWithText(text("WORD_NN_HIDE"), "ArialRoundedMTBold", 28,
                                              makeSelector(this, &SettingAccountScene::btnRealNameCallback));
    sns_ = ScreenParts::button("SettingBtn_Account.png", "",
                               makeSelector(this, &SettingAccountScene::btnSnsCallback));
    sns_->setScale(0.8f);
    decision_ = ScreenParts::button("Button_Decision.png", "",
                                    makeSelector(this, &SettingAccountScene::btnDecisionCallback), true);
    decision_->setScale(0.8f);
    close_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                 makeSelector(this, &SettingAccountScene::btnCloseCallback));
    menu_ = Menu::create({RefPtr<MenuItem>(nickname_), RefPtr<MenuItem>(realName_), sns_, decision_, close_});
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

void SettingAccountScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    board_->setScale(landscape ? 0.95f : 1.0f);
    const float boardY = centre.y + (landscape ? 20 : 60);
    board_->setPosition(centre.x, boardY);
    picture_->setPosition(centre.x - 160, boardY + 170);
    name_->setPosition(centre.x - 100, boardY + 170);
    question_->setPosition(centre.x, boardY + 80);
    nickname_->setPosition(centre.x - 125, boardY + 20);
    realName_->setPosition(centre.x + 125, boardY + 20);
    sns_->setPosition(centre.x, boardY - 80);
    close_->setPosition(centre.x + 270, boardY + 230);
    decision_->setPosition(centre.x, landscape ? boardY - 200 : centre.y - 300);
}

void SettingAccountScene::refresh() {
    for (auto [item, chosen] : {std::pair{nickname_.get(), nnFlag_}, std::pair{realName_.get(), !nnFlag_}}) {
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

void SettingAccountScene::btnSnsCallback(Ref*) {
    GAISupport::GAIWrapper::sendEvent("move", "tap", "SelectAccountButtonFromSetting");
    NotificationCenter::getInstance()->removeObserver(this, AndroidLayer::kDidBecomeActive);
    if (auto select = SelectAccountScene::scene()) {
        Director::getInstance()->pushScene(select);
    }
}

void SettingAccountScene::btnDecisionCallback(Ref*) {
    if (leaving_) {
        return;
    }
    if (nnFlag_ == VsModel::getInstance()->getNnFlg()) {
        leave();
        return;
    }
    menu_->setEnabled(false);
    LoadingLayer::showLoading(this);
    auto parameters = Dictionary::create();
    parameters->setString(nnFlag_ ? "1" : "0", "nn_flg");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &SettingAccountScene::successUpdate, &SettingAccountScene::failUpdate);
    request->asyncConnection(kUpdateNnFlagPath, parameters.get());
}

void SettingAccountScene::successUpdate(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    if (!model || model->getHeader() != 0) {
        failUpdate();
        return;
    }
    VsModel::getInstance()->setNnFlg(nnFlag_);
    leave();
}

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
    if (director->getSceneCount() > 1 || !Routes::goTo("settings")) {
        director->popScene();
    }
}

void SettingAccountScene::keyBackClicked() {
    if (getChildByTag(kDialogTag)) {
        removeChildByTag(kDialogTag);
        LayerUtill::setEnableChildLayers(this, true);
        return;
    }
    leave();
}
