/*
 * Shows numbers during play in three separate layers: a running total, a popup that rises and
 * fades, and a combo label that hops. Each create() returns null when init() fails, and init()
 * builds the label that the other methods rely on. The total is kept as a number, and its text is
 * rebuilt from that number after each change. The popup is driven by update() and takes itself off
 * the screen, while the combo label leaves its timing to an action sequence.
 */
#include "puzzle/ScoreLayers.h"

#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "model/StringUtil.h"
#include "puzzle/KestInterpolation.h"
#include "puzzle/ScoreRules.h"

using engine::RefPtr;

RefPtr<ScoreBoardLayer> ScoreBoardLayer::create() {
    RefPtr<ScoreBoardLayer> layer(new ScoreBoardLayer());
    return layer->init() ? layer : nullptr;
}

bool ScoreBoardLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    windowSize_ = engine::Director::getInstance()->getWinSize();
    picture_ = engine::Sprite::createWithSpriteFrameName("Background_ScoreBoard.png");
    picture_->setScaleX(1.0f);
    picture_->setScaleY(0.8f);
    picture_->setAnchorPoint({0, 0});
    addChild(picture_.get(), 1);
    setContentSize(picture_->getContentSize());
    label_ =
        engine::Label::createWithBMFont("Fnt_BrownNum.fnt", "00000000", engine::TextHAlignment::Right, 256);
    label_->setString("0");
    label_->setPosition({162, 111});
    // The label is a child of the picture and inherits its 0.8 vertical scale; 1.25 cancels that,
    // since 0.8 * 1.25 = 1.
    label_->setScaleY(1.25f);
    picture_->addChild(label_.get(), 2);
    return true;
}

void ScoreBoardLayer::addScore(int count, int combo, bool fever) {
    // Three blocks at combo 2 in fever give 300 * 1.26 = 378, times 1.5 = 567, so 560 is added.
    score_ += static_cast<std::uint32_t>(tk::puzzle::scorePoints(count, combo, fever));
    updateScore();
}

void ScoreBoardLayer::setScore(std::uint32_t score) {
    score_ = score;
    updateScore();
}

void ScoreBoardLayer::updateScore() {
    label_->setString(StringUtil::intToCommaSeparateString(score_));
}

RefPtr<ScorePointLayer> ScorePointLayer::create() {
    RefPtr<ScorePointLayer> layer(new ScorePointLayer());
    return layer->init() ? layer : nullptr;
}

bool ScorePointLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setContentSize({200, 50});
    label_ = engine::Label::createWithBMFont("Fnt_Combo.fnt", "0");
    label_->setScale(0.7f);
    addChild(label_.get());
    return true;
}

void ScorePointLayer::setScoreWithStartAnimation(int value) {
    label_->setString(std::to_string(value));
    // The rise is measured from here, so the popup must be placed before this call; update()
    // overwrites later changes of y.
    startY_ = getPositionY();
    life_ = 0;
    label_->setOpacity(0);
    scheduleUpdate();
}

void ScorePointLayer::update(float dt) {
    // The age before this frame is used, so the first update draws the popup at age 0, fully
    // transparent.
    float t = life_;
    if (t < kRiseSeconds) {
        currentOpacity_ = t < kFadeInSeconds ? static_cast<std::uint8_t>(255.0f * t / kFadeInSeconds) : 255;
        setPositionY(KestInterpolation::backEaseOut(t, 0, kRiseSeconds, startY_, startY_ + 50));
    } else if (t < kLifeSeconds) {
        setPositionY(startY_ + 50);
        currentOpacity_ =
            static_cast<std::uint8_t>(KestInterpolation::linear(t, kRiseSeconds, kLifeSeconds, 255, 0));
    } else {
        // Removal may release the last reference to this layer, so the method returns without
        // touching its members again.
        unscheduleUpdate();
        removeFromParent();
        return;
    }
    label_->setOpacity(currentOpacity_);
    life_ += dt;
}

RefPtr<ComboLayer> ComboLayer::create() {
    RefPtr<ComboLayer> layer(new ComboLayer());
    return layer->init() ? layer : nullptr;
}

bool ComboLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    windowSize_ = engine::Director::getInstance()->getWinSize();
    label_ =
        engine::Label::createWithBMFont("Fnt_Combo.fnt", "ComboCombo", engine::TextHAlignment::Right, 256);
    label_->setScale(1.0f);
    label_->setVisible(false);
    home_ = label_->getPosition();
    addChild(label_.get(), 3);
    return true;
}

void ComboLayer::animation(int combo) {
    // The first step shows nothing, and the text counts from the second: combo 2 reads "1Combo".
    if (combo < 2) {
        return;
    }
    label_->setString(std::to_string(combo - 1) + "Combo");
    label_->setVisible(true);
    label_->runAction(engine::Sequence::create(
        {engine::Show::create(), engine::JumpTo::create(0.5f, home_, windowSize_.height * 0.03f, 1),
         engine::Hide::create(), engine::Place::create(home_)}));
}
