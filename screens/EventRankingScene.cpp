/*
 * Shows an event's world and friend rankings on two boards below a title board with the player's
 * own rank and points. The data comes from EventModel for the running event, or from UserModel's
 * later-event fields when isLater() holds, and then the screen only displays. init flags the rows
 * and builds title and lists; updateRanking fetches the friend ranking, then the world ranking,
 * and refreshRanking rebuilds from the result. Row buttons carry category and index in their tag,
 * which the tap handlers turn back into a row. Leaving with a slide goes through leaveThen, which
 * accepts one move at a time.
 */
#include "screens/EventRankingScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BrowserLauncher.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"
#include "host/Settings.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/BackTitleDialog.h"
#include "screens/EventModel.h"
#include "screens/LoginFlow.h"
#include "screens/MainScene.h"
#include "screens/MainSceneLists.h"
#include "screens/ReviewDialog.h"
#include "screens/ScreenParts.h"
#include "screens/ScrollRows.h"
#include "services/AsyncSprite.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"

#if __has_include("play/OptionLayer.h")
#include "play/OptionLayer.h"
// The cast to OptionLayer in init compiles only where its header exists; otherwise the option
// layer is added as it comes.
#define TK_HAVE_OPTION_LAYER 1
#endif

#include <algorithm>

using namespace engine;

namespace {

// Board sizes are in the board's own unscaled units. Both layouts scale the board as a whole, so
// positions inside it do not change with the window.
constexpr float kBoardWidth = 600;
constexpr float kBoardHeight = 700;
constexpr float kPictureSize = 76;
constexpr const char* kPlaceholder = "MessageFacebookImage.png";
constexpr const char* kVsMusic = "BGM_VsMain.mp3";

// Only shrinks, and starts from the scale already set: a node 400 wide at scale 1 that has to fit
// 250 ends at 0.625. Narrower nodes keep their scale.
void fitWidth(Node* node, float width) {
    const float wide = node->getContentSize().width * node->getScaleX();
    if (wide > width && wide > 0) {
        node->setScale(node->getScaleX() * width / wide);
    }
}

std::string textOf(const Dictionary* row, const char* key) {
    return JsonExt::textValue(row ? row->objectForKey(key) : nullptr);
}

// A tappable picture: the downloaded one over its placeholder, in a holder of the photo's size.
RefPtr<MenuItemSprite> pictureButton(const std::string& address, const std::string& key,
                                     SenderHandler handler) {
    RefPtr<Node> picture = FittedPicture::create(address, kPlaceholder, key, kPictureSize).get();
    picture->setAnchorPoint({0, 0});
    return MenuItemSprite::create(picture, nullptr, std::move(handler));
}

// A player signed in with neither network gets an empty id, which isOwn treats as matching no row.
std::string ownSocialId() {
    UserModel* user = UserModel::getInstance();
    if (user->getSns() == UserModel::kFacebook) {
        return user->getFbUserId();
    }
    if (user->getSns() == UserModel::kGooglePlus) {
        return user->getGplusUserId();
    }
    return {};
}

} // namespace

// --- Texts ---------------------------------------------------------------------------------------------

std::string EventRankingScene::rankText(int rank, int point) {
    // A rank counts only together with points: rank 12 with 0 points gives "-", rank 12 with 5
    // points gives "12". The model's initial -1 therefore reads as a dash too.
    return rank < 1 || point <= 0 ? std::string("-") : StringUtil::intToCommaSeparateString(rank);
}

std::string EventRankingScene::rankWithUnit(int rank, int point) {
    std::string text = rankText(rank, point);
    // English counts places with an ordinal ("1st place", "12th place"); the other languages'
    // unit follows the bare number ("1位").
    if (text != "-" && LocalizedString::getLocaleCode() == "en") {
        // The last two digits are tested before the last one, since 11 to 13 are exceptions: 112
        // has lastTwo 12 and gets "th", while 22 gets "nd" and 121 gets "st".
        const int lastTwo = rank % 100;
        const int last = rank % 10;
        text += lastTwo >= 11 && lastTwo <= 13 ? "th"
                : last == 1                    ? "st"
                : last == 2                    ? "nd"
                : last == 3                    ? "rd"
                                               : "th";
    }
    // The unit is added after the dash as well, so an unranked player still sees it.
    return text + LocalizedString::getLocalizedString("MESSAGE_RANKING_RANK_UNIT");
}

// Everything below 1 becomes "--", which covers both no points yet and the -1 that EventModel uses
// before a fetch.
std::string EventRankingScene::pointText(int point) {
    return (point < 1 ? std::string("--") : StringUtil::intToCommaSeparateString(point)) + " pt.";
}

// Rows carry their points as text. Empty text, "0" and text that parses to 0 all become "--"
// before the localized pattern is filled in.
std::string EventRankingScene::rowPointText(const std::string& pt) {
    const long long points = textToInt64(pt);
    const std::string shown = pt.empty() || pt == "0" || points == 0
                                  ? std::string("--")
                                  : StringUtil::intToCommaSeparateString(points);
    return ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_RANKING_SELF_POINT_FORAMT"),
                                  shown);
}

// --- The screen ----------------------------------------------------------------------------------------

RefPtr<Scene> EventRankingScene::scene() {
    // A failed init gives nullptr here as well, and the view is reported to the statistics only
    // once the screen stands.
    RefPtr<EventRankingScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    GAISupport::GAIWrapper::sendView("EventRanking");
    return scene;
}

RefPtr<EventRankingScene> EventRankingScene::create() {
    RefPtr<EventRankingScene> screen = makeRef<EventRankingScene>();
    // On a failed init the local pointer is the last holder, so the half-built screen is released
    // on return.
    return screen->init() ? screen : nullptr;
}

EventRankingScene::~EventRankingScene() = default;

bool EventRankingScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    // Only the running event has the option layer. A finished event gets the close button further
    // down instead.
    if (!isLater()) {
        if (auto option = Routes::createLayer("option")) {
#if TK_HAVE_OPTION_LAYER
            // The back key leads home from here; the menu's home shortcut stays greyed.
            if (auto* menu = dynamic_cast<OptionLayer*>(option.get())) {
                menu->setModalHomeButton();
            }
#endif
            addChild(option, kOptionZ);
            setOptionLayer(option.get());
        }
    }
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    titleBoard_ = Sprite::create("Event_title_board.png");
    addChild(titleBoard_, 30);
    // The category values serve as indices into boards_, boardLayers_ and lists_, so World and
    // Friends must remain valid positions in those arrays.
    for (int category : {World, Friends}) {
        boards_[category] = Sprite::create("evboard_board.png");
        addChild(boards_[category], category == World ? kFrontBoardZ : kBackBoardZ);
    }
    // The tab pictures chosen here are just a start; applyTabOrder replaces them to suit the board
    // in front and the orientation.
    worldTab_ = MenuItemSprite::create(ScreenParts::localeSprite("evboard_tab_world-active.png"), nullptr,
                                       makeSelector(this, &EventRankingScene::worldTabTapped))
                    .get();
    worldTab_->setPosition(kBoardWidth / 2 - 150, kBoardHeight + 30);
    worldTabMenu_ = ScreenParts::menuOf(worldTab_);
    boards_[World]->addChild(worldTabMenu_, 5);
    friendTab_ = MenuItemSprite::create(ScreenParts::localeSprite("evboard_tab_friend.png"), nullptr,
                                        makeSelector(this, &EventRankingScene::friendTabTapped))
                     .get();
    friendTab_->setPosition(kBoardWidth / 2 + 150, kBoardHeight + 30);
    friendTabMenu_ = ScreenParts::menuOf(friendTab_);
    boards_[Friends]->addChild(friendTabMenu_, 5);
    // Touches above and below a board's list go to the board, not to what lies behind it.
    for (int category : {World, Friends}) {
        std::vector<RefPtr<MenuItem>> guards;
        for (float y : {kBoardHeight - 12.0f, 12.0f}) {
            RefPtr<Sprite> picture = Sprite::create("Background_Dialog_WideScale.png");
            // The picture is invisible, yet the item stays enabled, and its empty handler swallows
            // the tap.
            picture->setOpacity(0);
            auto guard = MenuItemSprite::create(picture, nullptr, [](Ref*) {});
            // The divisors take the picture as 600 by 400, so the guard becomes a strip of 600 by
            // 24. Centred at 688 and at 12, the two strips cover 676 to 700 and 0 to 24 of the
            // board's height.
            guard->setScaleX(kBoardWidth / 600.0f);
            guard->setScaleY(24.0f / 400.0f);
            guard->setPosition(kBoardWidth / 2, y);
            guards.push_back(guard);
        }
        auto menu = Menu::createWithArray(guards);
        menu->setPosition(0, 0);
        boards_[category]->addChild(menu, 2);
    }
    if (isLater()) {
        closeButton_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                           makeSelector(this, &EventRankingScene::closeButtonTapped));
        closeMenu_ = ScreenParts::menuOf(closeButton_);
        addChild(closeMenu_, 40);
    }
    // The flags have to be in the rows before initBoards runs, because buildRow reads play_vs to
    // decide whether a row gets its status button and how much room its name has.
    if (!isLater()) {
        EventModel* event = EventModel::getInstance();
        event->appendFriendItem();
        event->appendPlayVersusItem(UserModel::getInstance()->getUid());
    } else {
        // A finished event offers no challenge. Writing false into its rows clears any play_vs
        // value the dictionaries may already carry.
        for (Array* ranking : {rankingOf(World), rankingOf(Friends)}) {
            for (const auto& element : *ranking) {
                if (auto* row = refCast<Dictionary>(element.get())) {
                    row->setObject(JsonExt::JsonBool::create(false), "play_vs");
                }
            }
        }
    }
    // Title and boards come before the positions: the layout methods end in applyTabOrder, which
    // uses boardLayers_, and those layers are first created in initBoards.
    initTitle();
    initBoards();
    initPosition();
    initAnimation();
    return true;
}

// The result is never null, so callers can loop over it directly. The pointer is borrowed from the
// model, and a caller that keeps it must hold its own reference, as the list does.
Array* EventRankingScene::rankingOf(Category category) const {
    Array* rows = nullptr;
    if (isLater()) {
        UserModel* user = UserModel::getInstance();
        rows = category == World ? user->getLaterEventWorldRanking() : user->getLaterEventFriendRanking();
    } else {
        EventModel* event = EventModel::getInstance();
        rows = category == World ? event->getWorldRanking() : event->getFriendRanking();
    }
    if (!rows) {
        // One empty array is shared by all calls that find no ranking. It is emptied each time, so
        // rows someone added to it do not show up later.
        static RefPtr<Array> empty = Array::create();
        empty->removeAllObjects();
        return empty.get();
    }
    return rows;
}

EventRankingScene::SingleScrollContents* EventRankingScene::getList(Category category) const {
    return lists_[category].get();
}

// Can run again at any time: the old children are dropped first, and the label and button members
// are then set to the new ones.
void EventRankingScene::initTitle() {
    titleBoard_->removeAllChildren();
    UserModel* user = UserModel::getInstance();
    EventModel* event = EventModel::getInstance();
    const int rank = isLater() ? user->getLaterEventWorldSelfRank() : event->getSelfWorldRank();
    const int point = isLater() ? user->getLaterEventSelfPoint() : event->getSelfPoint();
    const std::string endDate = isLater() ? user->getLaterEventEndDate() : event->getEndDate();
    const Size board = titleBoard_->getContentSize();

    RefPtr<Sprite> frame = Sprite::create("Background_FriendPhoto.png");
    frame->setScale(0.9f);
    frame->setPosition(65, board.height / 2);
    titleBoard_->addChild(frame, 1);
    VsModel* vs = VsModel::getInstance();
    auto picture =
        pictureButton(vs->getPicSquare(), ownSocialId(), [this](Ref* sender) { ownProfileTapped(sender); });
    picture->setPosition(65, board.height / 2);
    auto pictureMenu = ScreenParts::menuOf(picture);
    // The player's own picture opens the profile only while the event runs; for a finished one its
    // menu is disabled and the picture just shows.
    pictureMenu->setEnabled(!isLater());
    titleBoard_->addChild(pictureMenu, 2);

    rankLabel_ = Label::createWithTTF(rankWithUnit(rank, point), "ArialRoundedMTBold", 18);
    rankLabel_->setTextColor(Color4B{76, 0, 0, 255});
    rankLabel_->setAnchorPoint({0, 0.5f});
    rankLabel_->setPosition(120, board.height / 2 + 34);
    fitWidth(rankLabel_.get(), 250);
    titleBoard_->addChild(rankLabel_, 2);
    pointLabel_ = Label::createWithTTF(pointText(point), "ArialRoundedMTBold", 32);
    pointLabel_->setTextColor(Color4B{64, 0, 0, 255});
    pointLabel_->setAnchorPoint({0, 0.5f});
    pointLabel_->setPosition(120, board.height / 2 + 2);
    fitWidth(pointLabel_.get(), 250);
    titleBoard_->addChild(pointLabel_, 2);
    // The length test keeps substr from throwing on a date shorter than five characters.
    // "2026-06-30" gives "06/30". The cut is made here because a finished event's end date comes
    // from UserModel, out of reach of EventModel::getEndMonthDay.
    std::string monthDay = endDate.size() > 5 ? endDate.substr(5, 5) : std::string();
    std::replace(monthDay.begin(), monthDay.end(), '-', '/');
    endLabel_ = Label::createWithTTF(ScreenParts::untilText(monthDay), "ArialRoundedMTBold", 28);
    endLabel_->setTextColor(Color4B{255, 255, 255, 255});
    endLabel_->setAnchorPoint({0, 0.5f});
    endLabel_->setPosition(120, board.height / 2 - 34);
    titleBoard_->addChild(endLabel_, 2);

    if (isLater()) {
        RefPtr<Sprite> stamp = ScreenParts::localeSprite("Event_Closed.png");
        stamp->setPosition(board.width - 115, board.height / 2 - 10);
        stamp->setRotation(-12);
        titleBoard_->addChild(stamp, 3);
        // The title's children were removed above, so the member is cleared to keep it from
        // holding a button that is no longer on the board.
        ruleButton_ = nullptr;
        return;
    }
    ruleButton_ = ScreenParts::button("Button_EventRule.png", "",
                                      makeSelector(this, &EventRankingScene::ruleButtonTapped));
    ruleButton_->setScale(0.6f);
    ruleButton_->setPosition(board.width - 95, board.height / 2);
    titleBoard_->addChild(ScreenParts::menuOf(ruleButton_), 3);
}

void EventRankingScene::initBoards() {
    // The list takes 540 of the board's 600, which leaves 30 at each side once the view is centred
    // below.
    const float width = 0.9f * kBoardWidth;
    for (int category : {World, Friends}) {
        // On the first call there are no layers yet. On later calls the old layer leaves the board
        // together with its list, so a refresh does not stack lists on top of each other.
        if (boardLayers_[category]) {
            boardLayers_[category]->removeFromParent();
        }
        boardLayers_[category] = Layer::create();
        boardLayers_[category]->setContentSize(Size(kBoardWidth, kBoardHeight));
        boards_[category]->addChild(boardLayers_[category], 1);
        lists_[category] = SingleScrollContents::create(this, rankingOf(static_cast<Category>(category)),
                                                        static_cast<Category>(category), isLater(), width);
        // A guest's friend list holds the sign-in part and has no view, so there is nothing to
        // centre.
        if (ScrollView* view = lists_[category]->getView()) {
            view->setPosition((kBoardWidth - width) / 2, (kBoardHeight - kListHeight) / 2);
        }
        boardLayers_[category]->addChild(lists_[category], 1);
    }
}

// Freshly fetched rows carry no flags, so both are written again before the lists are built. The
// new layers start visible at position 0, hence applyTabOrder at the end, which hides the list of
// the board behind.
void EventRankingScene::refreshRanking() {
    if (!isLater()) {
        EventModel* event = EventModel::getInstance();
        event->appendFriendItem();
        event->appendPlayVersusItem(UserModel::getInstance()->getUid());
    }
    initTitle();
    initBoards();
    applyTabOrder();
}

// Puts stacking, tab pictures, tab menus and list visibility in line with worldInFront_ and the
// orientation. In portrait with the world in front, the world tab is active and cannot be tapped,
// the friend tab can, and the friend list is hidden. In landscape both lists show and neither tab
// reacts. It sets everything anew, so it may be called after any change.
void EventRankingScene::applyTabOrder() {
    auto setPicture = [](MenuItem* tab, const std::string& picture) {
        if (auto* item = dynamic_cast<MenuItemSprite*>(tab)) {
            item->setNormalImage(ScreenParts::localeSprite(picture));
        }
    };
    const bool both = isLandscape();
    const bool world = both || worldInFront_;
    const bool friends = both || !worldInFront_;
    // In portrait both boards have the same position, so the order alone decides which one is
    // seen.
    reorderChild(boards_[World].get(), worldInFront_ ? kFrontBoardZ : kBackBoardZ);
    reorderChild(boards_[Friends].get(), worldInFront_ ? kBackBoardZ : kFrontBoardZ);
    setPicture(worldTab_.get(), world ? "evboard_tab_world-active.png" : "evboard_tab_world.png");
    setPicture(friendTab_.get(), friends ? "evboard_tab_friend-active.png" : "evboard_tab_friend.png");
    worldTabMenu_->setEnabled(!both && !worldInFront_);
    friendTabMenu_->setEnabled(!both && worldInFront_);
    // The board behind keeps its list off the stage's touches.
    boardLayers_[World]->setVisible(world);
    boardLayers_[Friends]->setVisible(friends);
    boardLayers_[World]->setPositionX(world ? 0 : -9999);
    boardLayers_[Friends]->setPositionX(friends ? 0 : -9999);
}

void EventRankingScene::worldTabTapped(Ref*) {
    worldInFront_ = true;
    applyTabOrder();
}

void EventRankingScene::friendTabTapped(Ref*) {
    worldInFront_ = false;
    applyTabOrder();
}

// --- Layout and motion ---------------------------------------------------------------------------------

void EventRankingScene::setPortraitLayout() {
    AndroidLayer::setPortraitLayout();
    const Size window = Director::getInstance()->getWinSize();
    background_->setTexture("Background_Base.png");
    background_->setPosition(window.width / 2, window.height / 2);
    // The 60 is the height of the tab above the board. A window 1136 high would allow 806 / 760,
    // about 1.06, and is held at 0.95; one 960 high gives 630 / 760, about 0.83.
    const float boardScale = std::min(0.95f, (window.height - 330) / (kBoardHeight + 60));
    titleBoard_->setScale(1.0f);
    titleBoard_->setPosition(window.width / 2, window.height - 85);
    const float boardTop = window.height - 185;
    for (int category : {World, Friends}) {
        boards_[category]->setScale(boardScale);
        // Counts down from boardTop by the scaled tab and half the scaled board to reach the
        // centre. At a height of 960 that is 775 - 50 - 290 = 435, and the board ends 145 above
        // the bottom.
        boards_[category]->setPosition(window.width / 2,
                                       boardTop - 60 * boardScale - kBoardHeight * boardScale / 2);
    }
    worldTab_->setPosition(kBoardWidth / 2 - 150, kBoardHeight + 30);
    friendTab_->setPosition(kBoardWidth / 2 + 150, kBoardHeight + 30);
    // The close button exists only for a finished event, and both layouts have to allow for its
    // absence.
    if (closeButton_) {
        closeButton_->setPosition(window.width - 45, window.height - 40);
    }
    // Turning the device changes how many boards are shown, so the tabs are worked out again after
    // the boards have been placed.
    applyTabOrder();
}

void EventRankingScene::setLandscapeLayout() {
    AndroidLayer::setLandscapeLayout();
    const Size window = Director::getInstance()->getWinSize();
    background_->setTexture("Background_Base-LS.png");
    background_->setPosition(window.width / 2, window.height / 2);
    titleBoard_->setScale(0.85f);
    titleBoard_->setPosition(window.width / 2, window.height - 58);
    // The smaller of the two limits wins. In a window of 960 by 640 the running event has 490 /
    // 760 = 0.645 by height and 390 / 600 = 0.65 by width, so the height decides. The wider margin
    // of 90 makes up for the shift applied below.
    const float boardScale = std::min((window.height - 150) / (kBoardHeight + 60),
                                      (window.width / 2 - (isLater() ? 30 : 90)) / kBoardWidth);
    // Half a scaled board plus 12 on each side of the middle leaves 24 between the boards. With
    // the scale of 0.645 the gap is about 205, which puts the centres near 335 and 745 after the
    // shift of 60.
    const float gap = kBoardWidth * boardScale / 2 + 12;
    for (int category : {World, Friends}) {
        boards_[category]->setScale(boardScale);
        // Clear of the option menu in the lower left corner.
        const float shift = isLater() ? 0.0f : 60.0f;
        boards_[category]->setPosition(window.width / 2 + shift + (category == World ? -gap : gap),
                                       (window.height - 120) / 2 - 30 * boardScale + 6);
    }
    // Side by side, each board has its tab centred above it; in portrait the two tabs share the
    // width of one board.
    worldTab_->setPosition(kBoardWidth / 2, kBoardHeight + 30);
    friendTab_->setPosition(kBoardWidth / 2, kBoardHeight + 30);
    if (closeButton_) {
        closeButton_->setPosition(window.width - 45, window.height - 40);
    }
    applyTabOrder();
}

// The positions are set again before the slides start, because this is also the way back after
// releaseAnimation has moved the boards off the stage.
void EventRankingScene::initAnimation() {
    AndroidLayer::initAnimation();
    initPosition();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideInAnimation(titleBoard_.get(), 0.5f, 0, window.height / 2);
    animation->setSlideInAnimation(boards_[World].get(), 0.5f, -window.width, 0);
    animation->setSlideInAnimation(boards_[Friends].get(), 0.5f, window.width, 0);
}

// Mirrors initAnimation: the title leaves upwards, the world board to the left and the friend
// board to the right. leaveThen waits kLeaveSeconds after starting this before it makes its move.
void EventRankingScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideOutAnimation(titleBoard_.get(), 0.4f, 0, window.height / 2);
    animation->setSlideOutAnimation(boards_[World].get(), 0.4f, -window.width, 0);
    animation->setSlideOutAnimation(boards_[Friends].get(), 0.4f, window.width, 0);
}

// Only the first call counts. leaving_ stays true afterwards, so a second tap or the back key
// during the slide cannot start another move. A move that fails and keeps the screen has to reset
// it, as successGetVsStatus does.
void EventRankingScene::leaveThen(std::function<void()> move) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    releaseAnimation();
    // The captured reference keeps the screen alive until the timer has run the move, even if
    // something else removes it meanwhile.
    RefPtr<EventRankingScene> self(this);
    scheduleOnce([self, move](float) { move(); }, kLeaveSeconds, "EventRankingScene::leave");
}

// --- Requests ------------------------------------------------------------------------------------------

void EventRankingScene::requestFor(const std::string& path, RefPtr<Dictionary> parameters,
                                   void (EventRankingScene::*success)(TransferDataModel*),
                                   void (EventRankingScene::*failure)()) {
    // The loading layer goes up here and is not taken down here: the success and failure methods
    // have to do it, directly or through showFailure.
    LoadingLayer::showLoading(this);
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, success, failure);
    // Null parameters are sent as an empty dictionary, a temporary that lives until
    // asyncConnection returns.
    request->asyncConnection(path, parameters ? parameters.get() : Dictionary::create().get());
}

// Pass true when there is nothing left to show, as after a failed ranking fetch, and false when
// the lists are still good, as after a failed row request. The layers come back only when the
// message is answered, and leaveThen turns them off again if the screen is to go.
void EventRankingScene::showFailure(bool leaveAfter) {
    LoadingLayer::hideLoading(this, true);
    ScreenParts::showMessage(this, "MESSAGE_FAIL_CONECTION", kDialogTag, kDialogZ, [this, leaveAfter] {
        LayerUtill::setEnableChildLayers(this, true);
        if (leaveAfter) {
            leave();
        }
    });
}

// Starts the chain of two requests: friends, then world, then refreshRanking. Clearing the model
// gives it new arrays, while the lists on screen hold references to the old ones and stay intact
// until they are rebuilt.
void EventRankingScene::updateRanking() {
    LayerUtill::setEnableChildLayers(this, false);
    EventModel::getInstance()->clearRanking();
    requestFor("event4/getFriendRanking/", nullptr, &EventRankingScene::successGetFriendRankingData,
               &EventRankingScene::failGetFriendRankingData);
}

void EventRankingScene::successGetFriendRankingData(TransferDataModel* model) {
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    // A player without an account has no friend ranking, which is no failure: the friend rows stay
    // empty as clearRanking left them, and the world ranking is still fetched. Any other header
    // but 0 ends the chain.
    if (header != 0 && header != LoginFlow::kHeaderNoAccount) {
        showFailure(true);
        return;
    }
    if (header == 0) {
        EventModel::getInstance()->storeRanking(refCast<Dictionary>(model->getValue("event")), false);
    }
    // Does not go through requestFor, because the loading layer of the friend request is still up
    // and covers this one too.
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &EventRankingScene::successGetWorldRankingData,
                       &EventRankingScene::failGetWorldRankingData);
    request->asyncConnection("event4/getWorldRanking/", Dictionary::create().get());
}

void EventRankingScene::failGetFriendRankingData() {
    showFailure(true);
}

void EventRankingScene::successGetWorldRankingData(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        showFailure(true);
        return;
    }
    // The lists are rebuilt only after this second answer, since appendFriendItem compares the
    // rows of both rankings.
    EventModel::getInstance()->storeRanking(refCast<Dictionary>(model->getValue("event")), true);
    LoadingLayer::hideLoading(this, true);
    refreshRanking();
}

void EventRankingScene::failGetWorldRankingData() {
    showFailure(true);
}

// A finished event has fixed rankings and is not fetched again. For the running one the fetch
// waits kForegroundDelay, and the captured reference keeps the screen alive during that time.
void EventRankingScene::onForeground() {
    AndroidLayer::onForeground();
    if (!isRunning() || isLater()) {
        return;
    }
    RefPtr<EventRankingScene> self(this);
    scheduleOnce([self](float) { self->updateRanking(); }, kForegroundDelay, "EventRankingScene::foreground");
}

// --- Buttons -------------------------------------------------------------------------------------------

void EventRankingScene::ruleButtonTapped(Ref*) {
    std::string address = host::settings().documentBaseUrl + LocalizedString::getLocaleUrlString(kRulePage);
    // The player's game id is added to the address unless ReviewDialog::isExempt() says otherwise.
    if (!ReviewDialog::isExempt()) {
        address += "?id=" + UserModel::getInstance()->getGameUserId();
    }
    EngineExt::BrowserLauncher::showWebView(address, 0.1f);
    // For one second further taps reach nothing, so the page is not opened twice by a double tap.
    LayerUtill::setEnableChildLayers(this, false);
    RefPtr<EventRankingScene> self(this);
    scheduleOnce([self](float) { LayerUtill::setEnableChildLayers(self.get(), true); }, 1.0f,
                 "EventRankingScene::rule");
}

void EventRankingScene::profileButtonTapped(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) {
        return;
    }
    // The tag is category * 1000000 + index, as buildRow sets it: 1000007 means category 1, row 7.
    // Indices therefore have to stay below 1000000.
    const int category = item->getTag() / 1000000;
    const int index = item->getTag() % 1000000;
    Dictionary* row = lists_[category == Friends ? Friends : World]->rowAt(index);
    if (!row) {
        return;
    }
    const std::string vsid = textOf(row, "vsid");
    // "-1" stands for no match. It is set even when the row has no vsid, so that the match of a
    // player looked at earlier does not remain in VsModel.
    VsModel::getInstance()->setVsid(vsid.empty() ? "-1" : vsid);
    // The challenge flag belongs to the ranking row and is not read from the profile answer, so it
    // is kept here until successGetProfileData passes it on.
    rememberedPlayVs_ = JsonExt::boolValue(row->objectForKey("play_vs"));
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(textOf(row, "uid"), "target_uid");
    requestFor("user4/getProfile/", parameters, &EventRankingScene::successGetProfileData,
               &EventRankingScene::failRowRequest);
}

// Uses the same request as a row's picture, but with no match and no challenge, since the player
// cannot play against themselves.
void EventRankingScene::ownProfileTapped(Ref*) {
    VsModel::getInstance()->setVsid("-1");
    rememberedPlayVs_ = false;
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(std::to_string(UserModel::getInstance()->getUid()), "target_uid");
    requestFor("user4/getProfile/", parameters, &EventRankingScene::successGetProfileData,
               &EventRankingScene::failRowRequest);
}

// Fills VsModel completely before going to the profile, which takes over without the slide of
// leaveThen.
void EventRankingScene::successGetProfileData(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        showFailure(false);
        return;
    }
    VsModel* vs = VsModel::getInstance();
    vs->setUid(model->getString("uid"));
    vs->setOpponentUid(model->getString("uid"));
    vs->setOpponentName(model->getString("name"));
    vs->setOpponentPicSquare(model->getString("pic_square"));
    vs->setLv(model->getString("lv"));
    vs->setWin(model->getString("win"));
    vs->setLose(model->getString("lose"));
    vs->setdraw(model->getString("draw"));
    vs->setBestScore(model->getString("best_score"));
    vs->setMaxConsecutive(model->getString("max_consecutive"));
    vs->setNewestConsecutives(model->getString("newest_consecutives"));
    // An answer without a vsid leaves the value that the tap handler stored, either the row's
    // match or "-1".
    if (!model->getString("vsid").empty()) {
        vs->setVsid(model->getString("vsid"));
    }
    vs->setPlayVersus(rememberedPlayVs_);
    LoadingLayer::hideLoading(this, true);
    Routes::goTo("profile");
}

void EventRankingScene::failRowRequest() {
    showFailure(false);
}

void EventRankingScene::vsStatusButtonTapped(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item || isLater()) {
        return;
    }
    const int category = item->getTag() / 1000000;
    Dictionary* row = lists_[category == Friends ? Friends : World]->rowAt(item->getTag() % 1000000);
    if (!row) {
        return;
    }
    RefPtr<Dictionary> parameters = Dictionary::create();
    const std::string vsid = textOf(row, "vsid");
    // Without a match the opponent is asked for by uid; with one the match itself is asked for by
    // vsid. Both answers have the same form as far as this screen is concerned and end in
    // successGetVsStatus.
    if (vsid.empty() || JsonExt::intValue(row->objectForKey("vsid")) == -1) {
        parameters->setString(textOf(row, "uid"), "opponent_uid");
        requestFor("vs4/opponent_user/", parameters, &EventRankingScene::successGetVsStatus,
                   &EventRankingScene::failRowRequest);
    } else {
        parameters->setString(vsid, "vsid");
        requestFor("vs4/opponentStatus/", parameters, &EventRankingScene::successGetVsStatus,
                   &EventRankingScene::failRowRequest);
    }
}

// Header 0 alone is not enough: the answer must also carry a detail dictionary, because that is
// what gets stored as the match description.
void EventRankingScene::successGetVsStatus(TransferDataModel* model) {
    auto* description = model ? refCast<Dictionary>(model->getDetail()) : nullptr;
    if (!model || model->getHeader() != 0 || !description) {
        showFailure(false);
        return;
    }
    VsModel::getInstance()->setMatchDescription(description);
    LoadingLayer::hideLoading(this, false);
    RefPtr<EventRankingScene> self(this);
    // The mode, the music and the change of screen wait until the boards have slid out.
    leaveThen([self] {
        UserModel* user = UserModel::getInstance();
        user->setIsVsMode(true);
        // Music that is already playing under this name is not started over.
        if (user->getSoundName() != kVsMusic) {
            AudioEngineWrapper::sharedEngine()->playBackgroundMusic(kVsMusic, true);
            user->setSoundName(kVsMusic);
        }
        VsModel::getInstance()->setVsStatusSceneBackFlag(0);
        // When the route is refused, the leave is undone. leaving_ has to be reset, or every later
        // leaveThen would return at once and the player could not get away from this screen.
        if (!Routes::goTo("versusStatus")) {
            // No versus screen to go to: the ranking comes back.
            self->leaving_ = false;
            self->initAnimation();
            LayerUtill::setEnableChildLayers(self.get(), true);
            self->applyTabOrder();
        }
    });
}

// Opens the sign-in dialog and presses the chosen network's button for the player, so a tap in the
// list leads directly to the sign-in. The dialog remains for its messages and its close button.
// Its action goes to the main screen.
void EventRankingScene::signInTapped(int snsKind) {
    EventRankingScene* self = this;
    auto dialog =
        BackTitleDialog::create(LocalizedString::getLocalizedString("MESSAGE_BRAG_NO_FACEBOOK_LOGIN"),
                                [self] { self->leaveThen([] { Routes::goTo("main"); }); });
    if (!dialog) {
        return;
    }
    dialog->setFontSize(32, 3);
    // Closing the dialog has to give the layers back, as they are turned off just below.
    dialog->setCloseButtonTappedHandller(this,
                                         [this](Ref*) { LayerUtill::setEnableChildLayers(this, true); });
    // An earlier dialog with this tag is removed first, so keyBackClicked finds the current one.
    // The layers are disabled before the new dialog is added, so that it is not among them.
    removeChildByTag(kDialogTag);
    LayerUtill::setEnableChildLayers(this, false);
    addChild(dialog, kDialogZ, kDialogTag);
    if (snsKind == UserModel::kFacebook) {
        dialog->btnFacebookCallback(dialog->getFacebookButton());
    } else {
        dialog->btnGooglePlusCallback(dialog->getGooglePlusButton());
    }
}

// --- Leaving -------------------------------------------------------------------------------------------

void EventRankingScene::leave() {
    leaveThen([] { Routes::goTo("main"); });
}

void EventRankingScene::closeButtonTapped(Ref*) {
    leave();
}

// Works from the top down: an open dialog is closed first, a running request blocks the key, and
// only then does the screen leave. showFailure and signInTapped both use kDialogTag, which is how
// their dialogs are found here.
void EventRankingScene::keyBackClicked() {
    if (auto* dialog = getChildByTag(kDialogTag)) {
        // Dialogs of this kind close by their own closing step; any other node with the tag is
        // simply removed.
        if (auto* message = dynamic_cast<SingleButtonDialogScene*>(dialog)) {
            message->actionClosing();
        } else {
            dialog->removeFromParent();
        }
        LayerUtill::setEnableChildLayers(this, true);
        return;
    }
    if (LoadingLayer::isShowing()) {
        return;
    }
    leave();
}

// --- The lists -----------------------------------------------------------------------------------------

RefPtr<EventRankingScene::SingleScrollContents>
EventRankingScene::SingleScrollContents::create(EventRankingScene* owner, Array* ranking, Category category,
                                                bool later, float width) {
    // Builds one of two forms. A guest's friend list gets the sign-in part and returns early, with
    // no rows_ and no view_, which is why the getters test both. All other lists get a scrolling
    // view over the ranking.
    RefPtr<SingleScrollContents> list = makeRef<SingleScrollContents>();
    if (!list->init()) {
        return nullptr;
    }
    list->owner_ = owner;
    // The list holds its own reference, because the model replaces its array when it is cleared.
    list->ranking_ = ranking ? RefPtr<Array>(ranking) : Array::create();
    list->category_ = category;
    list->later_ = later;
    list->width_ = width;
    list->setContentSize(Size(width, kListHeight));
    UserModel* user = UserModel::getInstance();
    // Either sign of a guest is enough, the flag or the network kind. The world list is shown to
    // guests as well.
    if (category == Friends && (user->getIsGuset() || user->getSns() == UserModel::kGuest)) {
        list->buildSignIn(kListHeight);
        return list;
    }
    // The player's own row.
    for (std::size_t index = 0; index < list->ranking_->count(); ++index) {
        if (list->isOwn(list->ranking_->at<Dictionary>(index))) {
            list->ownRow_ = static_cast<int>(index);
            break;
        }
    }
    // The builder captures a plain pointer: the list owns rows_, so a counted reference here would
    // form a cycle and the list would never be freed.
    SingleScrollContents* self = list.get();
    list->rows_ = ScrollRows::create(width, kRowHeight, [self](int index) { return self->buildRow(index); });
    list->view_ = list->rows_->makeView(kListHeight);
    // The order matters: ownRow_ is known before the count is set, as buildRow reads it for the
    // highlight, and centreRow needs a row that already counts.
    list->rows_->setCount(static_cast<int>(list->ranking_->count()));
    if (list->ownRow_ >= 0) {
        list->rows_->centreRow(list->ownRow_);
    }
    list->addChild(list->view_, 1);
    return list;
}

ScrollView* EventRankingScene::SingleScrollContents::getView() const {
    return view_.get();
}

// Counts the ranking's entries, even when the sign-in part is shown and no rows were built.
int EventRankingScene::SingleScrollContents::getRowCount() const {
    return static_cast<int>(ranking_->count());
}

Dictionary* EventRankingScene::SingleScrollContents::rowAt(int index) const {
    // The test keeps a negative index from turning into a huge one in the cast to size_t.
    return index >= 0 ? ranking_->at<Dictionary>(static_cast<std::size_t>(index)) : nullptr;
}

// A finished event's rows are compared by social id, those of the running event by uid. An own
// social id that is empty or "-1" matches nothing, so rows without an fid are not taken for the
// player's.
bool EventRankingScene::SingleScrollContents::isOwn(const Dictionary* row) const {
    if (!row) {
        return false;
    }
    if (later_) {
        const std::string own = ownSocialId();
        return !own.empty() && own != "-1" && textOf(row, "fid") == own;
    }
    // The second test rules out a row without a uid, whatever number the missing value converts
    // to.
    return JsonExt::intValue(row->objectForKey("uid")) == UserModel::getInstance()->getUid() &&
           !textOf(row, "uid").empty();
}

void EventRankingScene::SingleScrollContents::rowButtonTapped(Ref* sender,
                                                              void (EventRankingScene::*handler)(Ref*)) {
    // A row that is scrolled out of the view can still have its button under the finger, beyond
    // the list's edge. Such taps are dropped before they reach the screen's handler.
    auto* node = dynamic_cast<Node*>(sender);
    if (view_ && node && !view_->isNodeVisible(node)) {
        return;
    }
    (owner_->*handler)(sender);
}

RefPtr<Node> EventRankingScene::SingleScrollContents::buildRow(int index) {
    RefPtr<Node> node = Node::create();
    node->setContentSize(Size(width_, kRowHeight));
    Dictionary* row = rowAt(index);
    // A missing row still gives a node of full size, so the rows after it keep their places.
    if (!row) {
        return node;
    }
    const float middle = kRowHeight / 2;
    // The border lies on the upper edge of each row except the first, so lines appear only between
    // rows. The lower bound of 1 on the picture's width avoids a division by zero, as it does for
    // the highlight.
    if (index > 0) {
        RefPtr<Sprite> border = Sprite::create("Icon_Border_dot.png");
        border->setScaleX(width_ / std::max(border->getContentSize().width, 1.0f));
        border->setPosition(width_ / 2, kRowHeight);
        node->addChild(border, 1);
    }
    const bool own = index == ownRow_;
    if (own) {
        RefPtr<Sprite> highlight = Sprite::create("Background_Self.png");
        highlight->setOpacity(128);
        highlight->setScaleX(0.96f * width_ / std::max(highlight->getContentSize().width, 1.0f));
        highlight->setScaleY(0.8f * kRowHeight / std::max(highlight->getContentSize().height, 1.0f));
        highlight->setBlendFunc(BlendFunc::kDestinationColor);
        highlight->setPosition(width_ / 2, middle);
        node->addChild(highlight, 0);
    }
    const int rank = JsonExt::intValue(row->objectForKey("rank"));
    // The range test also guards the array: rank 2 takes entry 1, and rank 0 or 4 would read
    // outside it.
    if (rank >= 1 && rank <= 3) {
        static const char* const kRibbons[] = {"ribbon_1st.png", "ribbon_2nd.png", "ribbon_3rd.png"};
        RefPtr<Sprite> ribbon = Sprite::create(kRibbons[rank - 1]);
        ribbon->setScale(0.7f);
        ribbon->setPosition(40, middle - 10);
        node->addChild(ribbon, 1);
    }
    RefPtr<Node> mark = MainScene::SingleScrollContents::setRankingLabel(rank);
    mark->setPosition(40, middle);
    node->addChild(mark, 3);

    std::vector<RefPtr<MenuItem>> items;
    RefPtr<Sprite> frame = Sprite::create("Background_FriendPhoto.png");
    frame->setScale(0.85f);
    frame->setPosition(115, middle);
    node->addChild(frame, 2);
    auto picture = pictureButton(textOf(row, "pic_square"), textOf(row, "fid"), [this](Ref* sender) {
        rowButtonTapped(sender, &EventRankingScene::profileButtonTapped);
    });
    // Has to match the way profileButtonTapped and vsStatusButtonTapped take the tag apart.
    picture->setTag(category_ * 1000000 + index);
    picture->setPosition(115, middle);
    picture->setName("picture");
    // In the running event the picture joins the row's menu and can be tapped. For a finished one
    // it sits in a disabled menu of its own and only shows.
    if (!later_) {
        items.push_back(picture);
    } else {
        picture->setEnabled(false);
        auto still = ScreenParts::menuOf(picture);
        still->setEnabled(false);
        node->addChild(still, 3);
    }

    // The status button needs a running event, a row that is not the player's, and the play_vs
    // flag written before the lists were built.
    const bool status = !own && !later_ && JsonExt::boolValue(row->objectForKey("play_vs"));
    // With the list's width of 540, the text ends at 415 beside a status button and at 525 without
    // one. Name and points start no further left than 165, so they have 250 or 360 to fit into.
    const float right = status ? width_ - 125 : width_ - 15;
    auto name = Label::createWithTTF(textOf(row, "name"), "Thonburi", 30);
    name->setTextColor(Color4B{70, 40, 20, 255});
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(165, middle + 17);
    fitWidth(name.get(), right - 165);
    node->addChild(name, 3);
    auto points = Label::createWithTTF(rowPointText(textOf(row, "pt")), "Thonburi", 24);
    points->setTextColor(Color4B{110, 60, 30, 255});
    points->setAnchorPoint({1, 0.5f});
    points->setPosition(right, middle - 20);
    points->setName("points");
    fitWidth(points.get(), right - 165);
    node->addChild(points, 3);

    if (status) {
        auto button = ScreenParts::button("Button_Status.png", "", [this](Ref* sender) {
            rowButtonTapped(sender, &EventRankingScene::vsStatusButtonTapped);
        });
        // Tag and name serve different callers: the tap handler finds the row by the tag,
        // getStatusButton finds the button by the name.
        button->setScale(0.42f);
        button->setTag(category_ * 1000000 + index);
        button->setName("status");
        button->setPosition(width_ - 62, middle);
        items.push_back(button);
    }
    // Rows of a finished event have nothing to tap and get no menu, so getStatusButton and
    // getPicture must cope with its absence.
    if (!items.empty()) {
        auto menu = KestScrollMenu::createWithArray(items);
        menu->setPosition(0, 0);
        menu->setName("menu");
        node->addChild(menu, 4);
    }
    return node;
}

// Positions count down from the top of the list's height. The whole part hangs on signIn_, in
// place of the rows a signed-in player would see.
void EventRankingScene::SingleScrollContents::buildSignIn(float viewHeight) {
    signIn_ = Node::create();
    addChild(signIn_, 1);
    auto first = Label::createWithTTF(LocalizedString::getLocalizedString("MESSAGE_BRAG_NO_FACEBOOK_LOGIN"),
                                      "Thonburi", 36);
    first->enableOutline(Color4B{10, 10, 10, 255}, 3);
    first->setPosition(width_ / 2, viewHeight - 110);
    fitWidth(first.get(), width_ - 20);
    signIn_->addChild(first);
    // After the event has closed, only the first text is shown. No sign-in is offered, and both
    // button members stay unset.
    if (later_) {
        return;
    }
    auto second = Label::createWithTTF(
        LocalizedString::getLocalizedString("MESSAGE_REQUEST_NO_FACEBOOK_LOGIN2"), "Thonburi", 36);
    second->enableOutline(Color4B{10, 10, 10, 255}, 3);
    second->setPosition(width_ / 2, viewHeight - 250);
    fitWidth(second.get(), width_ - 20);
    signIn_->addChild(second);
    // The handler passes the network kind to the screen, which opens the dialog; the list itself
    // does no sign-in.
    facebookButton_ = ScreenParts::button("Button_Signin_Facebook.png", "",
                                          [this](Ref*) { owner_->signInTapped(UserModel::kFacebook); });
    facebookButton_->setPosition(width_ / 2, viewHeight - 400);
    googleButton_ = ScreenParts::button("Button_Signin_GooglePlus.png", "",
                                        [this](Ref*) { owner_->signInTapped(UserModel::kGooglePlus); });
    googleButton_->setPosition(width_ / 2, viewHeight - 510);
    auto menu = Menu::createWithArray({facebookButton_, googleButton_});
    menu->setPosition(0, 0);
    signIn_->addChild(menu);
}

// Every kind other than Facebook gives the Google+ button. The result is null when the list shows
// rows or belongs to a finished event.
MenuItem* EventRankingScene::SingleScrollContents::getSignInButton(int snsKind) const {
    return snsKind == UserModel::kFacebook ? facebookButton_.get() : googleButton_.get();
}

// Goes from the row's node to its "menu" and on to "status", and gives null as soon as one is
// missing: no rows, no such row node, or a row that offers no challenge.
MenuItem* EventRankingScene::SingleScrollContents::getStatusButton(int row) const {
    Node* node = rows_ ? rows_->rowNode(row) : nullptr;
    Node* menu = node ? node->getChildByName("menu") : nullptr;
    return menu ? dynamic_cast<MenuItem*>(menu->getChildByName("status")) : nullptr;
}

MenuItem* EventRankingScene::SingleScrollContents::getPicture(int row) const {
    Node* node = rows_ ? rows_->rowNode(row) : nullptr;
    Node* menu = node ? node->getChildByName("menu") : nullptr;
    return menu ? dynamic_cast<MenuItem*>(menu->getChildByName("picture")) : nullptr;
}

// The points hang directly on the row's node, not in its menu, so they are found for a finished
// event too.
Label* EventRankingScene::SingleScrollContents::getPointLabel(int row) const {
    Node* node = rows_ ? rows_->rowNode(row) : nullptr;
    return node ? dynamic_cast<Label*>(node->getChildByName("points")) : nullptr;
}

Node* EventRankingScene::SingleScrollContents::getRankMark(int row) const {
    Node* node = rows_ ? rows_->rowNode(row) : nullptr;
    return node ? node->getChildByName("rank") : nullptr;
}
