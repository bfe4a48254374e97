/*
 * Shows the list of messages on a panel over a wooden sheet and handles how the screen is opened,
 * refreshed and left. scene() builds the screen from an array that may be null, and
 * MessageScrollContents turns that array into rows and calls back into this screen through
 * showNoMessage() and leave(). Returning to the foreground asks the server for the list again and
 * swaps in a new list object. The ways out that slide the parts away meet in leave(), where
 * leaving_ lets the exit run once.
 */
#include "screens/MessageScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/MessageScrollContents.h"
#include "screens/ScreenParts.h"
#include "screens/ScrollRows.h"
#include "services/GAIWrapper.h"

#include <algorithm>

using namespace engine;

namespace {

// Size of the panel before scaling. Positions inside panel_ are in these units, and both layouts
// fit the whole panel to the window by one scale.
constexpr float kPanelWidth = 640;
constexpr float kPanelHeight = 900;
constexpr float kListViewHeight = 690;

// Back to the screen below; a screen opened alone has none and goes to the hub.
void popOrMain() {
    Director* director = Director::getInstance();
    if (director->getSceneCount() > 1) {
        director->popScene();
    } else {
        Routes::goTo("main");
    }
}

} // namespace

// Gives null when the screen could not be set up, so callers test the result before pushing or
// replacing. The view is reported only after the screen exists.
RefPtr<Scene> MessageScene::scene(Array* messages) {
    RefPtr<MessageScene> screen = create(messages);
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    GAISupport::GAIWrapper::sendView("Message");
    return scene;
}

RefPtr<MessageScene> MessageScene::create(Array* messages) {
    RefPtr<MessageScene> screen = makeRef<MessageScene>();
    return screen->initWithMessages(messages) ? screen : nullptr;
}

// Defined here because the header only forward-declares types that the RefPtr members hold, and
// releasing them needs the full types.
MessageScene::~MessageScene() = default;

bool MessageScene::initWithMessages(Array* messages) {
    if (!AndroidLayer::init()) {
        return false;
    }
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    sheet_ = Sprite::create("Background_WoodSheetOn.png");
    addChild(sheet_, 1);
    panel_ = Node::create();
    panel_->setContentSize(Size(kPanelWidth, kPanelHeight));
    addChild(panel_, 2);
    RefPtr<Sprite> title = ScreenParts::localeSprite("Title_Message.png");
    title->setPosition(kPanelWidth / 2, kPanelHeight - 50);
    panel_->addChild(title, 2);
    closeButton_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                       makeSelector(this, &MessageScene::closeButtonTapped));
    closeButton_->setPosition(kPanelWidth - 55, kPanelHeight - 50);
    panel_->addChild(ScreenParts::menuOf(closeButton_), 4);
    buildList(messages);
    initPosition();
    initAnimation();
    // Checked last, because showNoMessage() disables the child layers and lays a dialog over parts
    // that must already be in place.
    if (list_->getMessageCount() == 0) {
        showNoMessage();
    }
    return true;
}

// Also called for a refresh: the former list is taken out of the panel first, so two lists never
// lie on top of each other.
void MessageScene::buildList(Array* messages) {
    if (list_) {
        list_->removeFromParent();
    }
    list_ = MessageScrollContents::create(this, messages, kListWidth, kListViewHeight);
    // Centres the list in the panel: (640 - 566) / 2 leaves 37 on either side.
    list_->getView()->setPosition((kPanelWidth - kListWidth) / 2, 100);
    panel_->addChild(list_, 2);
}

void MessageScene::showNoMessage() {
    // Asking twice replaces the dialog instead of stacking a second one under the same tag.
    removeChildByTag(kNoMessageTag);
    MessageScene* self = this;
    auto dialog = SingleButtonDialogScene::create(
        LocalizedString::getLocalizedString("MESSAGE_NO_MESSAGE"), this, [self](Ref*) {
            // The dialog is looked up by its tag at the moment of the tap, so the callback need
            // not hold on to it.
            if (auto* shown = dynamic_cast<SingleButtonDialogScene*>(self->getChildByTag(kNoMessageTag))) {
                shown->actionClosing();
            }
            self->leave(0.4f, kLeaveSeconds);
        });
    if (!dialog) {
        return;
    }
    dialog->setCloseButtonTappedHandller(this, [self](Ref*) { self->leave(0.4f, kLeaveSeconds); });
    // Done before the dialog is added, so that the dialog is not among the layers switched off.
    LayerUtill::setEnableChildLayers(this, false);
    addChild(dialog, kCapZ, kNoMessageTag);
}

void MessageScene::setPortraitLayout() {
    AndroidLayer::setPortraitLayout();
    const Size window = Director::getInstance()->getWinSize();
    const bool versus = UserModel::getInstance()->getIsVsMode();
    background_->setTexture(versus ? "Background_Battle.png" : "Background_Base.png");
    background_->setPosition(window.width / 2, window.height / 2);
    // Shrinks the panel for low windows but never enlarges it: a height of 780 gives 750 / 900 =
    // 0.83, while 930 and above give 1.
    const float scale = std::min(1.0f, (window.height - 30) / kPanelHeight);
    // The sheet is stretched unevenly, by 620 / 600 across and 880 / 760 upwards, on top of the
    // panel's scale.
    sheet_->setScaleX(scale * 620 / 600.0f);
    sheet_->setScaleY(scale * (kPanelHeight - 20) / 760.0f);
    sheet_->setPosition(window.width / 2, window.height / 2);
    panel_->setScale(scale);
    // The panel is placed by its lower left corner, so half of its scaled size is taken off the
    // window's centre. At scale 0.5 that is 160 across and 225 up.
    panel_->setPosition(window.width / 2 - kPanelWidth * scale / 2,
                        window.height / 2 - kPanelHeight * scale / 2);
}

void MessageScene::setLandscapeLayout() {
    AndroidLayer::setLandscapeLayout();
    const Size window = Director::getInstance()->getWinSize();
    const bool versus = UserModel::getInstance()->getIsVsMode();
    background_->setTexture(versus ? "Background_Battle-LS.png" : "Background_Base-LS.png");
    background_->setPosition(window.width / 2, window.height / 2);
    // Unlike portrait there is no upper limit: a height of 640 gives 624 / 900 = 0.69, and above
    // 916 the panel grows beyond its own size.
    const float scale = (window.height - 16) / kPanelHeight;
    sheet_->setScaleX(scale * 620 / 600.0f);
    sheet_->setScaleY(scale * (kPanelHeight - 20) / 760.0f);
    sheet_->setPosition(window.width / 2, window.height / 2);
    panel_->setScale(scale);
    panel_->setPosition(window.width / 2 - kPanelWidth * scale / 2,
                        window.height / 2 - kPanelHeight * scale / 2);
}

// The parts are put at their resting place before the slides are set up. Panel and sheet get the
// same time and offset so that they move as one.
void MessageScene::initAnimation() {
    AndroidLayer::initAnimation();
    initPosition();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideInAnimation(panel_.get(), 0.5f, 0, -window.height);
    animation->setSlideInAnimation(sheet_.get(), 0.5f, 0, -window.height);
}

void MessageScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideOutAnimation(panel_.get(), 0.4f, 0, -window.height);
    animation->setSlideOutAnimation(sheet_.get(), 0.4f, 0, -window.height);
}

// popDelay must not be shorter than slideSeconds, or the screen goes before the parts are out. The
// usual pair is 0.4 and 0.5 seconds.
void MessageScene::leave(float slideSeconds, float popDelay) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideOutAnimation(panel_.get(), slideSeconds, 0, -window.height);
    animation->setSlideOutAnimation(sheet_.get(), slideSeconds, 0, -window.height);
    // The counted reference keeps the screen alive until the delayed callback has run.
    RefPtr<MessageScene> self(this);
    scheduleOnce([self](float) { popOrMain(); }, popDelay, "MessageScene::leave");
}

void MessageScene::closeButtonTapped(Ref*) {
    leave(0.4f, kLeaveSeconds);
}

// An open dialog takes the key first, and one press closes one dialog. The no-message dialog is
// not in this list, so there the key leaves the inbox, as the dialog's own button does.
void MessageScene::keyBackClicked() {
    for (int tag : {kFailureTag, kSendBackFailureTag, kFollowUpTag}) {
        if (auto* dialog = getChildByTag(tag)) {
            if (auto* message = dynamic_cast<SingleButtonDialogScene*>(dialog)) {
                message->actionClosing();
            } else {
                dialog->removeFromParent();
            }
            LayerUtill::setEnableChildLayers(this, true);
            return;
        }
    }
    // While a request shows the loading layer, or the parts are already sliding out, the key is
    // swallowed.
    if (LoadingLayer::isShowing() || leaving_) {
        return;
    }
    leave(0.4f, kLeaveSeconds);
}

void MessageScene::onForeground() {
    AndroidLayer::onForeground();
    if (!isRunning()) {
        return;
    }
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &MessageScene::successMessageList, &MessageScene::failMessageList);
    request->asyncConnection("shop4/get_message_list/", Dictionary::create().get());
}

void MessageScene::successMessageList(TransferDataModel* model) {
    // A refused or missing answer keeps the rows on show, and a screen that is sliding out is not
    // rebuilt.
    if (!model || model->getHeader() != 0 || leaving_) {
        return;
    }
    buildList(refCast<Array>(model->getDetail()));
}

// Left empty on purpose of the refresh: when it fails, the rows already shown simply stay.
void MessageScene::failMessageList() {}
