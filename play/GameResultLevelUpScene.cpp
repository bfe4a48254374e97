#include "play/GameResultLevelUpScene.h"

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
#include "model/UserModel.h"
#include "play/GameResultPostScene.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"

#include <cstdio>

using namespace engine;

namespace {

const Color3B kTextColour{50, 10, 10};
// The panel's own coordinates (560 x 500).
constexpr float kWordX = 40;
constexpr float kValueX = 520;

} // namespace

RefPtr<Scene> GameResultLevelUpScene::scene() {
    GAISupport::GAIWrapper::sendView("GameResult/LevelUp");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<GameResultLevelUpScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<GameResultLevelUpScene> GameResultLevelUpScene::create() {
    RefPtr<GameResultLevelUpScene> screen = makeRef<GameResultLevelUpScene>();
    return screen->init() ? screen : nullptr;
}

bool GameResultLevelUpScene::init() {
    if (!initWithJingle(kJingle, kJingleSeconds)) {
        return false;
    }
    setLayers();
    initPosition();
    return true;
}

void GameResultLevelUpScene::setLayers() {
    ResultModel* result = ResultModel::getInstance();
    addCommonParts();

    hero_ = Node::create();
    content_->addChild(hero_);
    RefPtr<Sprite> ring = Sprite::create("ring.png");
    ring->runAction(RepeatForever::create(RotateBy::create(6.0f, 360)));
    hero_->addChild(ring);
    RefPtr<Sprite> shadow = Sprite::create("LevelUp_Shadow.png");
    shadow->setPosition(Vec2(0, -100));
    hero_->addChild(shadow);
    RefPtr<Sprite> chara = Sprite::create("LevelUp_Chara.png");
    hero_->addChild(chara);
    levelLabel_ = number("Fnt_BrownNum.fnt", std::to_string(UserModel::getInstance()->getLv()));
    // The new level beside the ring, said to be one: "Lv" and the number side by side, clear of
    // the character's face.
    levelRow_ = Node::create();
    content_->addChild(levelRow_, 2);
    RefPtr<Label> lvWord = number("Fnt_BrownNum.fnt", "Lv");
    lvWord->setAnchorPoint(Vec2(0, 0.5f));
    lvWord->setPosition(Vec2(0, -4));
    levelRow_->addChild(lvWord);
    levelLabel_->setScale(1.4f);
    levelLabel_->setAnchorPoint(Vec2(0, 0.5f));
    levelLabel_->setPosition(Vec2(lvWord->getContentSize().width * lvWord->getScale() + 8, 0));
    levelRow_->addChild(levelLabel_);
    RefPtr<Sprite> icon = Sprite::create("Icon_LevelUp1.png");
    icon->setPosition(Vec2(0, 130));
    hero_->addChild(icon, 3);

    panel_ = Sprite::create("Background_HighScoreBoard.png");
    content_->addChild(panel_, 1);
    const Size panel = panel_->getContentSize();
    RefPtr<Sprite> title = Sprite::create(LocalizedString::getLocaleImagePath("Title_LevelUp.png"));
    title->setPosition(Vec2(panel.width / 2, panel.height - 50));
    panel_->addChild(title);

    auto word = [this](const std::string& key, float y) {
        RefPtr<Label> label = text(LocalizedString::getLocalizedString(key), "ArialRoundedMTBold", 32);
        label->setColor(kTextColour);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(kWordX, y));
        panel_->addChild(label);
    };
    word("WORD_SCORE_BONUS", 370);
    char bonus[48];
    std::snprintf(bonus, sizeof bonus, "+%2.0f%%", result->getBonusLvAfter());
    bonusLabel_ = number("Fnt_BrownNum.fnt", bonus);
    bonusLabel_->setAnchorPoint(Vec2(1, 0.5f));
    bonusLabel_->setPosition(Vec2(kValueX, 370));
    panel_->addChild(bonusLabel_);

    word("WORD_REWARD", 295);
    RefPtr<Sprite> pearl = Sprite::create("Icon_Pearl.png");
    pearl->setScale(0.6f);
    pearl->setPosition(Vec2(370, 295));
    panel_->addChild(pearl);
    char reward[32];
    std::snprintf(reward, sizeof reward, "\xC3\x97%d", result->getPearl());
    rewardLabel_ = number("Fnt_BrownNum.fnt", reward);
    rewardLabel_->setAnchorPoint(Vec2(1, 0.5f));
    rewardLabel_->setPosition(Vec2(kValueX, 295));
    panel_->addChild(rewardLabel_);

    RefPtr<Label> message =
        Label::createWithTTF(LocalizedString::getLocalizedString("MESSAGE_BRAG_LEVELUP"), "Thonburi", 30,
                             Size(500, 120), TextHAlignment::Center, TextVAlignment::Center);
    message->setColor(kTextColour);
    message->setPosition(Vec2(panel.width / 2, 180));
    panel_->addChild(message);

    closeButton_ = button("Button_Close.png", "Button_Closeon.png",
                          makeSelector(this, &GameResultLevelUpScene::btnCloseCallback));
    closeButton_->setPosition(Vec2(150, 60));
    sendButton_ = button("Button_Send.png", "Button_Send.png",
                         makeSelector(this, &GameResultLevelUpScene::btnSendCallback));
    sendButton_->setPosition(Vec2(385, 60));
    RefPtr<Menu> menu = Menu::create({closeButton_, sendButton_});
    menu->setPosition(Vec2(0, 0));
    panel_->addChild(menu, 5);

    addOption();
}

void GameResultLevelUpScene::onEnter() {
    GameResultComScene::onEnter();
    if (entered_) {
        return;
    }
    entered_ = true;
    initAnimation();
    // The sparkles come with the entry.
    for (const std::string& file :
         {LocalizedString::getLocaleImagePath("LevelUP_ballParticle.plist"),
          std::string("burstDiaParticle.plist"), std::string("stopDiaParticle.plist")}) {
        if (RefPtr<ParticleSystem> sparkles = particle(file)) {
            hero_->addChild(sparkles, 1);
        }
    }
}

std::vector<GameResultComScene::Place> GameResultLevelUpScene::places() {
    return {{hero_.get(), Vec2(0, 200), Vec2(-250, 10), 1.0f, 0.9f},
            // Portrait right of the ring's foot, turned under the ring.
            {levelRow_.get(), Vec2(170, 110), Vec2(-300, -155)},
            {panel_.get(), Vec2(0, -190), Vec2(190, -30), 1.0f, 0.9f}};
}

void GameResultLevelUpScene::btnCloseCallback(Ref*) {
    leaveThen([this] {
        const Step next = nextStep(Step::LevelUp, *ResultModel::getInstance());
        const char* label = next == Step::BestScore ? "btnOpenBestScoreFromLevelUp"
                            : next == Step::RankUp  ? "btnOpenRankUpFromLevelUp"
                                                    : "btnOpenMainFromLevelUp";
        GAISupport::GAIWrapper::sendEvent("move", "tap", label);
        goToStep(next);
    });
}

void GameResultLevelUpScene::btnSendCallback(Ref*) {
    if (isLeaving()) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenPostFromLevelUp");
    preprocessNextScene();
    NotificationCenter::getInstance()->removeObserver(this, kDidBecomeActive);
    Director::getInstance()->pushScene(
        GameResultPostScene::scene(kBragType, std::to_string(UserModel::getInstance()->getLv()), posted_));
    LayerUtill::setEnableChildLayers(this, true);
}
