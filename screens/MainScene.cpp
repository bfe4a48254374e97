/*
 * Runs the hub of the game: a single-play panel with the friends' ranking, a versus panel with the
 * matches, the header and the option menu. Most taps follow one path: sendRequest() puts up the
 * loading layer, the answer's method stores data in the shared models, and leaveThen() slides the
 * hub out before a move method opens the next screen by its route. When that route does not exist,
 * comeBack() restores the hub; failed requests end in showFailure(). The flags singleSelected_ and
 * vsSelected_ decide the front panel, and applyTabOrder() turns them into order, pictures and
 * touchability, so it must run after a panel is rebuilt or the controls are enabled as a whole.
 * The panels are built from the models, so fresh data shows once they are built again.
 */
#include "screens/MainScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/KestScrollView.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "model/PlimTimeSpeite.h"
#include "model/StaminaManager.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/BackTitleDialog.h"
#include "screens/EventModel.h"
#include "screens/HeaderLayer.h"
#include "screens/LoginFlow.h"
#include "screens/MainSceneLists.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"

#if __has_include("play/ItemSelectScene.h")
#include "play/ItemSelectScene.h"
// Defined when the header is there; an undefined name counts as 0 in the #if tests below, which
// then fall back on the named route. The next two work alike.
#define TK_HAVE_ITEM_SELECT 1
#endif
#if __has_include("play/OptionLayer.h")
#include "play/OptionLayer.h"
#define TK_HAVE_OPTION_LAYER 1
#endif
#if __has_include("play/RareItemModel.h")
#include "play/RareItemModel.h"
#define TK_HAVE_RARE_ITEMS 1
#endif

using namespace engine;

namespace {

// Lives as long as the process, not the screen: the first hub after the game starts opens on the
// versus tab, and init() clears the flag.
bool firstMainScreen = true;

constexpr float kBoardDropPortrait = 95;
constexpr float kBoardDropLandscape = 60;
constexpr float kBoardSideLandscape = 230;
constexpr float kLandscapeBoardScale = 0.7f;
// An x (and for the touch guard also a y) far outside the window, where parts that must be neither
// seen nor touched are parked.
constexpr float kOffScreen = -9999;
constexpr float kRankingViewHeight = 400;
constexpr float kVsViewHeight = 540;
// Side of the square panels. Positions inside a board count from its lower left corner, so 310 is
// the middle and 620 the top edge.
constexpr float kBoardSize = 620;
constexpr const char* kMainMusic = "BGM_Main.mp3";
constexpr const char* kVsMusic = "BGM_VsMain.mp3";

void playMusic(const char* music) {
    UserModel* user = UserModel::getInstance();
    // The track's name is kept in the user model, which outlives the screens, so coming back to a
    // screen with the same music does not start it over.
    if (user->getSoundName() != music) {
        AudioEngineWrapper::sharedEngine()->playBackgroundMusic(music, true);
        user->setSoundName(music);
    }
}

RefPtr<MenuItemSprite> tabButton(const std::string& picture, SenderHandler handler) {
    return MenuItemSprite::create(ScreenParts::localeSprite(picture), nullptr, std::move(handler));
}

// The tabs are kept as plain menu items, so the cast is needed to reach the picture; an item of
// another kind is left as it is.
void setTabPicture(MenuItem* tab, const std::string& picture) {
    if (auto* item = dynamic_cast<MenuItemSprite*>(tab)) {
        item->setNormalImage(ScreenParts::localeSprite(picture));
    }
}

// A scroll view holding the list, scrolled to the top.
RefPtr<KestScrollView> scrollFor(Node* list, float viewHeight) {
    const Size content = list->getContentSize();
    RefPtr<KestScrollView> view = KestScrollView::create(Size(content.width, viewHeight));
    view->setDirection(ScrollView::Direction::Vertical);
    view->setContainer(RefPtr<Node>(list));
    view->setContentSize(content);
    // A list that fits into the view has nothing to scroll and does not bounce.
    view->setBounceable(content.height > viewHeight);
    // Offsets count from the bottom, so the top is reached by the difference in height. A list of
    // 1000 in a view of 400 gets -600; a list of 250 gets 150, which lifts it to the upper edge.
    view->setContentOffset(Vec2(0, viewHeight - content.height));
    return view;
}

} // namespace

RefPtr<Scene> MainScene::scene() {
    RefPtr<MainScene> main = create();
    if (!main) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(main);
    GAISupport::GAIWrapper::sendView("Main");
    return scene;
}

RefPtr<MainScene> MainScene::create() {
    RefPtr<MainScene> main = makeRef<MainScene>();
    return main->init() ? main : nullptr;
}

// Makes the next hub behave like the first one after a start, since the flag would otherwise carry
// over from one test to the next.
void MainScene::resetFirstScreenForTesting() {
    firstMainScreen = true;
}

MainScene::~MainScene() = default;

// The order matters: the boards come before initSingleTab() and initVsTab(), which hang their
// panels on them, and the selection, tabs and guard come before initPosition(), as the layouts use
// them without a check.
bool MainScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    UserModel* user = UserModel::getInstance();
#if TK_HAVE_OPTION_LAYER
    // The option menu: home is this screen; its shortcuts slide the hub out, its return is the back key.
    if (auto option = OptionLayer::create()) {
        option->setModalHomeButton();
        option->setCloseHandller(this, [this](Ref*) { releaseAnimation(); });
        option->setReturnHandller(this, [this](Ref*) { keyBackClicked(); });
        addChild(option, kOptionZ);
        setOptionLayer(option.get());
        optionLayer_ = option.get();
    }
#else
    // On this path optionLayer_ stays null, which comeBack() tests before it touches the menu.
    if (auto option = Routes::createLayer("option")) {
        addChild(option, kOptionZ);
        setOptionLayer(option.get());
    }
#endif
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    singleBoard_ = Sprite::create("Background_1p_board.png");
    addChild(singleBoard_, kSelectedBoardZ);
    vsBoard_ = Sprite::create("Background_vs_board.png");
    addChild(vsBoard_, kOtherBoardZ);

    // The tab pictures given here are a starting point; applyTabOrder() sets those that match the
    // selection.
    singleTab_ = RefPtr<MenuItem>(
        tabButton("Button_Tab_1p_Selected.png", makeSelector(this, &MainScene::singleTabButtonTapped)));
    singleTabMenu_ = ScreenParts::menuOf(singleTab_);
    singleBoard_->addChild(singleTabMenu_, 5);
    vsTab_ = RefPtr<MenuItem>(
        tabButton("Button_Tab_vs_Gray.png", makeSelector(this, &MainScene::vsTabButtonTapped)));
    vsTabMenu_ = ScreenParts::menuOf(vsTab_);
    vsBoard_->addChild(vsTabMenu_, 5);

    initSingleTab();
    initVsTab();
    // Example: the first hub opens on versus even with versus mode off; a later one with the mode
    // off opens on single play.
    const bool versus = user->getIsVsMode() || firstMainScreen;
    firstMainScreen = false;
    // Exactly one of the two flags is true, here and in both tab handlers.
    singleSelected_ = !versus;
    vsSelected_ = versus;

    // Above the panels in portrait: taps between the tabs and the header go nowhere.
    auto guardLayer = LayerColor::create(Color4B{0, 0, 0, 0}, 600, 200);
    auto guard = MenuItemSprite::create(guardLayer, nullptr, [](Ref*) {});
    guard->setContentSize(Size(600, 200));
    touchGuard_ = ScreenParts::menuOf(guard);
    addChild(touchGuard_, 200);

    // The header shows the single-play figures whatever flow the player is in.
    const bool vsMode = user->getIsVsMode();
    // The mode is off just while the header is created and put back right after, so the rest of
    // the game still sees the mode the player is in.
    user->setIsVsMode(false);
    header_ = HeaderLayer::create();
    user->setIsVsMode(vsMode);
    // The hub works without a header, so each later use of header_ is guarded as well.
    if (header_) {
        addChild(header_, kHeaderZ, HeaderLayer::kHeaderTag);
    }
    NotificationCenter::getInstance()->addObserver(
        this, [this](Ref*) { refreshPlimTime(); }, kPlimNotice);
    initPosition();
    initAnimation();
    return true;
}

ScrollView* MainScene::getRankingScroll() const {
    return rankingList_ ? dynamic_cast<ScrollView*>(
                              rankingList_->getParent() ? rankingList_->getParent()->getParent() : nullptr)
                        : nullptr;
}

// Looked up by tag inside the current versus layer, so it follows along when initVsTab() replaces
// that layer.
ScrollView* MainScene::getVsScroll() const {
    return vsLayer_ ? vsLayer_->getChildByTag<ScrollView>(kVsScrollTag) : nullptr;
}

// Can be called again at any time to show new data: the old panel is taken off the board and a new
// one is built from the user model. The new layer starts at x 0, in sight, so the caller must run
// applyTabOrder() afterwards to park it when the versus tab is selected in portrait.
void MainScene::initSingleTab() {
    if (singleLayer_) {
        singleLayer_->removeFromParent();
    }
    singleLayer_ = Layer::create();
    singleLayer_->setContentSize(Size(kBoardSize, kBoardSize));
    singleBoard_->addChild(singleLayer_, 1);
    // 558 of 620, which leaves a margin of 31 on either side of the scroll view placed below.
    const float width = 0.9f * kBoardSize;

    RefPtr<Sprite> title = ScreenParts::localeSprite("Title_Ranking.png");
    title->setScale(0.8f);
    title->setPosition(kBoardSize / 2, kBoardSize - 45);
    singleLayer_->addChild(title, 2);
    auto timeLeft = Label::createWithTTF(UserModel::getInstance()->getTimeLeft(), "Thonburi", 28);
    timeLeft->setTextColor(Color4B{90, 50, 20, 255});
    // Anchored on the right, so a longer text grows to the left and keeps its distance of 40 from
    // the board's edge.
    timeLeft->setAnchorPoint({1, 0.5f});
    timeLeft->setPosition(kBoardSize - 40, kBoardSize - 100);
    singleLayer_->addChild(timeLeft, 2);

    rankingList_ = SingleScrollContents::create(this, UserModel::getInstance()->getRanking(), width);
    auto view = scrollFor(rankingList_.get(), kRankingViewHeight);
    view->setPosition((kBoardSize - width) / 2, 110);
    rankingList_->setScrollView(view.get());
    singleLayer_->addChild(view, 1);

    playButton_ = ScreenParts::button("Button_Play.png", "Button_Playon.png",
                                      makeSelector(this, &MainScene::singlePlayButtonTapped), true);
    playButton_->setScale(0.9f);
    playButton_->setPosition(kBoardSize / 2, 55);
    singleLayer_->addChild(ScreenParts::menuOf(playButton_), 3);
}

// The versus counterpart of initSingleTab(), with the same duty for the caller to run
// applyTabOrder() afterwards. The tag put on the view is how getVsScroll() finds it.
void MainScene::initVsTab() {
    if (vsLayer_) {
        vsLayer_->removeFromParent();
    }
    vsLayer_ = Layer::create();
    vsLayer_->setContentSize(Size(kBoardSize, kBoardSize));
    vsBoard_->addChild(vsLayer_, 1);
    const float width = 0.9f * kBoardSize;
    vsList_ = VsScrollContents::create(this, VsModel::getInstance()->getSituations(), width);
    auto view = scrollFor(vsList_.get(), kVsViewHeight);
    view->setTag(kVsScrollTag);
    view->setPosition((kBoardSize - width) / 2, 40);
    vsList_->setScrollView(view.get());
    vsLayer_->addChild(view, 1);
}

// --- Tabs and orientation ------------------------------------------------------------------------------

void MainScene::applyTabOrder() {
    // In landscape both panels are in view, so both tabs look selected and neither can be tapped.
    // The selection flags are left alone and decide again after a turn back to portrait.
    if (isLandscape()) {
        setTabPicture(singleTab_.get(), "Button_Tab_1p_Selected.png");
        setTabPicture(vsTab_.get(), "Button_Tab_vs_Selected.png");
        singleTabMenu_->setEnabled(false);
        vsTabMenu_->setEnabled(false);
        // Set explicitly, because an earlier portrait layout may have parked one of the layers at
        // kOffScreen.
        singleLayer_->setPositionX(0);
        vsLayer_->setPositionX(0);
        return;
    }
    // In portrait the boards lie on top of each other, and the selected one is drawn in front.
    reorderChild(singleBoard_.get(), singleSelected_ ? kSelectedBoardZ : kOtherBoardZ);
    reorderChild(vsBoard_.get(), vsSelected_ ? kSelectedBoardZ : kOtherBoardZ);
    setTabPicture(singleTab_.get(),
                  singleSelected_ ? "Button_Tab_1p_Selected.png" : "Button_Tab_1p_Gray.png");
    setTabPicture(vsTab_.get(), vsSelected_ ? "Button_Tab_vs_Selected.png" : "Button_Tab_vs_Gray.png");
    // The tab already selected is switched off; the other one is the way across.
    singleTabMenu_->setEnabled(!singleSelected_);
    vsTabMenu_->setEnabled(!vsSelected_);
    // The panel at the back is also moved away, so that its list and buttons cannot take touches
    // meant for the one in front.
    singleLayer_->setPositionX(singleSelected_ ? 0 : kOffScreen);
    vsLayer_->setPositionX(vsSelected_ ? 0 : kOffScreen);
}

void MainScene::setPortraitLayout() {
    AndroidLayer::setPortraitLayout();
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture("Background_Base.png");
    background_->setPosition(centre);
    for (Sprite* board : {singleBoard_.get(), vsBoard_.get()}) {
        board->setScale(1.0f);
        board->setPosition(centre.x, centre.y - kBoardDropPortrait);
    }
    // Tabs on the top edge, side by side across both boards.
    singleTab_->setPosition(kBoardSize / 2 - 152, kBoardSize + 30);
    // The tabs belong to different boards, but in portrait the boards share one position, so x 158
    // and x 462 put them side by side.
    vsTab_->setPosition(kBoardSize / 2 + 152, kBoardSize + 30);
    // Starts half the guard's width of 600 to the left of the centre, and -95 + 310 + 70 = 285
    // above it.
    touchGuard_->setPosition(centre.x - 300, centre.y - kBoardDropPortrait + kBoardSize / 2 + 70);
    applyTabOrder();
    if (header_) {
        header_->setPortraitLayout();
    }
}

void MainScene::setLandscapeLayout() {
    AndroidLayer::setLandscapeLayout();
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture("Background_Base-LS.png");
    background_->setPosition(centre);
    // A panel of 620 shrinks to 434. The board centres are 460 apart, which leaves a gap of 26
    // between the two.
    singleBoard_->setScale(kLandscapeBoardScale);
    singleBoard_->setPosition(centre.x - kBoardSideLandscape, centre.y - kBoardDropLandscape);
    vsBoard_->setScale(kLandscapeBoardScale);
    vsBoard_->setPosition(centre.x + kBoardSideLandscape, centre.y - kBoardDropLandscape);
    singleTab_->setPosition(kBoardSize / 2, kBoardSize + 30);
    vsTab_->setPosition(kBoardSize / 2, kBoardSize + 30);
    // Both panels and the header have other places in landscape, so the guard is parked away from
    // the controls.
    touchGuard_->setPosition(kOffScreen, kOffScreen);
    applyTabOrder();
    if (header_) {
        // Windows of 1136 or wider get the header's wide arrangement, narrower ones its normal
        // landscape form.
        if (window.width >= 1136) {
            header_->setLandscapeLayoutWide();
        } else {
            header_->setLandscapeLayout();
        }
    }
}

// Both flags change together before applyTabOrder() reads them, so one panel stays selected.
// vsTabButtonTapped() mirrors this.
void MainScene::singleTabButtonTapped(Ref*) {
    singleSelected_ = true;
    vsSelected_ = false;
    applyTabOrder();
}

void MainScene::vsTabButtonTapped(Ref*) {
    singleSelected_ = false;
    vsSelected_ = true;
    applyTabOrder();
}

// --- Motion --------------------------------------------------------------------------------------------

void MainScene::initAnimation() {
    AndroidLayer::initAnimation();
    // Puts the boards at their laid-out places first; after a slide-out, as in comeBack(), they
    // would otherwise start from where the slide left them.
    initPosition();
    const Size window = Director::getInstance()->getWinSize();
    // A header that is not on the stage yet slides itself in when it enters.
    if (header_ && header_->isRunning()) {
        header_->initAnimation(isLandscape());
    }
#if TK_HAVE_OPTION_LAYER
    if (auto* option = dynamic_cast<OptionLayer*>(optionLayer_.get())) {
        option->initAnimation();
    }
#endif
    auto animation = AnimationManager::create();
    // The single-play board comes from the left and the versus board from the right;
    // releaseAnimation() sends them out the same sides.
    animation->setSlideInAnimation(singleBoard_.get(), 0.5f, -window.width, 0);
    animation->setSlideInAnimation(vsBoard_.get(), 0.5f, window.width, 0);
}

void MainScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    if (header_) {
        header_->releaseAnimation(isLandscape());
    }
#if TK_HAVE_OPTION_LAYER
    if (auto* option = dynamic_cast<OptionLayer*>(optionLayer_.get())) {
        option->releaseAnimation();
    }
#endif
    auto animation = AnimationManager::create();
    animation->setSlideOutAnimation(singleBoard_.get(), 0.4f, -window.width, 0);
    animation->setSlideOutAnimation(vsBoard_.get(), 0.4f, window.width, 0);
}

// The one way out that plays the slide: it locks the controls, starts the animation and runs the
// given move method after kLeaveSeconds. Further calls are dropped while leaving_ is set, so two
// quick taps or a tap and the back key cannot open two screens. comeBack() is what clears the
// latch.
void MainScene::leaveThen(void (MainScene::*move)()) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    releaseAnimation();
    // The timer holds the hub alive until the move has run, even if the scene lets go of it first.
    RefPtr<MainScene> self(this);
    scheduleOnce([self, move](float) { (self.get()->*move)(); }, kLeaveSeconds, "MainScene::leave");
}

// Undoes leaveThen() step by step: the latch, the slides, the positions and the locked controls.
void MainScene::comeBack() {
    // The screen the player wanted is not part of the game yet: the hub comes back.
    leaving_ = false;
    // A slide still running would go on pulling the board away while the new slide brings it in.
    singleBoard_->stopAllActions();
    vsBoard_->stopAllActions();
    if (optionLayer_) {
        // The menu slid out by its width; it slides in again from its own place.
        optionLayer_->stopAllActions();
        optionLayer_->setPosition(0, 0);
    }
    initAnimation();
    LayerUtill::setEnableChildLayers(this, true);
    // Comes after the general enabling, since it decides which of the tab menus has to be off
    // again.
    applyTabOrder();
}

// --- Dialogs and requests ------------------------------------------------------------------------------

void MainScene::sendRequest(const std::string& path, RefPtr<Dictionary> parameters,
                            void (MainScene::*success)(TransferDataModel*), void (MainScene::*failure)()) {
    // Put up here for all requests sent this way, so every path through their answers has to take
    // it down again, directly or through showFailure().
    LoadingLayer::showLoading(this);
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, success, failure);
    // A null parameter set is sent as an empty dictionary, so callers with nothing to add pass
    // nullptr.
    request->asyncConnection(path, parameters ? parameters.get() : Dictionary::create().get());
}

// The common end of a failed request: the loading layer goes first, then the message comes up.
// Closing the message runs dialogCloseButtonTapped(), which gives the controls back.
void MainScene::showFailure(bool disableChildren) {
    LoadingLayer::hideLoading(this, true);
    (void)disableChildren;
    ScreenParts::showMessage(this, "MESSAGE_FAIL_CONECTION", kDialogTag, kDialogZ,
                             [this] { dialogCloseButtonTapped(); });
}

// Runs when a dialog is closed by its button or by the back key. An event bar that was switched
// off for a request is released here, so the player can try again, and applyTabOrder() comes last
// to settle the tab menus.
void MainScene::dialogCloseButtonTapped() {
    if (pendingEventItem_) {
        pendingEventItem_->setEnabled(true);
        pendingEventItem_ = nullptr;
    }
    LayerUtill::setEnableChildLayers(this, true);
    applyTabOrder();
}

// --- Single play ---------------------------------------------------------------------------------------

void MainScene::singlePlayButtonTapped(Ref*) {
    // First of three steps: the answer goes to successItemList(), which stores the offer and
    // leaves for moveToItemSelect().
    sendRequest("game4/itemList", nullptr, &MainScene::successItemList, &MainScene::failItemList);
}

void MainScene::successItemList(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        showFailure(false);
        return;
    }
#if TK_HAVE_RARE_ITEMS
    // Cleared before looking at the answer, so that an answer without rare items does not leave
    // the previous offer standing.
    RareItemModel::getInstance()->clear();
    if (auto* rare = refCast<Array>(model->getValue("rare")); rare && !rare->empty()) {
        RareItemModel::getInstance()->setServerData(model);
    }
#endif
    LoadingLayer::hideLoading(this, false);
    leaveThen(&MainScene::moveToItemSelect);
}

void MainScene::failItemList() {
    showFailure(false);
}

// Runs after the slide-out. The item screen is used directly when it is built in, otherwise its
// route is tried, and if that fails too the hub comes back.
void MainScene::moveToItemSelect() {
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenItemSelectFromMain");
    UserModel::getInstance()->setIsVsMode(false);
    playMusic(kMainMusic);
#if TK_HAVE_ITEM_SELECT
    // The item list has been asked already: the screen opens on the offer just stored.
    if (auto items = ItemSelectScene::scene()) {
        goToNextScene(items, false);
        GAISupport::GAIWrapper::sendView("ItemSelect");
        return;
    }
#endif
    if (!Routes::goTo("itemSelect")) {
        comeBack();
        return;
    }
    GAISupport::GAIWrapper::sendView("ItemSelect");
}

// --- Milk ----------------------------------------------------------------------------------------------

void MainScene::refreshPlimTime() {
    // Nothing to count down for a guest or before the ranking list exists.
    if (UserModel::getInstance()->getIsGuset() || !rankingList_) {
        return;
    }
    rankingList_->refreshPlimTime();
}

// The button's tag is the friend's row in the ranking. Depending on the row, the tap sends the
// milk or shows how long the player still has to wait.
void MainScene::sendMilkButtonTapped(Ref* sender) {
    auto* button = dynamic_cast<MenuItem*>(sender);
    Array* ranking = UserModel::getInstance()->getRanking();
    if (!button || !ranking) {
        return;
    }
    // A negative tag is read as row 0; cast directly to std::size_t it would wrap round to a huge
    // index.
    auto* row = ranking->at<Dictionary>(static_cast<std::size_t>(std::max(button->getTag(), 0)));
    if (!row) {
        return;
    }
    if (row->valueForKey("isCanPresent") == "1") {
        // The friend is remembered by id, not by row: the foreground refresh can replace the
        // ranking before the answer arrives, and successSendMilk() then looks the row up afresh.
        pendingMilkTarget_ = JsonExt::intValue(row->objectForKey("uid"));
        pendingMilkButton_ = button;
        RefPtr<Dictionary> parameters = Dictionary::create();
        parameters->setString(JsonExt::textValue(row->objectForKey("uid")), "target_uid");
        parameters->setString(std::to_string(UserModel::getInstance()->getUid()), "uid");
        parameters->setString("1", "type");
        sendRequest("friend4/send_msg_app/", parameters, &MainScene::successSendMilk,
                    &MainScene::failSendMilk);
        return;
    }
    // Not yet: the time left shows over the button for a moment.
    if (PlimTimeSpeite* countdown = rankingList_->getCountdown(button->getTag())) {
        // The text is worked out from the row at each tap, and a negative wait is shown as zero.
        if (auto* time = dynamic_cast<Label*>(countdown->getChildByName("time"))) {
            time->setString(
                StringUtil::convertSecToTime(std::max(JsonExt::intValue(row->objectForKey("plim")), 0)));
        }
        countdown->showPlimTimeSpeite();
    }
}

void MainScene::successSendMilk(TransferDataModel* model) {
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    UserModel* user = UserModel::getInstance();
    // Below zero when the friend is not in the ranking; the row is then left out, but the button
    // is still dealt with.
    const int index = user->getUserIndexFromRanking(pendingMilkTarget_);
    const int buttonRow = pendingMilkButton_ ? pendingMilkButton_->getTag() : -1;
    if (header == 0) {
        GAISupport::GAIWrapper::sendEvent("message", "tap", "btnSendMilk");
        // The wait starts on the device at once with kMilkWaitSeconds, without asking the server
        // for the ranking again.
        if (index >= 0) {
            user->getRanking()
                ->at<Dictionary>(static_cast<std::size_t>(index))
                ->setString(std::to_string(kMilkWaitSeconds), "plim");
        }
        rankingList_->setMilkButtonServed(buttonRow, true);
        LoadingLayer::hideLoading(this, true);
        pendingMilkTarget_ = -1;
        pendingMilkButton_ = nullptr;
        return;
    }
    // Another milk was sent to this friend before. The button turns to served as after a success,
    // but the player still gets the failure message below.
    if (header == kAlreadySent) {
        rankingList_->setMilkButtonServed(buttonRow, true);
        // The server says how long the friend must still wait; without it the button would turn
        // active again at the clock's next tick.
        if (index >= 0 && model->getInt("plim") > 0) {
            user->getRanking()
                ->at<Dictionary>(static_cast<std::size_t>(index))
                ->setString(std::to_string(model->getInt("plim")), "plim");
        }
    }
    // Forgotten before the message appears, so the next tap starts with nothing pending.
    pendingMilkTarget_ = -1;
    pendingMilkButton_ = nullptr;
    showFailure(false);
}

void MainScene::failSendMilk() {
    pendingMilkTarget_ = -1;
    pendingMilkButton_ = nullptr;
    showFailure(false);
}

void MainScene::invitationButtonTapped(Ref*) {
    AudioEngineWrapper::sharedEngine()->playEffect("SE_GE_1.mp3");
    // The observer is taken off before the change of screen. If there is no such route the hub
    // stays, and the same observer must be put back or the hub would no longer hear that the game
    // became active.
    NotificationCenter::getInstance()->removeObserver(this, kDidBecomeActive);
    if (!Routes::goTo("invitations")) {
        NotificationCenter::getInstance()->addObserver(
            this, [this](Ref* object) { applicationDidBecomeActive(object); }, kDidBecomeActive);
    }
}

// --- Profiles ------------------------------------------------------------------------------------------

void MainScene::vsProfileButtonTapped(Ref* sender) {
    auto* picture = dynamic_cast<Node*>(sender);
    if (!picture) {
        return;
    }
    RefPtr<Dictionary> parameters = Dictionary::create();
    // The tag -1 marks the player's own picture, and no match goes with it; any other tag is the
    // user id of the opponent shown.
    if (picture->getTag() == -1) {
        parameters->setString(std::to_string(UserModel::getInstance()->getUid()), "target_uid");
        parameters->setString("-1", "vsid");
        VsModel::getInstance()->setPlayVersus(false);
    } else {
        parameters->setString(std::to_string(picture->getTag()), "target_uid");
        // Example: a picture tagged 57 with a plain child tagged 812 sends target_uid 57 and vsid
        // 812. Without a plain child vsid stays -1.
        const auto& children = picture->getChildren();
        int vsid = -1;
        // The match id rides on a plain child node; the picture is the other child.
        for (const auto& child : children) {
            if (!dynamic_cast<ScreenParts::FittedPicture*>(child.get())) {
                vsid = child->getTag();
            }
        }
        parameters->setString(std::to_string(vsid), "vsid");
    }
    sendRequest("user4/getProfile/", parameters, &MainScene::successGetProfileData,
                &MainScene::failGetProfileData);
}

// Overwrites the whole set of profile fields, so nothing from the profile viewed before remains.
// The id is stored both as the profile's and as the opponent's.
void MainScene::successGetProfileData(TransferDataModel* model) {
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
    vs->setVsid(model->getString("vsid"));
    LoadingLayer::hideLoading(this, true);
    // Called directly, not through leaveThen(): the hub does not slide out and its latch stays
    // open, so there is nothing to restore if the profile has no route.
    moveToVsProfile();
}

void MainScene::failGetProfileData() {
    showFailure(false);
}

void MainScene::moveToVsProfile() {
    Routes::goTo("profile");
}

// --- Versus --------------------------------------------------------------------------------------------

void MainScene::vsStatusButtonTapped(Ref* sender) {
    // The tag holds the match id; without a button -1 is sent.
    auto* button = dynamic_cast<Node*>(sender);
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(std::to_string(button ? button->getTag() : -1), "vsid");
    sendRequest("vs4/opponentStatus/", parameters, &MainScene::successGetVsStatus,
                &MainScene::failGetVsStatus);
}

void MainScene::successGetVsStatus(TransferDataModel* model) {
    auto* description = model ? refCast<Dictionary>(model->getDetail()) : nullptr;
    // A header of 0 is not enough: the detail must be a dictionary, since it is stored whole as
    // the match description.
    if (!model || model->getHeader() != 0 || !description) {
        showFailure(false);
        return;
    }
    VsModel::getInstance()->setMatchDescription(description);
    LoadingLayer::hideLoading(this, false);
    leaveThen(&MainScene::moveToVsStatus);
}

void MainScene::failGetVsStatus() {
    showFailure(false);
}

void MainScene::vsRandomButtonTapped(Ref*) {
    sendToVsData();
}

// Asks for a random opponent. The flag goes out as the text "1" or "0", like the other parameters,
// which are all strings.
void MainScene::sendToVsData() {
    UserModel* user = UserModel::getInstance();
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(user->getFbUserId(), "fid");
    parameters->setString(user->getFbAccessToken(), "access_token");
    parameters->setString(user->getGameUserId(), "uid");
    parameters->setString(std::to_string(VsModel::getInstance()->getNnFlg() ? 1 : 0), "nn_flg");
    sendRequest("vs4/opponent_random/", parameters, &MainScene::successVsStatusData,
                &MainScene::faildVsStatusData);
}

void MainScene::successVsStatusData(TransferDataModel* model) {
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    // Nobody to play against is an ordinary outcome, so it gets its own message and is sorted out
    // before the test for failures.
    if (header == kNoRandomOpponent) {
        LoadingLayer::hideLoading(this, true);
        ScreenParts::showMessage(this, "MESSAGE_VSNAMESELECT_NOTFOUND", kDialogTag, kNotFoundDialogZ);
        return;
    }
    auto* description = model ? refCast<Dictionary>(model->getDetail()) : nullptr;
    if (header != 0 || !description) {
        showFailure(true);
        return;
    }
    VsModel* vs = VsModel::getInstance();
    vs->setMatchDescription(description);
    // The two flags are set as a pair, so that a value left by an earlier friend match does not
    // contradict this one.
    vs->setRandomFlg(true);
    vs->setFriendFlg(false);
    LoadingLayer::hideLoading(this, false);
    leaveThen(&MainScene::moveToVsStatus);
}

void MainScene::faildVsStatusData() {
    showFailure(true);
}

// Opponents from the social network need an account. A guest gets the sign-in dialog first; anyone
// else has the friend list requested straight away.
void MainScene::vsSnsButtonTapped(Ref*) {
    UserModel* user = UserModel::getInstance();
    if (user->getIsGuset() || user->getSns() == UserModel::kGuest) {
        auto dialog = BackTitleDialog::create(
            ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_BRAG_NO_FACEBOOK_LOGIN"),
                                   user->getSnsName()),
            [this] {
                // Signed in now: the panels show the account's friends and matches.
                initSingleTab();
                initVsTab();
                applyTabOrder();
                // Calls itself again after the sign-in: the guest test now passes and the request
                // goes out without another tap. If the player still counts as a guest, the dialog
                // simply comes up again.
                vsSnsButtonTapped(nullptr);
            });
        if (dialog) {
            dialog->setFontSize(32, 3);
            dialog->setCloseButtonTappedHandller(this, [this](Ref*) { dialogCloseButtonTapped(); });
            // An older dialog under this tag goes first, since keyBackClicked() looks for a single
            // one.
            removeChildByTag(kDialogTag);
            // Locked before the dialog is added; the other way round the dialog would be locked
            // along with the hub.
            LayerUtill::setEnableChildLayers(this, false);
            addChild(dialog, kDialogZ, kDialogTag);
        }
        return;
    }
    sendRequest("vs4/opponentList_fb/", nullptr, &MainScene::successSnsFriendList,
                &MainScene::failSnsFriendList);
}

void MainScene::successSnsFriendList(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        showFailure(true);
        return;
    }
    // All three lists are replaced together before the hub leaves, so the selection does not mix
    // them with lists from an earlier answer.
    VsModel* vs = VsModel::getInstance();
    vs->setRecommendList(refCast<Array>(model->getValue("recommend")));
    vs->setFriendList(refCast<Array>(model->getValue("friend")));
    vs->setPts(refCast<Array>(model->getValue("pts")));
    LoadingLayer::hideLoading(this, false);
    leaveThen(&MainScene::moveToVsOpponentSelect);
}

void MainScene::failSnsFriendList() {
    showFailure(true);
}

// Runs after the slide-out. Mode and music are switched before the route is tried, and playMusic()
// lets the versus track run on if it is already playing.
void MainScene::moveToVsStatus() {
    UserModel::getInstance()->setIsVsMode(true);
    playMusic(kVsMusic);
    VsModel::getInstance()->setVsStatusSceneBackFlag(0);
    if (!Routes::goTo("versusStatus")) {
        comeBack();
    }
}

void MainScene::moveToVsOpponentSelect() {
    UserModel::getInstance()->setIsVsMode(true);
    playMusic(kVsMusic);
    if (!Routes::goTo("opponentSelect")) {
        comeBack();
    }
}

// --- Event ranking -------------------------------------------------------------------------------------

void MainScene::btnEventRankingCallback(Ref* sender) {
    auto* bar = dynamic_cast<MenuItem*>(sender);
    if (bar) {
        // Switched off at once against a second tap. It is remembered because several places may
        // have to release it: a closed dialog, a missing route, or onEnter() when the player
        // returns.
        bar->setEnabled(false);
        pendingEventItem_ = bar;
    }
    // The event model already holds the rankings, so the screen opens without the two requests and
    // without the slide.
    if (EventModel::getInstance()->getUpdated()) {
        if (!Routes::goTo("eventRanking") && pendingEventItem_) {
            pendingEventItem_->setEnabled(true);
            pendingEventItem_ = nullptr;
        }
        return;
    }
    sendRequest("event4/getFriendRanking/", nullptr, &MainScene::successGetFriendRankingData,
                &MainScene::failGetFriendRankingData);
}

// Serves both ranking answers. The name, dates and own points are taken from either; the flag
// decides whether rank and list go to the world or to the friend fields. Without an "event"
// dictionary the model is left as it was.
void MainScene::storeEventData(TransferDataModel* model, bool world) {
    auto* event = refCast<Dictionary>(model->getValue("event"));
    if (!event) {
        return;
    }
    EventModel* events = EventModel::getInstance();
    events->setName(JsonExt::textValue(event->objectForKey("name")));
    events->setStartDate(JsonExt::textValue(event->objectForKey("start_date")));
    events->setEndDate(JsonExt::textValue(event->objectForKey("end_date")));
    events->setSelfPoint(JsonExt::intValue(event->objectForKey("self_pt")));
    if (world) {
        events->setSelfWorldRank(JsonExt::intValue(event->objectForKey("self_rank")));
        events->setWorldRanking(event->get<Array>("ranking"));
    } else {
        events->setSelfFriendRank(JsonExt::intValue(event->objectForKey("self_rank")));
        events->setFriendRanking(event->get<Array>("ranking"));
    }
    // While this is set, a tap on the event bar opens the ranking without asking the server.
    events->setUpdated(true);
}

void MainScene::successGetFriendRankingData(TransferDataModel* model) {
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    // kHeaderNoAccount is let through: there is no friend ranking to store then, but the world
    // ranking is still asked for.
    if (header != 0 && header != LoginFlow::kHeaderNoAccount) {
        showFailure(true);
        return;
    }
    if (header == 0) {
        storeEventData(model, false);
    }
    // Sent directly and not through sendRequest(), as the loading layer of the first request is
    // still up and covers both.
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &MainScene::successGetWorldRankingData, &MainScene::failGetWorldRankingData);
    request->asyncConnection("event4/getWorldRanking/", Dictionary::create().get());
}

void MainScene::failGetFriendRankingData() {
    showFailure(true);
}

void MainScene::successGetWorldRankingData(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        showFailure(true);
        return;
    }
    // The second and last answer of the chain: the loading layer comes down here, and the hub
    // leaves.
    storeEventData(model, true);
    LoadingLayer::hideLoading(this, false);
    leaveThen(&MainScene::moveToEvent);
}

void MainScene::failGetWorldRankingData() {
    showFailure(true);
}

void MainScene::moveToEvent() {
    UserModel::getInstance()->setIsVsMode(true);
    GAISupport::GAIWrapper::sendEvent("move Event", "tap", "btnEventRankingCallback");
    if (!Routes::goTo("eventRanking")) {
        comeBack();
        // comeBack() does not know about the event bar, so it is released here.
        if (pendingEventItem_) {
            pendingEventItem_->setEnabled(true);
            pendingEventItem_ = nullptr;
        }
    }
}

// --- Leaving, coming back ------------------------------------------------------------------------------

void MainScene::onEnter() {
    AndroidLayer::onEnter();
    // Covers the return from the event ranking, where the bar was left switched off on the way
    // out.
    if (pendingEventItem_) {
        pendingEventItem_->setEnabled(true);
        pendingEventItem_ = nullptr;
    }
}

void MainScene::returnToTitle() {
    if (auto title = Routes::createTitleScene()) {
        goToNextScene(title, false);
    }
}

void MainScene::keyBackClicked() {
    // An open dialog takes the key first, and closing it gives the controls back. The hub itself
    // is left only when there is neither a dialog nor a loading layer.
    if (auto* dialog = getChildByTag(kDialogTag)) {
        if (auto* message = dynamic_cast<SingleButtonDialogScene*>(dialog)) {
            message->actionClosing();
        } else {
            dialog->removeFromParent();
        }
        dialogCloseButtonTapped();
        return;
    }
    // With a request under way the key is ignored, so the answer does not reach a hub that is
    // already leaving.
    if (LoadingLayer::isShowing()) {
        return;
    }
    leaveThen(&MainScene::returnToTitle);
}

void MainScene::onForeground() {
    AndroidLayer::onForeground();
    // A hub that is not on the stage asks for nothing.
    if (!isRunning()) {
        return;
    }
    UserModel* user = UserModel::getInstance();
    // A quiet refresh: no loading layer is put up and a failure shows no message, so the player
    // can go on while the login is repeated. Guests and signed-in players have different paths.
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &MainScene::successGetUserModel, &MainScene::failGetUserModel);
    request->asyncConnection(user->getIsGuset() ? LoginFlow::kGuestLoginPath : LoginFlow::kSocialLoginPath,
                             Dictionary::create().get());
}

// On success the models are filled first and both panels are then built again from them, with
// applyTabOrder() keeping the player's tab. The header is refreshed in place. A refused answer
// changes nothing.
void MainScene::successGetUserModel(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        return;
    }
    LoginFlow::setInToModelData(model, LoginFlow::Reader::Foreground);
    initSingleTab();
    initVsTab();
    applyTabOrder();
    if (header_) {
        header_->refreshPearl();
        header_->refreshMilk();
        header_->refreshReserveMilk();
        header_->refreshLevelLabel();
        header_->refreshExpLabel();
    }
}

// Empty on purpose of the quiet refresh: the hub keeps showing the figures it has.
void MainScene::failGetUserModel() {}
