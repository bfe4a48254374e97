/*
 * Builds the level-up screen and supplies what its base asks for: the figure to brag about, the
 * sparkles and the extra place for the level row. setLayers reads the level from UserModel and the
 * bonus and pearls from ResultModel once, so both have to hold the new values before the screen is
 * built.
 */
#include "play/GameResultLevelUpScene.h"

#include "app/kit/LocalizedString.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "model/UserModel.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"

#include <cstdio>

using namespace engine;

namespace {

const Color3B kTextColour{50, 10, 10};
// The panel's own coordinates (560 x 500).
constexpr float kWordX = 40;
// Words start at 40 and values end at 520, which leaves a margin of 40 on both sides of the panel.
constexpr float kValueX = 520;

} // namespace

RefPtr<Scene> GameResultLevelUpScene::scene() {
    GAISupport::GAIWrapper::sendView("GameResult/LevelUp");
    RefPtr<Scene> scene = Scene::create();
    // If the screen can't be made, the scene is still returned, just empty.
    if (RefPtr<GameResultLevelUpScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<GameResultLevelUpScene> GameResultLevelUpScene::create() {
    RefPtr<GameResultLevelUpScene> screen = makeRef<GameResultLevelUpScene>();
    return screen->init() ? screen : nullptr;
}

void GameResultLevelUpScene::setLayers() {
    ResultModel* result = ResultModel::getInstance();
    // Comes first because it creates content_, to which the level row is added.
    addCommonParts();

    addHero("LevelUp_Shadow.png", Sprite::create("LevelUp_Chara.png"), Sprite::create("Icon_LevelUp1.png"));
    levelLabel_ = number("Fnt_BrownNum.fnt", std::to_string(UserModel::getInstance()->getLv()));
    // The new level beside the ring, said to be one: "Lv" and the number side by side, clear of
    // the character's face.
    levelRow_ = Node::create();
    // The word and the number hang on one node, so places() moves them together.
    content_->addChild(levelRow_, 2);
    RefPtr<Label> lvWord = number("Fnt_BrownNum.fnt", "Lv");
    lvWord->setAnchorPoint(Vec2(0, 0.5f));
    lvWord->setPosition(Vec2(0, -4));
    levelRow_->addChild(lvWord);
    levelLabel_->setScale(1.4f);
    levelLabel_->setAnchorPoint(Vec2(0, 0.5f));
    // Starts the number 8 units after the word's right edge: a word 50 wide at scale 1 puts it at
    // 58.
    levelLabel_->setPosition(Vec2(lvWord->getContentSize().width * lvWord->getScale() + 8, 0));
    levelRow_->addChild(levelLabel_);

    // panel_ has to exist before the helper and the labels below add to it.
    const Size panel = addPanel("Title_LevelUp.png");

    auto word = [this](const std::string& key, float y) {
        RefPtr<Label> label = text(LocalizedString::getLocalizedString(key), "ArialRoundedMTBold", 32);
        label->setColor(kTextColour);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(kWordX, y));
        panel_->addChild(label);
    };
    word("WORD_SCORE_BONUS", 370);
    char bonus[48];
    // Rounds to a whole number padded to two places: 12 gives "+12%" and 5 gives "+ 5%".
    std::snprintf(bonus, sizeof bonus, "+%2.0f%%", result->getBonusLvAfter());
    bonusLabel_ = number("Fnt_BrownNum.fnt", bonus);
    // Anchored at its right edge, so a longer figure grows to the left and stays inside the panel.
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

    addButtons();
}

// The same level that levelLabel_ shows; for type "1" the brag screen puts the value into its
// timeline text.
std::string GameResultLevelUpScene::bragValue() const {
    return std::to_string(UserModel::getInstance()->getLv());
}

std::vector<std::string> GameResultLevelUpScene::sparkles() const {
    return {LocalizedString::getLocaleImagePath("LevelUP_ballParticle.plist"), "burstDiaParticle.plist",
            "stopDiaParticle.plist"};
}

std::vector<GameResultComScene::Place> GameResultLevelUpScene::places() {
    // Starts from the base's list, so the parts it places keep their layout; the row gives no
    // scales and gets 1 in both orientations.
    std::vector<Place> parts = GameResultBragScene::places();
    // Portrait right of the ring's foot, turned under the ring.
    parts.push_back({levelRow_.get(), Vec2(170, 110), Vec2(-300, -155)});
    return parts;
}
