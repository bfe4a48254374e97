/*
 * Shows last week's ranking as a scrolling list, then moves on to the closed event's ranking or
 * the main screen. Everything but the background and the sheet sits on panel_, a fixed area of 600
 * by 900 that the two layouts scale and centre as one piece. The list takes its rows from the user
 * model when the screen is made, and ScrollRows asks for a row node by index. Both the close
 * button and the back key end in closeButtonTapped, which slides the screen out and changes the
 * route after a delay.
 */
#include "screens/LaterWeekRankingScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/Routes.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "screens/ScreenParts.h"
#include "screens/ScrollRows.h"
#include "services/AdWrapper.h"
#include "services/AsyncSprite.h"
#include "services/GAIWrapper.h"

#include <algorithm>

using namespace engine;

namespace {

// A null row reads as an empty value, so a damaged entry still gives a row with blanks.
std::string textOf(const Dictionary* row, const char* key) {
    return JsonExt::textValue(row ? row->objectForKey(key) : nullptr);
}

// Shrinks a node that is too wide and leaves others alone. A label 100 wide at scale 0.7 measures
// 70; for a limit of 64 it gets 0.7 * 64 / 70 = 0.64. The result goes to both axes, so the text
// keeps its shape, and the node's scale must be set before the call.
void fitWidth(Node* node, float width) {
    const float wide = node->getContentSize().width * node->getScaleX();
    if (wide > width && wide > 0) {
        node->setScale(node->getScaleX() * width / wide);
    }
}

} // namespace

RefPtr<Scene> LaterWeekRankingScene::scene() {
    RefPtr<LaterWeekRankingScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    GAISupport::GAIWrapper::sendView("LaterWeekRanking");
    return scene;
}

RefPtr<LaterWeekRankingScene> LaterWeekRankingScene::create() {
    RefPtr<LaterWeekRankingScene> screen = makeRef<LaterWeekRankingScene>();
    return screen->init() ? screen : nullptr;
}

LaterWeekRankingScene::~LaterWeekRankingScene() = default;

// Positions on panel_ are in its own 600 by 900 units and do not depend on the window. The layout
// runs before the slide-in is set up, so panel_ and sheet_ already have their places by then.
bool LaterWeekRankingScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    sheet_ = Sprite::create("Background_WoodSheetOn.png");
    addChild(sheet_, 1);
    panel_ = Node::create();
    panel_->setContentSize(Size(600, 900));
    addChild(panel_, 2);
    RefPtr<Sprite> title = ScreenParts::localeSprite("Title_LWRanking.png");
    // The ribbon (its tails included) ends left of the close button.
    title->setScale(0.85f);
    title->setPosition(247, 860);
    panel_->addChild(title, 2);
    RefPtr<Sprite> text = ScreenParts::localeSprite("Text_LWRanking.png");
    text->setScale(0.8f);
    text->setPosition(330, 780);
    panel_->addChild(text, 2);
    RefPtr<Sprite> chara = Sprite::create("Icon_laterWeekRankingChara.png");
    chara->setScale(0.55f);
    chara->setPosition(75, 780);
    panel_->addChild(chara, 3);
    RefPtr<Sprite> board = Sprite::create("Background_WoodBoard.png");
    board->setScaleX(0.9f);
    board->setScaleY(0.9f);
    board->setPosition(300, 405);
    panel_->addChild(board, 1);
    list_ = RankingScrollContents::create(UserModel::getInstance()->getLastWeekRanking());
    // The view is centred across the panel, and its middle is at 405, the same height as the board
    // behind it.
    if (ScrollView* view = list_->getView()) {
        view->setPosition((600 - kListWidth) / 2, 405 - kListHeight / 2);
    }
    panel_->addChild(list_, 2);
    closeButton_ = ScreenParts::button("Button_Close.png", "Button_Closeon.png",
                                       makeSelector(this, &LaterWeekRankingScene::closeButtonTapped));
    closeButton_->setPosition(532, 860);
    panel_->addChild(ScreenParts::menuOf(closeButton_), 4);
    initPosition();
    initAnimation();
    return true;
}

void LaterWeekRankingScene::setPortraitLayout() {
    AndroidLayer::setPortraitLayout();
    const Size window = Director::getInstance()->getWinSize();
    background_->setTexture("Background_Base.png");
    background_->setPosition(window.width / 2, window.height / 2);
    sheet_->setTexture("Background_WoodSheetOn.png");
    // Fits the panel's 900 units into the window with 40 to spare, but never enlarges it. A height
    // of 760 gives 720 / 900 = 0.8.
    const float scale = std::min(1.0f, (window.height - 40) / 900.0f);
    // The order matters: setScale sets both axes, then setScaleX puts the width back to the plain
    // scale, so only the height is stretched. The other way round the width would be stretched
    // too.
    sheet_->setScale(scale * 900.0f / 760.0f);
    sheet_->setScaleX(scale);
    sheet_->setPosition(window.width / 2, window.height / 2);
    panel_->setScale(scale);
    // The position is the panel's lower left corner, so half its scaled size is taken off the
    // centre. At a scale of 0.8 that is 240 across and 360 down.
    panel_->setPosition(window.width / 2 - 300 * scale, window.height / 2 - 450 * scale);
    AdSupport::AdWrapper::sharedInstance()->showAdView();
}

// The panel is scaled by height alone here, with no upper limit: a height of 640 gives 620 / 900,
// about 0.69. The sheet is fitted to the width separately. Its setScale sets both axes and so
// removes the uneven stretch left by the portrait layout. The ad, shown in portrait, is hidden.
void LaterWeekRankingScene::setLandscapeLayout() {
    AndroidLayer::setLandscapeLayout();
    const Size window = Director::getInstance()->getWinSize();
    background_->setTexture("Background_Base-LS.png");
    background_->setPosition(window.width / 2, window.height / 2);
    sheet_->setTexture("Background_Pass_LS.png");
    sheet_->setScale(std::min(1.0f, (window.width - 20) / 960.0f));
    sheet_->setPosition(window.width / 2, window.height / 2);
    const float scale = (window.height - 20) / 900.0f;
    panel_->setScale(scale);
    panel_->setPosition(window.width / 2 - 300 * scale, window.height / 2 - 450 * scale);
    AdSupport::AdWrapper::sharedInstance()->hideAdView();
}

// Panel and sheet are separate children of the screen, so both get the same time and distance to
// move as one. releaseAnimation pairs them in the same way.
void LaterWeekRankingScene::initAnimation() {
    AndroidLayer::initAnimation();
    initPosition();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideInAnimation(panel_.get(), 0.5f, 0, window.height);
    animation->setSlideInAnimation(sheet_.get(), 0.5f, 0, window.height);
}

void LaterWeekRankingScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideOutAnimation(panel_.get(), 0.4f, 0, window.height);
    animation->setSlideOutAnimation(sheet_.get(), 0.4f, 0, window.height);
}

// The event's ranking follows only if the event has a name, its world ranking has entries and the
// route exists; anything else leads to "main". The null test stands before empty(), which would
// otherwise be called on a null pointer.
const char* LaterWeekRankingScene::nextRoute() {
    UserModel* user = UserModel::getInstance();
    Array* world = user->getLaterEventWorldRanking();
    if (!user->getLaterEventName().empty() && world && !world->empty() &&
        Routes::hasRoute("laterEventRanking")) {
        return "laterEventRanking";
    }
    return "main";
}

// The sender is not used, which lets keyBackClicked pass nullptr. leaving_ makes the first call
// the only one that counts, so the route changes once.
void LaterWeekRankingScene::closeButtonTapped(Ref*) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    AdSupport::AdWrapper::sharedInstance()->hideAdView();
    LayerUtill::setEnableChildLayers(this, false);
    releaseAnimation();
    // The reference in the timer keeps the screen alive through the slide-out. The next route is
    // worked out when the timer fires, not when the button is tapped.
    RefPtr<LaterWeekRankingScene> self(this);
    scheduleOnce([self](float) { Routes::goTo(nextRoute()); }, kLeaveSeconds, "LaterWeekRankingScene::leave");
}

void LaterWeekRankingScene::keyBackClicked() {
    closeButtonTapped(nullptr);
}

// --- Rows ----------------------------------------------------------------------------------------------

RefPtr<LaterWeekRankingScene::RankingScrollRow>
LaterWeekRankingScene::RankingScrollRow::create(const Dictionary* row, int index, int count, float width) {
    // Builds one complete row from its data. index and count serve only to leave out the line
    // below the last row; the rank shown comes from the data, not from the position in the list.
    RefPtr<RankingScrollRow> node = makeRef<RankingScrollRow>();
    if (!node->init()) {
        return nullptr;
    }
    node->setContentSize(Size(width, kRowHeight));
    const float middle = kRowHeight / 2;
    UserModel* user = UserModel::getInstance();
    const std::string fid = textOf(row, "fid");
    // Ids are compared only when the player is signed in with Facebook, since they are matched
    // against the Facebook user id. The empty test keeps a row without an id from matching an
    // empty user id.
    node->own_ = !fid.empty() && user->getSns() == UserModel::kFacebook && fid == user->getFbUserId();
    if (node->own_) {
        RefPtr<Sprite> highlight = Sprite::create("Background_Self.png");
        highlight->setOpacity(128);
        // Stretches the picture to 96% of the row's width and 80% of its height, whatever its own
        // size. The lower limit of 1 avoids a division by zero for a picture without a size.
        highlight->setScaleX(0.96f * width / std::max(highlight->getContentSize().width, 1.0f));
        highlight->setScaleY(0.8f * kRowHeight / std::max(highlight->getContentSize().height, 1.0f));
        highlight->setBlendFunc(BlendFunc::kDestinationColor);
        highlight->setPosition(width / 2, middle);
        node->addChild(highlight, 0);
    }
    // Ranks 1 to 3 get a medal with the number in its middle: rank 2 takes kMedals[1]. Other ranks
    // get the number alone, shrunk to at most 64 units. A missing, zero or negative rank shows
    // "-".
    const int rank = JsonExt::intValue(row ? row->objectForKey("rank") : nullptr);
    const std::string number = rank > 0 ? std::to_string(rank) : std::string("-");
    if (rank >= 1 && rank <= 3) {
        static const char* const kMedals[] = {"Icon_1st.png", "Icon_2nd.png", "Icon_3rd.png"};
        RefPtr<Sprite> medal = Sprite::create(kMedals[rank - 1]);
        medal->setScale(0.7f);
        auto label = Label::createWithBMFont("Fnt_BrownNum.fnt", number);
        label->setScale(0.9f);
        label->setPosition(medal->getContentSize().width / 2, medal->getContentSize().height / 2);
        medal->addChild(label);
        node->rank_ = medal.get();
    } else {
        auto label = Label::createWithBMFont("Fnt_BrownNum.fnt", number);
        label->setScale(0.7f);
        fitWidth(label.get(), 64);
        node->rank_ = label.get();
    }
    node->rank_->setName("rank");
    node->rank_->setPosition(38, middle);
    node->addChild(node->rank_, 2);

    RefPtr<Sprite> frame = Sprite::create("Background_FriendPhoto.png");
    frame->setScale(0.8f);
    frame->setPosition(110, middle);
    node->addChild(frame, 1);
    auto picture = FittedPicture::create(textOf(row, "pic"), "MessageFacebookImage.png", fid, 72);
    picture->setPosition(110, middle);
    node->addChild(picture, 2);
    auto name = Label::createWithTTF(textOf(row, "name"), "Thonburi", 28);
    name->setTextColor(Color4B{70, 40, 20, 255});
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(160, middle + 16);
    // The name starts at 160 and ends at least 15 before the row's edge, hence 175. In a row 500
    // wide it may take 325 and reach 485, which is also where the score ends.
    fitWidth(name.get(), width - 175);
    node->addChild(name, 2);
    // Scores are read as 64-bit numbers, so large ones are not cut off, and negative ones show as
    // 0. 1234567 is drawn as "1,234,567".
    const long long score = std::max<long long>(textToInt64(textOf(row, "score")), 0);
    auto scoreLabel =
        Label::createWithBMFont("Fnt_BrownNum.fnt", StringUtil::intToCommaSeparateString(score));
    scoreLabel->setScale(0.65f);
    // Anchored at its right end, so scores of different length line up there and grow to the left.
    scoreLabel->setAnchorPoint({1, 0.5f});
    scoreLabel->setPosition(width - 15, middle - 18);
    fitWidth(scoreLabel.get(), width - 175);
    node->addChild(scoreLabel, 2);
    if (index + 1 < count) {
        RefPtr<Sprite> border = Sprite::create("Icon_Border_dot.png");
        border->setScaleX(width / std::max(border->getContentSize().width, 1.0f));
        border->setPosition(width / 2, 0);
        node->addChild(border, 1);
    }
    return node;
}

RefPtr<LaterWeekRankingScene::RankingScrollContents>
LaterWeekRankingScene::RankingScrollContents::create(Array* ranking) {
    // ranking_ has to be set before showRanking, which counts it. A null ranking becomes an empty
    // array, so the other methods can use ranking_ without a test.
    RefPtr<RankingScrollContents> list = makeRef<RankingScrollContents>();
    if (!list->init()) {
        return nullptr;
    }
    list->ranking_ = ranking ? RefPtr<Array>(ranking) : Array::create();
    list->setContentSize(Size(kListWidth, kListHeight));
    list->showRanking();
    return list;
}

// Makes the rows and the view from ranking_. An earlier view is removed first, so a second call
// replaces the list instead of laying another over it.
void LaterWeekRankingScene::RankingScrollContents::showRanking() {
    if (view_) {
        view_->removeFromParent();
    }
    // A plain pointer is captured on purpose: rows_ belongs to this object, and a RefPtr held in
    // its row function would keep the two alive through each other.
    RankingScrollContents* self = this;
    rows_ = ScrollRows::create(kListWidth, kRowHeight, [self](int index) -> RefPtr<Node> {
        const int count = self->getRowCount();
        return RankingScrollRow::create(self->ranking_->at<Dictionary>(static_cast<std::size_t>(index)),
                                        index, count, kListWidth);
    });
    view_ = rows_->makeView(kListHeight);
    rows_->setCount(getRowCount());
    // Starts at the top of the list. Contents 300 taller than the view give an offset of -300;
    // contents that fit give 0. The count must be set before, as the height depends on it, and the
    // refresh comes after, when the offset is known.
    view_->setContentOffset(Vec2(0, std::min(0.0f, kListHeight - rows_->getContentSize().height)));
    rows_->refresh();
    addChild(view_, 1);
}

ScrollView* LaterWeekRankingScene::RankingScrollContents::getView() const {
    return view_.get();
}

int LaterWeekRankingScene::RankingScrollContents::getRowCount() const {
    return static_cast<int>(ranking_->count());
}

LaterWeekRankingScene::RankingScrollRow*
LaterWeekRankingScene::RankingScrollContents::getRow(int index) const {
    // Gives nullptr before the rows exist, and also when rowNode has no node of this type for the
    // index, so callers must test the result.
    return rows_ ? dynamic_cast<RankingScrollRow*>(rows_->rowNode(index)) : nullptr;
}
