/*
 * Shows a finished versus round by counting its score and level bonus up into the total. init()
 * copies the figures from ResultModel and builds the board with its input switched off; the first
 * onEnter() starts the animation and, after a short delay, the count. A ScoreCountUp holds the
 * running figures, a timer advances it and finishCount() reveals the close button, which leads to
 * VsGameResultStatusScene. ResultModel therefore has to be filled before scene() is called.
 */
#include "versus/VsGameResultScene.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "model/StringUtil.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"
#include "versus/VsGameResultStatusScene.h"

using namespace engine;

namespace {

// Used to start and to stop the counting timer; both calls must use the same key or the count
// would go on ticking.
constexpr const char* kCountKey = "VsGameResultScene::count";
const Color3B kWordColour{50, 10, 10};
const Color3B kDoubledColour{220, 40, 20};
// The board's own coordinates (its lower left corner), 600 x 760.
const Vec2 kTitlePlace{300, 705};
const Vec2 kTotalPlace{300, 590};
// Words start at x 50 and counts end at x 550, which leaves a margin of 50 on both sides of the
// 600 wide board. The counts are anchored at their right edge, so they grow to the left as digits
// are added.
constexpr float kWordX = 50;
constexpr float kCountX = 550;
constexpr float kMyScoreY = 480;
constexpr float kBonusY = 400;
const Vec2 kPowerBadgePlace{545, 430};
const Vec2 kDogPlace{150, 240};
const Vec2 kBestPlace{430, 250};
constexpr float kButtonsY = 95;

std::string grouped(int value) {
    return StringUtil::intToCommaSeparateString(value);
}

} // namespace

RefPtr<Scene> VsGameResultScene::scene() {
    GAISupport::GAIWrapper::sendView("VS/ItemSelect");
    RefPtr<Scene> scene = Scene::create();
    // If init() fails, the caller still gets a scene, but an empty one.
    if (RefPtr<VsGameResultScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<VsGameResultScene> VsGameResultScene::create() {
    RefPtr<VsGameResultScene> screen = makeRef<VsGameResultScene>();
    return screen->init() ? screen : nullptr;
}

bool VsGameResultScene::init() {
    if (!initWithJingle(kJingle, kJingleSeconds)) {
        return false;
    }
    ResultModel* result = ResultModel::getInstance();
    // The score and the bonus are kept apart because each has its own row below the total.
    count_ = ScoreCountUp(result->getScore(), result->getBonusLvScore());
    doubledBonus_ = result->getIsDubbleLvBonas();
    bestScore_ = result->getIsBestScore();

    addCommonParts();
    header_ = Routes::createLayer("header");
    // The header is optional: without a layer from the route, header_ stays null and
    // setHeaderEnabled() does nothing.
    if (header_) {
        addChild(header_, kHeaderZ);
    }
    board_ = Sprite::create("Background_WoodSheetOn.png");
    content_->addChild(board_);
    RefPtr<Sprite> title = Sprite::create(LocalizedString::getLocaleImagePath("Title_GameResult.png"));
    title->setPosition(kTitlePlace);
    board_->addChild(title);
    totalLabel_ = number("Fnt_NumDeco.fnt", "0");
    totalLabel_->setPosition(kTotalPlace);
    board_->addChild(totalLabel_);
    // Puts a word and its count on one line of the board and returns the word's label, so that the
    // bonus row can be recoloured afterwards.
    auto row = [this](const std::string& word, float y, RefPtr<Label> count) {
        RefPtr<Label> label = text(LocalizedString::getLocalizedString(word), "ArialRoundedMTBold", 32);
        label->setColor(kWordColour);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(kWordX, y));
        board_->addChild(label);
        count->setAnchorPoint(Vec2(1, 0.5f));
        count->setPosition(Vec2(kCountX, y));
        board_->addChild(count);
        return label;
    };
    scoreLabel_ = number("Fnt_BrownNum.fnt", "0");
    row("WORD_MY_SCORE", kMyScoreY, scoreLabel_);
    bonusLabel_ = number("Fnt_BrownNum.fnt", "0");
    RefPtr<Label> bonusWord = row("WORD_LEVEL_BONUS", kBonusY, bonusLabel_);
    // Only the look changes here. The bonus is not multiplied, since the count uses the figure
    // ResultModel already holds.
    if (doubledBonus_) {
        bonusWord->setColor(kDoubledColour);
        bonusLabel_->setColor(kDoubledColour);
        RefPtr<Sprite> power = Sprite::create("PowerBadge_x2.png");
        power->setRotation(20);
        power->setScale(0.6f);
        power->setPosition(kPowerBadgePlace);
        board_->addChild(power, 5);
    }
    RefPtr<Sprite> dog = alternating("DogFever1.png", "DogFever2.png", 1.0f);
    dog->setScale(0.7f);
    dog->setPosition(kDogPlace);
    board_->addChild(dog);
    if (bestScore_) {
        RefPtr<Sprite> ring = Sprite::create("ring.png");
        ring->setPosition(kBestPlace);
        ring->runAction(RepeatForever::create(RotateBy::create(4, 360)));
        board_->addChild(ring, 3);
        RefPtr<Sprite> best = Sprite::create(LocalizedString::getLocaleImagePath("Icon_BestScore1.png"));
        best->setPosition(kBestPlace);
        // Invisible at scale 0 at first: it waits 0.5 seconds, then grows to 0.8 in 0.4 seconds,
        // so it is in place after 0.9 seconds.
        best->setScale(0);
        best->runAction(
            Sequence::create({DelayTime::create(0.5f), EaseBackOut::create(ScaleTo::create(0.4f, 0.8f))}));
        board_->addChild(best, 4);
        for (const char* file :
             {"stopDiaParticle.plist", "burstDiaParticle.plist", "BestScore_ballParticle.plist"}) {
            // A particle effect that can't be created is left out without affecting the others.
            if (RefPtr<ParticleSystem> particles = particle(file)) {
                particles->setPosition(kBestPlace);
                board_->addChild(particles, 5);
            }
        }
    }
    closeButton_ = button("Button_Close.png", "Button_Closeon.png",
                          makeSelector(this, &VsGameResultScene::btnCloseCallback));
    closeButton_->setPosition(Vec2(300, kButtonsY));
    // Hidden and disabled until finishCount(), so the player can't leave in the middle of the
    // count.
    closeButton_->setVisible(false);
    closeButton_->setEnabled(false);
    buttons_ = Menu::createWithArray({closeButton_});
    // With the menu at the board's origin, the button's position is in the board's own
    // coordinates.
    buttons_->setPosition(Vec2(0, 0));
    board_->addChild(buttons_, 10);
    addOption();
    AudioEngineWrapper::sharedEngine()->playBackgroundMusic(kVersusMusic, true);
    // Comes after the children are added so that it reaches them all; onEnter() switches them on
    // again.
    LayerUtill::setEnableChildLayers(this, false);
    initPosition();
    return true;
}

std::vector<GameResultComScene::Place> VsGameResultScene::places() {
    return {{board_.get(), Vec2(0, -50), Vec2(0, -38), 1.0f, 0.72f}};
}

void VsGameResultScene::onEnter() {
    GameResultComScene::onEnter();
    // onEnter() runs again whenever the scene comes back to the front, and the count must not
    // start a second time.
    if (entered_) {
        return;
    }
    entered_ = true;
    initAnimation();
    LayerUtill::setEnableChildLayers(this, true);
    // The line above switched on every child layer, the header included, so the header is switched
    // off again after it and waits for finishCount().
    setHeaderEnabled(false);
    scheduleOnce([this](float) { startCounting(); }, kCountDelaySeconds, "VsGameResultScene::start");
}

void VsGameResultScene::startCounting() {
    if (count_.scoreCounted()) {
        // No score to count: the figures stand as they are.
        count_.finish();
        refreshLabels();
        finishCount();
        return;
    }
    // Ticks 30 times a second until countStep() removes the timer.
    schedule([this](float dt) { countStep(dt); }, kCountStepSeconds, kCountKey);
}

void VsGameResultScene::countStep(float) {
    // When step() reports that nothing is left, the labels keep the figures of the step before.
    if (!count_.step()) {
        unschedule(kCountKey);
        finishCount();
        return;
    }
    refreshLabels();
}

void VsGameResultScene::refreshLabels() {
    totalLabel_->setString(grouped(count_.shownTotal()));
    scoreLabel_->setString(grouped(count_.shownScore()));
    bonusLabel_->setString(grouped(count_.shownBonus()));
}

void VsGameResultScene::finishCount() {
    // A second run would replace the lightning and its timer, so only the first call has an
    // effect.
    if (countFinished_) {
        return;
    }
    countFinished_ = true;
    auto lightning = [this] {
        // Tag 77 marks the current bolt. Removing it first keeps a single bolt on the board
        // although a new one is added every 3 seconds.
        board_->removeChildByTag(77);
        if (RefPtr<ParticleSystem> bolt = particle("Icon_Lightning.plist")) {
            bolt->setScale(2);
            bolt->setPosition(Vec2(300, 300));
            board_->addChild(bolt, 6, 77);
        }
    };
    lightning();
    schedule([lightning](float) { lightning(); }, 3.0f, "VsGameResultScene::lightning");
    closeButton_->setVisible(true);
    closeButton_->setEnabled(true);
    setHeaderEnabled(true);
}

void VsGameResultScene::setHeaderEnabled(bool enabled) {
    if (header_) {
        LayerUtill::setEnableChildLayers(header_.get(), enabled);
    }
}

void VsGameResultScene::btnCloseCallback(Ref*) {
    // The next scene is created inside the function, so it is built when leaveThen() runs it and
    // not at the tap.
    leaveThen([] { Director::getInstance()->replaceScene(VsGameResultStatusScene::scene()); });
}
