/*
 * Shows the panel that holds the list of friends to ask, fits it to both screen orientations and
 * slides it in and out. The nodes are created once in init; the two layout methods only change
 * textures, scale and position, so they can run again at no cost to the list. The close button,
 * the back key and the list itself, once nobody is left, all leave through backToExchange, which
 * blocks input, starts the slide-out and changes scene after a delay.
 */
#include "screens/PesterScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "model/UserModel.h"
#include "screens/ExchangeScene.h"
#include "screens/PesterScrollContents.h"
#include "screens/ScreenParts.h"
#include "screens/ScrollRows.h"
#include "services/GAIWrapper.h"

#include <algorithm>

using namespace engine;

namespace {
// Sizes in the panel's own units, before scaling. Children are placed once in these units and the
// layouts then scale the panel as a whole.
constexpr float kPanelWidth = 600;
constexpr float kPanelHeight = 760;
constexpr float kViewHeight = 600;
} // namespace

RefPtr<Scene> PesterScene::scene() {
    RefPtr<PesterScene> screen = create();
    // The view is reported only for a screen that was really built; a failed init gives the caller
    // null instead.
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    GAISupport::GAIWrapper::sendView("Pester");
    return scene;
}

RefPtr<PesterScene> PesterScene::create() {
    RefPtr<PesterScene> screen = makeRef<PesterScene>();
    return screen->init() ? screen : nullptr;
}

PesterScene::~PesterScene() = default;

bool PesterScene::init() {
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
    RefPtr<Sprite> title = ScreenParts::localeSprite("Title_Pester.png");
    title->setPosition(kPanelWidth / 2, kPanelHeight - 55);
    panel_->addChild(title, 2);
    closeButton_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                       makeSelector(this, &PesterScene::closeButtonTapped));
    closeButton_->setPosition(kPanelWidth - 45, kPanelHeight - 45);
    panel_->addChild(ScreenParts::menuOf(closeButton_), 4);
    list_ =
        PesterScrollContents::create(this, UserModel::getInstance()->getPonyList(), kListWidth, kViewHeight);
    // Centres the list: (600 - 540) / 2 leaves 30 on each side. It spans 40 to 640 in height,
    // which keeps the top 120 units for the title and close button.
    list_->getView()->setPosition((kPanelWidth - kListWidth) / 2, 40);
    panel_->addChild(list_, 2);
    initPosition();
    initAnimation();
    return true;
}

void PesterScene::setPortraitLayout() {
    AndroidLayer::setPortraitLayout();
    const Size window = Director::getInstance()->getWinSize();
    background_->setTexture(UserModel::getInstance()->getIsVsMode() ? "Background_Battle.png"
                                                                    : "Background_Base.png");
    background_->setPosition(window.width / 2, window.height / 2);
    // Keeps 10 units free on each side but never enlarges. A window 480 wide gives 460 / 600,
    // about 0.77, while one 640 wide stays at 1.
    const float scale = std::min(1.0f, (window.width - 20) / kPanelWidth);
    sheet_->setScale(scale);
    sheet_->setPosition(window.width / 2, window.height / 2);
    panel_->setScale(scale);
    // The panel is placed by its lower left corner, so half its scaled size is taken off the
    // window centre; the sheet is placed by its centre.
    panel_->setPosition(window.width / 2 - kPanelWidth * scale / 2,
                        window.height / 2 - kPanelHeight * scale / 2);
}

void PesterScene::setLandscapeLayout() {
    AndroidLayer::setLandscapeLayout();
    const Size window = Director::getInstance()->getWinSize();
    background_->setTexture(UserModel::getInstance()->getIsVsMode() ? "Background_Battle-LS.png"
                                                                    : "Background_Base-LS.png");
    background_->setPosition(window.width / 2, window.height / 2);
    // Height is the limit here, with 8 units free above and below. Unlike portrait there is no
    // cap, so a window taller than 776 enlarges the panel.
    const float scale = (window.height - 16) / kPanelHeight;
    sheet_->setScale(scale);
    sheet_->setPosition(window.width / 2, window.height / 2);
    panel_->setScale(scale);
    panel_->setPosition(window.width / 2 - kPanelWidth * scale / 2,
                        window.height / 2 - kPanelHeight * scale / 2);
}

void PesterScene::initAnimation() {
    AndroidLayer::initAnimation();
    initPosition();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // Panel and sheet are separate nodes, so both need the same time and offset to move as one
    // piece.
    animation->setSlideInAnimation(panel_.get(), 0.5f, 0, -window.height);
    animation->setSlideInAnimation(sheet_.get(), 0.5f, 0, -window.height);
}

void PesterScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideOutAnimation(panel_.get(), 0.4f, 0, -window.height);
    animation->setSlideOutAnimation(sheet_.get(), 0.4f, 0, -window.height);
}

void PesterScene::backToExchange() {
    // A second tap or back key during the slide-out would otherwise schedule a second scene
    // change.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    releaseAnimation();
    // The captured reference keeps this screen alive until the timer has run. The delay of 0.5 s
    // outlasts the 0.4 s slide-out, so the panel is gone before the scene changes.
    RefPtr<PesterScene> self(this);
    scheduleOnce(
        [self](float) {
            if (auto exchange = ExchangeScene::scene()) {
                self->goToNextScene(exchange, false);
            }
        },
        kLeaveSeconds, "PesterScene::leave");
}

void PesterScene::closeButtonTapped(Ref*) {
    backToExchange();
}

void PesterScene::keyBackClicked() {
    // An open dialog takes the back key first. Closing the question or a failure message stays on
    // this screen, but closing the "nobody left" message also leaves, since the list is empty by
    // then.
    for (int tag : {kQuestionTag, kNobodyTag}) {
        if (auto* dialog = dynamic_cast<SingleButtonDialogScene*>(getChildByTag(tag))) {
            dialog->actionClosing();
            LayerUtill::setEnableChildLayers(this, true);
            if (tag == kNobodyTag) {
                backToExchange();
            }
            return;
        }
    }
    // While a request is loading the back key does nothing, so the player stays here until the
    // reply arrives.
    if (!LoadingLayer::isShowing()) {
        backToExchange();
    }
}
