/*
 * Lists friends of the player's network, sends one invitation at a time and lets the player search
 * by name. Page reads fill pages_, searches fill found_, and shownCandidates picks which of the
 * two showPage turns into rows. An invitation is tracked by the friend's uid in sendingUid_ rather
 * than by its row, because the rows may be rebuilt before the network and the server have
 * answered. The flags reading_, searching_, posting_ and leaving_ stop a second request or exit
 * from starting while the first is under way. Every server call ends in a success or fail method,
 * which has to release its flag or uid before the player can try again.
 */
#include "screens/InvitationScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/KestScrollView.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/base/Value.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "host/Settings.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/BackTitleDialog.h"
#include "screens/ScreenParts.h"
#include "services/AsyncSprite.h"
#include "services/FBWrapper.h"
#include "services/GAIWrapper.h"
#include "services/GPlusWrapper.h"

#include <algorithm>

using namespace engine;

namespace {

std::string text(const char* key) {
    return LocalizedString::getLocalizedString(key);
}

// A null row gives an empty string, so callers may read a field first and test the row afterwards,
// as sendRequest does.
std::string field(const Dictionary* row, const char* key) {
    return row ? JsonExt::textValue(row->objectForKey(key)) : std::string();
}

// Upper limits for the list's height; layout() lowers them when the window is too short for the
// list and its bands.
constexpr float kPortraitListHeight = 560;
constexpr float kLandscapeListHeight = 400;
// Above the list: the title, then the search row.
constexpr float kTitleBand = 90;
constexpr float kSearchBand = 80;
// Below the list: the page label and arrows.
constexpr float kPageBand = 90;
constexpr float kSearchBoxWidth = 380;
const Color3B kNameColour{70, 40, 20};

} // namespace

// The view is reported only once the screen has been built, so a failed init leaves no trace in
// the statistics.
RefPtr<Scene> InvitationScene::scene() {
    RefPtr<InvitationScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("Invitation");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

// The edit box holds this screen as its delegate through a plain pointer, so the link is cut in
// case the box outlives the screen. searchBox_ is still null if init stopped early.
InvitationScene::~InvitationScene() {
    if (searchBox_) {
        searchBox_->setDelegate(nullptr);
    }
}

RefPtr<InvitationScene> InvitationScene::create() {
    RefPtr<InvitationScene> screen = makeRef<InvitationScene>();
    return screen->init() ? screen : nullptr;
}

// Builds the fixed nodes once; the rows and the banner belong to showPage, which makes them anew
// each time. showPage works on contents_, view_, pageLabel_ and both arrows, so it has to come
// after all of them. No request is sent here: the first page is read when the transition has
// finished, and until then the list holds just the banner.
bool InvitationScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    const bool versus = UserModel::getInstance()->getIsVsMode();
    background_ = Sprite::create(versus ? "Background_Battle.png" : "Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_WoodSheetOn.png");
    addChild(board_, 10);
    title_ = ScreenParts::localeSprite("Title_FriendSelect.png");
    addChild(title_, 20);
    pageLabel_ = Label::createWithTTF("", "ArialRoundedMTBold", 30);
    pageLabel_->setTextColor(Color4B{255, 255, 255, 255});
    pageLabel_->enableOutline(Color4B{80, 50, 20, 255}, 2);
    addChild(pageLabel_, 20);
    contents_ = Layer::create();
    view_ = KestScrollView::create(Size(kListWidth, kPortraitListHeight), contents_);
    view_->setDirection(ScrollView::Direction::Vertical);
    addChild(view_, 20);
    searchBox_ = EditBox::create(Size(kSearchBoxWidth, 60), Scale9Sprite::create("Background_SearchBox.png"));
    searchBox_->setPlaceHolder(text("WORD_SEARCH"));
    searchBox_->setMaxLength(kSearchLength);
    searchBox_->setFont("Thonburi", 28);
    searchBox_->setFontColor(kNameColour);
    searchBox_->setPlaceholderFontColor(Color3B{140, 120, 110});
    searchBox_->setReturnType(EditBox::KeyboardReturnType::Search);
    searchBox_->setDelegate(this);
    addChild(searchBox_, 30);
    searchOn_ = ScreenParts::button(LocalizedString::getLocaleImagePath("Button_SearchOn.png"), "",
                                    makeSelector(this, &InvitationScene::btnSearchOnCallback));
    searchOff_ = ScreenParts::button(LocalizedString::getLocaleImagePath("Button_SearchOff.png"), "",
                                     makeSelector(this, &InvitationScene::btnSearchOffCallback));
    next_ = ScreenParts::button("Button_ArrowGreen.png", "Button_ArrowGreenOn.png",
                                makeSelector(this, &InvitationScene::btnNextCallback));
    prev_ = ScreenParts::button("Button_ArrowGreen.png", "Button_ArrowGreenOn.png",
                                makeSelector(this, &InvitationScene::btnPrevCallback));
    // The left arrow is the right arrow's picture mirrored.
    prev_->setScaleX(-1);
    close_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                 makeSelector(this, &InvitationScene::btnCloseCallback));
    menu_ = Menu::create({next_, prev_, close_, searchOn_, searchOff_});
    menu_->setPosition(0, 0);
    addChild(menu_, 40);
    showPage();
    showSearchControls();
    initPosition();
    return true;
}

// started_ keeps the first read to a single time, however often this hook runs for the same
// screen.
void InvitationScene::onEnterTransitionDidFinish() {
    AndroidLayer::onEnterTransitionDidFinish();
    if (!started_) {
        started_ = true;
        readRequestList();
    }
}

// Places everything from the window's centre outwards, in bands from the top: title, search row,
// list, page row. It can run again at any moment, since it computes each position afresh and keeps
// no state of its own.
void InvitationScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    const bool versus = UserModel::getInstance()->getIsVsMode();
    background_->setTexture(versus ? (landscape ? "Background_Battle-LS.png" : "Background_Battle.png")
                                   : (landscape ? "Background_Base-LS.png" : "Background_Base.png"));
    background_->setPosition(centre);
    // The list gives way when the window is low, leaving 60 units free in all. In landscape with a
    // window height of 640, 640 - 60 - 90 - 80 - 90 = 320 is less than 400, so the list gets 320
    // and the board 320 + 260 = 580. In portrait with a height of 960, 640 would fit and the list
    // keeps its 560.
    const float listHeight = std::min(landscape ? kLandscapeListHeight : kPortraitListHeight,
                                      window.height - 60 - kTitleBand - kSearchBand - kPageBand);
    const float boardHeight = listHeight + kTitleBand + kSearchBand + kPageBand;
    board_->setScaleX(kListWidth / 560.0f);
    board_->setScaleY(boardHeight / std::max(1.0f, board_->getContentSize().height));
    board_->setPosition(centre);
    const float top = centre.y + boardHeight / 2;
    title_->setScale(0.8f);
    title_->setPosition(centre.x, top - 40);
    close_->setPosition(centre.x + kListWidth / 2 + 5, top - 20);
    const float left = centre.x - (kListWidth - 20) / 2;
    const float searchY = top - kTitleBand - kSearchBand / 2;
    searchBox_->setPosition(left + kSearchBoxWidth / 2, searchY);
    searchOn_->setPosition(left + kSearchBoxWidth + 50, searchY);
    searchOff_->setPosition(left + kSearchBoxWidth + 130, searchY);
    const float listTop = top - kTitleBand - kSearchBand;
    view_->setViewSize(Size(kListWidth - 20, listHeight));
    view_->setPosition(left, listTop - listHeight);
    const float contentHeight = contents_->getContentSize().height;
    // Lines up the top of the contents with the top of the view, so the banner and the first rows
    // show. Eleven slots of 90 make 990; in a list of 560 the offset is 560 - 990 = -430. Every
    // layout therefore scrolls the list back to its start.
    view_->setContentOffset(Vec2(0, listHeight - contentHeight));
    const float pageY = listTop - listHeight - kPageBand / 2;
    pageLabel_->setPosition(centre.x, pageY);
    prev_->setPosition(centre.x - 120, pageY);
    next_->setPosition(centre.x + 120, pageY);
}

// --- Pages ----------------------------------------------------------------------------------------------

void InvitationScene::readRequestList() {
    UserModel* user = UserModel::getInstance();
    if (user->getIsGuset()) {
        // A guest has no friends to find: the box stays away while the sign-in is offered.
        searchBox_->setVisible(false);
        // The sign-in dialog's callback comes back into this method, so an earlier dialog is taken
        // away first and two never lie on top of each other.
        removeChildByTag(kDialogTag);
        RefPtr<InvitationScene> self(this);
        auto dialog = BackTitleDialog::create(
            ScreenParts::formatOne(text("MESSAGE_BRAG_NO_FACEBOOK_LOGIN"), user->getSnsName()),
            [this] { readRequestList(); });
        if (dialog) {
            addChild(dialog, kDialogZ, kDialogTag);
        }
        return;
    }
    // The box comes back only when no dialog is open, as it would otherwise cover that dialog.
    if (!getChildByTag(kDialogTag)) {
        searchBox_->setVisible(true);
    }
    if (pages_.count(page_)) {
        showPage();
        return;
    }
    // Tested after the stored pages: a page already read can be shown at once, while a second
    // request has to wait for the first.
    if (reading_) {
        return;
    }
    reading_ = true;
    LoadingLayer::showLoading(this);
    auto parameters = Dictionary::create();
    parameters->setString(std::to_string(page_), "page");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &InvitationScene::successRequestList, &InvitationScene::failRequestList);
    request->asyncConnection(kPickListPath, parameters.get());
}

// Sorts the answer by its header. A missing model counts as -1 and ends in failRequestList; -5000
// and -9999 end in showNoList, which closes the screen; 0 carries a page. reading_ is cleared
// before anything else, because the automatic search at the end would be turned away while it is
// set.
void InvitationScene::successRequestList(TransferDataModel* model) {
    reading_ = false;
    LoadingLayer::hideLoading(this, true);
    const int header = model ? model->getHeader() : -1;
    if (header == -5000 || header == -9999) {
        if (header == -5000) {
            GAISupport::GAIWrapper::sendException(false, "NO_DATA_FROM_INVITATION");
        }
        showNoList();
        return;
    }
    if (header != 0) {
        failRequestList();
        return;
    }
    // At least one page, so the label never reads "1 / 0" when "max" is missing or zero.
    pageCount_ = std::max(1, model->getInt("max"));
    // An answer without a "users" array is stored as an empty page. It then counts as read, and
    // the server is not asked for it again.
    RefPtr<Array> users = Array::create();
    if (auto* list = dynamic_cast<Array*>(model->getValue("users"))) {
        users = RefPtr<Array>(list);
    }
    pages_[page_] = users;
    showPage();
    if (searchFirstFriend_ && users->count() > 0) {
        // Cleared before the search starts, so later pages do not set off another one.
        searchFirstFriend_ = false;
        // The first three characters (whole UTF-8 sequences) of the name.
        const std::string name = field(users->at<Dictionary>(0), "name");
        std::size_t end = 0;
        for (int characters = 0; characters < 3 && end < name.size(); ++characters) {
            // Takes one lead byte and then the continuation bytes, 10xxxxxx in binary, that belong
            // to it. For "Zoë" the rounds end at 1, 2 and 4, since ë takes two bytes; cutting at 3
            // would split it.
            do {
                ++end;
            } while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80);
        }
        searchBox_->setText(name.substr(0, end));
        btnSearchOnCallback(nullptr);
    }
}

// page_ keeps its value and nothing is stored in pages_, so the next readRequestList for this page
// asks the server again.
void InvitationScene::failRequestList() {
    reading_ = false;
    LoadingLayer::hideLoading(this, true);
    showDialog("MESSAGE_FAIL_CONECTION");
}

// Without a list there is nothing to do here, so this message gets leave() as its callback, where
// showDialog brings the search box back.
void InvitationScene::showNoList() {
    const std::string network = UserModel::getInstance()->getSnsName();
    searchBox_->setVisible(false);
    ScreenParts::showText(this, ScreenParts::formatOne(text("MESSAGE_REQUEST_NO_LIST"), network), kDialogTag,
                          kDialogZ, [this] { leave(); });
}

// The search box stands above every drawn layer on a phone: it hides while a dialog is open.
void InvitationScene::showDialog(const char* messageKey) {
    searchBox_->setVisible(false);
    ScreenParts::showMessage(this, messageKey, kDialogTag, kDialogZ,
                             [this] { searchBox_->setVisible(true); });
}

// The list on screen: the search result in search mode, otherwise the stored page, or nullptr
// while that page has not been read. The pointer is borrowed from found_ or pages_, so it must not
// be kept across a new search or the end of search mode.
Array* InvitationScene::shownCandidates() const {
    if (searchMode_) {
        return found_.get();
    }
    auto found = pages_.find(page_);
    return found == pages_.end() ? nullptr : found->second.get();
}

// Row numbers match the order of shownCandidates, because showPage adds one button for each row. A
// number past the end gives nullptr.
MenuItem* InvitationScene::inviteButton(std::size_t row) const {
    return row < inviteButtons_.size() ? inviteButtons_[row].get() : nullptr;
}

// Rebuilds the whole list from shownCandidates and the current flags. Old buttons and the old
// banner are dropped here, so code that waits for an answer must look a button up again and not
// hold on to it. Having no list yet is allowed and leaves the banner alone.
void InvitationScene::showPage() {
    contents_->removeAllChildren();
    inviteButtons_.clear();
    Array* users = shownCandidates();
    const std::size_t rows = users ? users->count() : 0;
    // One slot more than there are rows, for the banner on top. With y growing upwards, three rows
    // give a height of 360: the banner's middle is at 315, row 0 at 360 - 90 - 45 = 225 and row 2
    // at 45.
    const float height = kRowHeight * static_cast<float>(rows + 1);
    contents_->setContentSize(Size(kListWidth - 20, height));
    banner_ = ScreenParts::button(LocalizedString::getLocaleImagePath("Banner_Invitation.png"), "",
                                  makeSelector(this, &InvitationScene::btnInvitationClick));
    banner_->setScale(std::min(1.0f, (kListWidth - 30) / std::max(1.0f, banner_->getContentSize().width)));
    banner_->setPosition((kListWidth - 20) / 2, height - kRowHeight / 2);
    // The new banner takes over the state of a post still under way, or turning the page would
    // allow a second post.
    banner_->setEnabled(!posting_);
    auto bannerMenu = KestScrollMenu::createWithItem(banner_);
    bannerMenu->setPosition(0, 0);
    contents_->addChild(bannerMenu, 2);
    for (std::size_t i = 0; i < rows; ++i) {
        const auto* row = users->at<Dictionary>(i);
        const float middle = height - kRowHeight * static_cast<float>(i + 1) - kRowHeight / 2;
        auto frame = Sprite::create("Background_FriendPhoto.png");
        frame->setScale(0.8f);
        frame->setPosition(50, middle);
        contents_->addChild(frame);
        auto picture = AsyncSprite::createWithImagePath(field(row, "pic_square"), "MessageFacebookImage.png");
        picture->setScale(0.7f);
        picture->setPosition(50, middle);
        contents_->addChild(picture, 1);
        auto name = Label::createWithTTF(field(row, "name"), "Thonburi", 28, Size(280, 36));
        name->setTextColor(Color4B{70, 40, 20, 255});
        name->setAnchorPoint({0, 0.5f});
        name->setPosition(100, middle);
        contents_->addChild(name);
        const bool sent = field(row, "sent") == "1";
        auto invite = ScreenParts::button(sent ? "Button_Item.png" : "Button_Invite.png",
                                          sent ? "" : "Button_Inviteon.png",
                                          makeSelector(this, &InvitationScene::sendRequest));
        invite->setScale(0.6f);
        // The tag is the row's index in the shown list; sendRequest uses it to find the friend
        // again.
        invite->setTag(static_cast<int>(i));
        // A friend already invited stays disabled, and so does the one whose invitation is being
        // sent, even if the page was left and opened again meanwhile.
        invite->setEnabled(!sent && field(row, "uid") != sendingUid_);
        invite->setPosition(kListWidth - 20 - 90, middle);
        auto menu = KestScrollMenu::createWithItem(invite);
        menu->setPosition(0, 0);
        contents_->addChild(menu, 2);
        inviteButtons_.push_back(invite);
        auto border = Sprite::create("Icon_Border_dot.png");
        border->setPosition((kListWidth - 20) / 2, middle - kRowHeight / 2);
        contents_->addChild(border);
    }
    // The view takes its scroll range from the size set above, so both calls repeat after every
    // rebuild.
    view_->setContainer(contents_);
    view_->setContentSize(contents_->getContentSize());
    pageLabel_->setString(std::to_string(page_) + " / " + std::to_string(pageCount_));
    pageLabel_->setVisible(!searchMode_);
    // Arrows are disabled as well as hidden, so that a hidden one cannot be pressed. They and the
    // page label belong to the pages and go away in search mode.
    prev_->setVisible(!searchMode_ && page_ > 1);
    prev_->setEnabled(!searchMode_ && page_ > 1);
    next_->setVisible(!searchMode_ && page_ < pageCount_);
    next_->setEnabled(!searchMode_ && page_ < pageCount_);
    initPosition();
}

void InvitationScene::showSearchControls() {
    searchOff_->setVisible(searchMode_);
    searchOff_->setEnabled(searchMode_);
}

// page_ moves before the read, since readRequestList works on page_. Search mode and a running
// read block the move.
void InvitationScene::btnNextCallback(Ref*) {
    if (!searchMode_ && page_ < pageCount_ && !reading_) {
        ++page_;
        readRequestList();
    }
}

void InvitationScene::btnPrevCallback(Ref*) {
    if (!searchMode_ && page_ > 1 && !reading_) {
        --page_;
        readRequestList();
    }
}

// --- Inviting -------------------------------------------------------------------------------------------

void InvitationScene::sendRequest(Ref* sender) {
    auto* button = dynamic_cast<MenuItem*>(sender);
    Array* users = shownCandidates();
    if (!button || !users || !sendingUid_.empty()) {
        return;
    }
    // Only a row the player can see whole counts.
    if (!isFullyShown(button)) {
        return;
    }
    const int row = button->getTag();
    // The row number from the tag is used on the list shown now. That fits because showPage sets
    // the tags anew whenever the list changes.
    const auto* candidate = users->at<Dictionary>(static_cast<std::size_t>(std::max(0, row)));
    const std::string target = field(candidate, "uid");
    if (!candidate || target.empty() || field(candidate, "sent") == "1") {
        return;
    }
    AudioEngineWrapper::sharedEngine()->playEffect("SE_GE_1.mp3");
    // The invitation is followed by the friend's id: the player may turn the page or search while
    // the network's dialog or the server is busy with it.
    sendingUid_ = target;
    button->setEnabled(false);
    // Google+ has its own call; any other network goes through Facebook's. Both get the same three
    // outcomes: didInvitated, failInvitation, and resetButton, which frees the button without a
    // message.
    if (UserModel::getInstance()->getSns() == UserModel::kGooglePlus) {
        GPlusSupport::GPlusWrapper::sharedInstance()->gPlusInteractivePost(
            this, &InvitationScene::didInvitated, &InvitationScene::failInvitation,
            &InvitationScene::resetButton, invitationPostText(), invitationPageUrl(), target);
    } else {
        FBSupport::FBWrapper::sharedInstance()->sendRequest(
            this, &InvitationScene::didInvitated, &InvitationScene::failInvitation,
            &InvitationScene::resetButton, target, text("MESSAGE_SUCCESS_SENDREQUEST"));
    }
}

// Finds the button by uid in the list now on screen. If the player has moved to a page or a search
// without this friend, the result is nullptr and callers leave the buttons alone; showPage gives
// the right state when the friend comes back into view.
MenuItem* InvitationScene::inviteButtonFor(const std::string& uid) const {
    Array* users = shownCandidates();
    for (std::size_t i = 0; users && !uid.empty() && i < users->count(); ++i) {
        if (field(users->at<Dictionary>(i), "uid") == uid) {
            return inviteButton(i);
        }
    }
    return nullptr;
}

// The network has accepted the invitation. The friend is marked as sent before the server answers,
// so a page rebuilt in the meantime already shows it; failInvitation takes the mark back if the
// server call fails. An answer with no invitation under way is ignored.
void InvitationScene::didInvitated() {
    if (sendingUid_.empty()) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("invitation", "tap", "btnSendInvitation");
    markSent(sendingUid_, "1");
    if (MenuItem* button = inviteButtonFor(sendingUid_)) {
        button->setEnabled(false);
    }
    auto parameters = Dictionary::create();
    parameters->setString(sendingUid_, "target_fid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &InvitationScene::successSend, &InvitationScene::failSend);
    request->asyncConnection(kSendPath, parameters.get());
}

void InvitationScene::successSend(TransferDataModel* model) {
    const int header = model ? model->getHeader() : -1;
    if (header == -5000 || header == -9999) {
        GAISupport::GAIWrapper::sendException(false, header == -5000 ? "NO_DATA_FROM_INVITATION"
                                                                     : "ERROR_GACHI_FROM_INVITATION");
        failInvitation("");
        return;
    }
    // The list is drawn again because didInvitated only disabled the button; the picture for a
    // sent invitation is chosen in showPage.
    sendingUid_.clear();
    showPage();
}

void InvitationScene::failSend() {
    failInvitation("");
}

// Shared by the network's failure and the server's. The mark has to be undone before resetButton,
// which clears the uid that both of them need.
void InvitationScene::failInvitation(const std::string&) {
    markSent(sendingUid_, "0");
    resetButton();
    showDialog("MESSAGE_FAIL_SENDREQUEST");
}

// Ends the invitation without touching any mark. The button is looked up before sendingUid_ is
// cleared, because an empty uid finds nothing.
void InvitationScene::resetButton() {
    if (MenuItem* button = inviteButtonFor(sendingUid_)) {
        button->setEnabled(true);
    }
    sendingUid_.clear();
}

// A friend found by a search may also stand on a page read before (and the other way round): the
// mark goes to every copy, so turning the search off shows the same state.
void InvitationScene::markSent(const std::string& uid, const char* sent) {
    // Lists that are null, such as found_ outside a search, and null rows are passed over.
    auto mark = [&](Array* users) {
        for (std::size_t i = 0; users && i < users->count(); ++i) {
            if (auto* candidate = users->at<Dictionary>(i); candidate && field(candidate, "uid") == uid) {
                candidate->setString(sent, "sent");
            }
        }
    };
    for (auto& page : pages_) {
        mark(page.second.get());
    }
    mark(found_.get());
}

// Compares heights in world coordinates, and a button cut off by the list's upper or lower edge
// fails. Width is not tested, as the list scrolls only vertically. Taking the smaller and larger y
// of the two corners keeps the test right even if a transform swaps them.
bool InvitationScene::isFullyShown(Node* item) const {
    const Rect shown = view_->getViewRect();
    const Vec2 low = item->convertToWorldSpace(Vec2(0, 0));
    const Vec2 high =
        item->convertToWorldSpace(Vec2(item->getContentSize().width, item->getContentSize().height));
    return std::min(low.y, high.y) >= shown.origin.y &&
           std::max(low.y, high.y) <= shown.origin.y + shown.size.height;
}

std::string InvitationScene::invitationPageUrl() {
    return host::settings().shareUrl + LocalizedString::getLocaleUrlString("googleplus/invitation.html");
}

std::string InvitationScene::invitationPostText() {
    UserModel* user = UserModel::getInstance();
    return ScreenParts::formatOne(text("MESSAGE_POST_WALL_NAME"), user->getGplusUserName()) + "\n" +
           invitationPageUrl();
}

// --- Searching ------------------------------------------------------------------------------------------

void InvitationScene::editBoxReturn(EditBox*) {}

// Also called with no sender after the first page, when the screen searches by itself. A search
// and a page read exclude each other here, and empty text is answered with a message instead of a
// request.
void InvitationScene::btnSearchOnCallback(Ref*) {
    if (searching_ || reading_) {
        return;
    }
    const std::string wanted = searchBox_->getText();
    if (wanted.empty()) {
        showDialog("MESSAGE_SEARCH_STRING_NONE");
        return;
    }
    searching_ = true;
    LoadingLayer::showLoading(this);
    auto parameters = Dictionary::create();
    parameters->setString(wanted, "search_str");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &InvitationScene::successSearch, &InvitationScene::failSearch);
    request->asyncConnection(kSearchPath, parameters.get());
}

// An empty result counts as not found, just like -5000. In that case, and on failure, found_ and
// searchMode_ stay as they were, so the list on screen does not change. page_ is left alone too,
// which lets the end of the search return to the same page.
void InvitationScene::successSearch(TransferDataModel* model) {
    searching_ = false;
    LoadingLayer::hideLoading(this, true);
    const int header = model ? model->getHeader() : -1;
    auto* users = model ? dynamic_cast<Array*>(model->getValue("users")) : nullptr;
    if (header == -5000 || (header == 0 && (!users || users->empty()))) {
        showDialog("MESSAGE_FRIEND_NOT_FOUND");
        return;
    }
    if (header != 0 || !users) {
        failSearch();
        return;
    }
    found_ = RefPtr<Array>(users);
    searchMode_ = true;
    showPage();
    showSearchControls();
}

void InvitationScene::failSearch() {
    searching_ = false;
    LoadingLayer::hideLoading(this, true);
    showDialog("MESSAGE_FAIL_CONECTION");
}

void InvitationScene::btnSearchOffCallback(Ref*) {
    if (!searchMode_) {
        return;
    }
    // Search mode must be off before readRequestList, because showPage would otherwise still look
    // at found_, which is null from here on. The page usually comes straight from pages_.
    searchMode_ = false;
    found_ = nullptr;
    searchBox_->setText("");
    showSearchControls();
    readRequestList();
}

// --- The invitation post --------------------------------------------------------------------------------

void InvitationScene::btnInvitationClick(Ref* sender) {
    auto* banner = dynamic_cast<Node*>(sender);
    if (posting_ || (banner && !isFullyShown(banner))) {
        return;
    }
    posting_ = true;
    banner_->setEnabled(false);
    GPlusSupport::GPlusWrapper::sharedInstance()->gPlusInteractivePost(
        this, &InvitationScene::didPostInvitation, &InvitationScene::failPostInvitation,
        &InvitationScene::didPostInvitation, text("MESSAGE_SUCCESS_SENDREQUEST"), invitationPageUrl());
}

void InvitationScene::didPostInvitation() {
    posting_ = false;
    // This may be a newer banner than the one tapped, if showPage ran in between; posting_ had
    // kept that one disabled.
    if (banner_) {
        banner_->setEnabled(true);
    }
}

void InvitationScene::failPostInvitation(const std::string&) {
    didPostInvitation();
    showDialog("MESSAGE_FAIL_SENDREQUEST");
}

// --- Leaving --------------------------------------------------------------------------------------------

void InvitationScene::btnCloseCallback(Ref*) {
    leave();
}

// Reached from the close button, the back key and the message of showNoList; leaving_ lets just
// the first of them through, so the scene is not popped twice.
void InvitationScene::leave() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    // The board and everything on it slide down out of the window, then the screen is popped.
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The background is not in the list and stays in place while the rest slides away.
    for (Node* part : std::initializer_list<Node*>{board_.get(), title_.get(), pageLabel_.get(), view_.get(),
                                                   searchBox_.get(), menu_.get()}) {
        animation->setSlideOutAnimation(part, 0.4f, 0, -window.height);
    }
    // The timer holds a reference, so the screen lives until it fires. Its 0.5 seconds outlast the
    // slide of 0.4.
    RefPtr<InvitationScene> self(this);
    scheduleOnce(
        [self](float) {
            Director* director = Director::getInstance();
            // With another scene below, this one is popped to return there. As the only scene it
            // goes to "main" instead, and is popped only if that route cannot be taken.
            if (director->getSceneCount() > 1 || !Routes::goTo("main")) {
                director->popScene();
            }
        },
        kLeaveSeconds, "InvitationScene::leave");
}

// An open dialog takes the back key for itself; the next press leaves. The layers are enabled and
// the search box shown here, because both may have been switched off for the dialog.
void InvitationScene::keyBackClicked() {
    if (getChildByTag(kDialogTag)) {
        removeChildByTag(kDialogTag);
        LayerUtill::setEnableChildLayers(this, true);
        searchBox_->setVisible(true);
        return;
    }
    leave();
}
