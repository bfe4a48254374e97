/*
 * Counts the result of a round up on a wooden board, then lets the player go on. setLayers builds
 * the board with the counted figures at zero and the buttons hidden; the first onEnter schedules
 * startCounting, and from there a repeating timer drives countUp through the states in counter_:
 * score, bonus, experience, done. finishCounting stops that timer, starts the lightning and
 * releases the buttons and the header. The button callbacks refuse to act before counter_ is Done,
 * so every way out of the counting has to set it.
 */
#include "play/GameResultScene.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BadgeSprite.h"
#include "app/kit/BrowserLauncher.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/action/Actions.h"
#include "engine/base/Random.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "host/Settings.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "play/ItemSelectScene.h"
#include "play/OptionLayer.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"

#include <cstdio>

using namespace engine;

namespace {

constexpr const char* kCountKey = "GameResultScene::count";
constexpr const char* kLightningKey = "GameResultScene::lightning";
const Color3B kWordColour{50, 10, 10};
const Color3B kDoubledColour{220, 40, 20};
// The board's own coordinates (its lower left corner), 600 x 760.
const Vec2 kTitlePlace{300, 705};
const Vec2 kTotalPlace{300, 600};
// Words begin at this x and figures end at kCountX, which leaves a margin of 50 on either side of
// the 600 wide board.
constexpr float kWordX = 50;
constexpr float kCountX = 550;
constexpr float kMyScoreY = 500;
constexpr float kBonusY = 430;
constexpr float kBestY = 360;
const Vec2 kExpPanelPlace{380, 250};
const Vec2 kDogPlace{120, 250};
const Vec2 kEventBadgePlace{535, 640};
const Vec2 kPowerBadgePlace{545, 455};
constexpr float kButtonsY = 95;
// An offset from the board's middle, not a place on the board: it puts the first bolt at 500, 610.
const Vec2 kLightningStart{200, 230};

std::string grouped(long long value) {
    return StringUtil::intToCommaSeparateString(value);
}

std::string times(int value) {
    char text[32];
    // The two escaped bytes are the multiplication sign in UTF-8, so 12 is shown as a times sign
    // followed by 12. Sign, number and terminator need at most 14 bytes, well within the buffer.
    std::snprintf(text, sizeof text, "\xC3\x97%d", value);
    return text;
}

} // namespace

RefPtr<Scene> GameResultScene::scene() {
    GAISupport::GAIWrapper::sendView("GameResult");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<GameResultScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<GameResultScene> GameResultScene::create() {
    RefPtr<GameResultScene> screen = makeRef<GameResultScene>();
    return screen->init() ? screen : nullptr;
}

bool GameResultScene::init() {
    if (!initWithJingle(kJingle, kJingleSeconds)) {
        return false;
    }
    // Read before setLayers, which takes the scale and colour of the bonus row and the x2 badge
    // from it.
    doubledBonus_ = ResultModel::getInstance()->getIsDubbleLvBonas();
    setLayers();
    // The layers exist from setLayers on and stay disabled until onEnter enables them.
    LayerUtill::setEnableChildLayers(this, false);
    initPosition();
    return true;
}

void GameResultScene::onEnter() {
    GameResultComScene::onEnter();
    // A second run would schedule the counting again, and startCounting would then credit the
    // pearls of a level-up twice.
    if (entered_) {
        return;
    }
    entered_ = true;
    initAnimation();
    // The header is a child of this screen, so it has to be switched off after this call, not
    // before it.
    LayerUtill::setEnableChildLayers(this, true);
    // The header waits for the counting; the buttons are hidden until then.
    setHeaderEnabled(false);
    scheduleOnce([this](float) { startCounting(); }, kCountDelaySeconds, kCountKey);
    scheduleOnce([this](float) { checkPromotion(); }, kPromotionDelaySeconds, "GameResultScene::promotion");
}

void GameResultScene::setLayers() {
    ResultModel* result = ResultModel::getInstance();
    addCommonParts();

    header_ = Routes::createLayer("header");
    // The screen also works without a header; setHeaderEnabled makes the same test.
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

    // Lays out one line of the board. The word is anchored on its left and the figure on its
    // right, so a growing number spreads to the left and its last digit stays in place. The word's
    // label is returned for the bonus row, which restyles it.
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
    // A doubled bonus is shown larger and in red, and word and figure share the scale so that they
    // still match.
    const float bonusScale = doubledBonus_ ? 0.9f : 0.7f;
    bonusWord->setScale(bonusScale);
    bonusLabel_->setScale(bonusScale);
    if (doubledBonus_) {
        bonusWord->setColor(kDoubledColour);
        bonusLabel_->setColor(kDoubledColour);
    }
    // The best score stands there from the start and takes no part in the counting, so its label
    // is not kept in a field.
    row("WORD_BEST_SCORE", kBestY, number("Fnt_BrownNum.fnt", grouped(result->getScoreBest())));

    RefPtr<Sprite> expPanel = Sprite::create(LocalizedString::getLocaleImagePath("Background_GetBorn.png"));
    expPanel->setPosition(kExpPanelPlace);
    board_->addChild(expPanel);
    const Size panelSize = expPanel->getContentSize();
    RefPtr<Sprite> bone = Sprite::create("Icon_Born.png");
    bone->setScale(0.7f);
    bone->setPosition(Vec2(panelSize.width * 0.5f, panelSize.height / 2));
    expPanel->addChild(bone);
    expLabel_ = number("Fnt_BrownNum.fnt", times(0));
    // Anchored on its left, just beside the bone, so the number grows away from the icon.
    expLabel_->setAnchorPoint(Vec2(0, 0.5f));
    expLabel_->setPosition(Vec2(panelSize.width * 0.5f + 34, panelSize.height / 2));
    expPanel->addChild(expLabel_);

    const int eventPoint = result->getEventPoint();
    eventBadge_ =
        BadgeSprite::create(eventPoint >= kEventWinPoints ? "EventBadge_Win.png" : "EventBadge_Lose.png");
    eventBadge_->setString(std::to_string(eventPoint));
    // The badge is created in any case and hidden below 1 point, so eventBadge_ can be used
    // without a test for null.
    eventBadge_->setVisible(eventPoint >= 1);
    eventBadge_->setPosition(kEventBadgePlace);
    board_->addChild(eventBadge_);

    AudioEngineWrapper::sharedEngine()->playBackgroundMusic(kMainMusic, true);

    RefPtr<Sprite> dog = alternating("DogFever1.png", "DogFever2.png", 1.0f);
    dog->setScale(0.7f);
    dog->setPosition(kDogPlace);
    board_->addChild(dog);

    if (doubledBonus_) {
        RefPtr<Sprite> power = Sprite::create("PowerBadge_x2.png");
        power->setRotation(20);
        // The badge starts at scale 0 and so stays unseen for one second. It then grows to 0.7,
        // and EaseBackOut carries it a little past that size before it settles.
        power->setScale(0);
        power->setPosition(kPowerBadgePlace);
        power->runAction(
            Sequence::create({DelayTime::create(1.0f), EaseBackOut::create(ScaleTo::create(0.533f, 0.7f))}));
        board_->addChild(power, 5);
    }

    // If a level-up, best score or rank-up screen is still to come, a single button leads on to
    // it; otherwise the player may close or play again. The buttons that are not made stay null,
    // which showButtons allows for.
    const bool chainGoesOn = result->getIsLevelUp() || result->getIsBestScore() || result->getIsRankUp();
    std::vector<RefPtr<MenuItem>> items;
    if (chainGoesOn) {
        nextButton_ = button("Button_Close.png", "Button_Closeon.png",
                             makeSelector(this, &GameResultScene::btnNextCallback));
        nextButton_->setPosition(Vec2(300, kButtonsY));
        items.push_back(nextButton_);
    } else {
        closeButton_ = button("Button_Close.png", "Button_Closeon.png",
                              makeSelector(this, &GameResultScene::btnCloseCallback));
        closeButton_->setPosition(Vec2(140, kButtonsY));
        playButton_ = button("Button_Play.png", "Button_Playon.png",
                             makeSelector(this, &GameResultScene::btnPlayCallback));
        playButton_->setPosition(Vec2(380, kButtonsY));
        items.push_back(closeButton_);
        items.push_back(playButton_);
    }
    // Both hidden and disabled until showButtons undoes the two together.
    for (const RefPtr<MenuItem>& item : items) {
        item->setVisible(false);
        item->setEnabled(false);
    }
    buttons_ = Menu::createWithArray(items);
    buttons_->setPosition(Vec2(0, 0));
    board_->addChild(buttons_, 10);

    addOption();
}

std::vector<GameResultComScene::Place> GameResultScene::places() {
    // Portrait: the board fills the width below the header. Turned: smaller, right of the
    // header's left bars and below its milk bar.
    return {{board_.get(), Vec2(0, -50), Vec2(120, -50), 1.0f, 0.7f}};
}

void GameResultScene::setHeaderEnabled(bool enabled) {
    if (header_) {
        LayerUtill::setEnableChildLayers(header_.get(), enabled);
    }
}

// --- Counting --------------------------------------------------------------------------------------

void GameResultScene::startCounting() {
    ResultModel* result = ResultModel::getInstance();
    UserModel* user = UserModel::getInstance();
    // The pearls are added to the user model before the score is looked at, so a level-up is
    // credited even with a score of 0.
    if (result->getIsLevelUp()) {
        user->setPeal(user->getPeal() + result->getPearl());
    }
    // With nothing to count, the state goes straight to Done and the step timer is not started.
    // Buttons and header must be released here, since finishCounting will not run.
    if (result->getScore() < 1) {
        counter_ = Counter::Done;
        showButtons();
        setHeaderEnabled(true);
        return;
    }
    count_ = ScoreCountUp(result->getScore(), result->getBonusLvScore());
    // The state is set before the timer starts, so the first tick already finds a phase to work
    // on.
    counter_ = Counter::Score;
    schedule([this](float) { countUp(); }, kCountStepSeconds, "GameResultScene::step");
}

// Each tick runs one step of the current phase. A phase that finishes merely changes counter_, and
// the next one begins with the following tick.
void GameResultScene::countUp() {
    switch (counter_) {
    case Counter::Score:
        countScore();
        break;
    case Counter::Bonus:
        countBonus();
        break;
    case Counter::Experience:
        countExperience();
        break;
    case Counter::Waiting:
    case Counter::Done:
        // No work is left in these states, so a tick that still arrives ends the timer.
        unschedule("GameResultScene::step");
        break;
    }
}

void GameResultScene::showTotals() {
    totalLabel_->setString(grouped(count_.shownTotal()));
    scoreLabel_->setString(grouped(count_.shownScore()));
}

void GameResultScene::countScore() {
    // The same count_ carries on in countBonus, so the total keeps climbing from where the score
    // phase left it.
    count_.step();
    if (count_.scoreCounted()) {
        counter_ = Counter::Bonus;
    }
    // Drawn after the step, also on the tick that ends the phase, so the label is left at the last
    // value reached.
    showTotals();
}

void GameResultScene::countBonus() {
    count_.step();
    totalLabel_->setString(grouped(count_.shownTotal()));
    bonusLabel_->setString(grouped(count_.shownBonus()));
    if (count_.counted()) {
        counter_ = Counter::Experience;
    }
}

void GameResultScene::countExperience() {
    const int expGet = ResultModel::getInstance()->getExpGet();
    // A gain of 0 or less adds nothing, and a shownExp_ of 0 then already meets the test below, so
    // the phase ends on its first tick.
    if (expGet > 0 && shownExp_ < expGet) {
        // The step is worked out afresh from what is still missing, not from the whole gain.
        shownExp_ += ScoreCountUp::stepFor(expGet - shownExp_);
    }
    expLabel_->setString(times(shownExp_));
    if (shownExp_ >= expGet) {
        finishCounting();
    }
}

void GameResultScene::finishCounting() {
    // Set before the buttons appear, as their callbacks ignore taps in any other state.
    counter_ = Counter::Done;
    unschedule("GameResultScene::step");
    NotificationCenter::getInstance()->postNotification(kNoticeRefreshRankExp);
    // The first bolt is shown at once; the timer below replaces it at each interval with one at a
    // random place.
    placeLightning(kLightningStart);
    schedule(
        [this](float) {
            // Subtracting 200 centres the draw on the board's middle: 0 gives -200 and 400 gives
            // 200. In the same way y runs from -250 to 250.
            const float dx = static_cast<float>(Random::nextInt(401) - 200);
            const float dy = static_cast<float>(Random::nextInt(501) - 250);
            placeLightning(Vec2(dx, dy));
        },
        kLightningSeconds, kLightningKey);
    showButtons();
    setHeaderEnabled(true);
}

void GameResultScene::placeLightning(Vec2 offset) {
    // The previous bolt is taken away first, so there is one at a time and the emitters do not
    // pile up on the board.
    if (lightning_) {
        lightning_->removeFromParent();
    }
    lightning_ = particle("Icon_Lightning.plist");
    // lightning_ is null after a failed load, and the next call starts over from there.
    if (!lightning_) {
        return;
    }
    lightning_->setScale(2.0f);
    // Around the board's middle, on the board: the bolts stay on the panel wherever it stands
    // and at whatever size the turned layout gives it.
    if (board_) {
        // On the 600 x 760 board the middle is 300, 380, so the random offsets put the bolts
        // between 100 and 500 across and between 130 and 630 up.
        const Size board = board_->getContentSize();
        lightning_->setPosition(Vec2(board.width / 2, board.height / 2) + offset);
        board_->addChild(lightning_, 50);
        return;
    }
    // Without a board the same offset is taken from centre_, and the bolt hangs on the screen
    // itself.
    lightning_->setPosition(centre_ + offset);
    addChild(lightning_, 50);
}

void GameResultScene::showButtons() {
    // setLayers makes either the next button or the close and play pair, so some of these pointers
    // are null.
    for (MenuItem* item : {nextButton_.get(), closeButton_.get(), playButton_.get()}) {
        if (item) {
            item->setVisible(true);
            item->setEnabled(true);
        }
    }
}

// --- Promotion -------------------------------------------------------------------------------------

void GameResultScene::checkPromotion() {
    // Runs on its own timer from onEnter and does not wait for the counting, so the page may open
    // whatever state counter_ is in.
    if (!ResultModel::getInstance()->getPromotion()) {
        return;
    }
    char path[160];
    // The arguments go in as user id, locale code and platform number, and the conversions in
    // kPromotionPath have to follow that order. A path longer than 159 characters is cut off.
    std::snprintf(path, sizeof path, kPromotionPath, UserModel::getInstance()->getUid(),
                  LocalizedString::getLocaleCode().c_str(), static_cast<int>(Application::targetPlatform()));
    EngineExt::BrowserLauncher::showWebView(host::settings().serverBaseUrl + path, kPromotionViewShare);
}

// --- Buttons ---------------------------------------------------------------------------------------

void GameResultScene::btnNextCallback(Ref*) {
    if (counter_ != Counter::Done) {
        return;
    }
    // The next step is worked out from the result model when the screen has been left, not at the
    // time of the tap.
    leaveThen([this] { goToStep(nextStep(Step::Result, *ResultModel::getInstance())); });
}

void GameResultScene::btnCloseCallback(Ref*) {
    if (counter_ != Counter::Done) {
        return;
    }
    leaveThen([this] { goToStep(Step::Main); });
}

void GameResultScene::btnPlayCallback(Ref*) {
    // leaveThen is not called at once here, so a screen already on its way out has to be ruled out
    // explicitly.
    if (counter_ != Counter::Done || isLeaving()) {
        return;
    }
    // The item selection asks for the item list and opens once it is in; should the request fail,
    // its dialog shows over this screen, and once it is closed the player goes to the main screen.
    RefPtr<GameResultScene> self(this);
    // Both callbacks hold self, which keeps this screen alive until the request has been answered.
    // The tap is reported and the screen prepared for leaving in the first callback, so a failed
    // request leaves it usable.
    ItemSelectScene::requestAndOpen(
        [self] {
            GAISupport::GAIWrapper::sendEvent("move", "tap", "btnPlayCallback");
            self->preprocessNextScene();
        },
        [self] {
            // By the time the dialog is closed the screen may have been taken off its scene or be
            // leaving already; then there is nothing more to do.
            if (self->getParent() && !self->isLeaving()) {
                // The screen is captured as a plain pointer, so the callback handed to it does not
                // hold a reference to the screen itself.
                self->leaveThen([screen = self.get()] { screen->goToStep(Step::Main); });
            }
        });
}
