/*
 * Runs one single play or versus round: opening logos, clock, board, time stop, extension offer,
 * pause and hand-over to the save. update chooses its work by state_; Paused does none, and
 * savedState_ holds the state to return to. The screen sets flags on the board, such as timeUp and
 * timeStopRequested, and the board, which has this screen as its owner, calls back for scores,
 * fever, time stop and the ending. Play time is measured in real time from clockReference_, so the
 * ways back into play set that reference anew before the clock runs again.
 */
#include "play/GameScene2.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "play/ExtraTimeDialog.h"
#include "play/GameSaver.h"
#include "play/ItemSelectScene.h"
#include "play/PauseDialogLayer.h"
#include "play/PlayPictures.h"
#include "play/RareItemModel.h"
#include "play/SleepData.h"
#include "puzzle/KestInterpolation.h"
#include "puzzle/PuzzleBoardLayer.h"
#include "puzzle/ScoreLayers.h"
#include "puzzle/ScoreRules.h"
#include "puzzle/SplineEffect.h"
#include "services/GAIWrapper.h"

using namespace engine;
using tk::puzzle::BoardState;

namespace {

// Drawing order within this layer, back to front. The warning glow lies over the board and its
// buttons, the logos over the glow and the score popups over the logos. The shop question has the
// highest value because it is laid over the extension offer.
constexpr int kBackgroundZ = -10;
constexpr int kBoardBackdropZ = 0;
constexpr int kBoardZ = 1;
constexpr int kFeverTrailZ = 2;
constexpr int kGaugeZ = 5;
constexpr int kScoreBoardZ = 6;
constexpr int kComboZ = 7;
constexpr int kDogZ = 8;
constexpr int kButtonZ = 10;
constexpr int kWarningZ = 50;
constexpr int kLogoZ = 1000;
constexpr int kPopupZ = 100000;
constexpr int kShortPearlDialogZ = 1000000;

constexpr float kFeverDogSeconds = 0.3f;
constexpr float kTimeupDogSeconds = 0.5f;
constexpr float kTimeStopDogSeconds = 0.5f;
constexpr float kBlinkSeconds = 0.5f;
constexpr float kSplineSeconds = 0.5f;
constexpr float kArrowSeconds = 0.2f;
constexpr float kLandscapeItemSeconds = 0.1f;
// The gradients start at this opacity and blink between it and 255.
constexpr std::uint8_t kWarningOpacity = 150;

// The refill of the clock after the extension was bought.
constexpr float kRefillBarSeconds = 0.433f;
// The glow starts while the bar is still filling and fades after it: 0.33 + 0.1 + 0.567 gives
// about one second, which is how long the whole refill takes.
constexpr float kRefillGlowAt = 0.33f;
constexpr float kGlowInSeconds = 0.1f;
constexpr float kGlowOutSeconds = 0.567f;
constexpr float kStreakGrowSeconds = 0.233f;
constexpr float kStreakShrinkSeconds = 0.433f;
// The three steps are the glow placed, the bar full and the glow faded. Play goes on only when all
// have been counted.
constexpr int kRefillSteps = 3;

// Tints for the background during fever and time stop; 120 of 255 shows it at a little under half
// brightness.
const Color3B kDimmed{120, 120, 120};
const Color3B kUndimmed{255, 255, 255};

// The save and the sleep data of the play flow, unless a test put its own in their place.
void saveThroughGameSaver(GameScene2& screen, const PlayOutcome& outcome) {
    GameSaver::saveGameResult(&screen, outcome);
}

// This holder and the two below are shared by all play screens, not kept for one, so a handler set
// once serves later plays too.
GameScene2::SaveHandler& saveHandler() {
    static GameScene2::SaveHandler handler = saveThroughGameSaver;
    return handler;
}
GameScene2::SleepWriter& sleepWriter() {
    static GameScene2::SleepWriter writer = SleepData::write;
    return writer;
}
std::function<void()>& sleepClearer() {
    static std::function<void()> clearer = SleepData::clearOnContinue;
    return clearer;
}

std::string localized(const std::string& file) {
    return LocalizedString::getLocaleImagePath(file);
}

AudioEngineWrapper* sound() {
    return AudioEngineWrapper::sharedEngine();
}

// A button made of two pictures (frames of the play's sheets, or files).
RefPtr<MenuItemSprite> pictureItem(const std::string& normal, const std::string& pressed,
                                   std::function<void(Ref*)> callback) {
    return MenuItemSprite::create(play_pictures::sprite(normal), play_pictures::sprite(pressed),
                                  [callback](Ref* sender) { callback(sender); });
}

// A bar (anchored at its left end) in a holder at the left end of its frame. The bar's own
// horizontal scale runs from 0 to `fullScale` as the rules say; the holder makes that full scale
// as wide as the frame, whatever the pictures' widths.
RefPtr<Node> fittedBar(Sprite* bar, const Sprite& frame, float fullScale) {
    // For a frame 400 wide, a bar 200 wide and a full scale of 0.5 the holder gets 400 / (200 *
    // 0.5) = 4. The bar at 0.5 then shows 400 wide, and at 0.25 it shows 200.
    RefPtr<Node> holder = Node::create();
    float frameWidth = frame.getContentSize().width;
    float barWidth = bar->getContentSize().width;
    // Half the frame's width to the left is its left end, because the frame is centred on the
    // group's origin.
    holder->setPosition(-frameWidth / 2, 0);
    // Without a width or a full scale the division has no meaning, and the holder keeps its scale
    // of 1.
    if (barWidth > 0 && fullScale > 0) {
        holder->setScaleX(frameWidth / (barWidth * fullScale));
    }
    holder->addChild(bar);
    return holder;
}

} // namespace

// --- Creation and layout --------------------------------------------------------------------

void GameScene2::setSaveHandler(SaveHandler handler) {
    // An empty handler brings the default back, so saveHandler never holds one that cannot be
    // called.
    saveHandler() = handler ? std::move(handler) : SaveHandler(saveThroughGameSaver);
}

void GameScene2::setSleepDataHandlers(SleepWriter write, std::function<void()> clear) {
    sleepWriter() = write ? std::move(write) : SleepWriter(SleepData::write);
    sleepClearer() = clear ? std::move(clear) : std::function<void()>(SleepData::clearOnContinue);
}

RefPtr<Scene> GameScene2::createScene(const PlaySetup& setup) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<GameScene2> screen = create(setup);
    // Either failure gives null, and the page view is reported only for a screen that was really
    // built.
    if (!scene || !screen) {
        return nullptr;
    }
    scene->addChild(screen.get());
    GAISupport::GAIWrapper::sendView("Game");
    return scene;
}

RefPtr<GameScene2> GameScene2::create(const PlaySetup& setup) {
    RefPtr<GameScene2> screen(new GameScene2());
    return screen->initWithSetup(setup) ? screen : nullptr;
}

// The observers capture this object by plain pointer, so they must be gone before it is.
// peekInstance may give null, and then there is nothing to take off.
GameScene2::~GameScene2() {
    if (NotificationCenter* center = NotificationCenter::peekInstance()) {
        center->removeObserver(this, kDidEnterBackground);
        center->removeObserver(this, kPowerKeyLongPress);
    }
}

bool GameScene2::initWithSetup(const PlaySetup& setup) {
    if (!AndroidLayer::init()) {
        return false;
    }
    setup_ = setup;
    sound()->preloadBackgroundMusic("BG_2_loop.mp3");
    window_ = Director::getInstance()->getWinSize();
    centre_ = {window_.width / 2, window_.height / 2};
    // Needed before makeParts, which reads the items to choose the first seconds text, the
    // stop-watch parts and the board's setup.
    usedItem_ = setup_.usedItem();
    setUsedItem(&usedItem_);
    makeParts();
    // makeParts has no return value; a missing board layer is how it tells that it stopped early.
    if (!boardLayer_) {
        return false;
    }

    setTouchEnabled(true);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setKeypadEnabled(true);
    blinkTime_ = 0;
    splineTime_ = 0;
    // Must come after makeParts, since it works out the bar's step from the bar's current full
    // scale.
    initialTimeValue();
    timeOver_ = false;
    happyLogoShown_ = false;
    feverOn_ = false;
    warningOn_ = false;
    // The clock stands still in this state; it starts in startGame, at the end of the logo chain
    // begun by showReadyLogo.
    state_ = PlayState::Ready;

    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(
        this, [this](Ref* object) { didEnterBackground(object); }, kDidEnterBackground);
    center->addObserver(
        this, [this](Ref* object) { powerKeyLongPress(object); }, kPowerKeyLongPress);

    initPosition();
    showReadyLogo();
    sound()->playBackgroundMusic("BGM_Puzzle.mp3", true);
    scheduleUpdate();
    UserModel* user = UserModel::getInstance();
    // The terms are read once for the whole play, so the offer, the pearl check and the saved
    // outcome use the same cost even if the user model changes meanwhile.
    extensionSeconds_ = user->getExtendTime();
    extensionCost_ = user->getExtendCost();
    return true;
}

// The record is rebuilt from the play's item lists: unknown ids are ignored, and "r3" is only
// ever set by buying the extension during the play.
void GameScene2::setUsedItem(tk::puzzle::_UsedItem* items) {
    *items = setup_.usedItem();
    items->r3 = 0;
}

// Every part is made once here; layout() places them for the orientation.
void GameScene2::makeParts() {
    const bool versus = setup_.versus;
    TextureCache* textures = TextureCache::getInstance();
    // Both orientations are loaded now, so that turning the device only swaps the texture. layout
    // falls back to the file name when one of these is null.
    backgroundPortrait_ = textures->addImage(versus ? "Background_Battle.png" : "Background_Base.png");
    backgroundLandscape_ = textures->addImage(versus ? "Background_Battle-LS.png" : "Background_Base-LS.png");
    background_ = Sprite::create();
    addChild(background_, kBackgroundZ);

    // The first pair spans the window's width and the second its height. They are made but not
    // added; showFeverTrails puts up the pair that fits the orientation.
    feverTrails_[0] = SplineEffect::create(0, window_.width);
    feverTrails_[1] = SplineEffect::create(0, window_.width);
    feverTrails_[2] = SplineEffect::create(1, window_.height);
    feverTrails_[3] = SplineEffect::create(1, window_.height);

    const Color4B red{255, 0, 0, kWarningOpacity};
    const Color4B clear{255, 0, 0, 0};
    // Top: opaque at the upper edge; bottom: the same turned, opaque at the lower edge.
    warningGradients_[0] = LayerGradient::create(red, clear, Vec2(0, -1));
    warningGradients_[1] = LayerGradient::create(red, clear, Vec2(0, 1));
    for (auto& gradient : warningGradients_) {
        gradient->setVisible(false);
        addChild(gradient, kWarningZ);
    }

    // The time bar: back, the bar anchored at its left end, front and the seconds label, in one
    // group that the layout places and scales.
    timeBarBack_ = play_pictures::sprite("Bar_TimeBack.png");
    timeBar_ = play_pictures::sprite("Bar_Time.png");
    // Anchored at the left end, so a smaller horizontal scale takes the bar away from the right.
    timeBar_->setAnchorPoint({0, 0.5f});
    timeBar_->setScaleX(kTimeBarFullScale);
    timeBarFront_ = play_pictures::sprite("Bar_TimeFront.png");
    timeLabel_ = Label::createWithBMFont("Fnt_BrownNum.fnt", usedItem_.n3 ? "70" : "60");
    timeGroup_ = Node::create();
    timeGroup_->addChild(timeBarBack_, 0);
    timeGroup_->addChild(fittedBar(timeBar_, *timeBarBack_, kTimeBarFullScale), 1);
    timeGroup_->addChild(timeBarFront_, 2);
    timeGroup_->addChild(timeLabel_, 3);
    addChild(timeGroup_, kGaugeZ);

    // Without r2 these buttons, the arrow and the time-stop dog stay null, and the rest of the
    // code must keep testing for that.
    if (usedItem_.r2) {
        makeStopWatchButtons();
    }
    readyLogo_ = goLogo_ = timeupLogo_ = happyLogo_ = nullptr;
    stopWatchUsed_ = happyLogoShown_ = refilling_ = false;
    refillTime_ = 0;
    refillStepsDone_ = 0;

    feverDog_ = play_pictures::sprite("DogFever1.png");
    timeupDog_ = play_pictures::sprite("DogTimeup1.png");
    for (Sprite* dog : {feverDog_.get(), timeupDog_.get()}) {
        dog->setVisible(false);
        addChild(dog, kDogZ);
    }
    if (usedItem_.r2) {
        timeStopDog_ = play_pictures::sprite("DogFever1.png");
        timeStopDog_->setVisible(false);
        addChild(timeStopDog_, kDogZ);
        timeStopLabel_ = Label::createWithBMFont("Fnt_NumDeco.fnt", "10");
        timeStopLabel_->setScale(1.25f);
        timeStopLabel_->setVisible(false);
        Size dog = timeStopDog_->getContentSize();
        // The label is a child of the dog, so this position is in the dog's own units and the
        // label moves, scales and hides with it.
        timeStopLabel_->setPosition(dog.width / 2, dog.height * 0.15f);
        timeStopDog_->addChild(timeStopLabel_, 1);
    }

    comboFrame_ = play_pictures::sprite("pazzle_Bar_ComboFront.png");
    comboBar_ = play_pictures::sprite("Bar_Combo.png");
    comboBar_->setAnchorPoint({0, 0.5f});
    comboBar_->setScaleX(comboGauge_.scale);
    comboCover_ = play_pictures::sprite("pazzle_Bar_ComboFrontCover1.png");
    comboGroup_ = Node::create();
    comboGroup_->addChild(comboFrame_, 0);
    comboGroup_->addChild(fittedBar(comboBar_, *comboFrame_, tk::puzzle::ComboGauge::kFullWidth), 1);
    comboGroup_->addChild(comboCover_, 2);
    addChild(comboGroup_, kGaugeZ);

    pauseItem_ = MenuItemImageWithTapSE::create(localized("Button_Stop.png"), localized("Button_Stopon.png"),
                                                this, &GameScene2::btnGameStopCallback)
                     .get();
    // No pausing by button during the opening; startGame switches it on.
    pauseItem_->setEnabled(false);
    pauseButtonMenu_ = Menu::createWithItem(pauseItem_);
    pauseButtonMenu_->setPosition(0, 0);
    addChild(pauseButtonMenu_, kButtonZ);

    scoreBoard_ = ScoreBoardLayer::create();
    addChild(scoreBoard_, kScoreBoardZ);
    comboLayer_ = ComboLayer::create();
    addChild(comboLayer_, kComboZ);
    boardBackdrop_ = play_pictures::sprite("pazzle_back.png");
    boardBackdrop_->setOpacity(200);
    addChild(boardBackdrop_, kBoardBackdropZ);

    boardLayer_ = PuzzleBoardLayer::create();
    if (!boardLayer_) {
        return;
    }
    tk::puzzle::PuzzleBoard2& board = boardLayer_->board();
    // The board's swaps, bursts and voices play through the screen's sound engine.
    board.setSoundSink([](const std::string& file) { sound()->playEffect(file); });
    // The items go in before createBoard, so the board is built with them. The roulette blocks and
    // the owner follow, which also means that the board has no screen to call while it is being
    // built.
    board.setUsedItem(usedItem_);
    board.createBoard();
    if (usedItem_.n1) {
        board.setRouletteBlock(3);
    }
    boardLayer_->setContentSize({tk::puzzle::kBoardPixels, tk::puzzle::kBoardPixels});
    board.setOwner(this);
    // Brings the pictures in line with the new board before the layer is first drawn.
    boardLayer_->syncPictures();
    addChild(boardLayer_, kBoardZ);
}

void GameScene2::makeStopWatchButtons() {
    // Both buttons stand for the same single item and share this callback; layout shows one of
    // them at a time.
    auto tapped = [this](Ref* sender) { btnStopWatchCallback(sender); };
    stopWatchPortrait_ = pictureItem("Icon_TimeStop.png", "Icon_TimeStop.png", tapped).get();
    stopWatchLandscapePicture_ = play_pictures::sprite("pazzle_item2_1.png");
    stopWatchLandscape_ =
        MenuItemSprite::create(stopWatchLandscapePicture_, play_pictures::sprite("pazzle_item2_1.png"),
                               [tapped](Ref* sender) { tapped(sender); })
            .get();
    stopWatchMenu_ = Menu::create({stopWatchPortrait_, stopWatchLandscape_});
    stopWatchMenu_->setPosition(0, 0);
    addChild(stopWatchMenu_, kButtonZ);
    stopWatchArrow_ = play_pictures::sprite("Icon_Arrow1.png");
    addChild(stopWatchArrow_, kButtonZ);
    // Stays off until startGame, although its pictures already move during the opening.
    setStopWatchEnabled(false);
}

tk::puzzle::PuzzleBoard2& GameScene2::board() {
    return boardLayer_->board();
}

// Follows the last layout, not the window, and gives null when the play has no stop-watch.
MenuItem* GameScene2::stopWatchButton() const {
    return landscapeLayout_ ? stopWatchLandscape_.get() : stopWatchPortrait_.get();
}

// One place for both orientations. Portrait: the score board and the dogs above the board, the
// time bar and the combo gauge below it. Landscape: the board on the left, everything else in a
// column on its right.
void GameScene2::layout(bool landscape) {
    // The board layer is the last part made, so with it in place the nodes used below exist.
    if (!boardLayer_) {
        return;
    }
    landscapeLayout_ = landscape;
    window_ = Director::getInstance()->getWinSize();
    const float width = window_.width;
    const float height = window_.height;
    const float board = tk::puzzle::kBoardPixels;
    centre_ = {width / 2, height / 2};
    setContentSize(window_);

    Texture2D* backgroundTexture = landscape ? backgroundLandscape_.get() : backgroundPortrait_.get();
    // A background that could not be preloaded is asked for again by name.
    if (backgroundTexture) {
        background_->setTexture(backgroundTexture);
    } else {
        background_->setTexture(landscape
                                    ? (setup_.versus ? "Background_Battle-LS.png" : "Background_Base-LS.png")
                                    : (setup_.versus ? "Background_Battle.png" : "Background_Base.png"));
    }
    background_->setPosition(centre_);

    // In a 640 by 960 window a 600-point board would start at (20, 120) in portrait: (640 - 600) /
    // 2, and (960 - 600) / 2 - 60. In 960 by 640 it would start at (40, 20).
    const Vec2 origin =
        landscape ? Vec2(40, (height - board) / 2) : Vec2((width - board) / 2, (height - board) / 2 - 60);
    const float top = origin.y + board;
    // The right-hand column of the landscape layout.
    const float column = (origin.x + board + width) / 2;

    struct Place {
        Node* node;
        Vec2 portrait;
        Vec2 landscape;
        float portraitScale;
        float landscapeScale;
    };
    const Size scoreSize = scoreBoard_->getContentSize();
    const Place places[] = {
        {boardLayer_.get(), origin, origin, 1, 1},
        {boardBackdrop_.get(), origin + Vec2(board / 2, board / 2), origin + Vec2(board / 2, board / 2), 1,
         1},
        {scoreBoard_.get(),
         {width / 2 - scoreSize.width / 2 + 40, top + 12},
         {column - scoreSize.width * 0.4f, height - 175},
         1,
         0.8f},
        {comboLayer_.get(), {width / 2 + 160, top + 4}, {column + 70, height - 190}, 1, 0.8f},
        {timeGroup_.get(), {width / 2 + 10, origin.y - 34}, {column, height / 2 + 40}, 0.9f, 0.6f},
        {comboGroup_.get(), {width / 2 + 10, origin.y - 84}, {column, height / 2 - 40}, 0.9f, 0.6f},
        {feverDog_.get(), {90, top + 88}, {column - 70, 130}, 0.8f, 0.8f},
        {timeupDog_.get(), {90, top + 88}, {column - 70, 130}, 0.8f, 0.8f},
        {timeStopDog_.get(), {90, top + 88}, {column - 70, 130}, 0.8f, 0.8f},
        {pauseItem_.get(), {width - 72, height - 28}, {width - 72, height - 28}, 0.5f, 0.5f},
        {stopWatchPortrait_.get(), {44, origin.y - 58}, {44, origin.y - 58}, 1, 1},
        {stopWatchLandscape_.get(), {column + 90, 130}, {column + 90, 130}, 1, 1},
        {stopWatchArrow_.get(), {108, origin.y - 58}, {column + 90, 210}, 0.8f, 0.8f},
    };
    for (const Place& place : places) {
        // Parts of an item that the player does not have are null in the table.
        if (place.node == nullptr) {
            continue;
        }
        place.node->setPosition(landscape ? place.landscape : place.portrait);
        // The groups are scaled as a whole. The bar's own scale, which shows the time left, sits
        // on a child inside, so a turn of the device does not disturb it.
        place.node->setScale(landscape ? place.landscapeScale : place.portraitScale);
    }
    // The seconds label: right of the bar in portrait, below it in landscape (in the group's units).
    timeLabel_->setPosition(landscape ? Vec2(0, -48)
                                      : Vec2(timeBarBack_->getContentSize().width / 2 + 40, 0));
    timeLabel_->setScale(landscape ? 1.4f : 1.0f);
    if (stopWatchArrow_) {
        // The arrow's picture points down: at the button below it in landscape, turned to point left
        // at the button beside it in portrait.
        stopWatchArrow_->setRotation(landscape ? 0 : 90);
    }
    if (stopWatchPortrait_) {
        // A used button stays hidden after a turn; testing the orientation alone would bring it
        // back.
        stopWatchPortrait_->setVisible(!landscape && !stopWatchUsed_);
        stopWatchLandscape_->setVisible(landscape && !stopWatchUsed_);
    }

    // The fever trails run along the board: above and below it in portrait, beside it in landscape.
    feverTrails_[0]->setPosition(0, origin.y - 44);
    feverTrails_[1]->setPosition(0, top);
    feverTrails_[2]->setPosition(origin.x - 44, 0);
    feverTrails_[3]->setPosition(origin.x + board, 0);
    // With the fever running, this puts up the pair for the new orientation and takes the other
    // off.
    if (feverOn_) {
        showFeverTrails(true);
    }

    // In portrait the glow covers half the room left by the board plus 15 points: a height of 960
    // with a 600-point board gives (960 - 600 + 30) / 2 = 195. The first gradient hangs from the
    // upper edge, the second stands on the lower one.
    const float gradientHeight = landscape ? height / 4 : (height - board + 30) / 2;
    for (int i = 0; i < 2; ++i) {
        warningGradients_[static_cast<size_t>(i)]->setContentSize({width, gradientHeight});
        warningGradients_[static_cast<size_t>(i)]->setPosition(0, i == 0 ? height - gradientHeight : 0);
    }
    for (Sprite* logo : {readyLogo_.get(), goLogo_.get(), timeupLogo_.get(), happyLogo_.get()}) {
        if (logo) {
            logo->setPosition(centre_);
        }
    }
    // During a refill the streak sits on the bar's end, which has just moved with the time group.
    if (lightStreak_) {
        lightStreak_->setPosition(barEnd());
    }
}

// The fever trails of the orientation shown; the others are taken off.
void GameScene2::showFeverTrails(bool on) {
    for (size_t i = 0; i < feverTrails_.size(); ++i) {
        SplineEffect* trail = feverTrails_[i].get();
        // Trails 0 and 1 are wanted in portrait and 2 and 3 in landscape. The parent tests below
        // keep a trail from being added twice, and removal without cleanup leaves it ready for the
        // next fever.
        bool wanted = on && ((i < 2) != landscapeLayout_);
        if (wanted && trail->getParent() == nullptr) {
            addChild(trail, kFeverTrailZ);
        } else if (!wanted && trail->getParent() != nullptr) {
            trail->removeFromParentAndCleanup(false);
        }
    }
}

void GameScene2::initialTimeValue() {
    remainingSeconds_ = usedItem_.n3 ? kLongPlaySeconds : kPlaySeconds;
    // The share of the bar that one second takes: with 60 seconds it is a sixtieth of the full
    // scale, so bar and label reach zero together.
    barStep_ = timeBar_->getScaleX() / static_cast<float>(remainingSeconds_);
}

bool GameScene2::isTimeOut(const std::string&) {
    return false;
}

// --- Frame and clock ------------------------------------------------------------------------

void GameScene2::update(float dt) {
    switch (state_) {
    case PlayState::Playing:
        updateTimer();
        // The clock may have led to a change of state, and then the rest of the frame no longer
        // belongs to this one.
        if (state_ != PlayState::Playing) {
            break;
        }
        // Set anew each frame because the threshold depends on the seconds left as well as on r1.
        board().comboIdleThreshold = getThresholdComboIdleTime();
        updateSpline(dt);
        updateLessTimeFillter(dt);
        updateStopWatchPictures(dt);
        // The board comes last, so it sees flags that the clock or the stop-watch set in the same
        // frame.
        updateBoard(dt);
        break;
    case PlayState::Ending:
        updateSpline(dt);
        // The play clock does not run while the play is ending. The refill moves first and is then
        // checked for completion, so the board already runs with the new state in the frame that
        // ends it.
        recoveryTime(dt);
        didEndRecoveryTime();
        updateBoard(dt);
        break;
    case PlayState::Ready:
        updateStopWatchPictures(dt);
        updateBoard(dt);
        break;
    case PlayState::Paused:
        break;
    }
}

void GameScene2::updateBoard(float dt) {
    if (boardUpdating_) {
        boardLayer_->updateBoard(dt);
    }
}

float GameScene2::getThresholdComboIdleTime() const {
    return tk::puzzle::comboIdleThreshold(remainingSeconds_, usedItem_.r1 != 0);
}

// The elapsed time goes to the time stop or to the play, never to both. That alone is what holds
// the play clock during a time stop.
void GameScene2::updateTimer() {
    TimeValue now = Clock::now();
    // Microseconds to milliseconds, converted before dividing so that the fraction stays: 16700
    // becomes 16.7.
    double elapsed =
        static_cast<double>(now.totalMicroseconds() - clockReference_.totalMicroseconds()) / 1000.0;
    // A clock set back (the device's time changed) gives no time rather than negative time.
    if (elapsed < 0) {
        elapsed = 0;
    }
    // Moved on even when the elapsed time was cut to 0, so counting goes on from the new time in
    // the next frame.
    clockReference_ = now;
    if (timeStopRunning_) {
        stopWatchMilliseconds_ += elapsed;
        updateStopWatch();
    } else {
        playMilliseconds_ += elapsed;
        updatePlayPuzzleTime();
    }
}

// At most one second a frame: a longer gap is used up over the following frames.
void GameScene2::updatePlayPuzzleTime() {
    // 2300 waiting milliseconds take one second now, one in the next frame and leave 300. The test
    // for 0 makes the time-up branch below run once and not in each later frame.
    if (playMilliseconds_ < 1000 || remainingSeconds_ == 0) {
        return;
    }
    --remainingSeconds_;
    // Repeated subtraction can end slightly below zero through rounding, and a negative scale
    // would mirror the bar.
    timeBar_->setScaleX(std::max(0.0f, timeBar_->getScaleX() - barStep_));
    timeLabel_->setString(std::to_string(remainingSeconds_));
    // Subtracted rather than set to 0, so the part of a second already waited is not lost.
    playMilliseconds_ -= 1000;
    // Equality is enough because the seconds fall one at a time. The sound repeats until stopped,
    // so its id is kept.
    if (remainingSeconds_ == kWarningSeconds) {
        warningSoundId_ = sound()->playEffect("SE_14.mp3", true);
        showLessTimeFillter();
        // Both dogs stand in the same place, so the fever dog makes room for the warning dog.
        if (feverOn_) {
            hideFeverDog();
        }
        showLessTimeDog();
    } else if (remainingSeconds_ == 0) {
        sound()->pauseEffect(warningSoundId_);
        sound()->stopEffect(warningSoundId_);
        timeOver_ = true;
        // An unused stop-watch is spent by itself when the time runs out. didTimeup is then not
        // called here but after the time stop.
        if (usedItem_.r2 && !stopWatchUsed_) {
            btnStopWatchCallback(nullptr);
        } else if (stopWatchUsed_ && board().timeStopRequested && !timeStopRunning_) {
            // The time stop asked for runs first; the board calls didTimeup when it ends.
        } else {
            didTimeup();
        }
    }
}

void GameScene2::updateStopWatch() {
    if (stopWatchMilliseconds_ < 1000) {
        return;
    }
    // The label counts down to 1. The step to 0 is not shown; it ends the stop, and milliseconds
    // left over do not matter because the next start clears them.
    --timeStopSecondsLeft_;
    if (timeStopSecondsLeft_ > 0) {
        timeStopLabel_->setString(std::to_string(timeStopSecondsLeft_));
        stopWatchMilliseconds_ -= 1000;
        return;
    }
    // From here on updateTimer feeds the play clock again.
    timeStopRunning_ = false;
    stopTimeStopUsingItem();
}

void GameScene2::updateSpline(float dt) {
    if (!feverOn_) {
        return;
    }
    // The trails move in steps, not each frame. The frame that moves them adds no time, so a step
    // comes a little more than half a second after the last.
    if (splineTime_ > kSplineSeconds) {
        for (auto& trail : feverTrails_) {
            trail->updateSprites(dt);
        }
        splineTime_ = 0;
    } else {
        splineTime_ += dt;
    }
}

void GameScene2::updateLessTimeFillter(float dt) {
    // No blinking during a time stop, when the gradients are hidden.
    if (!warningOn_ || timeStopRunning_) {
        return;
    }
    if (blinkTime_ > kBlinkSeconds) {
        for (auto& gradient : warningGradients_) {
            // Whatever is not 255 becomes 255, so the first blink brightens and the next goes back
            // to 150.
            gradient->setOpacity(gradient->getOpacity() == 255 ? kWarningOpacity : 255);
        }
        blinkTime_ = 0;
    } else {
        blinkTime_ += dt;
    }
}

void GameScene2::showLessTimeFillter() {
    // Set even when the gradients are gone for good, because the dogs, the warning sound and the
    // end of a time stop depend on it too.
    warningOn_ = true;
    if (warningGradientsRemoved_) {
        return;
    }
    for (auto& gradient : warningGradients_) {
        gradient->setVisible(true);
    }
}

void GameScene2::showLessTimeDog() {
    timeupDog_->setVisible(true);
    animateDog(timeupDog_.get(), "DogTimeup1.png", "DogTimeup2.png", kTimeupDogSeconds);
}

void GameScene2::hideWarningGradients() {
    for (auto& gradient : warningGradients_) {
        gradient->setVisible(false);
    }
}

// The stop-watch pictures move while the button can be tapped.
void GameScene2::updateStopWatchPictures(float dt) {
    // Stops without the item, and also once it is used, when the arrow is hidden.
    if (!stopWatchArrow_ || stopWatchUsed_) {
        return;
    }
    stopWatchArrowTimer_ += dt;
    if (stopWatchArrowTimer_ >= kArrowSeconds) {
        stopWatchArrowTimer_ = 0;
        // Goes 1, 2, 1, 2: 3 - 1 = 2 and 3 - 2 = 1.
        stopWatchArrowFrame_ = 3 - stopWatchArrowFrame_;
        play_pictures::show(*stopWatchArrow_, "Icon_Arrow" + std::to_string(stopWatchArrowFrame_) + ".png");
    }
    stopWatchLandscapeTimer_ += dt;
    if (stopWatchLandscapeTimer_ >= kLandscapeItemSeconds) {
        stopWatchLandscapeTimer_ = 0;
        // Runs through 1, 2, 3, 4 and back: 4 % 4 + 1 = 1.
        stopWatchLandscapeFrame_ = stopWatchLandscapeFrame_ % 4 + 1;
        play_pictures::show(*stopWatchLandscapePicture_,
                            "pazzle_item2_" + std::to_string(stopWatchLandscapeFrame_) + ".png");
    }
}

// --- Opening and logos ----------------------------------------------------------------------

RefPtr<Sprite> GameScene2::makeLogo(const std::string& frame, float scale) {
    // Only puts the logo up. The caller starts its actions and has to pause it while logosPaused_
    // is set, since stopLogoAll reaches just the logos that exist when it is called.
    RefPtr<Sprite> logo = play_pictures::sprite(frame, localized(frame));
    logo->setPosition(centre_);
    logo->setScale(scale);
    addChild(logo, kLogoZ);
    return logo;
}

void GameScene2::showReadyLogo() {
    sound()->playEffect("Voice_4_1.mp3");
    readyLogo_ = makeLogo("Logo_Ready.png", 0.5f);
    // The four steps take 0.3 + 0.1 + 0.4 + 0.2 = 1 second, then didReadied carries the opening
    // on.
    readyLogo_->runAction(
        Sequence::create({ScaleTo::create(0.3f, 1.0f), ScaleTo::create(0.1f, 0.8f), DelayTime::create(0.4f),
                          ScaleTo::create(0.2f, 0.1f), CallFunc::create([this] { didReadied(); })}));
}

void GameScene2::didReadied() {
    if (readyLogo_) {
        readyLogo_->removeFromParent();
        readyLogo_ = nullptr;
    }
    // The GO logo comes on the next frame; a node of its own carries the wait, so that a pause
    // in between holds it too.
    RefPtr<Node> waiter = Node::create();
    waiter->setName("goLogoWaiter");
    addChild(waiter);
    goLogoWaiter_ = waiter;
    waiter->runAction(Sequence::create({DelayTime::create(0), CallFunc::create([this] { showGoLogo(); })}));
    // The ready logo can end while logos are held, and without this the new node would run on
    // through the pause.
    if (logosPaused_) {
        waiter->pause();
    }
}

void GameScene2::showGoLogo() {
    if (goLogoWaiter_) {
        goLogoWaiter_->removeFromParent();
        goLogoWaiter_ = nullptr;
    }
    sound()->playEffect("Voice_4_2.mp3");
    sound()->playEffect("SE_5.mp3");
    goLogo_ = makeLogo("Logo_GO.png", 0.75f);
    // After 1.1 seconds the last step starts the clock.
    goLogo_->runAction(
        Sequence::create({ScaleTo::create(0.5f, 1.0f), DelayTime::create(0.5f), ScaleTo::create(0.1f, 1.2f),
                          CallFunc::create([this] { startGame(); })}));
    if (logosPaused_) {
        goLogo_->pause();
    }
}

void GameScene2::startGame() {
    if (goLogo_) {
        goLogo_->removeFromParent();
        goLogo_ = nullptr;
    }
    // Time spent on the logos must not count: the first frame of play measures from this moment.
    clockReference_ = Clock::now();
    playMilliseconds_ = 0;
    pauseItem_->setEnabled(true);
    setStopWatchEnabled(!stopWatchUsed_);
    // A pause that came during the opening gives the clock back on continue.
    if (state_ == PlayState::Paused) {
        // savedState_ may still be Ready from before the pause. Going back to that after the
        // opening is over would leave nothing to start the clock.
        savedState_ = PlayState::Playing;
        pauseItem_->setEnabled(false);
        setStopWatchEnabled(false);
    } else {
        state_ = PlayState::Playing;
    }
}

void GameScene2::showTimeupLogo() {
    timeupLogo_ = makeLogo("Logo_Timeup.png", 0.5f);
    // The logo stands for 1.25 seconds; the board learns of its end through timeUpLogoHidden.
    timeupLogo_->runAction(Sequence::create({ScaleTo::create(0.5f, 1.0f), DelayTime::create(0.75f),
                                             CallFunc::create([this] { didHideTimeupLogo(); })}));
    if (logosPaused_) {
        timeupLogo_->pause();
    }
}

void GameScene2::didHideTimeupLogo() {
    if (timeupLogo_) {
        timeupLogo_->removeFromParent();
        timeupLogo_ = nullptr;
    }
    board().timeUpLogoHidden = true;
}

void GameScene2::didHideHappyLogo() {
    if (happyLogo_) {
        happyLogo_->removeFromParent();
        happyLogo_ = nullptr;
    }
    // Tells the board that the logo is over. The blocks' expressions are then unlocked, after
    // showHappyLogo gave them display frame 3.
    board().happyLogoHidden = true;
    board().setAllNomalBlockLockExpression(false);
}

void GameScene2::stopLogoAll() {
    // Remembered beyond this call, so that a logo made while paused is held as well.
    logosPaused_ = true;
    for (Node* logo :
         {static_cast<Node*>(readyLogo_.get()), static_cast<Node*>(goLogo_.get()),
          static_cast<Node*>(timeupLogo_.get()), static_cast<Node*>(happyLogo_.get()), goLogoWaiter_.get()}) {
        if (logo) {
            logo->pause();
        }
    }
}

void GameScene2::restartLogoAll() {
    logosPaused_ = false;
    for (Node* logo :
         {static_cast<Node*>(readyLogo_.get()), static_cast<Node*>(goLogo_.get()),
          static_cast<Node*>(timeupLogo_.get()), static_cast<Node*>(happyLogo_.get()), goLogoWaiter_.get()}) {
        if (logo) {
            logo->resume();
        }
    }
}

// --- Dogs -----------------------------------------------------------------------------------

void GameScene2::animateDog(Sprite* dog, const std::string& first, const std::string& second, float seconds) {
    // The time-stop dog is null without the stop-watch item.
    if (!dog) {
        return;
    }
    // A loop still running from an earlier call would change the pictures against the new one.
    dog->stopAllActions();
    play_pictures::show(*dog, first);
    RefPtr<Sprite> keep(dog);
    dog->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(seconds), CallFunc::create([keep, second] { play_pictures::show(*keep, second); }),
         DelayTime::create(seconds),
         CallFunc::create([keep, first] { play_pictures::show(*keep, first); })})));
    dog->setVisible(true);
}

// Ends the picture loop as well as hiding the dog. Hiding alone leaves the loop running, which is
// what startTimeStopUsingItem relies on to bring a dog back later by visibility only.
void GameScene2::stopDog(Sprite* dog) {
    if (dog) {
        dog->stopAllActions();
        dog->setVisible(false);
    }
}

void GameScene2::showFeverDog() {
    animateDog(feverDog_.get(), "DogFever1.png", "DogFever2.png", kFeverDogSeconds);
}

void GameScene2::hideFeverDog() {
    stopDog(feverDog_.get());
}

void GameScene2::showTimeStoppingDog() {
    animateDog(timeStopDog_.get(), "DogTimeStop1.png", "DogTimeStop2.png", kTimeStopDogSeconds);
    if (timeStopLabel_) {
        timeStopLabel_->setString(std::to_string(kTimeStopSeconds));
        timeStopLabel_->setVisible(true);
    }
    // This switches the clock: from the next frame on the elapsed time goes to the stop and the
    // play's seconds stand still.
    timeStopRunning_ = true;
    timeStopSecondsLeft_ = kTimeStopSeconds;
    stopWatchMilliseconds_ = 0;
}

// --- What the board asks of the screen ------------------------------------------------------

void GameScene2::addScore(int count, int combo, bool fever) {
    scoreBoard_->addScore(count, combo, fever);
}

void GameScene2::animationCombo(int combo) {
    comboLayer_->animation(combo);
}

bool GameScene2::progressComboGauge() {
    bool full = comboGauge_.progress();
    comboBar_->setScaleX(comboGauge_.scale);
    // The board learns from this value whether the step filled the gauge.
    return full;
}

void GameScene2::starFervae() {
    background_->setColor(kDimmed);
    splineTime_ = 0;
    feverOn_ = true;
    showFeverTrails(true);
    // During the warning the other dog holds this place, so a fever shows only its trails and the
    // dark background.
    if (!warningOn_) {
        showFeverDog();
    }
}

void GameScene2::endFervae() {
    background_->setColor(kUndimmed);
    splineTime_ = 0;
    showFeverTrails(false);
    hideFeverDog();
    feverOn_ = false;
}

void GameScene2::showScore(Vec2 boardPoint, int value) {
    RefPtr<ScorePointLayer> popup = ScorePointLayer::create();
    // The point comes in the board's own coordinates. Adding the layer's position is enough
    // because layout keeps the board at scale 1.
    popup->setPosition(boardPoint + boardLayer_->getPosition());
    addChild(popup, kPopupZ);
    popup->setScoreWithStartAnimation(tk::puzzle::popupValue(value, feverOn_));
}

void GameScene2::startTimeStopUsingItem() {
    sound()->setBackgroundMusicVolume(0.2f);
    timeStopSoundId_ = sound()->playEffect("SE_PZ_7.mp3");
    background_->setColor(kDimmed);
    // Both dogs are only hidden and their loops go on, so stopTimeStopUsingItem can show the right
    // one again without starting it anew.
    timeupDog_->setVisible(false);
    feverDog_->setVisible(false);
    showTimeStoppingDog();
    if (warningOn_) {
        hideWarningGradients();
    }
}

void GameScene2::stopTimeStopUsingItem() {
    sound()->setBackgroundMusicVolume(1.0f);
    stopDog(timeStopDog_.get());
    if (timeStopLabel_) {
        timeStopLabel_->setVisible(false);
    }
    // The board waits for nothing else from the screen here: this flag is how it hears that the
    // stop has run out.
    board().timeStopFinished = true;
    usedItem_.r2 = 0;
    if (warningOn_) {
        // The warning's own dog comes back; the fever dog stays away during the warning.
        showLessTimeFillter();
        timeupDog_->setVisible(true);
        // A fever keeps the background dark after the stop; endFervae lights it again.
        if (!feverOn_) {
            background_->setColor(kUndimmed);
        }
    } else if (feverOn_) {
        feverDog_->setVisible(true);
    } else {
        background_->setColor(kUndimmed);
    }
}

// Reached straight from the clock, or from the board when a time stop had to run first. The logo
// goes up before timeUp is set, and timeUpLogoHidden follows when it is gone.
void GameScene2::didTimeup() {
    showTimeupLogo();
    board().timeUp = true;
    warningOn_ = false;
    pauseItem_->setEnabled(false);
    sound()->playEffect("SE_15.mp3");
    stopDog(timeupDog_.get());
    hideWarningGradients();
}

void GameScene2::showExtendsDialog() {
    // A paused screen keeps its state, so that the continue returns to it and not to the ending.
    if (state_ == PlayState::Paused) {
        return;
    }
    state_ = PlayState::Ending;
    // The request may come again while the offer is open or the bar refills; this keeps a second
    // offer from opening.
    if (extensionDialog_ || refilling_) {
        return;
    }
    UserModel* user = UserModel::getInstance();
    // Offered from 400000 points and level 6 on, and once per play: at level 5, or with r3 already
    // set, the board goes to its end at once.
    if (scoreBoard_->getScore() > 399999 && user->getLv() > 5 && !usedItem_.r3) {
        showExtraTimeDialog();
        return;
    }
    board().changeEndsState();
}

void GameScene2::showHappyLogo() {
    // The logo comes once per play, even if the board asks again after an extension.
    if (happyLogoShown_) {
        return;
    }
    happyLogoShown_ = true;
    sound()->playEffect("Voice_16.mp3");
    happyLogo_ = makeLogo("Logo_HappyBonus.png", 0.5f);
    happyLogo_->runAction(Sequence::create({ScaleTo::create(0.25f, 0.9f), DelayTime::create(1.5f),
                                            CallFunc::create([this] { didHideHappyLogo(); })}));
    if (logosPaused_) {
        happyLogo_->pause();
    }
    board().setAllNomalBlockDispFrame(3);
}

// Takes the state of this moment, so it serves a finished play, a round that is quit and the sleep
// data alike.
PlayOutcome GameScene2::outcome() const {
    PlayOutcome result;
    result.versus = setup_.versus;
    result.score = scoreBoard_->getScore();
    result.usedItems = itemToString();
    result.extensionBought = usedItem_.r3 != 0;
    // Filled in even when nothing was bought; the saver charges it only together with
    // extensionBought.
    result.extensionCost = extensionCost_;
    result.doubleLevelBonus = usedItem_.n4 != 0;
    result.vsid = setup_.vsid;
    result.opponentUid = setup_.opponentUid;
    result.randomFlag = setup_.randomFlag;
    return result;
}

std::string GameScene2::itemToString() const {
    return usedItemsText(usedItem_);
}

void GameScene2::saveGameResult() {
    // From here on pausing and the back key do nothing, so no pause menu can open over the save.
    saving_ = true;
    pauseItem_->setEnabled(false);
    setStopWatchEnabled(false);
    handOverToSave();
}

// The save sends the outcome and leaves for the result screen, or offers a retry.
void GameScene2::handOverToSave() {
    // A copy of the handler is called, so it stays valid even if another one is set during the
    // call.
    SaveHandler handler = saveHandler();
    handler(*this, outcome());
}

// --- Extension ------------------------------------------------------------------------------

void GameScene2::showExtraTimeDialog() {
    extensionDialog_ = ExtraTimeDialog::create(
        this, [this](Ref* sender) { didTouchExtendsButtons(sender); }, extensionSeconds_, extensionCost_,
        UserModel::getInstance()->getPeal());
    // Without a dialog the play ends as if the offer had been declined; otherwise the board would
    // wait for an answer that never comes.
    if (!extensionDialog_) {
        board().changeEndsState();
        return;
    }
    addChild(extensionDialog_, kExtensionDialogZ);
}

void GameScene2::didTouchExtendsButtons(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    // Once the offer is closed its pointer is null, so a second tap on a button has no effect.
    if (!item || !extensionDialog_) {
        return;
    }
    if (item->getTag() == ExtraTimeDialog::kCloseTag) {
        for (auto& gradient : warningGradients_) {
            gradient->setVisible(false);
        }
        // Gone for the rest of this play: showLessTimeFillter tests the flag before it shows them.
        warningGradientsRemoved_ = true;
        closeExtensionDialog();
        board().changeEndsState();
        return;
    }
    // The pearls are looked up at the tap, not taken from when the offer opened. With too few the
    // offer stays open under the shop question.
    if (UserModel::getInstance()->getPeal() < extensionCost_) {
        showShortPearlDialog();
        return;
    }
    // Marks the extension as bought: it goes into the outcome and rules out a second offer. The
    // pearls are not taken here but by the saver, after the server has accepted the result.
    usedItem_.r3 = 1;
    play_pictures::show(*timeBar_, "Bar_Time_Extra.png");
    // Sets refilling_ before the offer's pointer is cleared, so showExtendsDialog always finds one
    // of its two guards in force.
    startRecovery();
    closeExtensionDialog();
}

void GameScene2::closeExtensionDialog() {
    if (extensionDialog_) {
        extensionDialog_->exitDialog();
        extensionDialog_ = nullptr;
    }
}

void GameScene2::showShortPearlDialog() {
    RefPtr<YesNoDialogScene> dialog =
        YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_SHORT_PEARL_SHOP"), this,
                                 &GameScene2::shortPearlAnswered);
    if (!dialog) {
        return;
    }
    dialog->setTag(kShortPearlDialogTag);
    dialog->setFontSize(32, 3);
    dialog->setCloseButtonTappedHandller(this, &GameScene2::shortPearlClosed);
    // The caller has checked that the offer is open. Its menu is held while the question lies over
    // it; shortPearlClosed gives it back.
    extensionDialog_->getMenu()->setEnabled(false);
    YesNoDialogScene::setModal(this, false);
    addChild(dialog, kShortPearlDialogZ);
}

// Only the extension offer takes taps again.
void GameScene2::shortPearlClosed(Ref*) {
    if (extensionDialog_) {
        extensionDialog_->getMenu()->setEnabled(true);
    }
}

void GameScene2::shortPearlAnswered(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (Node* dialog = getChildByTag(kShortPearlDialogTag)) {
        dialog->removeFromParent();
    }
    // The offer takes taps again before the answer is acted on, so after a No the player can still
    // decide about it.
    shortPearlClosed(nullptr);
    if (item && item->getTag() == YesNoDialogScene::kYesTag) {
        Routes::goTo("shop");
    }
}

// The point passes through world space, so the bar's own scale, its holder and the group all
// count. With the bar at scale 0 it is the bar's left end.
Vec2 GameScene2::barEnd() const {
    Size bar = timeBar_->getContentSize();
    return convertToNodeSpace(timeBar_->convertToWorldSpace({bar.width, bar.height / 2}));
}

void GameScene2::startRecovery() {
    lightStreak_ = play_pictures::sprite("Bar_LightStreak.png");
    lightStreak_->setBlendFunc(BlendFunc::kAdditive);
    lightStreak_->setPosition(timeGroup_->getPosition());
    lightStreak_->setOpacity(0);
    // The streak is a child of this layer, not of the time group, so it has to take over the
    // group's scale itself.
    lightStreak_->setScale(timeGroup_->getScale());
    addChild(lightStreak_, kGaugeZ + 1);
    float scale = timeGroup_->getScale();
    lightStreak_->runAction(Sequence::create(
        {ScaleTo::create(kStreakGrowSeconds, scale * 2), ScaleTo::create(kStreakShrinkSeconds, scale)}));
    // A second action beside the scaling, with the same two durations, so the streak is brightest
    // when it is largest.
    lightStreak_->runAction(
        Sequence::create({FadeIn::create(kStreakGrowSeconds), FadeOut::create(kStreakShrinkSeconds)}));
    recoveryParticles_ = ParticleSystem::create("RecoveryDia.plist");
    // The sparks are an extra: without their file the refill runs just the same.
    if (recoveryParticles_) {
        recoveryParticles_->setPosition(timeGroup_->getPosition());
        addChild(recoveryParticles_, kGaugeZ + 2);
    }
    // Starts the refill that update drives through recoveryTime. The counters and flags are
    // cleared with it, or an earlier run's steps would count towards this one.
    refilling_ = true;
    refillTime_ = 0;
    refillStepsDone_ = 0;
    recoveryGlowPlaced_ = false;
    recoveryBarEnded_ = false;
}

void GameScene2::recoveryTime(float dt) {
    if (!refilling_) {
        return;
    }
    refillTime_ += dt;
    if (!recoveryBarEnded_) {
        // A quadratic ease-in starts slowly: at half of the 0.433 seconds it has reached a
        // quarter. With an extension of 10 seconds that is 2.5, which the cast cuts to 2 on the
        // label.
        float scale = KestInterpolation::quadEaseIn(refillTime_, 0, kRefillBarSeconds, 0, kTimeBarFullScale);
        int shown = static_cast<int>(KestInterpolation::quadEaseIn(refillTime_, 0, kRefillBarSeconds, 0,
                                                                   static_cast<float>(extensionSeconds_)));
        timeBar_->setScaleX(scale);
        timeLabel_->setString(std::to_string(shown));
        Vec2 end = barEnd();
        if (lightStreak_) {
            lightStreak_->setPosition(end);
        }
        if (recoveryParticles_) {
            recoveryParticles_->setPosition(end);
        }
    }
    // Tested apart from the bar, since the glow starts at 0.33 seconds, before the bar is full.
    if (!recoveryGlowPlaced_ && refillTime_ > kRefillGlowAt) {
        placeRecoveryGlow();
    }
    // The last frame rarely falls exactly on the end, so endRecoveryBar writes the exact final
    // values over what was set above.
    if (!recoveryBarEnded_ && refillTime_ >= kRefillBarSeconds) {
        endRecoveryBar();
    }
}

void GameScene2::placeRecoveryGlow() {
    recoveryGlowPlaced_ = true;
    // The first of the glow's two steps; the other is counted when it has faded.
    ++refillStepsDone_;
    recoveryGlow_ = play_pictures::sprite("Bar_Glow.png");
    recoveryGlow_->setBlendFunc(BlendFunc::kAdditive);
    Size back = timeBarBack_->getContentSize();
    Size glow = recoveryGlow_->getContentSize();
    // Stretches the glow to the size of the bar's back: a picture 100 wide on a back 400 wide gets
    // 4. An empty picture keeps its scale, as there is nothing to divide by.
    if (glow.width > 0 && glow.height > 0) {
        recoveryGlow_->setScaleX(back.width / glow.width);
        recoveryGlow_->setScaleY(back.height / glow.height);
    }
    recoveryGlow_->setOpacity(0);
    timeGroup_->addChild(recoveryGlow_, 4);
    // The action holds its own reference, so the sprite outlives its removal from the group, and a
    // newer glow in recoveryGlow_ is not cleared by an older one.
    RefPtr<Sprite> glowSprite = recoveryGlow_;
    recoveryGlow_->runAction(
        Sequence::create({FadeIn::create(kGlowInSeconds), FadeOut::create(kGlowOutSeconds),
                          CallFunc::create([this, glowSprite] {
                              glowSprite->removeFromParent();
                              if (recoveryGlow_ == glowSprite) {
                                  recoveryGlow_ = nullptr;
                              }
                              ++refillStepsDone_;
                          })}));
}

void GameScene2::endRecoveryBar() {
    recoveryBarEnded_ = true;
    ++refillStepsDone_;
    if (lightStreak_) {
        lightStreak_->removeFromParent();
        lightStreak_ = nullptr;
    }
    if (recoveryParticles_) {
        // No new sparks come, but those in flight finish and the node then removes itself, which
        // is why the pointer is simply dropped.
        recoveryParticles_->stopSystem();
        recoveryParticles_->setAutoRemoveOnFinish(true);
        recoveryParticles_ = nullptr;
    }
    remainingSeconds_ = extensionSeconds_;
    // As in initialTimeValue, but for the extension: 10 seconds take a tenth of the full scale
    // each. With 0 seconds the division is avoided.
    barStep_ =
        extensionSeconds_ > 0 ? kTimeBarFullScale / static_cast<float>(extensionSeconds_) : kTimeBarFullScale;
    timeLabel_->setString(std::to_string(extensionSeconds_));
    timeBar_->setScaleX(kTimeBarFullScale);
    play_pictures::show(*timeBar_, "Bar_Time.png");
}

void GameScene2::didEndRecoveryTime() {
    // The glow's last step is counted by an action, not by recoveryTime, so the count is checked
    // here on each frame of the ending.
    if (!refilling_ || refillStepsDone_ < kRefillSteps) {
        return;
    }
    timeOver_ = false;
    // The flags that ended the play are taken back before the board returns to its main state, so
    // it does not see the old time-up again.
    board().timeUp = false;
    board().timeUpLogoHidden = false;
    board().setBoardState(BoardState::Main);
    // The seconds spent on the offer and the refill must not be charged to the extension.
    clockReference_ = Clock::now();
    playMilliseconds_ = 0;
    refilling_ = false;
    refillStepsDone_ = 0;
    state_ = PlayState::Playing;
    pauseItem_->setEnabled(true);
}

// --- Time stop ------------------------------------------------------------------------------

void GameScene2::setStopWatchEnabled(bool enabled) {
    // Both are null without the item, so callers need not ask first.
    for (MenuItem* item : {stopWatchPortrait_.get(), stopWatchLandscape_.get()}) {
        if (item) {
            item->setEnabled(enabled);
        }
    }
}

void GameScene2::btnStopWatchCallback(Ref* sender) {
    // One use per play, and none without the item, which shows as a missing button.
    if (stopWatchUsed_ || !stopWatchPortrait_) {
        return;
    }
    setStopWatchEnabled(false);
    stopWatchArrow_->setVisible(false);
    Node* button = dynamic_cast<Node*>(sender);
    // The clock passes null when it spends the item at time up, and then the button on show makes
    // the hop.
    if (!button) {
        button = stopWatchButton();
    }
    RefPtr<Node> keep(button);
    // A hop of a twentieth of the window's height in 0.3 seconds, after which the button hides.
    // The reference keeps it alive until then.
    button->runAction(Sequence::create({JumpBy::create(0.3f, Vec2(0, 0), window_.height * 0.05f, 1),
                                        CallFunc::create([keep] { keep->setVisible(false); })}));
    stopWatchUsed_ = true;
    // Only a request: the board decides when to call startTimeStopUsingItem, so between the two
    // stopWatchUsed_ is set but timeStopRunning_ is not.
    board().timeStopRequested = true;
}

// --- Touches --------------------------------------------------------------------------------

bool GameScene2::onTouchBegan(Touch* touch) {
    if (state_ == PlayState::Paused || !touchesTaken_) {
        return false;
    }
    boardLayer_->touchBegan(touch);
    return true;
}

void GameScene2::onTouchMoved(Touch* touch) {
    // Tested again for each event, because a pause can begin while a finger is down.
    if (state_ != PlayState::Paused && touchesTaken_) {
        boardLayer_->touchMoved(touch);
    }
}

void GameScene2::onTouchEnded(Touch* touch) {
    if (state_ != PlayState::Paused && touchesTaken_) {
        boardLayer_->touchEnded(touch);
    }
}

void GameScene2::onTouchCancelled(Touch* touch) {
    if (state_ != PlayState::Paused && touchesTaken_) {
        boardLayer_->touchCancelled(touch);
    }
}

// Stops more than board touches: pausePlay and keyBackClicked read the same flag, so a screen
// being left can neither pause nor continue.
void GameScene2::setPlayEnabled(bool enabled) {
    touchesTaken_ = enabled;
    pauseButtonMenu_->setEnabled(enabled);
    if (stopWatchMenu_) {
        stopWatchMenu_->setEnabled(enabled);
    }
}

// --- Pause ----------------------------------------------------------------------------------

void GameScene2::keyBackClicked() {
    // While the result is being saved or the play is being left, the key must not bring the pause
    // menu back.
    if (saving_ || !touchesTaken_) {
        return;
    }
    if (state_ == PlayState::Paused) {
        btnContinueCallback(nullptr);
    } else {
        pausePlay(true);
    }
}

void GameScene2::btnGameStopCallback(Ref*) {
    // The pause button is the one way here that leaves the logos running; the back key, the power
    // key and the background stop them too.
    pausePlay(false);
}

void GameScene2::powerKeyLongPress(Ref*) {
    pausePlay(true);
}

void GameScene2::didEnterBackground(Ref*) {
    pausePlay(true);
    // Only a versus round whose clock was running is written down. The test follows pausePlay so
    // that savedState_ is set, and it also holds when the player had paused before.
    if (setup_.versus && state_ == PlayState::Paused && savedState_ == PlayState::Playing && !saving_) {
        writeSleepData();
    }
}

// A play whose board has finished is being saved: there is nothing left to pause.
void GameScene2::pausePlay(bool pauseLogos) {
    if (state_ == PlayState::Paused || saving_ || !touchesTaken_) {
        return;
    }
    pauseItem_->setEnabled(false);
    setStopWatchEnabled(false);
    // The guard above matters here: a second pause would save Paused itself, and the continue
    // could never leave it.
    savedState_ = state_;
    state_ = PlayState::Paused;
    // The time stop's sound is held so that it can go on later, and the flag tells the continue to
    // do so. The warning sound is stopped instead.
    if (timeStopRunning_) {
        sound()->pauseEffect(timeStopSoundId_);
        timeStopSoundPaused_ = true;
    } else if (warningOn_) {
        sound()->pauseEffect(warningSoundId_);
        sound()->stopEffect(warningSoundId_);
    }
    // Made on the first pause and reused. That is why it is taken off without cleanup, which
    // leaves its buttons working for the next time.
    if (!pauseMenu_) {
        pauseMenu_ = PauseDialogLayer::create([this](Ref* sender) { btnContinueCallback(sender); },
                                              [this](Ref* sender) { btnReplayCallback(sender); },
                                              [this](Ref* sender) { btnQuitCallback(sender); });
        if (setup_.versus) {
            pauseMenu_->setModalRetryMenu();
        }
    }
    if (pauseMenu_->getParent() == nullptr) {
        // Laid out at each opening, because the device may have been turned since the last.
        pauseMenu_->layout(landscapeLayout_);
        addChild(pauseMenu_, kPauseMenuZ);
    }
    if (pauseLogos) {
        stopLogoAll();
    }
    setDialogsShown(false);
    setRefillPicturesRunning(false);
}

// The refill's streak, sparks and glow hold still under the pause menu, as its clock does.
void GameScene2::setRefillPicturesRunning(bool running) {
    for (Node* picture :
         {static_cast<Node*>(lightStreak_.get()), static_cast<Node*>(recoveryParticles_.get()),
          static_cast<Node*>(recoveryGlow_.get())}) {
        // Outside a refill these are null, and so are the sparks when their file is missing.
        if (!picture) {
            continue;
        }
        if (running) {
            picture->resume();
        } else {
            picture->pause();
        }
    }
}

// The extension offer (and the shop question over it) wait hidden under the pause menu.
void GameScene2::setDialogsShown(bool shown) {
    if (extensionDialog_) {
        extensionDialog_->setVisible(shown);
    }
    if (Node* dialog = getChildByTag(kShortPearlDialogTag)) {
        dialog->setVisible(shown);
    }
}

void GameScene2::btnContinueCallback(Ref*) {
    if (state_ != PlayState::Paused) {
        return;
    }
    if (pauseMenu_) {
        pauseMenu_->removeFromParentAndCleanup(false);
    }
    if (timeStopSoundPaused_) {
        sound()->resumeEffect(timeStopSoundId_);
        timeStopSoundPaused_ = false;
    } else if (warningOn_) {
        sound()->stopEffect(warningSoundId_);
    }
    // The length of the pause must not count as play time. Set before state_, so the next frame
    // measures from here.
    clockReference_ = Clock::now();
    // Before time up the pause button comes back; the stop-watch only while it is unused.
    bool beforeTimeUp = !timeOver_ && savedState_ == PlayState::Playing;
    // After a pause during the opening savedState_ is Ready and both buttons stay off; startGame
    // enables them.
    pauseItem_->setEnabled(beforeTimeUp);
    setStopWatchEnabled(savedState_ == PlayState::Playing && !stopWatchUsed_);
    if (setup_.versus) {
        // The player is back in the round, so the data written for an interrupted one no longer
        // applies.
        clearSleepData();
    }
    state_ = savedState_;
    if (logosPaused_) {
        restartLogoAll();
    }
    setDialogsShown(true);
    setRefillPicturesRunning(true);
}

void GameScene2::stopTimeStopSound() {
    // The sound may be held by the pause rather than playing, so either flag calls for stopping
    // it.
    if (timeStopRunning_ || timeStopSoundPaused_) {
        sound()->stopEffect(timeStopSoundId_);
        timeStopSoundPaused_ = false;
    }
}

void GameScene2::btnReplayCallback(Ref*) {
    // A versus round cannot be started over, whatever the menu shows.
    if (setup_.versus || state_ != PlayState::Paused) {
        return;
    }
    RareItemModel::getInstance()->clear();
    LoadingLayer::showLoadingLayer(true);
    // Keeps this screen alive until the retire request has ended; item selection is asked for
    // after an answer and after a failure alike.
    RefPtr<GameScene2> self(this);
    sendRetire([self] { self->openItemSelection(); });
}

void GameScene2::btnQuitCallback(Ref*) {
    if (state_ != PlayState::Paused) {
        return;
    }
    RareItemModel::getInstance()->clear();
    if (pauseMenu_) {
        pauseMenu_->removeFromParentAndCleanup(false);
    }
    // Comes before the save or the change of screen, so no touch or back key reaches the play
    // while it is being left.
    setPlayEnabled(false);
    stopTimeStopSound();
    // Quitting a versus round still sends its score as the result. A quit single play is retired
    // and saves none.
    if (setup_.versus) {
        saving_ = true;
        handOverToSave();
        return;
    }
    // Nothing waits for this answer, so the function passed is empty and the main screen opens at
    // once.
    sendRetire({});
    sound()->playBackgroundMusic("BGM_Main.mp3", true);
    if (!Routes::goTo("main")) {
        engine::logLine("play", "no main screen is registered; the play screen stays");
    }
}

// "game4/retire/" with the used items; its answer is not waited for beyond running `then`.
void GameScene2::sendRetire(std::function<void()> then) {
    GameSaver::sendRetire(itemToString(), std::move(then));
}

// The item list is asked for again and the item selection replaces the play. When the list
// cannot be had, a dialog says so and the player stays on the paused play.
void GameScene2::openItemSelection() {
    RefPtr<GameScene2> self(this);
    // Touches and the pause menu are left alone until this callback runs; switching them off
    // earlier would lock the player out when the list cannot be had.
    ItemSelectScene::requestAndOpen([self] {
        GAISupport::GAIWrapper::sendEvent("move", "tap", "replayButton_Tapped");
        self->setPlayEnabled(false);
        if (self->pauseMenu_) {
            self->pauseMenu_->removeFromParentAndCleanup(false);
        }
        self->stopTimeStopSound();
    });
}

void GameScene2::writeSleepData() {
    // Stores the outcome as it stands now, with the score so far, in the same form the save uses.
    sleepWriter()(outcome());
}

void GameScene2::clearSleepData() {
    sleepClearer()();
}
