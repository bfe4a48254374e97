/*
 * Shows experience, level, milk and pearls across the top of a screen and spends the milk that
 * starts a play. The numbers live in the shared UserModel, and the observers set up in init redraw
 * the matching part when a notice comes. milkIcons_ holds the sprites of the filled slots in slot
 * order, so its size is the milk shown. A play runs from consumeMilk through the icon's flight to
 * startPlayAfterFlight, which replaces the scene. A result comes in through refreshRankExp, which
 * can go on to a level-up and a full milk bar.
 */
#include "screens/HeaderLayer.h"

#include "app/AndroidLayer.h"
#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/Routes.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/Menu.h"
#include "model/UserModel.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"

#if __has_include("play/ResultModel.h")
#include "play/ResultModel.h"
#define TK_HAVE_RESULT_MODEL 1
#endif

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {

constexpr const char* kFont = "Fnt_BrownNum.fnt";
constexpr const char* kRecoverySound = "SE_20.mp3";
constexpr const char* kConsumeSound = "SE_22.mp3";
constexpr float kFallHeight = 100;
constexpr float kSlideInSeconds = 0.5f;
constexpr float kSlideOutSeconds = 0.4f;
constexpr float kExpFillSeconds = 1.0f;
constexpr int kMaxMilk = UserModel::kMaxMilk;

// Where the parts sit for one layout, relative to the window's centre. The milk bar is centred on
// its five slots and the timer after them; the experience bar and the pearl bar share the strip
// with it, each whole inside the window.
struct HeaderPlacement {
    Vec2 milkBar;
    // The experience bar's lower left corner, and its scale.
    Vec2 expBack;
    float expScale;
    Vec2 pearlBar;
    float pearlScale;
    // The first milk slot; the others follow 40 apart.
    Vec2 firstMilk;
};

constexpr float kMilkSpacing = 40;
// Used when the button is built and again in applyLayout to turn window distances back into the
// bar's own units, so both must read the same value.
constexpr float kMilkBarScale = 0.9f;

// The numbers stand in the order of the struct's fields. In all three layouts the first slot lies
// 118 left of the bar's middle (158 - 40, 356 - 238); whoever moves one has to move the other. An
// unknown layout counts as portrait.
HeaderPlacement placementFor(int layout) {
    switch (layout) {
    case HeaderLayer::kLandscape:
        return {{158, 250}, {-468, 236}, 0.68f, {-80, 250}, 0.72f, {40, 250}};
    case HeaderLayer::kWideLandscape:
        return {{356, 250}, {-548, 234}, 0.8f, {-88, 250}, 0.8f, {238, 250}};
    default:
        return {{158, 400}, {-308, 425}, 0.68f, {188, 441}, 1.0f, {40, 400}};
    }
}

// The experience bar's own coordinates (its picture is 440 x 40): "Lv" and the level on the left,
// the fill with its frame and the percentage on the right.
constexpr float kLvWordX = 14;
constexpr float kLevelX = 58;
constexpr float kFillLeft = 124;

// The milk bar's own coordinates: the timer starts right of the fifth slot.
constexpr float kTimerGap = 8;

int clampShown(int value, int low, int high) {
    return std::clamp(value, low, high);
}

std::string formatInt(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void playSound(const char* sound) {
    AudioEngineWrapper::sharedEngine()->playEffect(sound);
}

} // namespace

RefPtr<HeaderLayer> HeaderLayer::create() {
    RefPtr<HeaderLayer> header = makeRef<HeaderLayer>();
    return header->init() ? header : nullptr;
}

// Builds the three bars, places them, fills them, and only then listens for notices. Placing and
// the refresh methods use the parts without null tests, so the parts have to come first.
bool HeaderLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    setTag(kHeaderTag);
    UserModel* user = UserModel::getInstance();
    level_ = user->getLv();
    exp_ = user->getExp();
    reserveMilk_ = user->getReserveMilk();

    // Experience bar: back, fill, frame, percentage and level.
    expBack_ = Sprite::create("Bar_ExperienceBack-LS.png");
    expBack_->setAnchorPoint({0, 0});
    addChild(expBack_, 999);
    const Size back = expBack_->getContentSize();
    expFill_ = Sprite::create("Bar_Experience-LS.png");
    expFill_->setAnchorPoint({0, 0.5f});
    expFill_->setPosition(kFillLeft, back.height / 2);
    expBack_->addChild(expFill_, 10);
    const Vec2 track(kFillLeft + expFill_->getContentSize().width / 2, back.height / 2);
    expFrame_ = Sprite::create("Bar_ExperienceLvUp-LS.png");
    expFrame_->setPosition(track);
    expBack_->addChild(expFrame_, 20);
    expLabel_ = Label::createWithBMFont(kFont, "");
    expLabel_->setScale(0.6f);
    expLabel_->setPosition(track);
    expBack_->addChild(expLabel_, 30);
    // The level, said to be one.
    RefPtr<Label> lvWord = Label::createWithBMFont(kFont, "Lv");
    lvWord->setScale(0.6f);
    lvWord->setAnchorPoint({0, 0.5f});
    lvWord->setPosition(kLvWordX, back.height / 2);
    expBack_->addChild(lvWord, 40);
    levelLabel_ = Label::createWithBMFont(kFont, "");
    levelLabel_->setScale(0.75f);
    levelLabel_->setAnchorPoint({0, 0.5f});
    levelLabel_->setPosition(kLevelX, back.height / 2);
    expBack_->addChild(levelLabel_, 40);

    // Milk bar with the timer.
    milkButton_ = ScreenParts::button("Bar_MilkFront.png", "Bar_MilkFronton.png",
                                      makeSelector(this, &HeaderLayer::btnMilkCallback));
    milkButton_->setScale(kMilkBarScale);
    timerLabel_ = Label::createWithBMFont(kFont, "");
    timerLabel_->setScale(0.6f);
    timerLabel_->setAnchorPoint({0, 0.5f});
    milkButton_->addChild(timerLabel_, 10);
    milkMenu_ = ScreenParts::menuOf(milkButton_);
    addChild(milkMenu_, 990);

    // Pearl bar: the pearl and its count.
    pearlButton_ = ScreenParts::button("Bar_PearlFront-LS.png", "Bar_PearlFronton-LS.png",
                                       makeSelector(this, &HeaderLayer::btnShopCallback));
    const Size pearlBar = pearlButton_->getContentSize();
    RefPtr<Sprite> pearl = Sprite::create("Icon_Pearl.png");
    const float pearlSize = pearlBar.height * 0.9f;
    // Brings the pearl to 90% of the bar's height: with a bar 50 high and a picture 90 high the
    // scale is 45 / 90 = 0.5. The lower limit of 1 prevents a division by zero.
    pearl->setScale(pearlSize / std::max(pearl->getContentSize().height, 1.0f));
    pearl->setPosition(pearlBar.height / 2 + 4, pearlBar.height / 2);
    pearlButton_->addChild(pearl, 10);
    pearlLabel_ = Label::createWithBMFont(kFont, "");
    pearlLabel_->setScale(0.6f);
    pearlLabel_->setPosition((pearlBar.height + 8 + pearlBar.width) / 2, pearlBar.height / 2);
    pearlButton_->addChild(pearlLabel_, 10);
    pearlMenu_ = ScreenParts::menuOf(pearlButton_);
    addChild(pearlMenu_, 990);

    // Before fillMilkSlots, because the slot positions depend on layout_.
    layoutForWindow();
    fillMilkSlots(false);
    refreshExpLabel();
    refreshLevelLabel();
    refreshPearl();
    updateTimerLabel();

    // The observers hold a bare this, so the destructor has to take them off again. Until then
    // they also hear notices while another scene covers the header.
    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(
        this, [this](Ref*) { refreshPearl(); }, kNoticeRefreshPearl);
    center->addObserver(
        this, [this](Ref*) { refreshMilk(); }, kNoticeRefreshMilk);
    center->addObserver(
        this, [this](Ref*) { refreshReserveMilk(); }, kNoticeRefreshReserveMilk);
    center->addObserver(
        this, [this](Ref*) { reflectTimer(); }, kNoticeReflectTimer);
    center->addObserver(
        this, [this](Ref*) { reflectMilk(); }, kNoticeReflectMilk);
    center->addObserver(
        this, [this](Ref*) { refreshRankExp(); }, kNoticeRefreshRankExp);
    center->addObserver(
        this, [this](Ref* object) { consumeMilkNotice(object); }, kNoticeConsumeMilk);
    center->addObserver(
        this, [this](Ref*) { layoutForWindow(); }, AndroidLayer::kOrientationChanged);
    return true;
}

// Runs each time the header comes on stage, not just once, and slides the parts in for the
// window's present shape. A square window counts as landscape.
void HeaderLayer::onEnter() {
    Layer::onEnter();
    const Size window = Director::getInstance()->getWinSize();
    initAnimation(window.width >= window.height);
}

// Works out one of three layouts from the window: 1136 x 640 is wide landscape, 960 x 640
// landscape, 640 x 1136 portrait.
void HeaderLayer::layoutForWindow() {
    const Size window = Director::getInstance()->getWinSize();
    applyLayout(window.width >= window.height ? (window.width >= 1136 ? kWideLandscape : kLandscape)
                                              : kPortrait);
}

HeaderLayer::~HeaderLayer() {
    if (NotificationCenter* center = NotificationCenter::getInstance()) {
        center->removeAllObservers(this);
    }
}

// --- Labels --------------------------------------------------------------------------------------------

void HeaderLayer::refreshPearl() {
    pearlLabel_->setString(
        formatInt("%d", clampShown(UserModel::getInstance()->getPeal(), 0, kMaxPearlShown)));
}

// A negative count is raised to 0, so the call can take pearls but not give them.
void HeaderLayer::consumePearl(int pearls) {
    UserModel* user = UserModel::getInstance();
    user->addPerl(-std::max(pearls, 0));
    refreshPearl();
}

void HeaderLayer::refreshExpLabel() {
    const int exp = UserModel::getInstance()->getExp();
    exp_ = exp;
    expLabel_->setString(exp >= 100 ? std::string("MAX")
                                    : formatInt("%d\xEF\xBC\x85", clampShown(exp, 0, 100)));
    expFill_->setScaleX(static_cast<float>(clampShown(exp, 0, 100)) / 100.0f);
}

void HeaderLayer::refreshLevelLabel() {
    level_ = UserModel::getInstance()->getLv();
    levelLabel_->setString(formatInt("%d", clampShown(level_, 0, kMaxLevelShown)));
}

// The label has two uses. With full milk or with some reserve it shows the reserve, so 5 milks and
// no reserve give +0. Otherwise it shows the remaining time, a negative one as 0; 125 seconds read
// 2:05.
void HeaderLayer::updateTimerLabel() {
    UserModel* user = UserModel::getInstance();
    reserveMilk_ = user->getReserveMilk();
    if (user->getMilk() >= kMaxMilk || reserveMilk_ > 0) {
        timerLabel_->setString(formatInt("+%d", clampShown(reserveMilk_, 0, kMaxReserveShown)));
        return;
    }
    const int remaining = std::max(user->getRemainingTime(), 0);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", remaining / 60, remaining % 60);
    timerLabel_->setString(text);
}

void HeaderLayer::reflectTimer() {
    updateTimerLabel();
}

void HeaderLayer::refreshReserveMilk() {
    if (UserModel::getInstance()->getMilk() >= kMaxMilk) {
        updateTimerLabel();
    }
}

void HeaderLayer::refreshMilk() {
    fillMilkSlots(false);
    updateTimerLabel();
}

// --- Milk icons ----------------------------------------------------------------------------------------

Vec2 HeaderLayer::flexMilkPointMake(int slot) const {
    const Size window = Director::getInstance()->getWinSize();
    const HeaderPlacement place = placementFor(layout_);
    return {window.width / 2 + place.firstMilk.x + kMilkSpacing * slot,
            window.height / 2 + place.firstMilk.y};
}

RefPtr<Sprite> HeaderLayer::makeMilkIcon() {
    RefPtr<Sprite> icon = Sprite::create("Icon_Milk.png");
    icon->setScale(kMilkScale);
    addChild(icon, kMilkZ);
    return icon;
}

// Only adds icons; they leave through popMilk or consumeMilk. With 2 icons and 5 milks it fills
// slots 2, 3 and 4. The loop ends because putMilk can't turn the slot down: it is the next free
// one, and the clamp keeps it below kMaxMilk.
void HeaderLayer::fillMilkSlots(bool animate) {
    const int milk = clampShown(UserModel::getInstance()->getMilk(), 0, kMaxMilk);
    while (static_cast<int>(milkIcons_.size()) < milk) {
        const int slot = static_cast<int>(milkIcons_.size());
        if (animate) {
            putMilk(slot);
        } else {
            RefPtr<Sprite> icon = makeMilkIcon();
            icon->setPosition(flexMilkPointMake(slot));
            milkIcons_.push_back(icon);
        }
    }
}

void HeaderLayer::reflectMilk() {
    // Each notice comes when the model holds the milk it announces: the newest milk's slot.
    const int milk = clampShown(UserModel::getInstance()->getMilk(), 0, kMaxMilk);
    // If the icon is there already, only the timer is redrawn. With 2 icons and 4 milks, slot 2 is
    // filled without motion and slot 3 gets the falling milk.
    if (milk > static_cast<int>(milkIcons_.size())) {
        // Slots below the newest one that are still empty (a notice missed) fill at once.
        while (static_cast<int>(milkIcons_.size()) < milk - 1) {
            RefPtr<Sprite> icon = makeMilkIcon();
            icon->setPosition(flexMilkPointMake(static_cast<int>(milkIcons_.size())));
            milkIcons_.push_back(icon);
        }
        putMilk(milk - 1);
    }
    updateTimerLabel();
}

// Lets a new milk fall into a slot and rock to a stop. Callers pass the next free slot, since the
// icon goes to the end of milkIcons_ and its index there is its slot. A slot out of range or
// already filled is ignored.
void HeaderLayer::putMilk(int slot) {
    if (slot < 0 || slot >= kMaxMilk || slot < static_cast<int>(milkIcons_.size())) {
        return;
    }
    putSlots_.push_back(slot);
    RefPtr<Sprite> icon = makeMilkIcon();
    const Vec2 place = flexMilkPointMake(slot);
    icon->setPosition(place.x, place.y + kFallHeight);
    // Listed from the start of the fall, so a second notice during it can't put another milk in
    // the same slot.
    milkIcons_.push_back(icon);
    playSound(kRecoverySound);
    icon->runAction(Sequence::create({
        MoveTo::create(0.25f, place),
        RotateTo::create(0.15f, 15),
        CallFunc::create([] { playSound(kRecoverySound); }),
        RotateTo::create(0.125f, -10),
        RotateTo::create(0.11f, 5),
        RotateTo::create(0.1f, -5),
        RotateTo::create(0.09f, 0),
    }));
}

void HeaderLayer::popMilk() {
    if (milkIcons_.empty()) {
        return;
    }
    milkIcons_.back()->removeFromParent();
    milkIcons_.pop_back();
}

void HeaderLayer::recoveryFullMilk() {
    // Set first: both calls below read the milk from the model, and refreshReserveMilk does
    // nothing unless it is full.
    UserModel::getInstance()->setMilk(kMaxMilk);
    fillMilkSlots(true);
    refreshReserveMilk();
}

// --- Starting a play -----------------------------------------------------------------------------------

void HeaderLayer::consumeMilk(Vec2 point, RefPtr<Scene> playScene) {
    UserModel* user = UserModel::getInstance();
    RefPtr<Sprite> flying;
    if (user->getReserveMilk() >= 1) {
        user->setReserveMilk(user->getReserveMilk() - 1);
        updateTimerLabel();
        flying = makeMilkIcon();
        flying->setPosition(flexMilkPointMake(kMaxMilk - 1));
    } else {
        user->setMilk(std::max(user->getMilk() - 1, 0));
        if (!milkIcons_.empty()) {
            flying = milkIcons_.back();
            // Leaving the list matters beyond the count: applyLayout stops the actions of listed
            // icons, which would break off the flight and with it the start of the play. The
            // sprite stays a child until RemoveSelf.
            milkIcons_.pop_back();
        }
        updateTimerLabel();
    }
    if (!flying) {
        startPlayAfterFlight(std::move(playScene), point);
        return;
    }
    RefPtr<HeaderLayer> self(this);
    flying->runAction(Sequence::create({
        Spawn::create({MoveTo::create(kFlySeconds, point), RotateTo::create(kFlySeconds, 1080)}),
        CallFunc::create([] { playSound(kConsumeSound); }),
        ScaleTo::create(0.1f, 0),
        CallFunc::create([self, playScene, point] { self->startPlayAfterFlight(playScene, point); }),
        RemoveSelf::create(),
    }));
}

// Shows the effect for kPlayDelaySeconds, then has the parent screen update its timer and replaces
// the running scene. playScene may be null: the effect still runs and the scene stays.
void HeaderLayer::startPlayAfterFlight(RefPtr<Scene> playScene, Vec2 point) {
    // The varnish effect where the milk vanished, then the play.
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int frame = 1; frame <= 4; ++frame) {
        if (auto texture =
                TextureCache::getInstance()->addImage("Block_5_Varnish" + std::to_string(frame) + ".png")) {
            frames.push_back(SpriteFrame::create(texture, Rect(Vec2(0, 0), texture->getContentSize())));
        }
    }
    RefPtr<Sprite> effect = Sprite::create("Block_5_Varnish1.png");
    effect->setScale(2);
    effect->setPosition(point);
    addChild(effect, kMilkZ + 1);
    if (!frames.empty()) {
        effect->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.15f)));
    }
    RefPtr<HeaderLayer> self(this);
    scheduleOnce(
        [self, effect, playScene](float) {
            effect->removeFromParent();
            if (auto* screen = dynamic_cast<AndroidLayer*>(self->getParent())) {
                screen->updateTimer();
            }
            if (playScene) {
                Director::getInstance()->replaceScene(playScene);
            }
        },
        kPlayDelaySeconds, "HeaderLayer::startPlay");
}

// The notice carries x and y as strings, 0 if absent, and the scene to play. A header that isn't
// running ignores it: covered headers still hear notices, and each one answering would take a milk
// of its own from the shared model.
void HeaderLayer::consumeMilkNotice(Ref* object) {
    auto* request = refCast<Dictionary>(object);
    if (!request || !isRunning()) {
        return;
    }
    const Vec2 point(request->get<String>("x") ? request->get<String>("x")->floatValue() : 0,
                     request->get<String>("y") ? request->get<String>("y")->floatValue() : 0);
    consumeMilk(point, RefPtr<Scene>(refCast<Scene>(request->objectForKey("scene"))));
}

// --- Experience ----------------------------------------------------------------------------------------

void HeaderLayer::setNormalExpBorder() {
    expFrame_->setTexture("Bar_ExperienceLvUp.png");
}

void HeaderLayer::setHilightExpBorder() {
    expFrame_->setTexture("Bar_ExperienceLvUpon.png");
}

// Counts up the label's own level_; refreshRankExp has raised the model's level before, so the two
// agree once the fill has reached its end.
void HeaderLayer::levelUpExpLabel() {
    level_ += 1;
    levelLabel_->setString(formatInt("%d", clampShown(level_, 0, kMaxLevelShown)));
}

// Animates the new experience in one of two ways. Without a level-up the fill goes straight to its
// new width. With one it runs to full, the level goes up, the fill drops to 0 and
// didLevelupAnimation grows it to what is left: from 80 to 30 the player sees 80 to 100, then 0 to
// 30.
void HeaderLayer::refreshRankExp() {
    UserModel* user = UserModel::getInstance();
    bool levelUp = false;
#if TK_HAVE_RESULT_MODEL
    user->setExp(ResultModel::getInstance()->getExp());
    levelUp = ResultModel::getInstance()->getIsLevelUp();
#endif
    const float target = static_cast<float>(clampShown(user->getExp(), 0, 100)) / 100.0f;
    RefPtr<HeaderLayer> self(this);
    // An earlier fill still running would pull the width toward its old target at the same time.
    expFill_->stopAllActions();
    if (!levelUp) {
        exp_ = user->getExp();
        expLabel_->setString(exp_ >= 100 ? std::string("MAX")
                                         : formatInt("%d\xEF\xBC\x85", clampShown(exp_, 0, 100)));
        setHilightExpBorder();
        expFill_->runAction(Sequence::create({ScaleTo::create(kExpFillSeconds, target, 1),
                                              CallFunc::create([self] { self->setNormalExpBorder(); })}));
        return;
    }
    user->setLv(user->getLv() + 1);
    if (user->getMilk() < kMaxMilk) {
        // The clock's next tick refills the milk.
        user->setElapsedTime(user->getRecoverySpeed() * (kMaxMilk - user->getMilk()));
    }
    setHilightExpBorder();
    expFill_->runAction(Sequence::create({
        ScaleTo::create(kExpFillSeconds, 1, 1),
        CallFunc::create([self] {
            self->levelUpExpLabel();
            self->expFill_->setScaleX(0);
        }),
        CallFunc::create([self] { self->didLevelupAnimation(); }),
    }));
}

// Second half of the level-up, called after the fill was set to 0, so it grows from empty. With no
// experience left there is nothing to animate and the border goes back at once. The milk is filled
// up in both cases.
void HeaderLayer::didLevelupAnimation() {
    const int exp = UserModel::getInstance()->getExp();
    exp_ = exp;
    expLabel_->setString(exp >= 100 ? std::string("MAX")
                                    : formatInt("%d\xEF\xBC\x85", clampShown(exp, 0, 100)));
    RefPtr<HeaderLayer> self(this);
    if (exp > 0) {
        expFill_->runAction(
            Sequence::create({ScaleTo::create(kExpFillSeconds, clampShown(exp, 0, 100) / 100.0f, 1),
                              CallFunc::create([self] { self->setNormalExpBorder(); })}));
    } else {
        setNormalExpBorder();
    }
    recoveryFullMilk();
}

// --- Buttons -------------------------------------------------------------------------------------------

void HeaderLayer::btnMilkCallback(Ref*) {
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenExchangeFromHeader");
    if (Node* screen = getParent()) {
        NotificationCenter::getInstance()->removeObserver(screen, AndroidLayer::kDidBecomeActive);
    }
    Routes::goTo("exchange");
}

void HeaderLayer::btnShopCallback(Ref*) {
    // Payments are possible once the shop is part of the game.
    if (!Routes::hasRoute("shop")) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenShopFromHeader");
    if (Node* screen = getParent()) {
        NotificationCenter::getInstance()->removeObserver(screen, AndroidLayer::kDidBecomeActive);
    }
    Routes::goTo("shop");
}

void HeaderLayer::setEnableButtons(bool enable) {
    milkMenu_->setEnabled(enable);
    pearlMenu_->setEnabled(enable);
}

void HeaderLayer::setEnable(bool enable) {
    setMenuEnable(this, enable);
}

// Walks the whole tree and doesn't stop at a menu, so menus further down are reached as well.
// setEnableButtons by contrast touches just the milk and pearl menus.
void HeaderLayer::setMenuEnable(Node* node, bool enable) {
    if (!node) {
        return;
    }
    if (auto* menu = dynamic_cast<Menu*>(node)) {
        menu->setEnabled(enable);
    }
    for (const auto& child : node->getChildren()) {
        setMenuEnable(child.get(), enable);
    }
}

// --- Layout and motion ---------------------------------------------------------------------------------

void HeaderLayer::applyLayout(int layout) {
    layout_ = layout;
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    const HeaderPlacement place = placementFor(layout);
    expBack_->setScale(place.expScale);
    expBack_->setPosition(centre + place.expBack);
    milkButton_->setPosition(centre + place.milkBar);
    // The timer right of the last slot, in the bar's own coordinates.
    const Vec2 lastSlot = centre + place.firstMilk + Vec2(kMilkSpacing * (kMaxMilk - 1), 0);
    const Size milkBar = milkButton_->getContentSize();
    const float barLeft = centre.x + place.milkBar.x - milkBar.width * kMilkBarScale / 2;
    // Undoes the bar's position and scale to get from window to bar units. In portrait the target
    // is 40 + 160 + 20 + 8 = 228 right of the window's centre, that is 70 right of the bar's
    // middle, or about 77.8 in the bar's units.
    timerLabel_->setPosition((lastSlot.x + kMilkSpacing / 2 + kTimerGap - barLeft) / kMilkBarScale,
                             milkBar.height / 2);
    pearlButton_->setScale(place.pearlScale);
    pearlButton_->setPosition(centre + place.pearlBar);
    for (std::size_t slot = 0; slot < milkIcons_.size(); ++slot) {
        milkIcons_[slot]->stopAllActions();
        milkIcons_[slot]->setRotation(0);
        milkIcons_[slot]->setPosition(flexMilkPointMake(static_cast<int>(slot)));
    }
}

void HeaderLayer::setPortraitLayout() {
    applyLayout(kPortrait);
}
void HeaderLayer::setLandscapeLayout() {
    applyLayout(kLandscape);
}
void HeaderLayer::setLandscapeLayoutWide() {
    applyLayout(kWideLandscape);
}

// The menus are listed instead of their buttons, whose positions belong to applyLayout. The
// pointers are borrowed from the header's own references.
std::vector<Node*> HeaderLayer::slidingParts() const {
    std::vector<Node*> parts = {milkMenu_.get(), pearlMenu_.get(), expBack_.get()};
    for (const auto& icon : milkIcons_) {
        parts.push_back(icon.get());
    }
    return parts;
}

// Landscape parts travel one window width sideways, portrait ones one window height up or down.
void HeaderLayer::slide(bool in, bool landscape, float seconds) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 away = landscape ? Vec2(window.width, 0) : Vec2(0, window.height);
    auto animation = AnimationManager::create();
    for (Node* part : slidingParts()) {
        if (in) {
            animation->setSlideInAnimation(part, seconds, away.x, away.y);
        } else {
            animation->setSlideOutAnimation(part, seconds, away.x, away.y);
        }
    }
}

// Sets the layout before the slide, so the parts have their places when the motion is set up. The
// limit of 1136 has to agree with the one in layoutForWindow, or entering would undo its choice.
void HeaderLayer::initAnimation(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    if (landscape && window.width >= 1136) {
        initAnimationWide(landscape);
        return;
    }
    applyLayout(landscape ? kLandscape : kPortrait);
    slide(true, landscape, kSlideInSeconds);
}

void HeaderLayer::initAnimationWide(bool landscape) {
    applyLayout(landscape ? kWideLandscape : kPortrait);
    slide(true, landscape, kSlideInSeconds);
}

void HeaderLayer::releaseAnimation(bool landscape) {
    slide(false, landscape, kSlideOutSeconds);
}
