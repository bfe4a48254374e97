/*
 * Builds the contents of two scroll views: a ranking of players with one row each, and the versus
 * matches grouped by situation. In both, a static create stores the data and the width, then
 * createLists adds up the total height and lays the nodes out from the top edge downwards, since y
 * grows upwards. Calling createLists again drops the children and rebuilds from the same data. Row
 * taps pass through a visibility check before they reach the owning screen. The ranking rows'
 * dictionaries are shared state: the milk code writes isCanPresent into them, and refreshPlimTime
 * later reads it back together with plim.
 */
#include "screens/MainSceneLists.h"

#include "app/kit/KestScrollMenu.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"
#include "model/PlimTimeSpeite.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "screens/EventModel.h"
#include "screens/ScreenParts.h"
#include "services/AsyncSprite.h"
#include "services/GPlusWrapper.h"
#include "versus/VsModel.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr const char* kNumberFont = "Fnt_BrownNum.fnt";
constexpr const char* kPicturePlaceholder = "MessageFacebookImage.png";
constexpr float kPictureSize = 76;
constexpr float kMilkButtonScale = 0.42f;

// A picture from the loaded sheets when one holds it, else from its file (in the player's language).
RefPtr<Sprite> pictureOf(const std::string& name) {
    // The localized path is asked for before the plain name, so a translated frame wins when the
    // sheets hold both.
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(LocalizedString::getLocaleImagePath(name))) {
        return Sprite::createWithSpriteFrameName(LocalizedString::getLocaleImagePath(name));
    }
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return Sprite::createWithSpriteFrameName(name);
    }
    return ScreenParts::localeSprite(name);
}

// Shrinks a label to the width, never grows it.
void fitWidth(Node* label, float width) {
    // Works on the drawn width, so any scale has to be set before the call. A label 400 wide at
    // scale 0.7 draws 280; for a limit of 140 its scale becomes 0.7 * 140 / 280 = 0.35. The result
    // goes to both axes, which keeps the letters' proportions when the scale was uniform.
    const float wide = label->getContentSize().width * label->getScaleX();
    if (wide > width && wide > 0) {
        label->setScale(label->getScaleX() * width / wide);
    }
}

// A null row is treated like a missing key: JsonExt receives a null pointer in both cases, so
// callers need not check the row first.
int intOf(const Dictionary* row, const char* key) {
    return JsonExt::intValue(row ? row->objectForKey(key) : nullptr);
}
std::string textOf(const Dictionary* row, const char* key) {
    return JsonExt::textValue(row ? row->objectForKey(key) : nullptr);
}

// A served button gets the same picture for both states and so shows no pressed look, though it
// still has its handler. setMilkButtonServed swaps in the same file names later, so the two places
// must be kept in step.
RefPtr<MenuItemSpriteWithTapSE> milkButtonWith(bool served, SenderHandler handler) {
    const char* normal = served ? "Button_Milksendoff.png" : "Button_Milksend.png";
    const char* pressed = served ? "Button_Milksendoff.png" : "Button_Milksendon.png";
    auto item = MenuItemSpriteWithTapSE::create(ScreenParts::localeSprite(normal),
                                                ScreenParts::localeSprite(pressed), std::move(handler));
    item->setScale(kMilkButtonScale);
    return item;
}

} // namespace

// --- Ranking -------------------------------------------------------------------------------------------

RefPtr<MainScene::SingleScrollContents> MainScene::SingleScrollContents::create(MainScene* owner,
                                                                                Array* ranking, float width) {
    RefPtr<SingleScrollContents> list = makeRef<SingleScrollContents>();
    if (!list->init()) {
        return nullptr;
    }
    list->owner_ = owner;
    // The list keeps the caller's array and not a copy, so changes to its dictionaries are seen
    // here and the isCanPresent marks written here are seen by the caller. A null ranking becomes
    // an empty array, which lets the rest of the class use ranking_ unchecked. These fields must
    // be set before createLists, which reads them.
    list->ranking_ = ranking ? RefPtr<Array>(ranking) : Array::create();
    list->width_ = width;
    list->controls_ = Dictionary::create();
    list->createLists();
    return list;
}

float MainScene::SingleScrollContents::rankNumberScale(int rank) {
    if (rank <= 0) {
        return 0.4f;
    }
    // The scale drops by 0.1 for each further digit so that the number stays inside the badge: 7
    // gives 0.8, 57 gives 0.7, 4321 gives 0.5, and five digits or more stay at 0.4.
    const std::size_t digits = std::to_string(rank).size();
    switch (digits) {
    case 1:
        return 0.8f;
    case 2:
        return 0.7f;
    case 3:
        return 0.6f;
    case 4:
        return 0.5f;
    default:
        return 0.4f;
    }
}

RefPtr<Node> MainScene::SingleScrollContents::setRankingLabel(int rank) {
    static const char* const kMedals[] = {"Icon_1st.png", "Icon_2nd.png", "Icon_3rd.png"};
    // This test also guards the array access below, as rank - 1 is a valid index only for 1 to 3.
    const bool medal = rank >= 1 && rank <= 3;
    RefPtr<Sprite> mark = Sprite::create(medal ? kMedals[rank - 1] : "Icon_RankBadge.png");
    mark->setScale(0.7f);
    auto number = Label::createWithBMFont(kNumberFont, rank > 0 ? std::to_string(rank) : std::string("-"));
    // The number is a child of the mark and inherits its 0.7 scale. Rank 2 is drawn at 0.9 * 0.7 =
    // 0.63 of the font size, rank 25 at 0.7 * 0.7 = 0.49.
    number->setScale(medal ? 0.9f : rankNumberScale(rank));
    number->setPosition(mark->getContentSize().width / 2, mark->getContentSize().height / 2);
    mark->addChild(number, 1);
    mark->setName("rank");
    return mark;
}

bool MainScene::SingleScrollContents::isOwnRow(const Dictionary* row) const {
    UserModel* user = UserModel::getInstance();
    // A guest has no social id to compare, so the row whose fid is 0 counts as the guest's own.
    if (user->getIsGuset()) {
        return intOf(row, "fid") == 0;
    }
    const std::string fid = textOf(row, "fid");
    const std::string own =
        user->getSns() == UserModel::kGooglePlus ? user->getGplusUserId() : user->getFbUserId();
    // The empty check keeps a row without fid from matching a player whose own id is empty too.
    // The uid comparison is a second way to match, for rows whose fid differs from the id of the
    // current network.
    return (!fid.empty() && fid == own) || intOf(row, "uid") == user->getUid();
}

void MainScene::SingleScrollContents::createLists() {
    removeAllChildren();
    // The maps and controls_ hold references to the old nodes, so they are emptied along with the
    // children. Otherwise the getters would return buttons that are no longer on screen.
    milkButtons_.clear();
    pictures_.clear();
    controls_->removeAllObjects();
    invitation_ = nullptr;
    const bool guest = UserModel::getInstance()->getIsGuset();
    rows_ = static_cast<int>(ranking_->count());
    // A signed-in player gets one extra line for the invitation row. With 3 rows that makes 4
    // lines: row 0 starts at 4 row heights, row 2 at 2, and the invitation fills the last one,
    // from 1 down to 0.
    const int lines = rows_ + (guest ? 0 : 1);
    const float height = kRankingRowHeight * static_cast<float>(lines);
    setContentSize(Size(width_, height));
    for (int index = 0; index < rows_; ++index) {
        auto* row = ranking_->at<Dictionary>(static_cast<std::size_t>(index));
        // An entry that is not a dictionary leaves its slot blank. The rows after it keep their
        // index, and with it their rank and their place.
        if (!row) {
            continue;
        }
        addRow(index, row, height - kRankingRowHeight * static_cast<float>(index));
    }
    if (!guest) {
        addInvitationRow(height - kRankingRowHeight * static_cast<float>(rows_));
    }
}

void MainScene::SingleScrollContents::rowButtonTapped(Ref* sender, void (MainScene::*handler)(Ref*)) {
    auto* node = dynamic_cast<Node*>(sender);
    // A button can still receive a touch after it has scrolled out of the view, so such a tap is
    // dropped here. Until setScrollView has been called there is nothing to test against, and the
    // tap goes through. The owner is called without a check, so it must be set and alive while the
    // buttons can be tapped.
    if (view_ && node && !view_->isNodeVisible(node)) {
        return;
    }
    (owner_->*handler)(sender);
}

// Builds one row below the given top edge. The z orders decide what covers what: ribbon and
// own-row highlight at 0, border at 1, photo frame at 2, rank, picture and texts at 3, milk button
// at 4, countdown at 5.
void MainScene::SingleScrollContents::addRow(int index, Dictionary* row, float top) {
    UserModel* user = UserModel::getInstance();
    VsModel* vs = VsModel::getInstance();
    const bool guest = user->getIsGuset();
    const float middle = top - kRankingRowHeight / 2;
    const bool own = isOwnRow(row);
    const bool hasSocialId = intOf(row, "fid") != 0;

    // The dotted line sits on the row's upper edge, so the first row has none.
    if (index > 0) {
        RefPtr<Sprite> border = Sprite::create("Icon_Border_dot.png");
        // The lower bound of 1 avoids a division by zero when the picture has no width. The same
        // guard is used wherever a picture is scaled to fit.
        border->setScaleX(width_ / std::max(border->getContentSize().width, 1.0f));
        border->setPosition(width_ / 2, top);
        addChild(border, 1);
    }
    // The rank comes from the position in the array and not from the row's data, so the ranking
    // has to arrive already sorted.
    const int rank = index + 1;
    if (rank <= 3) {
        static const char* const kRibbons[] = {"ribbon_1st.png", "ribbon_2nd.png", "ribbon_3rd.png"};
        RefPtr<Sprite> ribbon = Sprite::create(kRibbons[rank - 1]);
        ribbon->setScale(0.7f);
        ribbon->setPosition(40, middle - 10);
        addChild(ribbon, 0);
    }
    RefPtr<Node> mark = setRankingLabel(rank);
    mark->setPosition(40, middle);
    addChild(mark, 3);
    if (own) {
        RefPtr<Sprite> highlight = Sprite::create("Background_Self.png");
        highlight->setOpacity(128);
        highlight->setScaleX(0.96f * width_ / std::max(highlight->getContentSize().width, 1.0f));
        highlight->setScaleY(0.8f * kRankingRowHeight / std::max(highlight->getContentSize().height, 1.0f));
        highlight->setBlendFunc(BlendFunc::kDestinationColor);
        highlight->setPosition(width_ / 2, middle);
        addChild(highlight, 0);
    }

    // Picture in its frame.
    RefPtr<Sprite> frame = Sprite::create("Background_FriendPhoto.png");
    frame->setScale(0.85f);
    frame->setPosition(115, middle);
    addChild(frame, 2);
    RefPtr<Sprite> picture;
    bool tappable = true;
    // Three cases: a guest's row without a social id shows a local anonymous icon, number 1 if
    // none was chosen; a guest's row with one loads its picture by address and cannot be tapped;
    // for a signed-in player the picture goes through the caching loader together with the fid,
    // and can be tapped.
    if (guest && !hasSocialId) {
        picture =
            pictureOf("Anonymous_" + (vs->getIcon().empty() ? std::string("1") : vs->getIcon()) + ".png");
    } else if (guest) {
        picture = AsyncSprite::createWithImagePath(textOf(row, "pic"), kPicturePlaceholder).get();
        tappable = false;
    } else {
        picture =
            AsyncSprite::createWithImagePathCache(textOf(row, "pic"), kPicturePlaceholder, textOf(row, "fid"))
                .get();
    }
    auto box = ScreenParts::FittedPicture::create(picture, kPictureSize);
    if (tappable) {
        auto item = MenuItemSprite::create(box, nullptr, [this](Ref* sender) {
            rowButtonTapped(sender, &MainScene::vsProfileButtonTapped);
        });
        // The tapped item is all the handler receives, so the ids travel on it as tags: the uid on
        // the item itself and the match id on a child node. On the player's own row both are -1.
        item->setTag(own ? -1 : intOf(row, "uid"));
        // The match with this friend, for the profile's battle button.
        RefPtr<Node> vsidNode = Node::create();
        vsidNode->setTag(own ? -1 : vs->findVsidWithOpponent(intOf(row, "uid")));
        item->addChild(vsidNode);
        // Only tappable pictures are recorded, so getPicture returns null for a guest's rows that
        // have a social id.
        pictures_[index] = item.get();
        auto menu = KestScrollMenu::createWithItem(item);
        // With the menu at the origin, the item's position can be given in the list's own
        // coordinates, like that of the other nodes in the row. The other menus here are placed
        // the same way.
        menu->setPosition(0, 0);
        item->setPosition(115, middle);
        addChild(menu, 3);
    } else {
        box->setPosition(115, middle);
        addChild(box, 3);
    }

    // Name and score.
    const std::string name = hasSocialId ? textOf(row, "name") : vs->getNickName();
    auto nameLabel = Label::createWithTTF(name, "Thonburi", 30);
    nameLabel->setTextColor(Color4B{70, 40, 20, 255});
    nameLabel->setAnchorPoint({0, 0.5f});
    nameLabel->setPosition(165, middle + 17);
    // Friends' rows keep 130 free on the right for the milk button. At width 600 a friend's score
    // ends at 470 and the name may take min(420, 305) = 305; on the player's own row they are 580
    // and min(420, 415) = 415.
    const float scoreRight = guest || own ? width_ - 20 : width_ - 130;
    fitWidth(nameLabel.get(), std::min(0.7f * width_, scoreRight - 165));
    addChild(nameLabel, 3);
    // Missing or empty score text counts as 0 and negative values are raised to 0. Both then show
    // the no-score word below in place of a number.
    const long long score = std::max<long long>(
        JsonExt::textValue(row->objectForKey("score")).empty() ? 0 : textToInt64(textOf(row, "score")), 0);
    RefPtr<Label> scoreLabel =
        score == 0
            ? Label::createWithTTF(LocalizedString::getLocalizedString("WORD_NO_SCORE"), "Thonburi", 24)
            : Label::createWithBMFont(kNumberFont, StringUtil::intToCommaSeparateString(score));
    if (score != 0) {
        scoreLabel->setScale(0.7f);
    } else {
        scoreLabel->setTextColor(Color4B{120, 90, 60, 255});
    }
    scoreLabel->setAnchorPoint({1, 0.5f});
    scoreLabel->setPosition(scoreRight, middle - 18);
    // Must come after the 0.7 scale above, because fitWidth measures the width as drawn and would
    // otherwise have its result overwritten.
    fitWidth(scoreLabel.get(), scoreRight - 165);
    addChild(scoreLabel, 3);

    // Milk button with its countdown, on friends' rows of a signed-in player.
    if (guest || own) {
        return;
    }
    // A plim other than 0 means the milk has been served and the countdown is running; negative
    // values count as 0. The mark written to the row is the reverse, "0" while served and "1" when
    // milk can be sent, and refreshPlimTime depends on it.
    const int plim = std::max(intOf(row, "plim"), 0);
    const bool served = plim != 0;
    row->setString(served ? "0" : "1", "isCanPresent");
    auto button = milkButtonWith(
        served, [this](Ref* sender) { rowButtonTapped(sender, &MainScene::sendMilkButtonTapped); });
    // Here the tag is the row index, unlike the picture's tag, which is the uid.
    button->setTag(index);
    button->setPosition(width_ - 60, middle);
    auto menu = KestScrollMenu::createWithItem(button);
    menu->setPosition(0, 0);
    addChild(menu, 4);
    milkButtons_[index] = button.get();
    // controls_ holds two entries for each such row under different keys: row 4 has its menu under
    // "4" and its countdown under "Time:4". getCountdown builds the second key again, so both must
    // change together.
    controls_->setObject(menu, std::to_string(index));

    auto countdown = PlimTimeSpeite::create("Background_Name.png");
    countdown->setScale(0.4f);
    countdown->setPosition(width_ - 60, middle);
    auto time = Label::createWithBMFont("Fnt_WhiteLine.fnt", StringUtil::convertSecToTime(plim));
    // Dividing by the parent's 0.4 cancels the scale the label inherits: it is set to 1.5 and
    // drawn at 1.5 * 0.4 = 0.6.
    time->setScale(0.6f / 0.4f);
    time->setPosition(countdown->getContentSize().width / 2, countdown->getContentSize().height / 2);
    // refreshPlimTime finds the label by this name to rewrite its text.
    time->setName("time");
    countdown->addChild(time);
    countdown->setToggle(menu);
    addChild(countdown, 5);
    controls_->setObject(countdown, "Time:" + std::to_string(index));
}

void MainScene::SingleScrollContents::addInvitationRow(float top) {
    UserModel* user = UserModel::getInstance();
    const float middle = top - kRankingRowHeight / 2;
    // The border separates this row from the ranking above it, so it is left out when the ranking
    // is empty.
    if (rows_ > 0) {
        RefPtr<Sprite> border = Sprite::create("Icon_Border_dot.png");
        border->setScaleX(width_ / std::max(border->getContentSize().width, 1.0f));
        border->setPosition(width_ / 2, top);
        addChild(border, 1);
    }
    invitation_ =
        ScreenParts::button("Button_InvitationPlus.png", "Button_InvitationPluson.png", [this](Ref* sender) {
            rowButtonTapped(sender, &MainScene::invitationButtonTapped);
        });
    invitation_->setName("invitation");
    invitation_->setScale(0.5f);
    invitation_->setPosition(90, middle);
    auto menu = KestScrollMenu::createWithItem(invitation_);
    menu->setPosition(0, 0);
    addChild(menu, 3);
    // Every network other than Facebook gets the Google Plus icon.
    RefPtr<Sprite> icon = pictureOf(user->getSns() == UserModel::kFacebook ? "Icon_FB.png" : "Icon_GP.png");
    icon->setScale(0.6f);
    icon->setPosition(200, middle);
    addChild(icon, 3);
    RefPtr<Sprite> message = ScreenParts::localeSprite("Message_Invitation.png");
    // The text starts at 240, so a limit of width - 250 leaves 10 free at the right edge. At width
    // 600, a picture 500 wide is scaled to 350 / 500 = 0.7, and a narrow one stops at 0.8.
    message->setScale(std::min(0.8f, (width_ - 250) / std::max(message->getContentSize().width, 1.0f)));
    message->setAnchorPoint({0, 0.5f});
    message->setPosition(240, middle);
    addChild(message, 3);
}

MenuItem* MainScene::SingleScrollContents::getMilkButton(int row) const {
    // Uses find so that a row without a button gives null. The caller has to check for it.
    auto found = milkButtons_.find(row);
    return found == milkButtons_.end() ? nullptr : found->second.get();
}

PlimTimeSpeite* MainScene::SingleScrollContents::getCountdown(int row) const {
    return controls_->get<PlimTimeSpeite>("Time:" + std::to_string(row));
}

MenuItem* MainScene::SingleScrollContents::getPicture(int row) const {
    auto found = pictures_.find(row);
    return found == pictures_.end() ? nullptr : found->second.get();
}

void MainScene::SingleScrollContents::setMilkButtonServed(int row, bool served) {
    // A row without a milk button is left alone entirely, its data included. Otherwise the
    // pictures and the isCanPresent mark change together; plim and the countdown are not touched.
    auto* button = dynamic_cast<MenuItemSprite*>(getMilkButton(row));
    if (!button) {
        return;
    }
    button->setNormalImage(
        ScreenParts::localeSprite(served ? "Button_Milksendoff.png" : "Button_Milksend.png"));
    button->setSelectedImage(
        ScreenParts::localeSprite(served ? "Button_Milksendoff.png" : "Button_Milksendon.png"));
    if (auto* entry = ranking_->at<Dictionary>(static_cast<std::size_t>(row))) {
        entry->setString(served ? "0" : "1", "isCanPresent");
    }
}

// Brings the countdowns and buttons in line with the plim values now in the rows. It only reads
// plim, so the caller has to lower the values before each call.
void MainScene::SingleScrollContents::refreshPlimTime() {
    for (int index = 0; index < rows_; ++index) {
        auto* row = ranking_->at<Dictionary>(static_cast<std::size_t>(index));
        if (!row || isOwnRow(row) || !getMilkButton(index)) {
            continue;
        }
        const int plim = std::max(intOf(row, "plim"), 0);
        // While time is left only the text changes. Once plim is 0, a mark still at "0" means the
        // button shows the served picture, so it is switched back and the mark becomes "1". On the
        // next call that mark stops the pictures from being loaded again.
        if (plim != 0) {
            if (PlimTimeSpeite* countdown = getCountdown(index)) {
                if (auto* time = dynamic_cast<Label*>(countdown->getChildByName("time"))) {
                    time->setString(StringUtil::convertSecToTime(plim));
                }
            }
        } else if (row->valueForKey("isCanPresent") == "0") {
            setMilkButtonServed(index, false);
        }
    }
}

// --- Versus --------------------------------------------------------------------------------------------

RefPtr<MainScene::VsScrollContents> MainScene::VsScrollContents::create(MainScene* owner,
                                                                        Dictionary* situations, float width) {
    RefPtr<VsScrollContents> list = makeRef<VsScrollContents>();
    if (!list->init()) {
        return nullptr;
    }
    list->owner_ = owner;
    // The dictionary is shared with the caller, and a null one becomes empty, which createLists
    // shows as the no-match picture.
    list->situations_ = situations ? RefPtr<Dictionary>(situations) : Dictionary::create();
    list->width_ = width;
    list->createLists();
    return list;
}

std::string MainScene::VsScrollContents::headlineFor(const std::string& situation) {
    if (situation == VsModel::kYourTurn) {
        return "Headline_YourTurn.png";
    }
    if (situation == VsModel::kTheirTurn) {
        return "Headline_TheirTurn.png";
    }
    if (situation == VsModel::kYouWin) {
        return "Headline_YouWin.png";
    }
    if (situation == VsModel::kYouLose) {
        return "Headline_YouLose.png";
    }
    if (situation == VsModel::kDraw) {
        return "Headline_Draw.png";
    }
    return "headline_GameOver.png";
}

// The situation in the player's language: the server's keys are the game's own words, never
// shown as they are.
std::string MainScene::VsScrollContents::situationWord(const std::string& situation) {
    static const std::pair<const char*, const char*> kWords[] = {
        {VsModel::kYourTurn, "WORD_VS_YOUR_TURN"}, {VsModel::kTheirTurn, "WORD_VS_THEIR_TURN"},
        {VsModel::kYouWin, "WORD_VS_YOU_WIN"},     {VsModel::kYouLose, "WORD_VS_YOU_LOSE"},
        {VsModel::kDraw, "WORD_VS_DRAW"},
    };
    // A key that is not in the table falls through to the game-over word, just as headlineFor
    // falls back to the game-over headline.
    for (const auto& [key, word] : kWords) {
        if (situation == key) {
            return LocalizedString::getLocalizedString(word);
        }
    }
    return LocalizedString::getLocalizedString("WORD_VS_GAME_OVER");
}

std::string MainScene::VsScrollContents::waitingKeyFor(const std::string& situation) {
    if (situation == VsModel::kYourTurn) {
        return "time_left";
    }
    if (situation == VsModel::kTheirTurn) {
        return "time_ago";
    }
    // An empty key tells createLists to leave out the waiting line, as finished matches have no
    // turn to wait for.
    return {};
}

void MainScene::VsScrollContents::buttonTapped(Ref* sender, void (MainScene::*handler)(Ref*),
                                               bool topButton) {
    auto* node = dynamic_cast<Node*>(sender);
    if (view_ && node && !view_->isNodeVisible(node)) {
        // The top buttons scrolled away: the tab lying over that place takes the tap.
        if (topButton) {
            // The handler tells which of the two buttons was hit: the random one on the left
            // stands for the single tab, the friend one on the right for the versus tab. Both tab
            // handlers are called with a null sender and must accept it.
            if (handler == &MainScene::vsRandomButtonTapped) {
                owner_->singleTabButtonTapped(nullptr);
            } else {
                owner_->vsTabButtonTapped(nullptr);
            }
        }
        return;
    }
    (owner_->*handler)(sender);
}

void MainScene::VsScrollContents::createLists() {
    removeAllChildren();
    groups_.clear();
    statusButtons_.clear();
    // These four are created only in some layouts. Clearing them first makes their getters return
    // null when the bar or picture is not shown; the two top buttons are replaced on each run and
    // need no reset.
    eventBar_ = nullptr;
    eventLabel_ = nullptr;
    noMatch_ = nullptr;
    noEvent_ = nullptr;
    UserModel* user = UserModel::getInstance();
    EventModel* event = EventModel::getInstance();

    // Heights first: the list is laid out from the top.
    constexpr float kButtonsHeight = 80;
    constexpr float kBarHeight = 70;
    constexpr float kAchievementsHeight = 80;
    constexpr float kNoMatchHeight = 90;
    constexpr float kHeadlineHeight = 70;
    constexpr float kPlateEdges = 30;
    const bool googlePlus = user->getSns() == UserModel::kGooglePlus && !user->getIsGuset();
    std::vector<std::pair<std::string, Array*>> groups;
    // Keeps only the situations that hold at least one match, in the dictionary's own order, which
    // becomes the order on screen. The plain array pointers stay valid because situations_ owns
    // the arrays.
    for (const auto& [key, value] : *situations_) {
        auto* matches = refCast<Array>(value.get());
        if (matches && !matches->empty()) {
            groups.emplace_back(key, matches);
        }
    }
    // This sum must equal what the code below takes off top, or the list ends too early or leaves
    // a blank strip. With no matches and no achievements button it is 80 + 70 + 90 = 240.
    float height = kButtonsHeight + kBarHeight + (googlePlus ? kAchievementsHeight : 0);
    if (groups.empty()) {
        height += kNoMatchHeight;
    }
    for (std::size_t group = 0; group < groups.size(); ++group) {
        // Each group takes 70 for the headline, 30 for each plate edge and one row height per
        // match, so 130 plus the rows. The gap is added only between groups, not after the last.
        height += kHeadlineHeight + 2 * kPlateEdges +
                  kMatchRowHeight * static_cast<float>(groups[group].second->count());
        if (group + 1 < groups.size()) {
            height += kGroupGap;
        }
    }
    setContentSize(Size(width_, height));
    float top = height;

    // Random and friend versus.
    randomButton_ = ScreenParts::button("Button_VsTab_Random.png", "", [this](Ref* sender) {
        buttonTapped(sender, &MainScene::vsRandomButtonTapped, true);
    });
    friendButton_ = ScreenParts::button("Button_VsTab_Friend.png", "", [this](Ref* sender) {
        buttonTapped(sender, &MainScene::vsSnsButtonTapped, true);
    });
    // Each button may fill half the width less 8. At width 600 that is 292, so a picture 400 wide
    // gets 0.73. The scale is taken from the random button and used for both to keep them alike.
    const float buttonScale =
        std::min(1.0f, (width_ / 2 - 8) / std::max(randomButton_->getContentSize().width, 1.0f));
    randomButton_->setScale(buttonScale);
    friendButton_->setScale(buttonScale);
    randomButton_->setPosition(width_ / 4, top - kButtonsHeight / 2);
    friendButton_->setPosition(3 * width_ / 4, top - kButtonsHeight / 2);
    // For a guest the friend button is only dimmed. It stays in the menu and its taps still reach
    // the screen's handler.
    if (user->getIsGuset() || user->getSns() == UserModel::kGuest) {
        friendButton_->setOpacity(128);
    }
    auto topMenu = KestScrollMenu::create({randomButton_, friendButton_});
    topMenu->setPosition(0, 0);
    addChild(topMenu, 2);
    top -= kButtonsHeight;

    // The event bar, or the dog in its place.
    if (event->isEventPeriod()) {
        eventBar_ = ScreenParts::button("Bar_opening_event.png", "", [this](Ref* sender) {
            buttonTapped(sender, &MainScene::btnEventRankingCallback, false);
        });
        eventBar_->setScale(std::min(1.0f, width_ / std::max(eventBar_->getContentSize().width, 1.0f)));
        eventBar_->setPosition(width_ / 2, top - kBarHeight / 2);
        eventLabel_ =
            Label::createWithTTF(ScreenParts::untilText(event->getEndMonthDay()), "ArialRoundedMTBold", 40);
        eventLabel_->setTextColor(Color4B{90, 50, 20, 255});
        eventLabel_->setScale(0.6f);
        eventLabel_->setAnchorPoint({1, 0.5f});
        // As a child of the bar, the label is placed in the bar's unscaled coordinates and shrinks
        // along with it.
        eventLabel_->setPosition(eventBar_->getContentSize().width - 10,
                                 eventBar_->getContentSize().height / 2);
        eventBar_->addChild(eventLabel_, 5);
        // The event's name on the bar's left, so the player knows which event the date closes.
        auto name = Label::createWithTTF(event->getName(), "ArialRoundedMTBold", 40);
        name->setTextColor(Color4B{255, 255, 255, 255});
        name->setScale(0.6f);
        name->setAnchorPoint({0, 0.5f});
        name->setPosition(16, eventBar_->getContentSize().height / 2);
        // The name gets what the date leaves over. With a bar 560 wide and a date drawn 180 wide
        // it may take 560 - 32 - 180 = 348, so it ends at 364 at the latest, 6 short of the date's
        // left edge at 370. The date's scale must be set before this.
        fitWidth(name.get(), eventBar_->getContentSize().width - 32 -
                                 eventLabel_->getContentSize().width * eventLabel_->getScale());
        eventBar_->addChild(name, 5);
        auto menu = KestScrollMenu::createWithItem(eventBar_);
        menu->setPosition(0, 0);
        addChild(menu, 2);
    } else {
        RefPtr<Sprite> dog = ScreenParts::localeSprite("10_0_0_Dog.png");
        dog->setScale(std::min(1.0f, (kBarHeight - 6) / std::max(dog->getContentSize().height, 1.0f)));
        dog->setPosition(width_ / 2, top - kBarHeight / 2);
        addChild(dog, 2);
        noEvent_ = dog.get();
    }
    top -= kBarHeight;

    if (googlePlus) {
        auto achievements = ScreenParts::button("Button_Achievements.png", "", [](Ref*) {
            GPlusSupport::GPlusWrapper::sharedInstance()->showAchievement();
        });
        achievements->setScale(0.8f);
        achievements->setPosition(width_ / 2, top - kAchievementsHeight / 2);
        auto menu = KestScrollMenu::createWithItem(achievements);
        menu->setPosition(0, 0);
        addChild(menu, 2);
        top -= kAchievementsHeight;
    }

    if (groups.empty()) {
        RefPtr<Sprite> none = ScreenParts::localeSprite("10_0_0_NoDog.png");
        none->setScale(std::min(1.0f, (kNoMatchHeight - 6) / std::max(none->getContentSize().height, 1.0f)));
        none->setPosition(width_ / 2, top - kNoMatchHeight / 2);
        addChild(none, 2);
        noMatch_ = none.get();
        // With no groups the picture is the last thing in the list; groups_ and statusButtons_
        // stay empty.
        return;
    }

    for (std::size_t group = 0; group < groups.size(); ++group) {
        const std::string& situation = groups[group].first;
        Array* matches = groups[group].second;
        groups_.push_back(situation);
        // Only the player's turn and a win use the "You" plates. Lost, drawn, waiting and unknown
        // situations all use the "Their" set.
        const bool yours = situation == VsModel::kYourTurn || situation == VsModel::kYouWin;
        const std::string set = yours ? "You" : "Their";
        const float rowsHeight = kMatchRowHeight * static_cast<float>(matches->count());

        RefPtr<Sprite> headline = pictureOf(headlineFor(situation));
        headline->setScale(std::min(1.0f, (width_ - 20) / std::max(headline->getContentSize().width, 1.0f)));
        headline->setPosition(width_ / 2, top - kHeadlineHeight / 2);
        addChild(headline, 3);
        if (situation == VsModel::kYourTurn) {
            RefPtr<Sprite> wait = Sprite::create("icon_wait.png");
            wait->setScale(0.6f);
            wait->setPosition(headline->getContentSize().width - 40, headline->getContentSize().height / 2);
            headline->addChild(wait);
        }
        top -= kHeadlineHeight;

        // The group's background: top, middle stretched over the rows, bottom.
        const float plateScaleX = width_ / 600.0f;
        RefPtr<Sprite> plateTop = Sprite::create("Background_" + set + "_Top.png");
        plateTop->setScaleX(plateScaleX);
        plateTop->setAnchorPoint({0.5f, 1});
        plateTop->setPosition(width_ / 2, top);
        addChild(plateTop, 1);
        RefPtr<Sprite> plateMiddle = Sprite::create("Background_" + set + "_Middle.png");
        plateMiddle->setScaleX(plateScaleX);
        // Stretches the middle piece to the exact height of the rows. The three pieces hang from
        // their upper edges, so each starts where the one before it is meant to end: 30 for the
        // top piece, then the rows.
        plateMiddle->setScaleY(rowsHeight / std::max(plateMiddle->getContentSize().height, 1.0f));
        plateMiddle->setAnchorPoint({0.5f, 1});
        plateMiddle->setPosition(width_ / 2, top - kPlateEdges);
        addChild(plateMiddle, 1);
        RefPtr<Sprite> plateBottom = Sprite::create("Background_" + set + "_Bottom.png");
        plateBottom->setScaleX(plateScaleX);
        plateBottom->setAnchorPoint({0.5f, 1});
        plateBottom->setPosition(width_ / 2, top - kPlateEdges - rowsHeight);
        addChild(plateBottom, 1);
        // Steps past the plate's upper edge, so the first match row starts level with the middle
        // piece.
        top -= kPlateEdges;

        const std::string waitingKey = waitingKeyFor(situation);
        std::vector<RefPtr<MenuItem>> items;
        for (const auto& element : *matches) {
            auto* match = refCast<Dictionary>(element.get());
            const float middle = top - kMatchRowHeight / 2;
            // The step is taken before the entry is checked, because the height was summed from
            // the full count. An entry that is not a dictionary leaves a blank row and the later
            // ones stay in place.
            top -= kMatchRowHeight;
            if (!match) {
                continue;
            }
            RefPtr<Sprite> plate = ScreenParts::localeSprite("Button_Player.png");
            plate->setScaleX((width_ - 30) / std::max(plate->getContentSize().width, 1.0f));
            plate->setScaleY((kMatchRowHeight - 10) / std::max(plate->getContentSize().height, 1.0f));
            plate->setPosition(width_ / 2, middle);
            addChild(plate, 2);

            auto picture = AsyncSprite::createWithImagePathCache(
                textOf(match, "opponent_pic_square"), kPicturePlaceholder, textOf(match, "opponent_uid"));
            auto box = ScreenParts::FittedPicture::create(picture, kPictureSize);
            auto pictureItem = MenuItemSprite::create(box, nullptr, [this](Ref* sender) {
                buttonTapped(sender, &MainScene::vsProfileButtonTapped, false);
            });
            // Carries the ids the same way as the ranking's pictures, uid as tag and match id on a
            // child, so vsProfileButtonTapped can serve both lists.
            pictureItem->setTag(intOf(match, "opponent_uid"));
            RefPtr<Node> vsidNode = Node::create();
            vsidNode->setTag(intOf(match, "vsid"));
            pictureItem->addChild(vsidNode);
            pictureItem->setPosition(70, middle);
            items.push_back(pictureItem);

            auto name = Label::createWithTTF(textOf(match, "opponent_name"), "Thonburi", 27);
            name->setTextColor(Color4B{60, 30, 10, 255});
            name->setAnchorPoint({0, 0.5f});
            name->setPosition(125, middle + 25);
            // The texts start at 125 and so end by width - 165, which keeps them clear of the
            // status button centred at width - 90. At width 600 that is 435 against 510.
            fitWidth(name.get(), width_ - 290);
            addChild(name, 3);
            auto key = Label::createWithTTF(situationWord(situation), "ArialRoundedMTBold", 24);
            key->setTextColor(Color4B{153, 0, 0, 255});
            key->setAnchorPoint({0, 0.5f});
            key->setPosition(125, middle);
            fitWidth(key.get(), width_ - 290);
            addChild(key, 3);
            if (!waitingKey.empty()) {
                auto waiting =
                    Label::createWithTTF(textOf(match, waitingKey.c_str()), "ArialRoundedMTBold", 26);
                waiting->setTextColor(Color4B{50, 10, 10, 255});
                waiting->setAnchorPoint({0, 0.5f});
                waiting->setPosition(125, middle - 27);
                fitWidth(waiting.get(), width_ - 290);
                addChild(waiting, 3);
            }
            auto status = ScreenParts::button("Button_Status.png", "", [this](Ref* sender) {
                buttonTapped(sender, &MainScene::vsStatusButtonTapped, false);
            });
            status->setScale(0.55f);
            // The status button carries the match id directly as its tag, while the picture beside
            // it carries the opponent's uid.
            status->setTag(intOf(match, "vsid"));
            status->setPosition(width_ - 90, middle);
            items.push_back(status);
            // One flat list runs across all groups in drawing order. Skipped entries add nothing,
            // so an index here need not match a position in the situation's array.
            statusButtons_.push_back(status);
        }
        auto menu = KestScrollMenu::createWithArray(items);
        menu->setPosition(0, 0);
        addChild(menu, 4);
        top -= kPlateEdges;
        // Mirrors the condition in the height sum, so that the last group ends exactly at the
        // bottom edge.
        if (group + 1 < groups.size()) {
            top -= kGroupGap;
        }
    }
}
