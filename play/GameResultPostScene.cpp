/*
 * Lets the player brag to friends one by one from a paged, searchable list, or to the whole
 * timeline through a banner above it. The first entry asks for a list; pages are kept in pages_,
 * search results in found_, and showPage turns either into scrolling rows. A send or a post runs
 * in two stages, first the social network and then a request through NetworkManager that reports
 * it. sendingFid_ holds off a second send while one runs, leaving_ a second close, and searchMode_
 * keeps paging out of a search. The shared posted_ flag tells the calling screen that the timeline
 * post went through.
 */
#include "play/GameResultPostScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/KestScrollView.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/SelectToggle.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/ResultModel.h"
#include "services/AsyncSprite.h"
#include "services/FBWrapper.h"
#include "services/GAIWrapper.h"
#include "services/GPlusWrapper.h"

#include <initializer_list>

using namespace engine;

namespace {

constexpr const char* kTapSound = "SE_GE_1.mp3";
constexpr const char* kPlaceholderPhoto = "MessageFacebookImage.png";
constexpr const char* kLeaveKey = "GameResultPostScene::leave";
const Color3B kNameColour{50, 10, 10};
// The board's own coordinates (600 x 760).
const Size kListSize{GameResultPostScrollContents::kWidth, 480};
const Vec2 kListOrigin{20, 110};

// One factory for all screens of this type; while it is empty, showSignInDialog falls back to a
// plain message.
GameResultPostScene::SignInDialogFactory signInDialogFactory;

// The format with each "%s" replaced by the next value, in order: the texts come from the
// network and are shown, never used as a format.
std::string fillIn(const std::string& format, std::initializer_list<std::string> values) {
    std::string text;
    auto next = values.begin();
    for (std::size_t index = 0; index < format.size(); ++index) {
        // A "%" at the very end or before another letter is copied as it stands. Inserted values
        // aren't scanned again, so a name that contains "%s" is shown as typed.
        if (format[index] == '%' && index + 1 < format.size() && format[index + 1] == 's') {
            // Surplus markers vanish: "%s-%s" with the single value "A" gives "A-". Surplus values
            // are ignored.
            if (next != values.end()) {
                text += *next++;
            }
            ++index;
            continue;
        }
        text += format[index];
    }
    return text;
}

const std::string& localized(const char* key) {
    return LocalizedString::getLocalizedString(key);
}

// Gives the first record with the id, still owned by the array, or null when there is no list or
// no match. Items that aren't dictionaries are passed over.
Dictionary* recordOf(Array* records, const std::string& fid) {
    if (!records) {
        return nullptr;
    }
    for (const RefPtr<Ref>& item : *records) {
        auto* record = dynamic_cast<Dictionary*>(item.get());
        if (record && record->valueForKey("fid") == fid) {
            return record;
        }
    }
    return nullptr;
}

// A record without the value counts as not sent, and in either form only 1 means sent. The record
// itself must not be null.
bool isSent(const Dictionary* record) {
    // "sent" arrives as text or as a number.
    Ref* sent = record->objectForKey("sent");
    if (!sent) {
        return false;
    }
    if (auto* text = dynamic_cast<String*>(sent)) {
        return text->intValue() == 1;
    }
    return JsonExt::intValue(sent) == 1;
}

} // namespace

// --- Rows --------------------------------------------------------------------------------------------

RefPtr<GameResultPostScrollContents> GameResultPostScrollContents::create(GameResultPostScene* owner,
                                                                          int page, Array* records) {
    RefPtr<GameResultPostScrollContents> contents = makeRef<GameResultPostScrollContents>();
    return contents->initWithMessages(owner, page, records) ? contents : nullptr;
}

// Builds the banner and one row per record from the top down. The height depends on the number of
// records, so it is worked out before anything is placed. The owner receives the taps on the
// banner and on the rows.
bool GameResultPostScrollContents::initWithMessages(GameResultPostScene* owner, int page, Array* records) {
    if (!Layer::init()) {
        return false;
    }
    owner_ = owner;
    page_ = page;
    // A null list counts as an empty one and leaves just the banner.
    const std::size_t count = records ? records->count() : 0;
    const float height = kBannerHeight + kRowHeight * static_cast<float>(count);
    setContentSize(Size(kWidth, height));

    RefPtr<Sprite> banner = Sprite::create(LocalizedString::getLocaleImagePath("Banner_Timeline.png"));
    RefPtr<Sprite> bannerPressed = Sprite::create(LocalizedString::getLocaleImagePath("Banner_Timeline.png"));
    RefPtr<Sprite> bannerSpent =
        Sprite::create(LocalizedString::getLocaleImagePath("Banner_Timeline_After.png"));
    // The third picture belongs to the disabled state, so disabling the banner is all that
    // setBannerSpent has to do.
    banner_ = RefPtr<MenuItem>(MenuItemSprite::create(
        banner, bannerPressed, bannerSpent, makeSelector(owner, &GameResultPostScene::postTimeLine)));
    banner_->setPosition(Vec2(kWidth / 2, height - kBannerHeight / 2));
    // The rows are rebuilt on each page change, so the spent state has to be taken from the owner
    // again.
    banner_->setEnabled(!owner->isPosted());
    bannerMenu_ = RefPtr<Menu>(KestScrollMenu::createWithItem(banner_));
    bannerMenu_->setPosition(Vec2(0, 0));
    addChild(bannerMenu_, 2);

    std::vector<RefPtr<MenuItem>> items;
    const std::string& pictureKey = owner->getPictureKey();
    for (std::size_t index = 0; index < count; ++index) {
        auto* record = records->at<Dictionary>(index);
        // The slot of an unusable record stays blank, as the rows are placed by index and the
        // height already counts it.
        if (!record) {
            continue;
        }
        // The half gives the middle of the row. With a banner of 100 and two rows of 150 the
        // height would be 400 and the middles 225 and 75.
        const float y = height - kBannerHeight - kRowHeight * (static_cast<float>(index) + 0.5f);
        RefPtr<Sprite> frame = Sprite::create("Background_FriendPhoto.png");
        frame->setScale(0.8f);
        frame->setPosition(Vec2(60, y));
        addChild(frame);
        const std::string picture = record->valueForKey(pictureKey);
        const std::string fid = record->valueForKey("fid");
        // Without a picture the placeholder stands alone. The cached variant needs the id as its
        // key, so a record that lacks one loads its picture uncached.
        RefPtr<AsyncSprite> photo =
            picture.empty() ? AsyncSprite::create(kPlaceholderPhoto)
            : fid.empty()   ? AsyncSprite::createWithImagePath(picture, kPlaceholderPhoto)
                            : AsyncSprite::createWithImagePathCache(picture, kPlaceholderPhoto, fid);
        // The photo is a sibling of the frame, not its child, so the frame's 0.8 has to be
        // multiplied in: 0.85 x 0.8 = 0.68.
        photo->setScale(0.85f * 0.8f);
        photo->setPosition(Vec2(60, y));
        addChild(photo, 1);

        RefPtr<Label> name = Label::createWithTTF(record->valueForKey("name"), "Thonburi", 32, Size(230, 44),
                                                  TextHAlignment::Left, TextVAlignment::Center);
        name->setColor(kNameColour);
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(Vec2(120, y + 22));
        addChild(name, 1);
        // Commas group the digits, so "1234567" reads 1,234,567.
        RefPtr<Label> score = Label::createWithBMFont(
            "Fnt_BrownNum.fnt",
            StringUtil::intToCommaSeparateString(textToInt(record->valueForKey("score"))));
        score->setAnchorPoint(Vec2(0, 0.5f));
        score->setPosition(Vec2(120, y - 24));
        addChild(score, 1);

        RefPtr<MenuItem> notSent(
            MenuItemImage::create(LocalizedString::getLocaleImagePath("Button_SendMessage.png"),
                                  LocalizedString::getLocaleImagePath("Button_SendMessage.png")));
        RefPtr<MenuItem> sent(MenuItemImage::create(LocalizedString::getLocaleImagePath("Button_Item.png"),
                                                    LocalizedString::getLocaleImagePath("Button_Item.png")));
        // Index 0 is the send picture and index 1 the sent one; sendMessage and its callbacks rely
        // on that order.
        RefPtr<SelectToggle> toggle =
            SelectToggle::createWithTarget(owner, &GameResultPostScene::sendMessage, {notSent, sent});
        // The id ties the row to its friend: sendMessage reads it, and toggleFor finds the row by
        // it when the answer comes.
        toggle->setTargetId(fid);
        // Clear of the name's box on its left and of the board's rim on its right.
        toggle->setScale(0.72f);
        toggle->setPosition(Vec2(448, y));
        // A friend already served starts on the sent picture and takes no more taps.
        if (isSent(record)) {
            toggle->setSelectedIndex(1);
            toggle->setEnabled(false);
        }
        toggles_.push_back(toggle);
        items.push_back(toggle);

        // The line separates two rows, so there is none after the last.
        if (index + 1 < count) {
            RefPtr<Sprite> line = Sprite::create("Icon_Border_dot.png");
            line->setPosition(Vec2(kWidth / 2, y - kRowHeight / 2));
            addChild(line);
        }
    }
    RefPtr<KestScrollMenu> rows = KestScrollMenu::createWithArray(items);
    rows->setPosition(Vec2(0, 0));
    addChild(rows, 2);
    return true;
}

// Null when the friend isn't among the rows on show, as can happen if the page changed while a
// send was running. The pointer is borrowed from toggles_.
SelectToggle* GameResultPostScrollContents::toggleFor(const std::string& fid) const {
    for (const RefPtr<SelectToggle>& toggle : toggles_) {
        if (toggle->getTargetId() == fid) {
            return toggle.get();
        }
    }
    return nullptr;
}

void GameResultPostScrollContents::setBannerSpent() {
    banner_->setEnabled(false);
}

// --- The screen --------------------------------------------------------------------------------------

void GameResultPostScene::setSignInDialogFactory(SignInDialogFactory factory) {
    signInDialogFactory = std::move(factory);
}

// The caller keeps its copy of posted and can read it after this screen has gone.
RefPtr<Scene> GameResultPostScene::scene(const std::string& type, const std::string& value,
                                         std::shared_ptr<bool> posted) {
    GAISupport::GAIWrapper::sendView("GameResult/Post");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<GameResultPostScene> screen = create(type, value, std::move(posted))) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<GameResultPostScene> GameResultPostScene::create(const std::string& type, const std::string& value,
                                                        std::shared_ptr<bool> posted) {
    RefPtr<GameResultPostScene> screen = makeRef<GameResultPostScene>();
    return screen->initWithType(type, value, std::move(posted)) ? screen : nullptr;
}

// Detaches the box first, so that one that outlives the screen has no delegate left to call.
GameResultPostScene::~GameResultPostScene() {
    if (searchBox_) {
        searchBox_->setDelegate(nullptr);
    }
}

bool GameResultPostScene::initWithType(const std::string& type, const std::string& value,
                                       std::shared_ptr<bool> posted) {
    if (!AndroidLayer::init()) {
        return false;
    }
    // The type decides the texts, pictures and analytics label: "1" is level up, "2" best score,
    // and other values are treated as rank up. Rank up proper is "3", which also changes the list
    // request and what follows sign-in.
    type_ = type;
    value_ = value;
    // A caller may pass null; a flag of the screen's own then takes its place, so posted_ can be
    // used without a check.
    posted_ = posted ? std::move(posted) : std::make_shared<bool>(false);

    background_ = Sprite::create();
    addChild(background_, -10);
    content_ = Node::create();
    addChild(content_);
    // The list and controls are children of the board, so layout only has to move and scale the
    // board. The slide moves content_ instead, and the two never fight over one position.
    board_ = Sprite::create("Background_WoodSheetOn.png");
    content_->addChild(board_);
    const Size board = board_->getContentSize();

    title_ = Sprite::create(LocalizedString::getLocaleImagePath("Title_FriendSelect.png"));
    title_->setPosition(Vec2(board.width / 2, board.height - 55));
    board_->addChild(title_, 1, kTitleTag);

    searchBox_ = EditBox::create(Size(360, 60), Scale9Sprite::create("Background_SearchBox.png"));
    searchBox_->setPlaceHolder(localized("WORD_SEARCH"));
    searchBox_->setMaxLength(kSearchLength);
    searchBox_->setFont("Thonburi", 28);
    searchBox_->setFontColor(kNameColour);
    searchBox_->setPlaceholderFontColor(Color3B{140, 120, 110});
    // The destructor takes this back.
    searchBox_->setDelegate(this);
    searchBox_->setPosition(Vec2(235, board.height - 135));
    board_->addChild(searchBox_, 2);

    searchButton_ = RefPtr<MenuItem>(
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_SearchOn.png"),
                                       LocalizedString::getLocaleImagePath("Button_SearchOn.png"), this,
                                       &GameResultPostScene::btnSearchCallback));
    searchButton_->setPosition(Vec2(460, board.height - 135));
    searchOffButton_ = RefPtr<MenuItem>(
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_SearchOff.png"),
                                       LocalizedString::getLocaleImagePath("Button_SearchOff.png"), this,
                                       &GameResultPostScene::btnSearchOffCallback));
    searchOffButton_->setPosition(Vec2(540, board.height - 135));
    // Only a started search brings this button up.
    searchOffButton_->setVisible(false);

    prevArrow_ = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(
        "Button_ArrowGreen.png", "Button_ArrowGreenOn.png", this, &GameResultPostScene::btnPrevCallback));
    prevArrow_->setPosition(Vec2(130, 62));
    nextArrow_ = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(
        "Button_ArrowGreen.png", "Button_ArrowGreenOn.png", this, &GameResultPostScene::btnNextCallback));
    // Both arrows use the same picture; this one is turned round to point the other way.
    nextArrow_->setRotation(180);
    nextArrow_->setPosition(Vec2(470, 62));
    // Each arrow swells to 1.05 and returns to 1.0 in 0.8 s. Ending at the starting scale keeps
    // the endless repeat free of jumps. Both stay hidden until showArrows knows the page.
    for (MenuItem* arrow : {prevArrow_.get(), nextArrow_.get()}) {
        arrow->runAction(
            RepeatForever::create(Sequence::create({EaseInOut::create(ScaleTo::create(0.4f, 1.05f), 2.0f),
                                                    EaseInOut::create(ScaleTo::create(0.4f, 1.0f), 2.0f)})));
        arrow->setVisible(false);
    }
    closeButton_ = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(
        "Button_CloseBatsu.png", "Button_CloseBatsuon.png", this, &GameResultPostScene::btnCloseCallback));
    closeButton_->setPosition(Vec2(board.width - 30, board.height - 30));
    menu_ = Menu::create({searchButton_, searchOffButton_, prevArrow_, nextArrow_, closeButton_});
    menu_->setPosition(Vec2(0, 0));
    board_->addChild(menu_, 5);

    pageLabel_ = Label::createWithTTF("", "ArialRoundedMTBold", 30);
    pageLabel_->setColor(kNameColour);
    pageLabel_->setPosition(Vec2(board.width / 2, 62));
    board_->addChild(pageLabel_, 2);
    updatePageLabel();

    // Shares the list's area, centred at a height of 110 + 480 / 2 = 350, and is shown when there
    // is no list to fill it.
    noListLabel_ = Label::createWithTTF("", "Thonburi", 30, Size(kListSize.width - 40, 200),
                                        TextHAlignment::Center, TextVAlignment::Center);
    noListLabel_->setColor(kNameColour);
    noListLabel_->setPosition(kListOrigin + Vec2(kListSize.width / 2, kListSize.height / 2));
    noListLabel_->setVisible(false);
    board_->addChild(noListLabel_, 2);

    initPosition();
    return true;
}

void GameResultPostScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    board_->setPosition(centre + (landscape ? Vec2(0, -8) : Vec2(0, -30)));
    // At 0.8 the 600 x 760 board takes up 480 x 608 in landscape.
    board_->setScale(landscape ? 0.8f : 1.0f);
}

void GameResultPostScene::initAnimation() {
    AndroidLayer::initAnimation();
    // Clears any unfinished slide and its offset before the new one starts.
    content_->stopAllActions();
    content_->setPosition(Vec2(0, 0));
    AnimationManager::create()->setSlideInAnimation(content_.get(), 0.5f, 0,
                                                    -Director::getInstance()->getWinSize().height);
}

void GameResultPostScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    AnimationManager::create()->setSlideOutAnimation(content_.get(), 0.4f, 0,
                                                     -Director::getInstance()->getWinSize().height);
}

void GameResultPostScene::onEnterTransitionDidFinish() {
    AndroidLayer::onEnterTransitionDidFinish();
    // The screen can be entered more than once; only the first time slides it in and asks for the
    // list.
    if (contents_ || loadedOnce_ || leaving_) {
        return;
    }
    loadedOnce_ = true;
    initAnimation();
    // Goes up before the read, which takes it down again at once when no request is needed.
    LoadingLayer::showLoading(this);
    readMessageList();
}

// The part that the list, search and sent requests have in common; each caller adds its own
// fields. The request after a timeline post carries only the uid.
void GameResultPostScene::addPlayerIds(Dictionary* parameters) const {
    UserModel* user = UserModel::getInstance();
    parameters->setString(user->getGameUserId(), "uid");
    parameters->setString(user->getFbUserId(), "fid");
    parameters->setString(user->getFbAccessToken(), "access_token");
}

// --- Pages -------------------------------------------------------------------------------------------

void GameResultPostScene::readMessageList() {
    // A guest is asked to sign in instead of being sent a list.
    if (UserModel::getInstance()->getIsGuset()) {
        LoadingLayer::hideLoading(this, true);
        showSignInDialog();
        return;
    }
    // A page loaded before is shown without a request. Its records carry the marks made by
    // markSent, so friends already served stay marked.
    if (Array* page = recordsOfPage(currentPage_)) {
        LoadingLayer::hideLoading(this, true);
        showPage(page);
        return;
    }
    // The first entry has already put the loading layer up; a page change through the arrows has
    // not.
    if (!LoadingLayer::isShowing()) {
        LoadingLayer::showLoading(this);
    }
    RefPtr<Dictionary> parameters = Dictionary::create();
    addPlayerIds(parameters.get());
    parameters->setString(std::to_string(currentPage_), "page");
    parameters->setString(type_, "type");
    // Only a rank-up list needs the ranks before and after the play.
    if (type_ == "3") {
        ResultModel* result = ResultModel::getInstance();
        parameters->setString(std::to_string(result->getRank()), "rank");
        parameters->setString(std::to_string(result->getRankAfter()), "rank_after");
    }
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &GameResultPostScene::successReadList, &GameResultPostScene::failReadList);
    request->asyncConnection(kListPath, parameters);
}

// Null means the page hasn't been loaded yet. The pointer is borrowed and lasts as long as the
// entry in pages_.
Array* GameResultPostScene::recordsOfPage(int page) {
    auto found = pages_.find(page);
    return found == pages_.end() ? nullptr : found->second.get();
}

void GameResultPostScene::successReadList(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    if (!model) {
        failReadList();
        return;
    }
    // An answer with no list is a regular outcome with a message of its own, so it is tested
    // before other non-zero headers count as failures.
    if (model->getHeader() == kNoListHeader) {
        showNoList();
        return;
    }
    auto* users = dynamic_cast<Array*>(model->getValue("users"));
    if (model->getHeader() != 0 || !users) {
        // A refused or garbled answer is a failed read: the player may try again later.
        failReadList();
        return;
    }
    // At least 1, so the label can't read "1 / 0".
    lastPage_ = std::max(1, model->getInt("max"));
    // Brings the page back into range before it is used as the key: if page 5 was asked for and
    // the last is now 3, the answer is filed and shown as 3.
    currentPage_ = std::min(currentPage_, lastPage_);
    updatePageLabel();
    pages_[currentPage_] = users;
    showPage(users);
}

// Serves both a failed connection and an answer that successReadList turns down.
void GameResultPostScene::failReadList() {
    LoadingLayer::hideLoading(this, true);
    // Repeated failures replace the dialog instead of stacking up.
    removeChildByTag(kFailDialogTag);
    RefPtr<SingleButtonDialogScene> dialog = SingleButtonDialogScene::create(
        localized("MESSAGE_FAIL_CONECTION"), this, &GameResultPostScene::failDialogDismissed);
    if (!dialog) {
        return;
    }
    dialog->setCloseButtonTappedHandller(this, &GameResultPostScene::failDialogDismissed);
    // Comes before the dialog is added, so that the dialog's own button isn't switched off with
    // the rest.
    LayerUtill::setEnableChildLayers(this, false);
    addChild(dialog, kDialogZ, kFailDialogTag);
}

void GameResultPostScene::failDialogDismissed(Ref*) {
    if (auto* dialog = getChildByTag<SingleButtonDialogScene>(kFailDialogTag)) {
        // Drops the tag first, so that another call or the back key no longer finds a dialog that
        // is already closing.
        dialog->setTag(-1);
        dialog->actionClosing();
    }
    LayerUtill::setEnableChildLayers(this, true);
    // With no page ever loaded there is nothing to stay for, so the screen closes. Otherwise it
    // stays and shows the empty-list message.
    if (pages_.empty() && !contents_) {
        btnCloseCallback(nullptr);
        return;
    }
    dropList();
    showNoList();
}

// The message takes the list's place, and the search and paging controls go with it.
void GameResultPostScene::showNoList() {
    dropList();
    noListLabel_->setString(
        fillIn(localized("MESSAGE_BRAG_NO_LIST"), {UserModel::getInstance()->getSnsName()}));
    noListLabel_->setVisible(true);
    searchBox_->setVisible(false);
    searchButton_->setVisible(false);
    searchOffButton_->setVisible(false);
    showArrows(false);
}

// Takes down only the view. The records stay in pages_ and found_, from which the rows can be
// built again.
void GameResultPostScene::dropList() {
    if (scrollView_) {
        scrollView_->removeFromParent();
        scrollView_ = nullptr;
    }
    contents_ = nullptr;
}

// Shows a page or a search result alike. The old rows go first, and contents_ stays null if the
// new ones can't be made.
void GameResultPostScene::showPage(Array* records) {
    dropList();
    noListLabel_->setVisible(false);
    contents_ = GameResultPostScrollContents::create(this, currentPage_, records);
    if (!contents_) {
        return;
    }
    scrollView_ = KestScrollView::create(kListSize, contents_);
    scrollView_->setDirection(ScrollView::Direction::Vertical);
    scrollView_->setContentSize(contents_->getContentSize());
    // The first row at the top.
    scrollView_->setContentOffset(scrollView_->minContainerOffset());
    scrollView_->setPosition(kListOrigin);
    contents_->setScrollView(scrollView_.get());
    board_->addChild(scrollView_, 1);
    // Search results come as a single list, so paging is hidden for them.
    showArrows(!searchMode_);
    // Asks only when the sole page loaded so far is empty. An empty search result, or an empty
    // page after others were loaded, doesn't mean that the player has no friends here.
    if (!searchMode_ && (!records || records->empty()) && pages_.size() <= 1) {
        // Nobody to brag to: offer the invitation instead.
        RefPtr<YesNoDialogScene> invite =
            YesNoDialogScene::create(localized("MESSAGE_INVITE_FRIENDS"), this, [this](Ref* sender) {
                auto* button = dynamic_cast<Node*>(sender);
                removeChildByTag(kInviteDialogTag);
                // The menus come back whichever button was pressed; only yes goes on to the
                // invitations.
                LayerUtill::setEnableChildLayers(this, true);
                if (button && button->getTag() == YesNoDialogScene::kYesTag) {
                    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenInvitationFromMain");
                    Routes::goTo("invitations");
                }
            });
        if (invite) {
            invite->setCloseButtonTappedHandller(
                this, [this](Ref*) { LayerUtill::setEnableChildLayers(this, true); });
            LayerUtill::setEnableChildLayers(this, false);
            addChild(invite, kDialogZ, kInviteDialogTag);
        }
    }
}

void GameResultPostScene::updatePageLabel() {
    pageLabel_->setString(std::to_string(currentPage_) + " / " + std::to_string(lastPage_));
}

// On the first page the previous arrow is hidden, on the last the next one; at "1 / 1" just the
// label remains.
void GameResultPostScene::showArrows(bool shown) {
    prevArrow_->setVisible(shown && currentPage_ > 1);
    nextArrow_->setVisible(shown && currentPage_ < lastPage_);
    pageLabel_->setVisible(shown);
}

void GameResultPostScene::btnNextCallback(Ref*) {
    // Checked here as well as in showArrows, so a tap can't move past the last page or page
    // through a search.
    if (searchMode_ || currentPage_ >= lastPage_) {
        return;
    }
    ++currentPage_;
    updatePageLabel();
    // The old rows go before the read, so they don't stand under the new page number while the
    // request runs.
    dropList();
    readMessageList();
}

void GameResultPostScene::btnPrevCallback(Ref*) {
    // Pages count from 1, so there is nothing before the first.
    if (searchMode_ || currentPage_ <= 1) {
        return;
    }
    --currentPage_;
    updatePageLabel();
    dropList();
    readMessageList();
}

// --- Sign-in ------------------------------------------------------------------------------------------

void GameResultPostScene::showSignInDialog() {
    // One sign-in dialog at a time.
    if (getChildByTag(kSignInDialogTag)) {
        return;
    }
    const std::string message =
        fillIn(localized("MESSAGE_BRAG_NO_FACEBOOK_LOGIN"), {UserModel::getInstance()->getSnsName()});
    // The sign-in may finish much later; this counted reference keeps the screen alive until the
    // callback is released.
    RefPtr<GameResultPostScene> self(this);
    auto afterSignIn = [self] {
        self->removeChildByTag(kSignInDialogTag);
        LayerUtill::setEnableChildLayers(self.get(), true);
        // After signing in, the rank-up type goes to the main screen; the others read the list
        // again, which asks once more if the player is still a guest.
        if (self->type_ == "3") {
            Routes::goTo("main");
        } else {
            self->readMessageList();
        }
    };
    // With a factory the dialog does the sign-in and calls afterSignIn; without one it only shows
    // the message.
    RefPtr<SingleButtonDialogScene> dialog = signInDialogFactory ? signInDialogFactory(message, afterSignIn)
                                                                 : SingleButtonDialogScene::create(message);
    if (!dialog) {
        return;
    }
    dialog->setFontSize(kDialogFontSize, SingleButtonDialogScene::kDefaultStrokeSize);
    dialog->setCloseButtonTappedHandller(this, &GameResultPostScene::btnCloseCallback);
    if (!signInDialogFactory) {
        // Nobody can sign the player in here: the button leads back like the close button.
        dialog->setButton(this, [this](Ref*) {
            if (auto* shown = getChildByTag<SingleButtonDialogScene>(kSignInDialogTag)) {
                shown->actionClosing();
            }
            btnCloseCallback(nullptr);
        });
    }
    LayerUtill::setEnableChildLayers(this, false);
    addChild(dialog, kSignInDialogZ, kSignInDialogTag);
}

// --- Dialogs ------------------------------------------------------------------------------------------

void GameResultPostScene::showMessageDialog(const std::string& key, int tag) {
    // A dialog with the same tag is replaced, so at most one message per tag is up.
    removeChildByTag(tag);
    RefPtr<SingleButtonDialogScene> dialog = SingleButtonDialogScene::create(localized(key.c_str()));
    if (!dialog) {
        return;
    }
    // Both buttons close it; the screen's menus come back with the last dialog.
    dialog->setCloseButtonTappedHandller(this,
                                         [this](Ref*) { SingleButtonDialogScene::setEnable(this, true); });
    // Finds the dialog by its tag when pressed. Holding a counted pointer to it in its own handler
    // would make it keep itself alive.
    dialog->setButton(this, [this, tag](Ref*) {
        if (auto* shown = getChildByTag<SingleButtonDialogScene>(tag)) {
            shown->actionClosing();
        }
        SingleButtonDialogScene::setEnable(this, true);
    });
    SingleButtonDialogScene::setEnable(this, false);
    addChild(dialog, kDialogZ, tag);
}

// --- Sending to a friend ------------------------------------------------------------------------------

void GameResultPostScene::sendMessage(Ref* sender) {
    // First stage of a send. The network's wrapper answers through successSendRequest,
    // failSendRequest or cancelSendRequest, and each of them ends the state set up here.
    auto* toggle = dynamic_cast<SelectToggle*>(sender);
    if (!toggle || !contents_) {
        return;
    }
    // A row scrolled out of sight, or a second send while one runs, takes nothing.
    if (!scrollView_ || !scrollView_->isNodeVisible(toggle) || !sendingFid_.empty()) {
        // Back to the send picture, so a refused tap doesn't look like a sent message.
        toggle->setSelectedIndex(0);
        return;
    }
    UserModel* user = UserModel::getInstance();
    const std::string fid = toggle->getTargetId();
    // Rotation is held while the network's own dialog is up. Success gives it back directly,
    // failure by way of cancelSendRequest.
    setRotationFlag(false);
    AudioEngineWrapper::sharedEngine()->playEffect(kTapSound);
    // Stays disabled after a success; only a cancelled or failed send enables it again.
    toggle->setEnabled(false);
    contents_->setSendingToggle(toggle);
    // Remembers the friend, because the callbacks don't carry the id, and marks a send as running
    // until one of them clears it.
    sendingFid_ = fid;
    const std::string& text = localized("MESSAGE_SUCCESS_SENDMESSAGE");
    // The Google Plus post takes a page to link to, while the Facebook request needs only the
    // friend and the text.
    if (user->getSns() == UserModel::kGooglePlus) {
        GPlusSupport::GPlusWrapper::sharedInstance()->gPlusInteractivePost(
            this, &GameResultPostScene::successSendRequest, &GameResultPostScene::failSendRequest,
            &GameResultPostScene::cancelSendRequest, text, sharePageUrl(), fid);
    } else {
        FBSupport::FBWrapper::sharedInstance()->sendRequest(
            this, &GameResultPostScene::successSendRequest, &GameResultPostScene::failSendRequest,
            &GameResultPostScene::cancelSendRequest, fid, text);
    }
}

void GameResultPostScene::markSent(const std::string& fid) {
    // A friend can be in a cached page and in a search result at once. Marking each record found
    // makes rows built later come up as sent.
    for (auto& [page, records] : pages_) {
        (void)page;
        if (Dictionary* record = recordOf(records.get(), fid)) {
            record->setString("1", "sent");
        }
    }
    if (Dictionary* record = recordOf(found_.get(), fid)) {
        record->setString("1", "sent");
    }
}

void GameResultPostScene::successSendRequest() {
    setRotationFlag(true);
    // Copied before the member is cleared, since the rest of the method still needs the id.
    const std::string fid = sendingFid_;
    sendingFid_.clear();
    GAISupport::GAIWrapper::sendEvent("message", "tap", sentAnalyticsLabel());
    markSent(fid);
    if (contents_) {
        // Looked up by id instead of through a kept pointer, because the rows may have been
        // rebuilt since the tap.
        if (SelectToggle* toggle = contents_->toggleFor(fid)) {
            toggle->setSelectedIndex(1);
            toggle->setEnabled(false);
        }
        contents_->setSendingToggle(nullptr);
    }
    // Second stage: reports the send. The row is already marked by now, and a failure here shows a
    // message but doesn't unmark it.
    RefPtr<Dictionary> parameters = Dictionary::create();
    addPlayerIds(parameters.get());
    parameters->setString(fid, "target_fid");
    parameters->setString(type_, "type");
    parameters->setString(value_, "value");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &GameResultPostScene::successSentRecorded,
                       &GameResultPostScene::failSentRecorded);
    request->asyncConnection(kSentPath, parameters);
}

void GameResultPostScene::successSentRecorded(TransferDataModel* model) {
    // An answer with a non-zero header is handled like a lost connection.
    if (!model || model->getHeader() != 0) {
        failSentRecorded();
    }
}

void GameResultPostScene::failSentRecorded() {
    // The answer can arrive after the screen has stopped running, and no dialog is put up then.
    if (isRunning()) {
        showMessageDialog("MESSAGE_FAIL_SENDREQUEST", kMessageDialogTag);
    }
}

void GameResultPostScene::failSendRequest(const std::string& text) {
    (void)text;
    // The clean-up is the same as for a cancel; a failure only adds the message, while a player
    // who cancels sees none.
    cancelSendRequest();
    if (isRunning()) {
        showMessageDialog("MESSAGE_FAIL_SENDREQUEST", kMessageDialogTag);
    }
}

void GameResultPostScene::cancelSendRequest() {
    setRotationFlag(true);
    // Taken before the clearing, as the row is found by it.
    const std::string fid = sendingFid_;
    sendingFid_.clear();
    if (contents_) {
        if (SelectToggle* toggle = contents_->toggleFor(fid)) {
            toggle->setSelectedIndex(0);
            toggle->setEnabled(true);
        }
        contents_->setSendingToggle(nullptr);
    }
}

const char* GameResultPostScene::sentAnalyticsLabel() const {
    if (type_ == "1") {
        return "btnSendPrideFromLevelUp";
    }
    if (type_ == "2") {
        return "btnSendPrideFromBestScore";
    }
    return "btnSendPrideFromRankUp";
}

// --- Timeline -----------------------------------------------------------------------------------------

std::string GameResultPostScene::wallName() const {
    UserModel* user = UserModel::getInstance();
    // The name comes from the network the player is signed in to. Only the Facebook post uses this
    // title; Google Plus gets just the description.
    const std::string& name =
        user->getSns() == UserModel::kGooglePlus ? user->getGplusUserName() : user->getFbUserName();
    return fillIn(localized("MESSAGE_POST_WALL_NAME"), {name});
}

std::string GameResultPostScene::wallDescription() const {
    UserModel* user = UserModel::getInstance();
    const std::string& name =
        user->getSns() == UserModel::kGooglePlus ? user->getGplusUserName() : user->getFbUserName();
    if (type_ == "1") {
        return fillIn(localized("MESSAGE_POST_WALL_LV_UP_NAME"), {name, value_});
    }
    // fillIn works by position, so the order has to match the localized text: here the score comes
    // first and then the name, the reverse of the other two. A value of "12345" goes in as 12,345.
    if (type_ == "2") {
        return fillIn(localized("MESSAGE_POST_WALL_BEST_SCORE_NAME"),
                      {StringUtil::intToCommaSeparateString(textToInt(value_)), name});
    }
    return fillIn(localized("MESSAGE_POST_WALL_RANKING_NAME"), {name, value_});
}

std::string GameResultPostScene::wallPictureUrl() const {
    const char* picture = type_ == "1"   ? "facebook/icon2/LevelUP.png"
                          : type_ == "2" ? "facebook/icon2/BestScore.png"
                                         : "facebook/icon2/RankUP.png";
    // Joined with nothing between, so shareUrl has to end with its slash.
    return host::settings().shareUrl + picture;
}

std::string GameResultPostScene::sharePageUrl() const {
    const char* page = type_ == "1"   ? "googleplus/levelup.html"
                       : type_ == "2" ? "googleplus/bestscore.html"
                                      : "googleplus/rankup.html";
    // The page's path is localized before it is joined to the base address.
    return host::settings().shareUrl + LocalizedString::getLocaleUrlString(page);
}

void GameResultPostScene::postTimeLine(Ref* sender) {
    auto* banner = dynamic_cast<Node*>(sender);
    // Ignores a second post and a tap on a banner scrolled out of sight. A call without a sender
    // skips the visibility test.
    if (isPosted() || (banner && scrollView_ && !scrollView_->isNodeVisible(banner))) {
        return;
    }
    setRotationFlag(false);
    AudioEngineWrapper::sharedEngine()->playEffect(kTapSound);
    // Stays up through both stages; successWallPost, failWallPost or the cancel takes it down.
    LoadingLayer::showLoading(this);
    if (UserModel::getInstance()->getSns() == UserModel::kGooglePlus) {
        GPlusSupport::GPlusWrapper::sharedInstance()->gPlusInteractivePost(
            this, &GameResultPostScene::successPostTimeLine, &GameResultPostScene::failPostTimeLine,
            &GameResultPostScene::cancelPostTimeLine, wallDescription(), sharePageUrl());
    } else {
        FBSupport::FBWrapper::sharedInstance()->postWall(this, &GameResultPostScene::successPostTimeLine,
                                                         &GameResultPostScene::failPostTimeLine, wallName(),
                                                         wallDescription(), wallPictureUrl());
    }
}

// The network has accepted the post, so rotation is free again. The loading layer stays until the
// report below is answered.
void GameResultPostScene::successPostTimeLine() {
    setRotationFlag(true);
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(UserModel::getInstance()->getGameUserId(), "uid");
    parameters->setString(host::bridge().getDeviceInfo(), "user_agent");
    parameters->setString(type_, "type");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &GameResultPostScene::successWallPost, &GameResultPostScene::failWallPost);
    request->asyncConnection(kWallPostPath, parameters);
}

void GameResultPostScene::successWallPost(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    // posted_ is set only beyond this check, so a report that was turned down leaves the banner
    // usable.
    if (!model || model->getHeader() != 0) {
        failWallPost();
        return;
    }
    *posted_ = true;
    // There may be no rows at this moment; the next ones built read the state through isPosted.
    if (contents_) {
        contents_->setBannerSpent();
    }
    // The unread count goes up by one whatever the quantity: 3 adds 1, and 0 adds nothing.
    if (model->getInt("qty") > 0) {
        UserModel* user = UserModel::getInstance();
        user->setUnread(user->getUnread() + 1);
    }
    if (isRunning()) {
        showMessageDialog("MESSAGE_POST_WALL_SUCCESS", kMessageDialogTag);
    }
}

void GameResultPostScene::failWallPost() {
    LoadingLayer::hideLoading(this, true);
    if (isRunning()) {
        showMessageDialog("MESSAGE_FAIL_CONECTION", kMessageDialogTag);
    }
}

void GameResultPostScene::failPostTimeLine(const std::string& text) {
    (void)text;
    // Ends like a cancel, without a message of its own.
    cancelPostTimeLine();
}

void GameResultPostScene::cancelPostTimeLine() {
    LoadingLayer::hideLoading(this, true);
    setRotationFlag(true);
}

// --- Search -------------------------------------------------------------------------------------------

void GameResultPostScene::editBoxReturn(EditBox* box) {
    (void)box;
}

void GameResultPostScene::btnSearchCallback(Ref*) {
    const std::string text = searchBox_->getText();
    // An empty text leaves the list and the mode as they were.
    if (text.empty()) {
        showMessageDialog("MESSAGE_SEARCH_STRING_NONE", kSearchNoneDialogTag);
        return;
    }
    // Set before the request goes out, so the arrows are already blocked while it runs.
    searchMode_ = true;
    showArrows(false);
    searchOffButton_->setVisible(true);
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    addPlayerIds(parameters.get());
    parameters->setString(text, "search_str");
    parameters->setString(type_, "type");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &GameResultPostScene::successSearch, &GameResultPostScene::failSearch);
    request->asyncConnection(kSearchPath, parameters);
}

void GameResultPostScene::successSearch(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    auto* users = model ? dynamic_cast<Array*>(model->getValue("users")) : nullptr;
    // Nobody found is told apart from a failure: it is either the no-list header or a header of 0
    // with no users. The rows on show stay as they are.
    if (!model || model->getHeader() == kNoListHeader ||
        (model->getHeader() == 0 && (!users || users->empty()))) {
        showMessageDialog("MESSAGE_FRIEND_NOT_FOUND", kMessageDialogTag);
        return;
    }
    if (model->getHeader() != 0 || !users) {
        failSearch();
        return;
    }
    // The search was switched off while the request ran; its late result must not replace the
    // normal list.
    if (!searchMode_) {
        return;
    }
    // Keeps the records alive and within reach of markSent. They don't go into pages_, so the
    // cached pages are untouched.
    found_ = users;
    showPage(users);
}

void GameResultPostScene::failSearch() {
    LoadingLayer::hideLoading(this, true);
    showMessageDialog("MESSAGE_FAIL_CONECTION", kMessageDialogTag);
}

void GameResultPostScene::btnSearchOffCallback(Ref*) {
    // Comes first, because showArrows and showPage below depend on the mode. currentPage_ didn't
    // change during the search, so the player returns to the same page, from pages_ if it is
    // loaded.
    searchMode_ = false;
    found_ = nullptr;
    searchOffButton_->setVisible(false);
    searchBox_->setText("");
    dropList();
    showArrows(true);
    readMessageList();
}

// --- Leaving ------------------------------------------------------------------------------------------

void GameResultPostScene::btnCloseCallback(Ref*) {
    // The close button, the back key and several dialogs all end here; only the first call counts.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    releaseAnimation();
    // Waits so that the slide-out can be seen before the screen goes.
    scheduleOnce(
        [this](float) {
            pages_.clear();
            found_ = nullptr;
            // Comes last, since popping returns to the screen below and can release this one.
            Director::getInstance()->popScene();
        },
        kLeaveSeconds, kLeaveKey);
}

void GameResultPostScene::keyBackClicked() {
    if (leaving_) {
        return;
    }
    // The key deals with one thing per press: an open message first, then the screen itself if
    // rows are up, then the sign-in or failure dialog. With none of these, as during the first
    // load, it does nothing.
    if (auto* dialog = getChildByTag<SingleButtonDialogScene>(kMessageDialogTag)) {
        // Untagged before it closes, so the next press goes on to the following case.
        dialog->setTag(-1);
        dialog->funcClosing();
        SingleButtonDialogScene::setEnable(this, true);
        return;
    }
    if (contents_) {
        btnCloseCallback(nullptr);
        return;
    }
    if (getChildByTag(kSignInDialogTag)) {
        removeChildByTag(kSignInDialogTag);
        btnCloseCallback(nullptr);
        return;
    }
    // The same path as the dialog's own button, so the screen closes or shows the empty-list
    // message by the same rule.
    if (getChildByTag(kFailDialogTag)) {
        failDialogDismissed(nullptr);
    }
}
