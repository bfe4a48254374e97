/*
 * Builds the screen with the two opponent boards and carries a tap on a row through to a match, a
 * profile or the invitations. refreshList hands a list from VsModel to one board's
 * OpponentContents, which turns it into rows; taps come back through the owner pointer to the
 * screen. The status buttons carry a row index that is looked up in VsModel's lists again, so rows
 * and lists have to change together. A match or profile tap switches the buttons off, sends a
 * request, and its reply fills VsModel before the next screen opens. leaveThen handles the
 * slide-out before a match opens or the player goes back.
 */
#include "versus/VsOpponentSelectScene.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/MenuItemSprite.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "services/AsyncSprite.h"
#include "services/GAIWrapper.h"
#include "versus/VsMatch.h"
#include "versus/VsModel.h"
#include "versus/VsStatusScene.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {

constexpr const char* kPlaceholder = "MessageFacebookImage.png";
constexpr float kPictureSide = 90;
// Board sizes are in the board's own units, before layout scales the board; the views, labels and
// rows inside shrink with it.
constexpr float kBoardWidth = 560;
constexpr float kBoardHeight = 620;
constexpr float kLandscapeBoardHeight = 440;
constexpr float kLandscapeViewHeight = 387; // 0.71 of the portrait view
// The option menu's button in the lower left corner, and the space between two boards.
constexpr float kMenuColumn = 120;
constexpr float kBoardGap = 8;
// Turned: the header's band at the top, the margin under the boards, how far a tab's top stands
// above its board (at the board's scale), and the title balloon (0.7 of its 80) above the tabs.
constexpr float kHeaderBand = 100;
constexpr float kBottomMargin = 10;
constexpr float kTabRise = 62;
constexpr float kBalloonGap = 6;
constexpr float kBalloonHeight = 56;

// A null row gives an empty text, so callers can pass a lookup result straight in.
std::string textOf(const Dictionary* row, const char* key) {
    return row ? JsonExt::textValue(row->objectForKey(key)) : std::string();
}

// The anchor is the middle of the left edge, so a label that is shrunk still starts at the same x.
// A text 400 wide gets the scale 250 / 400 = 0.625; one of 250 or less keeps its size. This keeps
// long names clear of the status button on the right.
RefPtr<Label> rowLabel(const std::string& text, const char* font, float size, Color3B colour, Vec2 place) {
    RefPtr<Label> label = Label::createWithTTF(text, font, size);
    label->setColor(colour);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(place);
    const float room = 250;
    if (label->getContentSize().width > room) {
        label->setScale(room / label->getContentSize().width);
    }
    return label;
}

// A picture kept within a square whatever size the download brings.
class FittedPhoto : public Node {
public:
    // The node has the fixed size of the square from the start, so the menu item built on it does
    // not depend on the size of the photo inside. A null photo leaves an empty square.
    static RefPtr<FittedPhoto> create(RefPtr<Node> photo) {
        auto node = makeRef<FittedPhoto>();
        node->photo_ = photo;
        node->setContentSize(Size(kPictureSide, kPictureSide));
        if (photo) {
            photo->setPosition(Vec2(kPictureSide / 2, kPictureSide / 2));
            node->addChild(photo);
        }
        return node;
    }
    // The scale is worked out again on each visit because the placeholder can give way to a
    // download of another size. The longer side decides: a 200 by 100 picture gets 90 / 200 = 0.45
    // and is drawn 90 by 45. A picture with no size yet is left alone, which avoids a division by
    // zero.
    void visit(Renderer& renderer, const Transform& parent) override {
        if (photo_) {
            const Size size = photo_->getContentSize();
            const float side = std::max(size.width, size.height);
            if (side > 0) {
                photo_->setScale(kPictureSide / side);
            }
        }
        Node::visit(renderer, parent);
    }

private:
    RefPtr<Node> photo_;
};

} // namespace

// --- The rows --------------------------------------------------------------------------------------

RefPtr<OpponentContents> OpponentContents::create(VsOpponentSelectScene* owner) {
    auto contents = makeRef<OpponentContents>();
    if (!contents->init()) {
        return nullptr;
    }
    // The owner is kept as a plain pointer: the screen holds these contents, and a counted
    // reference back would keep both alive for good.
    contents->owner_ = owner;
    return contents;
}

// Lays the rows out from the top down, in coordinates that grow upward from the bottom, with one
// extra row for the invitation. Two candidates give a height of 3 * 123.5 = 370.5, with row
// centres at 308.75 and 185.25 and the invitation at 61.75. A null list gives the invitation row
// alone.
void OpponentContents::showList(const Array* candidates, int type) {
    removeAllChildren();
    // These are plain pointers to items of the menu that is being replaced, so they are dropped
    // together with the old rows. Callers must not keep them across a call of showList.
    statusButtons_.clear();
    rows_ = candidates ? static_cast<int>(candidates->count()) : 0;
    const float height = kRowHeight * static_cast<float>(rows_ + 1);
    setContentSize(Size(kWidth, height));
    std::vector<RefPtr<MenuItem>> items;
    float top = height;
    auto plate = [this](float middle) {
        RefPtr<Sprite> sprite = Sprite::create("Button_Player.png");
        if (sprite && sprite->getContentSize().width > 0) {
            // The plate is stretched to 505 by 113.5, which leaves a gap of 10 between
            // neighbouring rows.
            sprite->setScaleX((kWidth - 20) / sprite->getContentSize().width);
            sprite->setScaleY((kRowHeight - 10) / sprite->getContentSize().height);
        }
        sprite->setPosition(Vec2(kWidth / 2, middle));
        addChild(sprite, 1);
    };
    for (int index = 0; index < rows_; ++index) {
        auto* row = candidates->at<Dictionary>(static_cast<std::size_t>(index));
        const float middle = top - kRowHeight / 2;
        // The top moves down before the null check below, so a skipped entry still uses up its row
        // and the later rows keep the place that matches their index.
        top -= kRowHeight;
        plate(middle);
        // An entry that is no dictionary shows a bare plate. It adds no status button, so a
        // position in statusButtons_ need not equal the row index; the button's tag holds the real
        // one.
        if (!row) {
            continue;
        }
        RefPtr<AsyncSprite> photo = AsyncSprite::createWithImagePathCache(textOf(row, "pic_square"),
                                                                          kPlaceholder, textOf(row, "fid"));
        RefPtr<MenuItem> picture =
            MenuItemSprite::create(FittedPhoto::create(photo), nullptr, [this](Ref* sender) {
                auto* node = dynamic_cast<Node*>(sender);
                // A row scrolled out of the view still has its menu item, so a tap counts only
                // when the item is visible in the scroll view. Without a view the check is passed
                // over.
                if (owner_ && node && (!view_ || view_->isNodeVisible(node))) {
                    owner_->vsProfileButtonTapped(sender);
                }
            });
        // The tag carries the friend's uid, which vsProfileButtonTapped sends as "target_uid".
        picture->setTag(JsonExt::intValue(row->objectForKey("uid")));
        RefPtr<Node> vsid = Node::create();
        vsid->setTag(JsonExt::intValue(row->objectForKey("vsid")));
        picture->addChild(vsid);
        picture->setPosition(Vec2(70, middle));
        items.push_back(picture);

        addChild(rowLabel(textOf(row, "name"), "Thonburi", 26, Color3B{50, 10, 10}, Vec2(125, middle + 30)),
                 3);
        addChild(rowLabel(situationWord(textOf(row, "situation")), "ArialRoundedMTBold", 22,
                          Color3B{153, 0, 0}, Vec2(125, middle)),
                 3);
        // The third line shows "time_left" when the row has it and "time_ago" otherwise; with
        // neither, the line is left out.
        std::string waiting = textOf(row, "time_left");
        if (waiting.empty()) {
            waiting = textOf(row, "time_ago");
        }
        if (!waiting.empty()) {
            addChild(rowLabel(waiting, "ArialRoundedMTBold", 22, Color3B{50, 10, 10}, Vec2(125, middle - 30)),
                     3);
        }
        const std::string statusFile = LocalizedString::getLocaleImagePath("Button_Status.png");
        RefPtr<MenuItem> status = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(
            statusFile, statusFile, [this](Ref* sender) { button_Tapped(sender); }));
        status->setScale(0.55f);
        // Index and list type share one number: the fourth friend (index 3, type 2) gets 32, and
        // btnNextScene takes it apart with 32 / 10 = 3 and 32 % 10 = 2. The types must therefore
        // stay between 0 and 9.
        status->setTag(index * 10 + type);
        status->setPosition(Vec2(kWidth - 90, middle));
        items.push_back(status);
        statusButtons_.push_back(status.get());
    }
    // The invitation row.
    const float middle = top - kRowHeight / 2;
    plate(middle);
    // Shared by the plus button and the network icon, so both do the same. The sender is not
    // passed on because invitationButtonTapped ignores it.
    auto invite = [this](Ref*) {
        if (owner_) {
            owner_->invitationButtonTapped(nullptr);
        }
    };
    RefPtr<MenuItem> plus = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(
        LocalizedString::getLocaleImagePath("Button_InvitationPlus.png"),
        LocalizedString::getLocaleImagePath("Button_InvitationPluson.png"), invite));
    plus->setScale(0.55f);
    plus->setPosition(Vec2(kWidth - 90, middle));
    items.push_back(plus);
    const bool facebook = UserModel::getInstance()->getSns() == UserModel::kFacebook;
    // The frames must be in the cache before a sprite is made from a frame name on the next line.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Packer_Account.plist");
    RefPtr<Sprite> networkIcon = Sprite::createWithSpriteFrameName(facebook ? "Icon_FB.png" : "Icon_GP.png");
    if (networkIcon) {
        RefPtr<MenuItem> icon = MenuItemSprite::create(networkIcon, nullptr, invite);
        icon->setScale(0.8f);
        icon->setPosition(Vec2(70, middle));
        items.push_back(icon);
    }
    RefPtr<Sprite> message = Sprite::create(LocalizedString::getLocaleImagePath("Message_Invitation.png"));
    if (message) {
        message->setScale(0.6f);
        message->setPosition(Vec2(235, middle));
        addChild(message, 3);
    }
    RefPtr<Menu> menu = KestScrollMenu::createWithArray(items);
    // The items were placed in the coordinates of the contents, so the menu has to sit at the
    // origin.
    menu->setPosition(Vec2(0, 0));
    // Each rebuild makes a new menu, so the stored state is applied again. Without this,
    // refreshing the list behind the front board in portrait would let its rows take touches.
    menu->setEnabled(touchable_);
    addChild(menu, 4);
    menu_ = menu;
}

void OpponentContents::setTouchable(bool touchable) {
    touchable_ = touchable;
    if (menu_) {
        menu_->setEnabled(touchable);
    }
}

// Same visibility rule as for the pictures: a button scrolled out of the view does nothing.
void OpponentContents::button_Tapped(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!owner_ || !node || (view_ && !view_->isNodeVisible(node))) {
        return;
    }
    owner_->btnNextScene(sender);
}

// --- The screen ------------------------------------------------------------------------------------

RefPtr<Scene> VsOpponentSelectScene::scene() {
    GAISupport::GAIWrapper::sendView("VS/OpponentSelect");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<VsOpponentSelectScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<VsOpponentSelectScene> VsOpponentSelectScene::create() {
    auto screen = makeRef<VsOpponentSelectScene>();
    return screen->init() ? screen : nullptr;
}

// Builds both boards completely before any layout: layout and changeSelect use the boards, views,
// contents, tabs, dog and balloon without checking them for null. The header and the option menu
// may be missing.
bool VsOpponentSelectScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    background_ = Sprite::create();
    addChild(background_, 0);
    // Holds the boards, tabs, dog and balloon, so leaveThen can slide them out as one while the
    // background, header and option menu stay.
    content_ = Node::create();
    addChild(content_, 10);
    dog_ = Sprite::create("10_1_0_Dog.png");
    content_->addChild(dog_, 5);
    balloon_ = Sprite::create(LocalizedString::getLocaleImagePath("10_1_0_Balloon.png"));
    content_->addChild(balloon_, 6);

    VsModel* vs = VsModel::getInstance();
    const char* boardFiles[2] = {"Background_Recommend.png", "Background_Friend.png"};
    const char* tabFiles[2] = {"Button_Tab_Recommend.png", "Button_Tab_Friend.png"};
    std::vector<RefPtr<MenuItem>> tabItems;
    for (int i = 0; i < 2; ++i) {
        const int type = i == 0 ? OpponentContents::kRecommended : OpponentContents::kFriends;
        RefPtr<Scale9Sprite> board = Scale9Sprite::create(boardFiles[i], Rect(30, 30, 540, 60));
        board->setPreferredSize(Size(kBoardWidth, kBoardHeight));
        boards_[i] = RefPtr<Node>(board);
        content_->addChild(boards_[i], i == 0 ? 20 : 10);
        contents_[i] = OpponentContents::create(this);
        views_[i] = KestScrollView::create(Size(kViewWidth, kViewHeight));
        views_[i]->setDirection(ScrollView::Direction::Vertical);
        views_[i]->setContainer(RefPtr<Node>(contents_[i]));
        // The contents need the view to tell which rows are scrolled out of sight; the view in
        // turn holds the contents as its container.
        contents_[i]->setScrollView(views_[i].get());
        board->addChild(views_[i], 1);
        empty_[i] = Label::createWithTTF("", "ArialRoundedMTBold", 32, Size(480, 0), TextHAlignment::Center);
        empty_[i]->setColor(Color3B{50, 10, 10});
        empty_[i]->setVisible(false);
        board->addChild(empty_[i], 2);
        const std::string tab = LocalizedString::getLocaleImagePath(tabFiles[i]);
        tabs_[i] = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(tab, tab, [this, type](Ref*) {
            type == OpponentContents::kRecommended ? btnRecommendCallback(nullptr)
                                                   : btnFriendCallback(nullptr);
        }));
        tabItems.push_back(tabs_[i]);
        // Runs even when the model has no list yet, so that the board gets its invitation row and
        // the empty message.
        refreshList(type, i == 0 ? vs->getRecommendList() : vs->getFriendList());
    }
    tabMenu_ = Menu::createWithArray(tabItems);
    tabMenu_->setPosition(Vec2(0, 0));
    content_->addChild(tabMenu_, 30);

    header_ = Routes::createLayer("header");
    if (header_) {
        addChild(header_, kHeaderZ);
    }
    option_ = OptionLayer::create();
    if (option_) {
        option_->setPosition(Vec2(6, 6));
        option_->setCloseHandller(this, [this](Ref*) { releaseAnimation(); });
        option_->setReturnHandller(this, [this](Ref*) { keyBackClicked(); });
        addChild(option_, kOptionZ);
        setOptionLayer(option_.get());
    }
    initPosition();
    changeSelect(OpponentContents::kRecommended);
    return true;
}

// Brings one board in line with its list and scrolls it back to the top. Types other than kFriends
// go to the first board.
void VsOpponentSelectScene::refreshList(int type, Array* list) {
    const int i = type == OpponentContents::kFriends ? 1 : 0;
    const bool empty = !list || list->count() == 0;
    // The second condition makes an empty list build the invitation row when the board has no
    // candidate rows.
    if (!empty || contents_[i]->getRowCount() == 0) {
        contents_[i]->showList(list, type);
    }
    // A list bounces only when it is longer than the board shows.
    views_[i]->setBounceable(contents_[i]->getRowCount() > (type == OpponentContents::kFriends ? 3 : 2));
    views_[i]->setContentSize(contents_[i]->getContentSize());
    const float viewHeight = views_[i]->getViewSize().height;
    // The offset puts the top of the contents at the top of the view. Five candidates are 6 *
    // 123.5 = 741 high, so in a view of 545 the offset is -196; contents shorter than the view get
    // a positive offset and hang from the top too.
    views_[i]->setContentOffset(Vec2(0, viewHeight - contents_[i]->getContentSize().height));
    empty_[i]->setVisible(empty);
    if (empty) {
        char text[256];
        // The message goes in as an argument, not as the format, so its own "%s" survives as plain
        // text and is replaced by the network's name below. Text beyond 255 bytes is cut off.
        std::snprintf(text, sizeof text, "%s",
                      LocalizedString::getLocalizedString("MESSAGE_VS_NO_LIST").c_str());
        std::string message = text;
        const auto at = message.find("%s");
        if (at != std::string::npos) {
            message.replace(at, 2, UserModel::getInstance()->getSnsName());
        }
        empty_[i]->setString(message);
    }
}

// Places everything for one orientation and can be repeated at will, as successLists does after a
// refresh. Each call scrolls both lists back to the top.
void VsOpponentSelectScene::layout(bool landscape) {
    landscape_ = landscape;
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    if (RefPtr<Texture2D> picture = TextureCache::getInstance()->addImage(
            landscape ? "Background_Battle-LS.png" : "Background_Battle.png")) {
        background_->setTexture(picture);
        // The two backgrounds can differ in size, so the texture rectangle is set along with the
        // texture. If the picture does not load, the previous one stays.
        background_->setTextureRect(Rect(Vec2(0, 0), picture->getContentSize()));
    }
    background_->setPosition(centre);
    const float boardHeight = landscape ? kLandscapeBoardHeight : kBoardHeight;
    const float viewHeight = landscape ? kLandscapeViewHeight : kViewHeight;
    // Turned, the two boards stand side by side right of the option menu's button, as large as the
    // window lets them: their tabs and the title balloon stacked above, all below the header.
    float scale = 1.0f;
    float boardY = centre.y - 120;
    if (landscape) {
        const float stackUnits = boardHeight + kTabRise; // grows with the boards' scale
        const float stackFixed = kBalloonGap + kBalloonHeight;
        const float band = window.height - kHeaderBand - kBottomMargin;
        // The scale is the smallest of 1, what the width allows and what the height allows. In a
        // window of 1136 by 640 the width gives (1136 - 120 - 24) / 1120 = 0.886 and the height
        // (530 - 62) / 502 = 0.932, so 0.886 is taken. The balloon and its gap are subtracted
        // first because they do not scale with the boards.
        scale = std::min({1.0f, (window.width - kMenuColumn - 3 * kBoardGap) / (2 * kBoardWidth),
                          (band - stackFixed) / stackUnits});
        // Height left over is split evenly above and below the stack. With the numbers above about
        // 23 are left, so the boards start near 10 + 11.7 = 21.7.
        const float bottom = kBottomMargin + (band - stackUnits * scale - stackFixed) / 2;
        boardY = bottom + boardHeight * scale / 2;
    }
    const float width = kBoardWidth * scale;
    // The tabs' centres lie 30 board units above the upper edge of the boards.
    const float tabY = boardY + boardHeight * scale / 2 + 30 * scale;
    for (int i = 0; i < 2; ++i) {
        auto* board = static_cast<Scale9Sprite*>(boards_[i].get());
        board->setPreferredSize(Size(kBoardWidth, boardHeight));
        board->setScale(scale);
        // In the 1136 wide window a board is 496 wide, so the centres are at 376 and 880 and the
        // right one ends at 1128, one gap before the edge. In portrait both boards share the
        // centre.
        const float x = landscape ? kMenuColumn + kBoardGap + width / 2 + i * (width + kBoardGap) : centre.x;
        board->setPosition(Vec2(x, boardY));
        views_[i]->setViewSize(Size(kViewWidth, viewHeight));
        views_[i]->setPosition(Vec2((kBoardWidth - kViewWidth) / 2, (boardHeight - viewHeight) / 2));
        // The view height has just changed, so the offset that shows the first row has to be
        // worked out again.
        views_[i]->setContentOffset(Vec2(0, viewHeight - contents_[i]->getContentSize().height));
        empty_[i]->setPosition(Vec2(kBoardWidth / 2, boardHeight / 2));
        tabs_[i]->setPosition(Vec2(landscape ? x : centre.x + (i == 0 ? -140 : 140), tabY));
        tabs_[i]->setScale(0.9f * scale);
    }
    // Turned, the header bar fills the dog's corner: the balloon speaks alone.
    dog_->setVisible(!landscape);
    dog_->setPosition(centre + Vec2(-110, 300));
    dog_->setScale(0.6f);
    // Turned, over the middle of the two boards.
    balloon_->setPosition(landscape ? Vec2(kMenuColumn + kBoardGap * 1.5f + width,
                                           tabY + (kTabRise - 30) * scale + kBalloonGap + kBalloonHeight / 2)
                                    : centre + Vec2(90, 300));
    balloon_->setScale(landscape ? 0.7f : 0.8f);
    // Which lists and tabs take touches depends on landscape_, so the choice is applied again
    // after a turn.
    changeSelect(front_);
}

// --- Tabs ------------------------------------------------------------------------------------------

void VsOpponentSelectScene::btnRecommendCallback(Ref*) {
    changeSelect(OpponentContents::kRecommended);
}

void VsOpponentSelectScene::btnFriendCallback(Ref*) {
    changeSelect(OpponentContents::kFriends);
}

// Sets drawing order, touches and tabs from front_ and landscape_ together. In portrait the front
// board is drawn at 20 over the other at 10, and its own tab is disabled because it is already
// chosen; the other tab is dimmed but can be tapped.
void VsOpponentSelectScene::changeSelect(int type) {
    front_ = type;
    const int frontIndex = type == OpponentContents::kFriends ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
        const bool front = i == frontIndex;
        content_->reorderChild(boards_[i].get(), front ? 20 : 10);
        // Turned, both boards stand side by side and both lists take touches.
        views_[i]->setTouchEnabled(landscape_ || front);
        contents_[i]->setTouchable(landscape_ || front);
        tabs_[i]->setEnabled(landscape_ || !front);
        tabs_[i]->setOpacity(front || landscape_ ? 255 : 170);
    }
}

// Enabling works on the whole screen and knows nothing of the two boards, so changeSelect must
// follow to put the portrait rules for the back board and the front tab in force again.
void VsOpponentSelectScene::setEnableButtons(bool enable) {
    LayerUtill::setEnableChildLayers(this, enable);
    if (enable) {
        changeSelect(front_);
    }
}

// --- Opening a match -------------------------------------------------------------------------------

void VsOpponentSelectScene::btnNextScene(Ref* item) {
    auto* node = dynamic_cast<Node*>(item);
    if (!node || leaving_) {
        return;
    }
    const int tag = node->getTag();
    VsModel* vs = VsModel::getInstance();
    // The tag names a place in the model's current list, not in a copy kept with the rows. This is
    // why successLists stores new lists before it rebuilds the rows.
    Array* list = tag % 10 == OpponentContents::kRecommended ? vs->getRecommendList() : vs->getFriendList();
    auto* candidate = list ? list->at<Dictionary>(static_cast<std::size_t>(tag / 10)) : nullptr;
    if (!candidate) {
        return;
    }
    setEnableButtons(false);
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &VsOpponentSelectScene::successOpenMatch, &VsOpponentSelectScene::failOpenMatch);
    const int vsid = JsonExt::intValue(candidate->objectForKey("vsid"));
    // With no running match the friend's "fid" is sent to start one; otherwise the match is asked
    // for by its id. Both replies have the same form and arrive in successOpenMatch.
    if (vsid == -1 || !candidate->hasKey("vsid")) {
        parameters->setString(textOf(candidate, "fid"), "opponent_fid");
        request->asyncConnection("vs4/opponent_fb/", parameters.get());
    } else {
        parameters->setString(std::to_string(vsid), "vsid");
        request->asyncConnection("vs4/opponentStatus/", parameters.get());
    }
}

void VsOpponentSelectScene::successOpenMatch(TransferDataModel* model) {
    auto* description = model ? refCast<Dictionary>(model->getDetail()) : nullptr;
    // A non-zero header or a detail that is no dictionary is treated like a failed connection.
    if (!model || model->getHeader() != 0 || !description) {
        failOpenMatch();
        return;
    }
    LoadingLayer::hideLoading(this, false);
    VsModel* vs = VsModel::getInstance();
    vs->setMatchDescription(description);
    // These two must come after setMatchDescription, which sets the friend flag from the
    // description; an opponent chosen here counts as a friend whatever it says.
    vs->setRandomFlg(false);
    vs->setFriendFlg(true);
    leaveThen([this] { moveNextScene(); });
}

// Also called by successOpenMatch for a reply it cannot use, so it has to undo both steps of
// btnNextScene: the loading layer and the disabled buttons.
void VsOpponentSelectScene::failOpenMatch() {
    // The player may try another row or leave.
    LoadingLayer::hideLoading(this, true);
    setEnableButtons(true);
    auto dialog = SingleButtonDialogScene::createWithModal(
        LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    if (dialog) {
        addChild(dialog, kFailDialogZ);
    }
}

// The flags are set before VsStatusScene::scene() runs, so the new scene finds them in place while
// it is being built.
void VsOpponentSelectScene::moveNextScene() {
    VsModel* vs = VsModel::getInstance();
    vs->setVsStatusSceneBackFlag(1);
    vs->setNnFlg(true);
    Director::getInstance()->replaceScene(VsStatusScene::scene());
}

// --- Profiles and invitations ----------------------------------------------------------------------

void VsOpponentSelectScene::vsProfileButtonTapped(Ref* item) {
    auto* node = dynamic_cast<Node*>(item);
    if (!node || leaving_) {
        return;
    }
    // A node without children gives -1 as the match id.
    const int vsid = node->getChildren().empty() ? -1 : node->getChildren().front()->getTag();
    setEnableButtons(false);
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(std::to_string(vsid), "vsid");
    parameters->setString(std::to_string(node->getTag()), "target_uid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &VsOpponentSelectScene::successProfile, &VsOpponentSelectScene::failProfile);
    request->asyncConnection("user4/getProfile/", parameters.get());
}

// The profile screen gets nothing passed to it directly, so the figures are stored in VsModel
// before the route is opened. The uid goes into both the uid and the opponent uid.
void VsOpponentSelectScene::successProfile(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        failProfile();
        return;
    }
    LoadingLayer::hideLoading(this, true);
    setEnableButtons(true);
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
    moveProfileScene();
}

void VsOpponentSelectScene::failProfile() {
    LoadingLayer::hideLoading(this, false);
    auto dialog =
        SingleButtonDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    if (dialog) {
        // Unlike after a failed match request, the buttons stay off until the player closes this
        // dialog.
        dialog->setCloseButtonTappedHandller(this, [this](Ref*) {
            removeChildByTag(kProfileDialogTag);
            setEnableButtons(true);
        });
        // An earlier dialog with this tag goes first, so the close handler, which removes by tag,
        // finds the right one.
        removeChildByTag(kProfileDialogTag);
        addChild(dialog, 1000, kProfileDialogTag);
    }
}

void VsOpponentSelectScene::moveProfileScene() {
    Routes::goTo("profile");
}

void VsOpponentSelectScene::invitationButtonTapped(Ref*) {
    AudioEngineWrapper::sharedEngine()->playEffect("SE_GE_1.mp3");
    Routes::goTo("invitations");
}

// --- Foreground and leaving ------------------------------------------------------------------------

void VsOpponentSelectScene::onForeground() {
    AndroidLayer::onForeground();
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setHandlers(
        this, [this](TransferDataModel* model) { successLists(model); }, [] {});
    request->asyncConnection(kListPath, Dictionary::create().get());
}

void VsOpponentSelectScene::successLists(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        return;
    }
    VsModel* vs = VsModel::getInstance();
    // Store first, then rebuild from the stored lists, so that the row indexes in the button tags
    // match what btnNextScene will look up.
    vs->setRecommendList(refCast<Array>(model->getValue("recommend")));
    vs->setFriendList(refCast<Array>(model->getValue("friend")));
    refreshList(OpponentContents::kRecommended, vs->getRecommendList());
    refreshList(OpponentContents::kFriends, vs->getFriendList());
    layout(landscape_);
}

void VsOpponentSelectScene::keyBackClicked() {
    // While a request is pending, going back is refused; otherwise its reply could start a second
    // leave on top of this one. The option menu's return button comes through here too.
    if (leaving_ || LoadingLayer::isShowing()) {
        return;
    }
    leaveThen([this] { moveBackScene(); });
}

void VsOpponentSelectScene::moveBackScene() {
    // When there is no "main" route to go to, the base class handles the back key.
    if (!Routes::goTo("main")) {
        AndroidLayer::keyBackClicked();
    }
}

// A one-way step: leaving_ is not cleared again in this class, and it makes later row taps and
// back keys return early.
void VsOpponentSelectScene::leaveThen(std::function<void()> action) {
    leaving_ = true;
    setEnableButtons(false);
    releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    content_->runAction(EaseIn::create(MoveTo::create(0.4f, Vec2(-window.width, 0)), 2));
    // The action runs 0.1 s after the 0.4 s slide has ended. The lambda holds its own copy of the
    // action, because the parameter is gone by then.
    scheduleOnce([action](float) { action(); }, 0.5f, "VsOpponentSelectScene::leave");
}
