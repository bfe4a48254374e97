/*
 * Asks a new player for a nickname and two ticks, sends the name to the server and then hands over
 * to the continuation passed in at creation. btnDecisionCallback() checks the name and the ticks
 * and sends the request; its answer comes back in successUpdateNickname() or failUpdateNickname().
 * An accepted name goes into the versus model and the device's settings, and a closing dialog
 * leads to finished(), which slides the screen out and runs next_. Refusals go through
 * showRefusal(), which hides the edit box while a message is up. The two flags agreement_ and
 * privacy_ hold the truth about the ticks; the pictures are redrawn from them.
 */
#include "screens/LoginHNSetScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BrowserLauncher.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemLabel.h"
#include "host/Settings.h"
#include "model/StringUtil.h"
#include "model/UserDefaultKeys.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/LoginFlow.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"

using namespace engine;

namespace {

// Longer than the 0.4 seconds of the slide in releaseAnimation(), so the parts have left the
// window before next_ runs.
constexpr float kLeaveSeconds = 0.5f;
// How long the controls stay off after a document is opened, so that a quick second tap does not
// open another page.
constexpr float kLinkPauseSeconds = 1.0f;
constexpr float kCheckBoxScale = 1.2f;

} // namespace

RefPtr<Scene> LoginHNSetScene::scene(std::function<void()> next) {
    RefPtr<LoginHNSetScene> screen = create(std::move(next));
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

// next_ is set before init() runs. When init() fails the caller gets null, and the half-built
// screen goes with the local reference.
RefPtr<LoginHNSetScene> LoginHNSetScene::create(std::function<void()> next) {
    RefPtr<LoginHNSetScene> screen = makeRef<LoginHNSetScene>();
    screen->next_ = std::move(next);
    return screen->init() ? screen : nullptr;
}

// Builds all the nodes first and places them last: layout() dereferences the background, board,
// boxes, links and button without a check, so each must exist before any layout runs.
bool LoginHNSetScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 10);

    heading_ = Label::createWithTTF(LocalizedString::getLocalizedString("MESSAGE_NICKNAME"), "Thonburi", 32,
                                    Size(520, 0), TextHAlignment::Center);
    heading_->setTextColor(Color4B{70, 40, 20, 255});
    addChild(heading_, 20);

    editBox_ = EditBox::create(Size(350, 60), Scale9Sprite::create("Background_NameBox.png"));
    editBox_->setPlaceHolder(LocalizedString::getLocalizedString("WORD_HN_MAX_LENGTH"));
    // The decision button tests for empty text and emoji but does not count characters, so the
    // limit of 8 is applied here.
    editBox_->setMaxLength(kMaxNicknameLength);
    editBox_->setReturnType(EditBox::KeyboardReturnType::Done);
    editBox_->setFontColor(Color3B{60, 30, 10});
    editBox_->setDelegate(this);
    addChild(editBox_, 20);

    decisionButton_ = ScreenParts::button("Button_Decision.png", "",
                                          makeSelector(this, &LoginHNSetScene::btnDecisionCallback), true);
    decisionMenu_ = ScreenParts::menuOf(decisionButton_);
    addChild(decisionMenu_, 20);

    const bool english = LocalizedString::getLocaleCode() == "en";
    const float linkSize = english ? 38 : 30;
    // Both tables are indexed by tag, so their order must follow kAgreementTag = 0 and kPrivacyTag
    // = 1, as must the member arrays of size two.
    const char* linkKeys[2] = {"WORD_AGREEMENT_NO_SQUARE", "WORD_PRIVACY_NO_SQUARE"};
    void (LoginHNSetScene::*linkHandlers[2])(Ref*) = {&LoginHNSetScene::btnAgreementCallback,
                                                      &LoginHNSetScene::btnPrivacyCallback};
    std::vector<RefPtr<MenuItem>> linkItems;
    for (int tag : {kAgreementTag, kPrivacyTag}) {
        RefPtr<Sprite> box = Sprite::create("Button_CheckBoxOff.png");
        // A second sprite, because the grey tint would otherwise colour the unpressed picture too.
        RefPtr<Sprite> boxPressed = Sprite::create("Button_CheckBoxOff.png");
        boxPressed->setColor(Color3B{170, 170, 170});
        auto item = MenuItemSpriteWithTapSE::create(
            box, boxPressed, makeSelector(this, &LoginHNSetScene::btnCheckBoxCallback));
        item->setZoomOnTouchDown(true);
        item->setScale(kCheckBoxScale);
        item->setTag(tag);
        checkBoxes_[tag] = item.get();
        // A menu for each box, apart from the links, lets setCheckBoxesEnabled() lock the ticks
        // while the documents' links keep their own menu.
        checkBoxMenus_[tag] = ScreenParts::menuOf(item);
        addChild(checkBoxMenus_[tag], 20);
        showCheckBox(tag);

        auto text =
            Label::createWithTTF(LocalizedString::getLocalizedString(linkKeys[tag]), "Thonburi", linkSize);
        text->setTextColor(Color4B{40, 70, 160, 255});
        auto link = MenuItemLabel::create(text, makeSelector(this, linkHandlers[tag]));
        links_[tag] = link.get();
        linkItems.push_back(link);
    }
    linkMenu_ = Menu::createWithArray(linkItems);
    // With the menu at the origin, the link positions set in layout() count from the same corner
    // as those of this layer's other children.
    linkMenu_->setPosition(0, 0);
    addChild(linkMenu_, 20);
    initPosition();
    return true;
}

// Serves both orientations; the background picture and the height of the decision button are what
// differ.
void LoginHNSetScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    board_->setPosition(centre.x, centre.y + 20);
    editBox_->setPosition(centre.x, centre.y + 110);
    heading_->setPosition(centre.x, centre.y + 190);
    for (int tag : {kAgreementTag, kPrivacyTag}) {
        // The rows are 80 apart: tag 0 lies at centre.y + 10, tag 1 at centre.y - 70.
        const float y = centre.y + 10 - 80 * tag;
        checkBoxes_[tag]->setPosition(centre.x - 200, y);
        // Anchored at the left edge, both captions start at the same x however long their
        // translated text is.
        links_[tag]->setAnchorPoint({0, 0.5f});
        links_[tag]->setPosition(centre.x - 150, y);
    }
    decisionButton_->setPosition(centre.x, landscape ? centre.y - 230 : centre.y - 280);
}

void LoginHNSetScene::initAnimation() {
    AndroidLayer::initAnimation();
}

// Slides out everything but the background. The menus are moved rather than their items, so the
// items keep the positions layout() gave them.
void LoginHNSetScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    for (Node* node :
         std::initializer_list<Node*>{board_.get(), heading_.get(), editBox_.get(), decisionMenu_.get(),
                                      checkBoxMenus_[0].get(), checkBoxMenus_[1].get(), linkMenu_.get()}) {
        animation->setSlideOutAnimation(node, 0.4f, -window.width, 0);
    }
}

// --- Agreement boxes -----------------------------------------------------------------------------------

void LoginHNSetScene::showCheckBox(int tag) {
    // Redraws one box from its flag, so the flag must be changed before the call. Init uses it as
    // well, to draw the boxes unticked.
    const bool on = tag == kPrivacyTag ? privacy_ : agreement_;
    auto* item = dynamic_cast<MenuItemSprite*>(checkBoxes_[tag].get());
    if (!item) {
        return;
    }
    const char* picture = on ? "Button_CheckBoxOn.png" : "Button_CheckBoxOff.png";
    // Both pictures are replaced; with the normal one alone, pressing a ticked box would show it
    // unticked.
    item->setNormalImage(Sprite::create(picture));
    RefPtr<Sprite> pressed = Sprite::create(picture);
    pressed->setColor(Color3B{170, 170, 170});
    item->setSelectedImage(pressed);
}

void LoginHNSetScene::btnCheckBoxCallback(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    // Any sender without the privacy tag, a null one included, counts as the agreement box.
    const int tag = node && node->getTag() == kPrivacyTag ? kPrivacyTag : kAgreementTag;
    // A reference, so that the toggle below writes the member itself.
    bool& flag = tag == kPrivacyTag ? privacy_ : agreement_;
    flag = !flag;
    showCheckBox(tag);
}

// The address is the base, the path adapted to the locale, and the player's game user id as "id".
// The controls are turned off for kLinkPauseSeconds and come back by timer, whatever the web view
// does in the meantime.
void LoginHNSetScene::openDocument(const std::string& path) {
    const std::string address = host::settings().documentBaseUrl + LocalizedString::getLocaleUrlString(path) +
                                "?id=" + UserModel::getInstance()->getGameUserId();
    EngineExt::BrowserLauncher::showWebView(address, LoginFlow::kNoticeOffset);
    AudioEngineWrapper::sharedEngine()->playEffect("SE_GE_1.mp3");
    LayerUtill::setEnableChildLayers(this, false);
    // The captured reference keeps the screen alive until the timer has run.
    RefPtr<LoginHNSetScene> self(this);
    scheduleOnce([self](float) { LayerUtill::setEnableChildLayers(self.get(), true); }, kLinkPauseSeconds,
                 "LoginHNSetScene::link");
}

void LoginHNSetScene::btnAgreementCallback(Ref*) {
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenAgreement");
    openDocument("document/agreement.html");
}

void LoginHNSetScene::btnPrivacyCallback(Ref*) {
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnPrivacyCallback");
    openDocument("document/privacy.html");
}

// --- Decision ------------------------------------------------------------------------------------------

void LoginHNSetScene::editBoxReturn(EditBox*) {}

// The edit box is hidden for as long as the message is up. Closing the message shows it again and
// turns the controls on; keyBackClicked() closes the same dialog by its tag and must repeat both
// steps.
void LoginHNSetScene::showRefusal(const std::string& messageKey) {
    editBox_->endEditing();
    editBox_->setVisible(false);
    ScreenParts::showMessage(this, messageKey, kDialogTag, kDialogZ, [this] {
        editBox_->setVisible(true);
        LayerUtill::setEnableChildLayers(this, true);
    });
}

void LoginHNSetScene::setCheckBoxesEnabled(bool enabled) {
    for (auto& menu : checkBoxMenus_) {
        menu->setEnabled(enabled);
    }
}

// The checks run in order and the first failure is the one reported: an empty name with no box
// ticked gives MESSAGE_NICKNAME, not MESSAGE_AGREE.
void LoginHNSetScene::btnDecisionCallback(Ref*) {
    const std::string name = editBox_->getText();
    if (name.empty()) {
        showRefusal("MESSAGE_NICKNAME");
        return;
    }
    if (StringUtil::hasEmoji(name)) {
        showRefusal("MESSAGE_VSNAMESET_EMOJI_NOT_ALLOW");
        return;
    }
    if (!agreement_ || !privacy_) {
        showRefusal("MESSAGE_AGREE");
        return;
    }
    editBox_->endEditing();
    // The ticks are locked while the request is under way. Both failure paths unlock them; after
    // success the screen is on its way out and they stay locked.
    setCheckBoxesEnabled(false);
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(name, "nickname");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &LoginHNSetScene::successUpdateNickname, &LoginHNSetScene::failUpdateNickname);
    request->asyncConnection(LoginFlow::kNicknamePath, parameters);
}

void LoginHNSetScene::successUpdateNickname(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    // The request may arrive and still be refused: any header but 0 counts as a failure, and
    // nothing is stored.
    if (!model || model->getHeader() != 0) {
        setCheckBoxesEnabled(true);
        ScreenParts::showMessage(this, "MESSAGE_FAIL_CONECTION", kDialogTag, kConnectionDialogZ);
        return;
    }
    const std::string name = editBox_->getText();
    VsModel::getInstance()->setName(name);
    VsModel::getInstance()->setNickName(name);
    UserDefault::getInstance()->setBoolForKey(UserDefaultKey::kIsSelectNickName, true);
    // Flushed before the dialog appears, so quitting the game while it is open does not lose the
    // fact that a nickname was chosen.
    UserDefault::getInstance()->flush();
    editBox_->setVisible(false);
    auto dialog = SingleButtonDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_PROF_FIN"),
                                                  this, &LoginHNSetScene::finished);
    if (dialog) {
        // The dialog's button and its close button both lead to finished(). Its own tag lets the
        // back key tell it from a refusal.
        dialog->setCloseButtonTappedHandller(this, &LoginHNSetScene::finished);
        LayerUtill::setEnableChildLayers(this, false);
        addChild(dialog, kDialogZ, kFinishedDialogTag);
    }
}

// The flags and the typed name are left as they are, so the player can press the decision button
// again straight away.
void LoginHNSetScene::failUpdateNickname() {
    LoadingLayer::hideLoading(this, true);
    setCheckBoxesEnabled(true);
    showRefusal("MESSAGE_FAIL_CONECTION");
}

void LoginHNSetScene::finished(Ref*) {
    // Reached from the dialog's two buttons and from the back key; the latch keeps next_ from
    // being run a second time during the slide.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    if (auto* dialog = getChildByTag<SingleButtonDialogScene>(kFinishedDialogTag)) {
        dialog->actionClosing();
    }
    releaseAnimation();
    RefPtr<LoginHNSetScene> self(this);
    scheduleOnce(
        [self](float) {
            if (self->next_) {
                // A copy is called, so the running function stays whole even if the call leads to
                // next_ being changed.
                std::function<void()> next = self->next_;
                next();
            }
        },
        kLeaveSeconds, "LoginHNSetScene::next");
}

// Closes a refusal first, then treats the finished dialog as confirmed. With neither on screen the
// key does nothing, so the nickname cannot be skipped this way.
void LoginHNSetScene::keyBackClicked() {
    if (auto* dialog = getChildByTag<SingleButtonDialogScene>(kDialogTag)) {
        dialog->actionClosing();
        editBox_->setVisible(true);
        LayerUtill::setEnableChildLayers(this, true);
        // Taken off at once, so that the next press does not find the same dialog again.
        removeChildByTag(kDialogTag);
        return;
    }
    if (getChildByTag(kFinishedDialogTag)) {
        finished(nullptr);
    }
}
