/*
 * Supplies the best-score variant of the brag screen: its pictures, the score label, the message,
 * and the value and particle files the base class asks for. The static scene method reports the
 * view and wraps the screen in a scene; the base's init calls setLayers, and its buttons and first
 * entry use the other overrides.
 */
#include "play/GameResultBestScoreScene.h"

#include "app/kit/LocalizedString.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "model/StringUtil.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"

using namespace engine;

RefPtr<Scene> GameResultBestScoreScene::scene() {
    GAISupport::GAIWrapper::sendView("GameResult/BestScore");
    RefPtr<Scene> scene = Scene::create();
    // If the screen cannot be initialised, the caller still gets a scene, only an empty one.
    if (RefPtr<GameResultBestScoreScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<GameResultBestScoreScene> GameResultBestScoreScene::create() {
    RefPtr<GameResultBestScoreScene> screen = makeRef<GameResultBestScoreScene>();
    return screen->init() ? screen : nullptr;
}

void GameResultBestScoreScene::setLayers() {
    addCommonParts();
    addHero("BestScore_Shadow.png", alternating("BestScore1_Chara.png", "BestScore2_Chara.png", 0.5f),
            alternating("Icon_BestScore1.png", "Icon_BestScore2.png", 0.5f));
    // Has to precede the label, the message and addButtons, which all attach to the panel created
    // here.
    const Size panel = addPanel("Title_HighScore.png");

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

    addButtons();
}

std::string GameResultBestScoreScene::bragValue() const {
    // Plain digits, unlike the formatted label: a score of 1234567 is passed on as "1234567".
    return std::to_string(ResultModel::getInstance()->getScoreBest());
}

std::vector<std::string> GameResultBestScoreScene::sparkles() const {
    return {"stopDiaParticle.plist", "burstDiaParticle.plist", "BestScore_ballParticle.plist"};
}
