/*
 * Lets the player choose priced items for the next play, asks the server to start it and opens the
 * play screen. requestAndOpen fetches the item list and changes the scene only after a good
 * answer; init then builds up to four slots from the catalogue in UserModel. Taps on the toggles
 * keep totalPrice_ and selectedItems_ in step, and these feed the pearl check, the start request
 * and the charge. A play goes through btnPlayCallback, startGame, successGameStart and
 * openPlayScreen, and pearls are deducted only once the server has accepted. enabled_ gates the
 * menus and backAllowed_ the back key, so a path that returns the screen to the player must
 * restore whichever it cleared.
 */
#include "play/ItemSelectScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/SelectToggle.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "model/UserDefaultKeys.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/OptionLayer.h"
#include "play/RareItemDialog.h"
#include "play/RareItemModel.h"
#include "play/ResultModel.h"
#include "services/GAIWrapper.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {

constexpr float kSlideInSeconds = 0.5f;
constexpr float kSlideOutSeconds = 0.4f;
// Longer than kSlideOutSeconds, so the parts have been gone for 0.1 s when slideOutToMain changes
// the scene. Keep it the longer of the two, or the slide is cut off.
constexpr float kLeaveSeconds = 0.5f;
constexpr const char* kToggleSound = "SE_GE_1.mp3";
const Color4B kItemTextColour{50, 10, 10, 255};
// The width of a slot's effect text, and the most a name may take (a little less, so that a long
// name keeps a margin to the panel's rim).
constexpr float kItemTextWidth = 250;
constexpr float kItemNameWidth = 220;

// The item each position shows, whatever the catalogue's ids say.
constexpr const char* kPositionItem[ItemSelectScene::kSlotCount] = {"n4", "n3", "n2", "n1"};
// Slots are made in this order, which is also the order of a first visit's selection.
constexpr int kMakeOrder[ItemSelectScene::kSlotCount] = {2, 1, 0, 3};

// Where the parts stand, from the window's centre, in each orientation.
struct Place {
    float x, y, scale;
};
// slots is indexed by a slot's position, the same index that kPositionItem and the catalogue array
// use, so the three must be reordered together.
struct Layout {
    Place board, title, play;
    // By position: the cheapest item (position 3) first, top left.
    Place slots[ItemSelectScene::kSlotCount];
};
// Offsets are added to the window's centre with y growing upward. In a 640 by 960 window the
// centre is (320, 480), so position 3 at {-140, 104} lands at (180, 584).
constexpr Layout kPortrait{
    {0, -40, 1.0f},
    {0, 300, 1.0f},
    {0, -352, 1.0f},
    {{140, -172, 1.0f}, {-140, -172, 1.0f}, {140, 104, 1.0f}, {-140, 104, 1.0f}},
};
// Turned, the header bar runs along the top: the board stands below it on the left, the title and
// the play button on the right.
constexpr Layout kLandscape{
    {-150, -45, 0.68f},
    {262, 120, 0.9f},
    {262, -130, 1.0f},
    {{-50, -150, 0.66f}, {-250, -150, 0.66f}, {-50, 75, 0.66f}, {-250, 75, 0.66f}},
};

// Holding the factory in a function-local static means it is built on first use, so it can be set
// before any screen exists. It is empty until then, which is why openPlayScreen tests it before
// calling it.
ItemSelectScene::PlaySceneFactory& playSceneFactory() {
    static ItemSelectScene::PlaySceneFactory factory;
    return factory;
}

// A number that does not read as one counts as 0.
int readCount(Dictionary* record, const char* key) {
    // A missing record or a negative number also gives 0, so selecting an item can never lower
    // totalPrice_.
    return record ? std::max(0, JsonExt::intValue(record->objectForKey(key))) : 0;
}

// afterClosed must run even when no dialog can be shown, or a caller that waits for it to carry on
// would hang. With a dialog, the callback is handed over to run on closing.
void showConnectionFailure(Node* parent, int z, std::function<void()> afterClosed = {}) {
    auto dialog = SingleButtonDialogScene::createWithModal(
        LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    if (!dialog || !parent) {
        if (afterClosed) {
            afterClosed();
        }
        return;
    }
    dialog->setClosedHandler(std::move(afterClosed));
    parent->addChild(dialog, z);
}

// The answer to the item list asked before the screen opens.
class ItemListRequest : public Ref {
public:
    ItemListRequest(std::function<void()> beforeOpen, std::function<void()> afterFailure)
        : beforeOpen_(std::move(beforeOpen)), afterFailure_(std::move(afterFailure)) {}

    void successItemList(TransferDataModel* model) {
        // A refusal by the server, meaning a non-zero header, takes the same way out as a lost
        // connection.
        if (!model || model->getHeader() != 0) {
            failItemList();
            return;
        }
        // The offer has to be stored before the scene is built, because init asks RareItemModel
        // whether there is one and decides from that whether to show the rare item dialog.
        RareItemModel::getInstance()->takeOffer(model);
        LoadingLayer::hideLoadingLayer();
        // init has already run by the time beforeOpen_ is called, so anything that callback
        // changes comes too late for the slots and for the rare item decision. The old scene is
        // still the running one at that point.
        RefPtr<Scene> next = ItemSelectScene::scene();
        if (beforeOpen_) {
            beforeOpen_();
        }
        Director::getInstance()->replaceScene(next);
        GAISupport::GAIWrapper::sendView("ItemSelect");
        AudioEngineWrapper::sharedEngine()->playBackgroundMusic("BGM_Main.mp3", true);
    }
    void failItemList() {
        LoadingLayer::hideLoadingLayer();
        showConnectionFailure(Director::getInstance()->getRunningScene(), ItemSelectScene::kFailDialogZ,
                              std::move(afterFailure_));
    }

private:
    std::function<void()> beforeOpen_;
    std::function<void()> afterFailure_;
};

} // namespace

// --- Opening ---------------------------------------------------------------------------------------

void ItemSelectScene::requestAndOpen(std::function<void()> beforeOpen, std::function<void()> afterFailure) {
    // The loading layer goes up first and both answer handlers take it down. On refusal or failure
    // the current scene stays, with the failure dialog over it, and afterFailure follows that
    // dialog.
    LoadingLayer::showLoadingLayer(true);
    auto answer = makeRef<ItemListRequest>(std::move(beforeOpen), std::move(afterFailure));
    auto request = NetworkManager::create();
    request->setTarget(answer.get(), &ItemListRequest::successItemList, &ItemListRequest::failItemList);
    request->asyncConnection(kItemListPath, Dictionary::create().get());
}

void ItemSelectScene::setPlaySceneFactory(PlaySceneFactory factory) {
    playSceneFactory() = std::move(factory);
}

// If the screen cannot be created the caller gets an empty scene, not null, so replaceScene still
// has something to show.
RefPtr<Scene> ItemSelectScene::scene() {
    auto scene = Scene::create();
    if (auto screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<ItemSelectScene> ItemSelectScene::create() {
    auto screen = makeRef<ItemSelectScene>();
    return screen->init() ? screen : nullptr;
}

ItemSelectScene::~ItemSelectScene() = default;

bool ItemSelectScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    UserModel* user = UserModel::getInstance();
    // Off while the slots are built, since makeSlot copies this value into each slot's menu. The
    // rare item check further down decides when the buttons come on.
    enabled_ = false;
    backAllowed_ = true;
    // What this play costs is collected here, so that a failed save can give it back.
    user->setUsedPearl(0);

    background_ = Sprite::create();
    addChild(background_, 0);
    board_ = Sprite::create("Background_WoodSheetOn.png");
    addChild(board_, 10);
    title_ = Sprite::create(LocalizedString::getLocaleImagePath("Title_ItemSelect.png"));
    addChild(title_, 20);
    playButton_ = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(
        LocalizedString::getLocaleImagePath("Button_Play.png"),
        LocalizedString::getLocaleImagePath("Button_Playon.png"), this, &ItemSelectScene::btnPlayCallback));
    playMenu_ = Menu::createWithItem(playButton_);
    playMenu_->setPosition(Vec2(0, 0));
    addChild(playMenu_, 30);

    header_ = Routes::createLayer("header");
    if (header_) {
        addChild(header_, kHeaderZ);
    }

    Array* items = user->getItems();
    // The position picks the catalogue record, while this loop only sets the order of making. With
    // nothing locked or switched off, selectedItems_ starts with the ids of positions 2, 1, 0, 3,
    // and startGame sends them in that order.
    for (int position : kMakeOrder) {
        auto* record = items ? items->at<Dictionary>(static_cast<std::size_t>(position)) : nullptr;
        makeSlot(position, record);
    }

    option_ = OptionLayer::create();
    if (option_) {
        option_->setPosition(Vec2(6, 6));
        // Leaving through a shortcut slides this screen out; return acts as the back key.
        option_->setCloseHandller(this, [this](Ref*) {
            // Blocks the back key during the slide, so that a second way out cannot start while
            // the shortcut is already leaving.
            backAllowed_ = false;
            releaseAnimation();
        });
        option_->setReturnHandller(this, [this](Ref*) { keyBackClicked(); });
        addChild(option_, kOptionZ);
        setOptionLayer(option_.get());
    }

    if (RareItemModel::getInstance()->existsData()) {
        // The buttons stay off until rareDialogCloseButton_Tapped turns them on again. If the
        // dialog cannot be made nobody would call that, so the fallback below enables the screen
        // at once.
        setEnabled(false);
        rareDialog_ = RareItemDialog::create();
        if (rareDialog_) {
            rareDialog_->setCloseButtonTappedHandller(this, &ItemSelectScene::rareDialogCloseButton_Tapped);
            addChild(rareDialog_, kRareDialogZ);
        } else {
            setEnabled(true);
        }
    } else {
        setEnabled(true);
    }

    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    scheduleUpdate();
    initPosition();
    initAnimation();
    return true;
}

// Builds one panel and records it in slots_. A locked slot is stored with a null toggle and a null
// menu, so code that walks slots_ has to test those before using them.
void ItemSelectScene::makeSlot(int position, Dictionary* record) {
    if (!record) {
        // A catalogue shorter than four leaves the position empty.
        return;
    }
    Slot slot;
    slot.position = position;
    slot.itemId = record->valueForKey("item_id");
    slot.price = readCount(record, "pearl_qty");
    // The needed level itself is enough: with need_lv 5, level 4 is locked and level 5 is open.
    slot.locked = UserModel::getInstance()->getLv() < readCount(record, "need_lv");
    slot.root = Node::create();
    addChild(slot.root, 40);

    const std::string item = kPositionItem[position];
    auto pin = Sprite::create("paper_small_pin.png");
    pin->setScale(0.45f);
    pin->setPosition(0, 128);
    slot.root->addChild(pin, 5);

    auto name = Label::createWithTTF(record->valueForKey("item_name"), "Thonburi-Bold", 26, Size(300, 50),
                                     TextHAlignment::Center, TextVAlignment::Center);
    name->setTextColor(kItemTextColour);
    name->setPosition(0, -12);
    // A long name is drawn smaller, a little narrower than the effect text under it, so that it
    // stays clear of the panel's rim and of the neighbouring slot.
    float widest = 0;
    for (const Label::Line& line : name->getLines()) {
        widest = std::max(widest, line.width);
    }
    if (widest > kItemNameWidth) {
        name->setScale(kItemNameWidth / widest);
    }
    slot.root->addChild(name, 2);

    auto effect = Label::createWithTTF(record->valueForKey("effect_str"), "Thonburi", 18,
                                       Size(kItemTextWidth, 60), TextHAlignment::Center, TextVAlignment::Top);
    effect->setTextColor(kItemTextColour);
    effect->setPosition(0, -64);
    slot.root->addChild(effect, 2);

    auto pearl = Sprite::create("Icon_Pearl.png");
    pearl->setScale(0.25f);
    pearl->setPosition(-26, -112);
    slot.root->addChild(pearl, 2);
    auto price = Label::createWithBMFont("Fnt_WhiteNum.fnt", "× " + std::to_string(slot.price));
    price->setScale(0.6f);
    price->setAnchorPoint(Vec2(0, 0.5f));
    price->setPosition(-12, -112);
    slot.root->addChild(price, 2);

    if (slot.locked) {
        // Drops the leading letter of the item name, so "n4" gives Icon_ItemRock4.png.
        auto lockedPicture = Sprite::create("Icon_ItemRock" + item.substr(1) + ".png");
        lockedPicture->setScale(1.3f);
        lockedPicture->setPosition(0, 58);
        slot.root->addChild(lockedPicture, 3);
        // Stored before a toggle exists, so a locked item adds no price, is not selected, and has
        // its saved status neither read here nor overwritten by startGame.
        slots_.push_back(std::move(slot));
        return;
    }
    auto normal = MenuItemImage::create("Icon_ItemNormal" + item + ".png", "Icon_ItemNormal" + item + ".png");
    auto selected =
        MenuItemImage::create("Icon_ItemNormal" + item + "on.png", "Icon_ItemNormal" + item + "on.png");
    // The order of the two pictures fixes the meaning of the index: 0 is not chosen and 1 is
    // chosen. toggleCheck and the status saved by startGame both rely on it.
    slot.toggle = SelectToggle::createWithTarget(this, &ItemSelectScene::toggleCheck, {normal, selected});
    slot.toggle->setTargetId(slot.itemId);
    slot.toggle->setScale(1.3f);
    slot.toggle->setPosition(0, 58);
    slot.menu = Menu::createWithItem(slot.toggle);
    slot.menu->setPosition(Vec2(0, 0));
    slot.menu->setEnabled(enabled_);
    slot.root->addChild(slot.menu, 3);

    char key[32];
    std::snprintf(key, sizeof key, UserDefaultKey::kItemStatusFormat, position);
    // A key never written reads 1: a newly unlocked item starts selected.
    if (UserDefault::getInstance()->getIntegerForKey(key, 1) != 0) {
        // Total and list are updated by hand here because the slot is not in slots_ yet, so
        // toggleCheck could not find it. The three lines must agree, or the player is charged for
        // something other than what the pictures show.
        slot.toggle->setSelectedIndex(1);
        totalPrice_ += slot.price;
        selectedItems_.push_back(slot.itemId);
    }
    slots_.push_back(std::move(slot));
}

// Null means either that the position has no slot or that its item is locked; callers cannot tell
// the two apart.
SelectToggle* ItemSelectScene::toggleAt(int position) const {
    for (const Slot& slot : slots_) {
        if (slot.position == position) {
            return slot.toggle.get();
        }
    }
    return nullptr;
}

// --- Layout ----------------------------------------------------------------------------------------

void ItemSelectScene::layout(bool, bool landscape) {
    // A null board_ means init has not made the parts yet, and the other nodes used below would be
    // null as well.
    if (!board_) {
        return;
    }
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    const Layout& places = landscape ? kLandscape : kPortrait;
    auto put = [&](Node* node, const Place& place) {
        node->setPosition(centre.x + place.x, centre.y + place.y);
        node->setScale(place.scale);
    };
    // The sprite starts empty and its picture changes with the orientation, so the rect is reset
    // to the new picture's full size along with the texture. If the file does not load, the
    // previous picture stays.
    if (RefPtr<Texture2D> picture = TextureCache::getInstance()->addImage(backgroundFile(landscape))) {
        background_->setTexture(picture);
        background_->setTextureRect(Rect(Vec2(0, 0), picture->getContentSize()));
    }
    background_->setPosition(centre);
    put(board_.get(), places.board);
    put(title_.get(), places.title);
    put(playButton_.get(), places.play);
    for (Slot& slot : slots_) {
        put(slot.root.get(), places.slots[slot.position]);
    }
}

void ItemSelectScene::initAnimation() {
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto motion = AnimationManager::create();
    // Each part travels a whole window: in portrait by the height, in landscape by the width. The
    // background and the header are not in these lists, so they are not moved here.
    const float dx = isLandscape() ? window.width : 0;
    const float dy = isLandscape() ? 0 : -window.height;
    for (Node* node : {static_cast<Node*>(board_.get()), static_cast<Node*>(title_.get()),
                       static_cast<Node*>(playButton_.get())}) {
        motion->setSlideInAnimation(node, kSlideInSeconds, dx, dy);
    }
    for (Slot& slot : slots_) {
        motion->setSlideInAnimation(slot.root.get(), kSlideInSeconds, dx, dy);
    }
}

void ItemSelectScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto motion = AnimationManager::create();
    // In landscape the sign is the opposite of initAnimation: in a window 960 wide, dx is 960 on
    // the way in and -960 on the way out. Portrait uses the negative height both times.
    const float dx = isLandscape() ? -window.width : 0;
    const float dy = isLandscape() ? 0 : -window.height;
    for (Node* node : {static_cast<Node*>(board_.get()), static_cast<Node*>(title_.get()),
                       static_cast<Node*>(playButton_.get())}) {
        motion->setSlideOutAnimation(node, kSlideOutSeconds, dx, dy);
    }
    for (Slot& slot : slots_) {
        motion->setSlideOutAnimation(slot.root.get(), kSlideOutSeconds, dx, dy);
    }
}

// --- Choosing --------------------------------------------------------------------------------------

void ItemSelectScene::setEnabled(bool enabled) {
    // Remembers the state as well as applying it, because btnPlayCallback and toggleCheck test
    // enabled_ themselves. The back key is not affected.
    enabled_ = enabled;
    playMenu_->setEnabled(enabled);
    for (Slot& slot : slots_) {
        if (slot.menu) {
            slot.menu->setEnabled(enabled);
        }
    }
}

bool ItemSelectScene::onTouchBegan(Touch*) {
    // Claimed so nothing below this screen takes it; otherwise ignored.
    return true;
}

void ItemSelectScene::toggleCheck(Ref* sender) {
    auto* toggle = dynamic_cast<SelectToggle*>(sender);
    auto slot =
        std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.toggle.get() == toggle; });
    if (slot == slots_.end()) {
        return;
    }
    if (!enabled_) {
        // The tap changed the picture already; put it back, since the total did not change.
        toggle->setSelectedIndex(toggle->getSelectedIndex() == 0 ? 1 : 0);
        return;
    }
    // The toggle has already switched when this runs, so index 1 means newly chosen. From a total
    // of 300, choosing an item priced 200 gives 500, and tapping it again returns to 300. An item
    // taken out and chosen again moves to the end of the list.
    if (toggle->getSelectedIndex() == 1) {
        totalPrice_ += slot->price;
        selectedItems_.push_back(slot->itemId);
    } else {
        totalPrice_ -= slot->price;
        selectedItems_.erase(std::remove(selectedItems_.begin(), selectedItems_.end(), slot->itemId),
                             selectedItems_.end());
    }
    AudioEngineWrapper::sharedEngine()->playEffect(kToggleSound);
}

void ItemSelectScene::rareDialogCloseButton_Tapped(Ref*) {
    setEnabled(true);
    if (rareDialog_) {
        rareDialog_->removeFromParent();
        // keyBackClicked takes a non-null rareDialog_ as an open dialog, so the pointer must be
        // cleared or the back key would keep closing a dialog that is gone.
        rareDialog_ = nullptr;
    }
}

// --- Play ------------------------------------------------------------------------------------------

void ItemSelectScene::btnPlayCallback(Ref*) {
    if (!enabled_) {
        return;
    }
    UserModel* user = UserModel::getInstance();
    if (user->getMilk() == 0) {
        showShortMilkDialog();
        return;
    }
    // Having exactly the price is enough: 500 pearls cover a total of 500. When short,
    // displayReviewDialog decides between asking for a review and the plain shortage dialog.
    if (user->getPeal() < totalPrice_) {
        displayReviewDialog();
        return;
    }
    if (isTimeOutInternal()) {
        return;
    }
    startGame();
}

// Saves the toggles, records the items in ResultModel and sends the start request. The choice is
// written before the answer arrives, so it is remembered even if the start is refused. Nothing is
// charged here.
void ItemSelectScene::startGame() {
    LoadingLayer::showLoading(this);
    UserDefault* defaults = UserDefault::getInstance();
    for (const Slot& slot : slots_) {
        if (slot.toggle) {
            char key[32];
            std::snprintf(key, sizeof key, UserDefaultKey::kItemStatusFormat, slot.position);
            defaults->setIntegerForKey(key, static_cast<int>(slot.toggle->getSelectedIndex()));
        }
    }
    defaults->flush();

    ResultModel* result = ResultModel::getInstance();
    // Has to come before the two setters below, which store the items that openPlayScreen reads
    // back after the server has accepted.
    result->clear();
    const std::string normal = selectedItemsText();
    for (const std::string& id : selectedItems_) {
        if (!id.empty()) {
            GAISupport::GAIWrapper::sendEvent("usePearl", "tap", "btnUseNormalItem");
        }
    }
    RareItemModel* rare = RareItemModel::getInstance();
    // An offer that was not taken is sent as empty text, so the parameter is present in either
    // case.
    const std::string rareItem = rare->getUsed() ? rare->getItem_id() : std::string();
    result->setUseItemsNormal(normal);
    result->setUseItemsRare(rareItem);

    UserModel* user = UserModel::getInstance();
    auto parameters = Dictionary::create();
    parameters->setString(user->getGameUserId(), "uid");
    parameters->setString(user->getFbUserId(), "fid");
    parameters->setString(user->getFbAccessToken(), "access_token");
    parameters->setString(normal, "use_items");
    parameters->setString(rareItem, "use_items_rare");
    // Called once the common parameters are in place, so it can add to them or replace them.
    addStartParameters(*parameters);
    auto request = NetworkManager::create();
    request->setTarget(this, &ItemSelectScene::successGameStart, &ItemSelectScene::failGameStart);
    request->asyncConnection(startPath(), parameters.get());
    // Stays off until the answer; a refused or failed start turns it on again, while an accepted
    // one leaves it off because the play is opening.
    backAllowed_ = false;
}

std::string ItemSelectScene::selectedItemsText() const {
    std::string text;
    for (const std::string& id : selectedItems_) {
        if (!id.empty()) {
            // The comma goes in only after a first id, and empty ids are skipped, so {"3", "",
            // "1"} gives "3,1".
            text += (text.empty() ? "" : ",") + id;
        }
    }
    return text;
}

void ItemSelectScene::successGameStart(TransferDataModel* model) {
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    if (header != 0) {
        LoadingLayer::hideLoading(this, true);
        // The play did not start: the player may go back or try again.
        backAllowed_ = true;
        // Code 1901 is answered as too little milk and 1902 as too few pearls. Any other code is
        // offered to startRefused first, and the general failure dialog appears only if that
        // returns false.
        if (header == 1901) {
            showShortMilkDialog();
        } else if (header == 1902) {
            showShortPearlDialog();
        } else if (!startRefused(header)) {
            showFailDialog();
        }
        return;
    }
    GAISupport::GAIWrapper::sendEvent("useMilk", "tap", "btnPuzzleStart");
    LoadingLayer::hideLoading(this, false);
    setEnabled(false);
    UserModel* user = UserModel::getInstance();
    // The header bar follows the count.
    user->setPeal(user->getPeal() - totalPrice_);
    // The same amount moves from one count to the other: with 1000 pearls and a total of 300, 700
    // remain and the used count goes from the 0 set in init to 300. totalPrice_ must not change
    // between the two lines.
    user->setUsedPearl(user->getUsedPearl() + totalPrice_);
    openPlayScreen();
}

void ItemSelectScene::failGameStart() {
    LoadingLayer::hideLoading(this, true);
    backAllowed_ = true;
    showFailDialog();
}

void ItemSelectScene::showFailDialog() {
    showConnectionFailure(this, kFailDialogZ);
}

void ItemSelectScene::openPlayScreen() {
    UserModel* user = UserModel::getInstance();
    user->setIsVsMode(false);
    PlaySetup setup;
    setup.versus = false;
    setup.normalItems = ResultModel::getInstance()->getUseItemsNormal();
    setup.rareItems = ResultModel::getInstance()->getUseItemsRare();
    // Runs last, so it sees the filled setup and may change any of it before the factory gets it.
    completeSetup(setup);
    RefPtr<Scene> play = playSceneFactory() ? playSceneFactory()(setup) : RefPtr<Scene>();
    if (!play) {
        logLine("ItemSelectScene", "no play screen in this build; the play cannot open");
    }
    if (header_ && header_->isRunning()) {
        // The header takes the milk (the reserve first), flies it to the play button, then shows the play.
        const Vec2 target = playButton_->getParent()->convertToWorldSpace(playButton_->getPosition());
        // The target travels as text in world coordinates, because the receiver does not share the
        // play menu's coordinate space; 320.5 is sent as "320.500000". The scene goes along in the
        // same notice, so this branch does not change scenes itself.
        auto request = Dictionary::create();
        request->setString(formatText("%f", target.x), "x");
        request->setString(formatText("%f", target.y), "y");
        if (play) {
            request->setObject(play, "scene");
        }
        NotificationCenter::getInstance()->postNotification(kNoticeConsumeMilk, request.get());
        return;
    }
    // No header on this screen: the milk is taken here, the reserve first.
    if (user->getReserveMilk() > 0) {
        user->setReserveMilk(user->getReserveMilk() - 1);
    } else {
        // Clamped so that the count cannot drop below 0. With a reserve of 2 and 5 milk, the
        // branch above leaves 1 and 5, and this line is not reached.
        user->setMilk(std::max(0, user->getMilk() - 1));
    }
    if (play) {
        goToNextScene(play, false);
    }
}

void ItemSelectScene::showShortMilkDialog() {
    // Stops this screen from answering the notice once it is on its way to the exchange screen.
    NotificationCenter::getInstance()->removeObserver(this, kDidBecomeActive);
    Routes::goTo("exchange");
}

void ItemSelectScene::showShortPearlDialog() {
    setEnabled(false);
    auto dialog = SingleButtonDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_SHORT_PEARL"),
                                                  this, &ItemSelectScene::shortPearlDialogTapped);
    if (!dialog) {
        setEnabled(true);
        return;
    }
    dialog->setCloseButtonTappedHandller(this, &ItemSelectScene::shortPearlDialogClosed);
    // Clears an earlier dialog with the same tag, so at most one is up and keyBackClicked can find
    // and remove it by tag.
    removeChildByTag(kShortPearlDialogTag);
    addChild(dialog, kShortPearlDialogZ, kShortPearlDialogTag);
    shortPearlDialog_ = RefPtr<Node>(dialog);
}

void ItemSelectScene::shortPearlDialogTapped(Ref* sender) {
    // Holds the screen until the function ends, whatever the dialog's removal or the route change
    // releases.
    RefPtr<ItemSelectScene> keep(this);
    removeChildByTag(kShortPearlDialogTag);
    shortPearlDialog_ = nullptr;
    setEnabled(true);
    (void)sender;
    Routes::goTo("shop");
}

void ItemSelectScene::shortPearlDialogClosed(Ref*) {
    shortPearlDialog_ = nullptr;
    setEnabled(true);
}

// Counts whole days from a date text to now. The digits are read at fixed places, as in
// "2020-01-31 12:00:00", so at least 19 characters are needed; a shorter text, or a date mktime
// cannot convert, gives 0.
int ItemSelectScene::daysSince(const std::string& date, std::time_t now) {
    if (date.size() < 19) {
        return 0;
    }
    auto number = [&](std::size_t from, std::size_t count) { return textToInt(date.substr(from, count)); };
    std::tm local{};
    local.tm_year = number(0, 4) - 1900;
    local.tm_mon = number(5, 2) - 1;
    local.tm_mday = number(8, 2);
    local.tm_hour = number(11, 2);
    local.tm_min = number(14, 2);
    local.tm_sec = number(17, 2);
    // Leaves it to mktime to work out whether daylight saving time applied on that date. The text
    // is taken as local time.
    local.tm_isdst = -1;
    const std::time_t then = std::mktime(&local);
    if (then == static_cast<std::time_t>(-1)) {
        return 0;
    }
    const double seconds = std::difftime(now, then);
    constexpr double kDay = 86400;
    // Part days are dropped: 36 hours is 129600 / 86400 = 1.5 and gives 1. A date in the future
    // has negative seconds and falls under the first case, giving 0.
    return seconds < kDay ? 0 : static_cast<int>(seconds / kDay);
}

void ItemSelectScene::displayReviewDialog() {
    UserModel* user = UserModel::getInstance();
    Dictionary* intervals = user->getReviewIntervals();
    const int after = intervals ? JsonExt::intValue(intervals->objectForKey("after")) : 0;
    const int writed = intervals ? JsonExt::intValue(intervals->objectForKey("writed")) : 0;
    const int cancel = intervals ? JsonExt::intValue(intervals->objectForKey("cancel")) : 0;
    // One interval set to kReviewNever is enough to turn the request off for good, and the player
    // gets the shortage dialog directly.
    if (after == kReviewNever || writed == kReviewNever || cancel == kReviewNever) {
        showShortPearlDialog();
        return;
    }
    UserDefault* defaults = UserDefault::getInstance();
    const char* keys[] = {UserDefaultKey::kReviewDialogLaterDate, UserDefaultKey::kReviewDialogReviewDate,
                          UserDefaultKey::kReviewDialogCloseDate};
    int days[3] = {};
    const std::time_t now = static_cast<std::time_t>(Clock::nowSeconds());
    for (int i = 0; i < 3; ++i) {
        std::string date = defaults->getStringForKey(keys[i]);
        if (date.empty()) {
            date = kNeverAnswered;
            // Written back so that the key holds a full date from now on and later visits count
            // from the same start.
            defaults->setStringForKey(keys[i], date);
        }
        days[i] = daysSince(date, now);
    }
    // The three waits must all be over, and the comparison is strict: an interval of 7 needs 8
    // full days. If one is not over, or the review layer cannot be made, the shortage dialog is
    // shown instead.
    RefPtr<Layer> review = after < days[0] && writed < days[1] && cancel < days[2]
                               ? Routes::createLayer("review")
                               : RefPtr<Layer>();
    if (!review) {
        showShortPearlDialog();
        return;
    }
    setEnabled(false);
    removeChildByTag(kReviewDialogTag);
    addChild(review, kReviewDialogZ, kReviewDialogTag);
    reviewShown_ = true;
}

void ItemSelectScene::update(float) {
    // The review dialog closes itself; the screen comes back when it has gone.
    if (reviewShown_ && !getChildByTag(kReviewDialogTag)) {
        // Cleared so that the screen is enabled once per dialog. Left set, it would enable the
        // buttons on each frame and undo a setEnabled(false) made elsewhere.
        reviewShown_ = false;
        setEnabled(true);
    }
}

// --- Leaving ---------------------------------------------------------------------------------------

void ItemSelectScene::keyBackClicked() {
    if (!backAllowed_ || LoadingLayer::isShowing()) {
        return;
    }
    // One press closes one dialog, and the screen is left only when neither of these is open. The
    // rare item dialog goes through its own close button, so its handler also turns the buttons
    // back on.
    if (rareDialog_) {
        rareDialog_->closeButton_Tapped(nullptr);
        return;
    }
    if (getChildByTag(kShortPearlDialogTag)) {
        removeChildByTag(kShortPearlDialogTag);
        shortPearlDialog_ = nullptr;
        setEnabled(true);
        return;
    }
    leaveBack();
}

void ItemSelectScene::slideOutToMain() {
    if (!Routes::hasRoute("main")) {
        // A build without the main screen (the screen opened alone): the base's way out.
        AndroidLayer::keyBackClicked();
        return;
    }
    // Both gates close for the half second before the route changes, so that neither a tap nor the
    // back key can start something else during the slide.
    backAllowed_ = false;
    setEnabled(false);
    releaseAnimation();
    scheduleOnce([](float) { Routes::goTo("main"); }, kLeaveSeconds, "leave");
}
