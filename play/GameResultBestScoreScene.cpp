#include "play/GameResultBestScoreScene.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "model/StringUtil.h"
#include "play/GameResultPostScene.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"

using namespace engine;

RefPtr<Scene> GameResultBestScoreScene::scene() {
    GAISupport::GAIWrapper::sendView("GameResult/BestScore");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<GameResultBestScoreScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<GameResultBestScoreScene> GameResultBestScoreScene::create() {
    RefPtr<GameResultBestScoreScene> screen = makeRef<GameResultBestScoreScene>();
    return screen->init() ? screen : nullptr;
}

bool GameResultBestScoreScene::init() {
    if (!initWithJingle(kJingle, kJingleSeconds)) {
        return false;
    }
    setLayers();
    initPosition();
    return true;
}

void GameResultBestScoreScene::setLayers() {
    addCommonParts();

    hero_ = Node::create();
    content_->addChild(hero_);
    RefPtr<Sprite> ring = Sprite::create("ring.png");
    ring->runAction(RepeatForever::create(RotateBy::create(6.0f, 360)));
    hero_->addChild(ring);
    RefPtr<Sprite> shadow = Sprite::create("BestScore_Shadow.png");
    shadow->setPosition(Vec2(0, -100));
    hero_->addChild(shadow);
    hero_->addChild(alternating("BestScore1_Chara.png", "BestScore2_Chara.png", 0.5f));
    RefPtr<Sprite> icon = alternating("Icon_BestScore1.png", "Icon_BestScore2.png", 0.5f);
    icon->setPosition(Vec2(0, 130));
    hero_->addChild(icon, 3);

    panel_ = Sprite::create("Background_HighScoreBoard.png");
    content_->addChild(panel_, 1);
    const Size panel = panel_->getContentSize();
    RefPtr<Sprite> title = Sprite::create(LocalizedString::getLocaleImagePath("Title_HighScore.png"));
    title->setPosition(Vec2(panel.width / 2, panel.height - 50));
    panel_->addChild(title);

    bestLabel_ = number("Fnt_NumDeco.fnt",
                        StringUtil::intToCommaSeparateString(ResultModel::getInstance()->getScoreBest()));
    bestLabel_->setPosition(Vec2(panel.width / 2, 340));
    panel_->addChild(bestLabel_);

    RefPtr<Label> message =
        Label::createWithTTF(LocalizedString::getLocalizedString("MESSAGE_BRAG_BESTSCORE"), "Thonburi", 32,
                             Size(500, 130), TextHAlignment::Center, TextVAlignment::Center);
    message->setColor(Color3B{255, 255, 255});
    message->enableOutline(Color4B{80, 40, 20, 255}, 2);
    message->setPosition(Vec2(panel.width / 2, 195));
    panel_->addChild(message);

    closeButton_ = button("Button_Close.png", "Button_Closeon.png",
                          makeSelector(this, &GameResultBestScoreScene::btnCloseCallback));
    closeButton_->setPosition(Vec2(150, 60));
    sendButton_ = button("Button_Send.png", "Button_Send.png",
                         makeSelector(this, &GameResultBestScoreScene::btnSendCallback));
    sendButton_->setPosition(Vec2(385, 60));
    RefPtr<Menu> menu = Menu::create({closeButton_, sendButton_});
    menu->setPosition(Vec2(0, 0));
    panel_->addChild(menu, 5);

    addOption();
}

void GameResultBestScoreScene::onEnter() {
    GameResultComScene::onEnter();
    if (entered_) {
        return;
    }
    entered_ = true;
    initAnimation();
    for (const char* file :
         {"stopDiaParticle.plist", "burstDiaParticle.plist", "BestScore_ballParticle.plist"}) {
        if (RefPtr<ParticleSystem> sparkles = particle(file)) {
            hero_->addChild(sparkles, 1);
        }
    }
}

std::vector<GameResultComScene::Place> GameResultBestScoreScene::places() {
    return {{hero_.get(), Vec2(0, 200), Vec2(-250, 10), 1.0f, 0.9f},
            {panel_.get(), Vec2(0, -190), Vec2(190, -30), 1.0f, 0.9f}};
}

void GameResultBestScoreScene::btnCloseCallback(Ref*) {
    leaveThen([this] {
        const Step next = nextStep(Step::BestScore, *ResultModel::getInstance());
        GAISupport::GAIWrapper::sendEvent(
            "move", "tap", next == Step::RankUp ? "btnOpenRankUpFromBestScore" : "btnOpenMainFromBestScore");
        goToStep(next);
    });
}

void GameResultBestScoreScene::btnSendCallback(Ref*) {
    if (isLeaving()) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenPostFromBestScore");
    preprocessNextScene();
    NotificationCenter::getInstance()->removeObserver(this, kDidBecomeActive);
    Director::getInstance()->pushScene(GameResultPostScene::scene(
        kBragType, std::to_string(ResultModel::getInstance()->getScoreBest()), posted_));
    LayerUtill::setEnableChildLayers(this, true);
}
