/*
 * Builds the screen on which the overtaken friends' plates scroll by while the player's plate
 * rises. init lays out the nodes through setLayers; the first onEnter starts the motion, where
 * update adds up elapsed_ and scrolls the list while scheduled callbacks start the rise and later
 * the review offer. places() reads elapsed_ too, so a layout made after the rise puts the plate at
 * its end position. Closing writes the flag that offerReview asks for; sending pushes the post
 * screen and shares posted_ with it.
 */
#include "play/GameResultRankUpScene.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "model/StringUtil.h"
#include "model/UserDefaultKeys.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "play/GameResultRankUpPostScene.h"
#include "play/ResultModel.h"
#include "puzzle/KestInterpolation.h"
#include "services/AsyncSprite.h"
#include "services/GAIWrapper.h"

#include <ctime>

using namespace engine;

namespace {

const Color3B kNameColour{50, 10, 10};
// Low enough that the own plate clears the list by rising 230 points (175 when turned).
const Size kPlateSize{420, 76};
// As high as one plate, so a plate at rest fills the view and its neighbours, 200 points away, lie
// outside it.
const Size kListView{440, 76};
constexpr const char* kPlaceholderPhoto = "MessageFacebookImage.png";
// Stored by isReviewDue in place of a missing date. It has the 19 characters localSeconds asks
// for.
constexpr const char* kLongAgo = "2011-11-11 11:11:11";
constexpr int kNeverInterval = 999;

// Kept outside the class so that it outlives a single screen: a new rank-up screen in the same run
// still sees that the offer was made.
bool reviewOffered = false;

// Seconds since the epoch of a "YYYY-MM-DD hh:mm:ss" text read as local time; -1 when unreadable.
long long localSeconds(const std::string& text) {
    if (text.size() < 19) {
        return -1;
    }
    // The fields are cut out by fixed position and the separators are not checked. "2011-11-11
    // 11:11:11" gives tm_year 111 and tm_mon 10, as std::tm counts years from 1900 and months from
    // 0.
    std::tm parts{};
    parts.tm_year = textToInt(text.substr(0, 4)) - 1900;
    parts.tm_mon = textToInt(text.substr(5, 2)) - 1;
    parts.tm_mday = textToInt(text.substr(8, 2));
    parts.tm_hour = textToInt(text.substr(11, 2));
    parts.tm_min = textToInt(text.substr(14, 2));
    parts.tm_sec = textToInt(text.substr(17, 2));
    // A negative value lets mktime work out whether daylight saving applied on that date; 0 would
    // shift summer times by an hour.
    parts.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&parts));
}

// Whole days, rounded down: 90000 seconds give 1 and 172800 give 2. Less than a day, a date in the
// future or an unreadable text gives 0.
long long daysSince(const std::string& date) {
    const long long then = localSeconds(date);
    const long long difference = Clock::now().seconds - then;
    // An unreadable date comes back as -1, which would make the difference enormous, so the sign
    // of then has to be tested as well.
    if (then < 0 || difference < 86400) {
        return 0;
    }
    return difference / 86400;
}

} // namespace

RefPtr<Scene> GameResultRankUpScene::scene() {
    GAISupport::GAIWrapper::sendView("GameResult/RankUp");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<GameResultRankUpScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<GameResultRankUpScene> GameResultRankUpScene::create() {
    RefPtr<GameResultRankUpScene> screen = makeRef<GameResultRankUpScene>();
    return screen->init() ? screen : nullptr;
}

bool GameResultRankUpScene::wasReviewOffered() {
    return reviewOffered;
}

void GameResultRankUpScene::resetReviewOfferedForTesting() {
    reviewOffered = false;
}

bool GameResultRankUpScene::init() {
    if (!initWithJingle(kJingle, kJingleSeconds)) {
        return false;
    }
    // places() hands out the nodes created here, so they must exist before the screen is
    // positioned.
    setLayers();
    initPosition();
    return true;
}

// A null entry still gives a full plate, with the placeholder photo, an empty name and a score of
// 0. That lets setLayers pass getRankSelf() on without testing it. The children are placed in the
// plate's own 420 x 76 coordinates.
RefPtr<Node> GameResultRankUpScene::plate(const Dictionary* entry, bool cached) {
    RefPtr<Node> plate = Node::create();
    plate->setContentSize(kPlateSize);
    plate->setAnchorPoint(Vec2(0.5f, 0.5f));
    RefPtr<Sprite> back = Sprite::create(LocalizedString::getLocaleImagePath("Button_Player.png"));
    const Size backSize = back->getContentSize();
    // The image is stretched to the plate size whatever its own measures, so an image 210 wide
    // would get a scale of 2. The test avoids a division by zero when it has no size.
    if (backSize.width > 0 && backSize.height > 0) {
        back->setScaleX(kPlateSize.width / backSize.width);
        back->setScaleY(kPlateSize.height / backSize.height);
    }
    back->setPosition(Vec2(kPlateSize.width / 2, kPlateSize.height / 2));
    plate->addChild(back);

    RefPtr<Sprite> frame = Sprite::create("Background_FriendPhoto.png");
    frame->setScale(0.62f);
    frame->setPosition(Vec2(45, kPlateSize.height / 2));
    plate->addChild(frame, 1);
    const std::string picture = entry ? entry->valueForKey("pic") : std::string();
    const std::string fid = entry ? entry->valueForKey("fid") : std::string();
    RefPtr<AsyncSprite> photo;
    if (picture.empty()) {
        photo = AsyncSprite::create(kPlaceholderPhoto);
    } else if (cached && !fid.empty()) {
        // This call takes the fid along with the picture, so an entry without a fid falls through
        // to the plain load below.
        photo = AsyncSprite::createWithImagePathCache(picture, kPlaceholderPhoto, fid);
    } else {
        photo = AsyncSprite::createWithImagePath(picture, kPlaceholderPhoto);
    }
    photo->setScale(0.55f);
    photo->setPosition(Vec2(45, kPlateSize.height / 2));
    plate->addChild(photo, 2);

    RefPtr<Label> name =
        Label::createWithTTF(entry ? entry->valueForKey("name") : std::string(), "Thonburi-Bold", 28,
                             Size(310, 34), TextHAlignment::Left, TextVAlignment::Center);
    name->setColor(kNameColour);
    // Anchored at the left edge, as the score below is, so both texts start at x 92 whatever their
    // length.
    name->setAnchorPoint(Vec2(0, 0.5f));
    name->setPosition(Vec2(92, 54));
    plate->addChild(name, 2);
    const int score = entry ? textToInt(entry->valueForKey("score")) : 0;
    RefPtr<Label> scoreLabel =
        Label::createWithBMFont("Fnt_BrownNum.fnt", StringUtil::intToCommaSeparateString(score));
    scoreLabel->setAnchorPoint(Vec2(0, 0.5f));
    scoreLabel->setScale(0.8f);
    scoreLabel->setPosition(Vec2(92, 21));
    plate->addChild(scoreLabel, 2);
    return plate;
}

void GameResultRankUpScene::setLayers() {
    ResultModel* result = ResultModel::getInstance();
    addCommonParts();

    top_ = Node::create();
    content_->addChild(top_);
    RefPtr<Sprite> icon = Sprite::create("Icon_RankUp1.png");
    icon->setPosition(Vec2(0, 80));
    top_->addChild(icon, 2);
    RefPtr<Sprite> dog1 = alternating("Pass_dog1_1.png", "Pass_dog1_2.png", 0.3f);
    dog1->setScale(0.8f);
    dog1->setPosition(Vec2(-170, -50));
    top_->addChild(dog1);
    RefPtr<Sprite> dog2 = alternating("Pass_dog2_1.png", "Pass_dog2_2.png", 0.3f);
    dog2->setScale(0.8f);
    dog2->setPosition(Vec2(170, -50));
    top_->addChild(dog2);

    // The overtaken friends, first at the top of the list; the list scrolls down to the last.
    listContainer_ = Node::create();
    Array* targets = result->getRankTarget();
    // Counts the plates really made, whereas the positions below follow the index in the model's
    // list. An entry that is no dictionary leaves its slot empty and is not counted.
    passingCount_ = 0;
    if (targets) {
        const std::size_t count = targets->count();
        for (std::size_t index = 0; index < count; ++index) {
            auto* entry = targets->at<Dictionary>(index);
            if (!entry) {
                continue;
            }
            RefPtr<Node> friendPlate = plate(entry, true);
            // The y axis points up, so the index is turned round to put the first entry on top.
            // With three entries the centres are at 438, 238 and 38.
            friendPlate->setPosition(
                Vec2(kListView.width / 2,
                     kListView.height / 2 + static_cast<float>(count - 1 - index) * kPlateSpacing));
            listContainer_->addChild(friendPlate);
            ++passingCount_;
        }
        // One view height plus a spacing for each further entry: three entries make 76 + 2 * 200 =
        // 476, which leaves 400 points to scroll. The test on count keeps count - 1 from wrapping
        // round, as it is unsigned.
        listContainer_->setContentSize(
            Size(kListView.width,
                 kListView.height + static_cast<float>(count > 0 ? count - 1 : 0) * kPlateSpacing));
    }
    list_ = ScrollView::create(kListView, listContainer_);
    // The player cannot drag the list; update moves it by setting the offset.
    list_->setDirection(ScrollView::Direction::None);
    list_->setTouchEnabled(false);
    list_->setContentSize(listContainer_->getContentSize());
    list_->setContentOffset(list_->minContainerOffset());
    content_->addChild(list_, 1);

    // Added above the list, whose z order is 1, so the rising plate passes in front of the
    // friends' plates.
    ownPlate_ = plate(result->getRankSelf(), false);
    content_->addChild(ownPlate_, 3);

    messageBoard_ = Sprite::create("Background_RareItem1.png");
    const Size board = messageBoard_->getContentSize();
    RefPtr<Label> message = Label::createWithTTF(LocalizedString::getLocalizedString("MESSAGE_BRAG_RANKUP"),
                                                 "Thonburi", 30, Size(board.width - 40, board.height - 30),
                                                 TextHAlignment::Center, TextVAlignment::Center);
    message->setColor(kNameColour);
    message->setPosition(Vec2(board.width / 2, board.height / 2));
    messageBoard_->addChild(message);
    content_->addChild(messageBoard_, 1);

    closeButton_ = button("Button_Close.png", "Button_Closeon.png",
                          makeSelector(this, &GameResultRankUpScene::btnCloseCallback));
    sendButton_ = button("Button_Send.png", "Button_Send.png",
                         makeSelector(this, &GameResultRankUpScene::btnSendCallback));
    RefPtr<Menu> menu = Menu::create({closeButton_, sendButton_});
    // With the menu at the origin, the button positions given by places() count in the coordinates
    // of content_, like those of the other nodes.
    menu->setPosition(Vec2(0, 0));
    content_->addChild(menu, 5);

    addOption();
}

std::vector<GameResultComScene::Place> GameResultRankUpScene::places() {
    // The own plate starts below the list and rises past it.
    const bool risen = elapsed_ >= kRiseDelaySeconds + kRiseSeconds;
    // The rise is over after 1.53 + 0.67 = 2.2 seconds. From then on the plate belongs at -175 +
    // 230 = 55 in portrait, so its lower edge at 17 clears the list, whose upper edge is at -22.
    const float portraitY = -175 + (risen ? kRisePortrait : 0);
    const float landscapeY = -48 + (risen ? kRiseLandscape : 0);
    return {{top_.get(), Vec2(0, 250), Vec2(-230, 120)},
            // The list is placed by its lower left corner.
            {list_.get(), Vec2(-kListView.width / 2, -60 - kListView.height / 2),
             Vec2(200 - kListView.width / 2, 40 - kListView.height / 2)},
            {ownPlate_.get(), Vec2(0, portraitY), Vec2(200, landscapeY)},
            {messageBoard_.get(), Vec2(0, -300), Vec2(-250, -120), 0.8f, 0.7f},
            // Turned, the buttons keep right of the option menu's corner.
            {closeButton_.get(), Vec2(-90, -435), Vec2(-272, -255)},
            {sendButton_.get(), Vec2(130, -435), Vec2(-45, -255)}};
}

void GameResultRankUpScene::onEnter() {
    GameResultComScene::onEnter();
    // onEnter runs again when the post screen is popped. Without this test the animation, the
    // particles and the timers would be started a second time.
    if (entered_) {
        return;
    }
    entered_ = true;
    ResultModel* result = ResultModel::getInstance();
    Dictionary* self = result->getRankSelf();
    // A ranking without the player's own row has nothing to show a signed-in player.
    if (self && self->valueForKey("fid") == "0" && !UserModel::getInstance()->getIsGuset()) {
        // This return skips the animation and the timers, so neither the rise nor the review offer
        // is scheduled for a screen that is being left.
        leftForMain_ = true;
        preprocessNextScene();
        Routes::goTo(kRouteMain);
        return;
    }
    initAnimation();
    for (const char* file : {"RankUp_stopDiaParticle.plist", "RankUp_burstParticle.plist"}) {
        if (RefPtr<ParticleSystem> sparkles = particle(file)) {
            top_->addChild(sparkles, 1);
        }
    }
    // The rise starts while the list is still moving, which it does from 0.9 to 2.1 seconds, and
    // ends 0.1 seconds after it.
    scheduleOnce([this](float) { startRise(); }, kRiseDelaySeconds, "GameResultRankUpScene::rise");
    scheduleOnce([this](float) { offerReview(); }, kReviewDelaySeconds, "GameResultRankUpScene::review");
    scheduleUpdate();
}

void GameResultRankUpScene::update(float dt) {
    // Counted before the early return below, since places() needs the time even when there is
    // nothing to scroll.
    elapsed_ += dt;
    if (elapsed_ > kMotionSeconds) {
        unscheduleUpdate();
        return;
    }
    // A single plate already fills the view, and an empty list has nothing to move.
    if (passingCount_ < 2 || !list_) {
        return;
    }
    // From the first plate at the top to the last one.
    const float first = list_->minContainerOffset().y;
    const float last = list_->maxContainerOffset().y;
    // Before 0.9 seconds the clamped time holds the list on the first plate and after 2.1 seconds
    // on the last, so the easing never runs outside its range.
    const float t = std::clamp(elapsed_, kPassStartSeconds, kPassEndSeconds);
    const float y = KestInterpolation::cubicEase(t, kPassStartSeconds, kPassEndSeconds, first, last);
    list_->setContentOffset(Vec2(0, y));
}

void GameResultRankUpScene::startRise() {
    if (!ownPlate_) {
        return;
    }
    // The distance is picked for the orientation at the moment the rise starts. The move is
    // relative, so from the starting place it ends where places() puts a risen plate.
    const float rise = isLandscape() ? kRiseLandscape : kRisePortrait;
    ownPlate_->runAction(EaseInOut::create(MoveBy::create(kRiseSeconds, Vec2(0, rise)), 2.0f));
}

// --- Review ----------------------------------------------------------------------------------------

bool GameResultRankUpScene::isReviewDue() {
    Dictionary* intervals = UserModel::getInstance()->getReviewIntervals();
    if (!intervals) {
        return false;
    }
    const int after = JsonExt::intValue(intervals->objectForKey("after"));
    const int writed = JsonExt::intValue(intervals->objectForKey("writed"));
    const int cancel = JsonExt::intValue(intervals->objectForKey("cancel"));
    if (after == kNeverInterval || writed == kNeverInterval || cancel == kNeverInterval) {
        return false;
    }
    UserDefault* store = UserDefault::getInstance();
    // Missing dates are filled in before the comparison, because daysSince would read an empty
    // text as 0 days and the request would never fall due.
    for (const char* key : {UserDefaultKey::kReviewDialogLaterDate, UserDefaultKey::kReviewDialogReviewDate,
                            UserDefaultKey::kReviewDialogCloseDate}) {
        if (store->getStringForKey(key).empty()) {
            store->setStringForKey(key, kLongAgo);
        }
    }
    // The comparison is strict and counts whole days: an interval of 3 is met from the fourth full
    // day on, and an interval of 0 still needs one full day.
    return after < daysSince(store->getStringForKey(UserDefaultKey::kReviewDialogLaterDate)) &&
           writed < daysSince(store->getStringForKey(UserDefaultKey::kReviewDialogReviewDate)) &&
           cancel < daysSince(store->getStringForKey(UserDefaultKey::kReviewDialogCloseDate));
}

void GameResultRankUpScene::offerReview() {
    // The flag is written by btnCloseCallback, so the offer stays away until a rank-up screen has
    // been closed once on this device.
    if (!UserDefault::getInstance()->getBoolForKey(kFirstRankUpKey) || reviewOffered || isLeaving()) {
        return;
    }
    // Set ahead of the due test, so a request that is not due also uses up this run's one offer.
    reviewOffered = true;
    if (!isReviewDue()) {
        return;
    }
    RefPtr<Layer> dialog = Routes::createLayer(kReviewDialogLayer);
    if (!dialog) {
        return;
    }
    // Switched off before the dialog is added, so the dialog itself is not among the layers
    // disabled here.
    LayerUtill::setEnableChildLayers(this, false);
    if (auto* closable = dynamic_cast<SingleButtonDialogScene*>(dialog.get())) {
        closable->setCloseButtonTappedHandller(
            this, [this](Ref*) { LayerUtill::setEnableChildLayers(this, true); });
    }
    addChild(dialog, kReviewDialogZ, kReviewDialogTag);
}

void GameResultRankUpScene::keyBackClicked() {
    // The dialog is found by its tag. The layers offerReview switched off have to be switched on
    // again here, or the screen would stay dead after the dialog is gone. Without a dialog the key
    // does nothing.
    if (Node* dialog = getChildByTag(kReviewDialogTag)) {
        dialog->removeFromParent();
        LayerUtill::setEnableChildLayers(this, true);
    }
}

// --- Buttons ---------------------------------------------------------------------------------------

void GameResultRankUpScene::btnCloseCallback(Ref*) {
    UserDefault* store = UserDefault::getInstance();
    store->setBoolForKey(kFirstRankUpKey, true);
    // Written out before the screen is left, so the flag survives if the application ends soon
    // after.
    store->flush();
    leaveThen([this] {
        GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenMainFromRankUp");
        goToStep(Step::Main);
    });
}

void GameResultRankUpScene::btnSendCallback(Ref*) {
    if (isLeaving()) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenPostFromRankUp");
    preprocessNextScene();
    NotificationCenter::getInstance()->removeObserver(this, kDidBecomeActive);
    // The screen is pushed, not replaced, so this one stays on the stack and is returned to.
    // posted_ is passed as a shared pointer: both screens hold the same bool, and a change made
    // there shows in getPosted() here.
    Director::getInstance()->pushScene(GameResultRankUpPostScene::scene(
        kBragType, std::to_string(ResultModel::getInstance()->getRankAfter()), posted_));
    LayerUtill::setEnableChildLayers(this, true);
}
