/*
 * Holds what the brag screens of the result chain share: hero, panel, buttons, sparkles and the
 * two ways out. init lets the subclass build its content through setLayers, which is expected to
 * call addHero, addPanel and addButtons, as later methods use the nodes these create. Closing
 * moves on to the next step of the chain, while sending pushes the post screen on top and leaves
 * this one on the stack.
 */
#include "play/GameResultBragScene.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "play/GameResultPostScene.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"

using namespace engine;

namespace {

// A step as the tap events name it: "btnOpen<next>From<this>".
const char* tapName(GameResultComScene::Step step) {
    switch (step) {
    case GameResultComScene::Step::Result:
        return "Result";
    case GameResultComScene::Step::LevelUp:
        return "LevelUp";
    case GameResultComScene::Step::BestScore:
        return "BestScore";
    case GameResultComScene::Step::RankUp:
        return "RankUp";
    case GameResultComScene::Step::Main:
        return "Main";
    }
    return "Main";
}

} // namespace

bool GameResultBragScene::init() {
    if (!initWithJingle(kJingle, kJingleSeconds)) {
        return false;
    }
    // Comes before the positioning, because places() reports hero_ and panel_, which exist only
    // after this call.
    setLayers();
    initPosition();
    return true;
}

void GameResultBragScene::addHero(const std::string& shadow, RefPtr<Sprite> character, RefPtr<Sprite> icon) {
    hero_ = Node::create();
    content_->addChild(hero_);
    RefPtr<Sprite> ring = Sprite::create("ring.png");
    // One full turn every six seconds, without end.
    ring->runAction(RepeatForever::create(RotateBy::create(6.0f, 360)));
    hero_->addChild(ring);
    RefPtr<Sprite> shadowSprite = Sprite::create(shadow);
    shadowSprite->setPosition(Vec2(0, -100));
    hero_->addChild(shadowSprite);
    hero_->addChild(character);
    icon->setPosition(Vec2(0, 130));
    hero_->addChild(icon, 3);
}

Size GameResultBragScene::addPanel(const std::string& title) {
    panel_ = Sprite::create("Background_HighScoreBoard.png");
    content_->addChild(panel_, 1);
    const Size panel = panel_->getContentSize();
    RefPtr<Sprite> titleSprite = Sprite::create(LocalizedString::getLocaleImagePath(title));
    titleSprite->setPosition(Vec2(panel.width / 2, panel.height - 50));
    panel_->addChild(titleSprite);
    // The size is returned so that the subclass can place its own children in the panel's
    // coordinates.
    return panel;
}

void GameResultBragScene::addButtons() {
    closeButton_ = button("Button_Close.png", "Button_Closeon.png",
                          makeSelector(this, &GameResultBragScene::btnCloseCallback));
    closeButton_->setPosition(Vec2(150, 60));
    sendButton_ = button("Button_Send.png", "Button_Send.png",
                         makeSelector(this, &GameResultBragScene::btnSendCallback));
    sendButton_->setPosition(Vec2(385, 60));
    RefPtr<Menu> menu = Menu::create({closeButton_, sendButton_});
    // With the menu at the panel's origin, the button positions above are panel coordinates.
    menu->setPosition(Vec2(0, 0));
    panel_->addChild(menu, 5);

    addOption();
}

void GameResultBragScene::onEnter() {
    GameResultComScene::onEnter();
    // The scene is entered again when the post screen above it is popped. The flag keeps the
    // opening animation and the sparkles from being started a second time.
    if (entered_) {
        return;
    }
    entered_ = true;
    initAnimation();
    for (const std::string& file : sparkles()) {
        // A particle file that yields no system is skipped. The others go above the hero at z 1,
        // under the icon at z 3.
        if (RefPtr<ParticleSystem> sparkle = particle(file)) {
            hero_->addChild(sparkle, 1);
        }
    }
}

std::vector<GameResultComScene::Place> GameResultBragScene::places() {
    return {{hero_.get(), Vec2(0, 200), Vec2(-250, 10), 1.0f, 0.9f},
            {panel_.get(), Vec2(0, -190), Vec2(190, -30), 1.0f, 0.9f}};
}

void GameResultBragScene::btnCloseCallback(Ref*) {
    // The next step is worked out inside the callback, so event and destination agree. Going from
    // BestScore to RankUp, the event is "btnOpenRankUpFromBestScore".
    leaveThen([this] {
        const Step next = nextStep(step(), *ResultModel::getInstance());
        GAISupport::GAIWrapper::sendEvent("move", "tap",
                                          std::string("btnOpen") + tapName(next) + "From" + tapName(step()));
        goToStep(next);
    });
}

void GameResultBragScene::btnSendCallback(Ref*) {
    // A tap on send is ignored once the close button has started the departure, so the post screen
    // is not pushed over a screen that is going away.
    if (isLeaving()) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("move", "tap", std::string("btnOpenPostFrom") + tapName(step()));
    preprocessNextScene();
    // This screen stays alive under the post screen, so its observer would not go away by
    // destruction.
    NotificationCenter::getInstance()->removeObserver(this, kDidBecomeActive);
    Director::getInstance()->pushScene(GameResultPostScene::scene(bragType(), bragValue(), posted_));
    // The layers are enabled again here so that the screen responds when the player comes back to
    // it.
    LayerUtill::setEnableChildLayers(this, true);
}
