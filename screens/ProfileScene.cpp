/*
 * Shows the profile held in the versus model and leads from it to the account settings, a match or
 * back to the screen below. storeProfile() has to fill the model first, because init() copies the
 * figures into labels once and picks the buttons at the same time. layout() then places the
 * finished parts for either orientation and can run again at each turn. The match button sends a
 * request whose answer ends in successMatchStatus() or failMatchStatus(). leaving_ is shared by
 * the ways out, so that once one has begun the others do nothing.
 */
#include "screens/ProfileScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "model/StringUtil.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/ScreenParts.h"
#include "screens/ScrollRows.h"
#include "screens/SettingAccountScene.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"

#include <algorithm>

using namespace engine;

namespace {

constexpr float kPictureSize = 110;
const Color4B kWordColour{80, 40, 10, 255};

// Figure rows: level, wins, losses, draws, best score, current streak, longest streak.
enum Figure { Level, Wins, Losses, Draws, BestScore, Streak, LongestStreak, FigureCount };
// Indexed by Figure, so the order must follow the enum. The level has an empty key because init()
// makes no word for it.
const char* const kWordKeys[FigureCount] = {"",
                                            "WORD_PROFILE_WIN",
                                            "WORD_PROFILE_LOSE",
                                            "WORD_PROFILE_DRAW",
                                            "WORD_BEST_SCORE",
                                            "WORD_PROFILE_STREAK",
                                            "WORD_PROFILE_MAX_STREAK"};

// Where the parts stand on the board (board coordinates) in one orientation.
struct Placement {
    Vec2 title, close, picture, name, level, record, button;
    float nameWidth;
    // rowTop is the height of the wins row, and each later figure stands rowStep lower. Both
    // placements end at the same height for the longest streak: 452 - 5 * 60 = 152 in portrait and
    // 432 - 5 * 56 = 152 in landscape.
    float rowTop, rowStep, wordX, numberX;
    TextHAlignment nameAlignment;
};

// Portrait: a 600 x 800 board, the player above the record. Landscape: a 960 x 640 board, the
// player on the left, the record on the right.
const Placement kPortrait{{300, 792},          {556, 756}, {110, 640}, {190, 668}, {190, 612}, {300, 520},
                          {300, 66},           330,        452,        60,         60,         540,
                          TextHAlignment::Left};
const Placement kLandscape{{480, 588},
                           {916, 596},
                           {230, 420},
                           {230, 320},
                           {230, 262},
                           {690, 500},
                           {230, 110},
                           360,
                           432,
                           56,
                           450,
                           910,
                           TextHAlignment::Center};

// A figure the answer left out shows as "-", so it can be told from a real zero.
std::string figure(const std::string& text) {
    return text.empty() ? std::string("-") : StringUtil::intToCommaSeparateString(textToInt(text));
}

} // namespace

RefPtr<Scene> ProfileScene::scene() {
    // A failed init() comes back from create() as null, and the caller gets null in turn, with no
    // view reported.
    RefPtr<ProfileScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("ProfileScene");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<ProfileScene> ProfileScene::create() {
    RefPtr<ProfileScene> screen = makeRef<ProfileScene>();
    return screen->init() ? screen : nullptr;
}

// Without a model the versus model keeps its former values. A profile already on screen does not
// change its figures after this call, since they are read in init().
void ProfileScene::storeProfile(const TransferDataModel* model) {
    if (!model) {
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
    if (!model->getString("vsid").empty()) {
        vs->setVsid(model->getString("vsid"));
    }
}

int ProfileScene::tierFor(int level) {
    // Ten levels to a colour; the fifth colour from level 40 on.
    return std::clamp(level / 10 + 1, 1, kTierCount);
}

bool ProfileScene::isOwnProfile() {
    const std::string& uid = VsModel::getInstance()->getUid();
    // The empty uid is ruled out before the conversion, so a profile without a uid never counts as
    // the player's own, whatever number the empty text would turn into.
    return !uid.empty() && textToInt(uid) == UserModel::getInstance()->getUid();
}

bool ProfileScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    VsModel* vs = VsModel::getInstance();
    // Decided once here: it settles which button the board gets, and a later change of the versus
    // model does not swap the buttons.
    own_ = isOwnProfile();
    const int level = textToInt(vs->getLv());
    tier_ = tierFor(level);
    // The portrait pictures only start the sprites off; layout() sets the textures again for the
    // orientation in use.
    background_ = Sprite::create(UserModel::getInstance()->getIsVsMode() ? "Background_Battle.png"
                                                                         : "Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("background_profile_portrait.png");
    addChild(board_, 10);
    title_ = ScreenParts::localeSprite("Title_profile.png");
    board_->addChild(title_, 5);

    pictureFrame_ = Sprite::create("Background_FriendPhoto.png");
    board_->addChild(pictureFrame_, 2);
    picture_ =
        FittedPicture::create(vs->getOpponentPicSquare(), "MessageFacebookImage.png", "", kPictureSize).get();
    board_->addChild(picture_, 3);
    name_ = Label::createWithTTF(vs->getOpponentName(), "ArialRoundedMTBold", 34);
    name_->setTextColor(kWordColour);
    board_->addChild(name_, 3);
    record_ = ScreenParts::localeSprite("profile_text_PL.png");
    board_->addChild(record_, 3);

    // The order must match Figure, because the loop below takes text and label by the same index.
    // A missing level reads "Lv -", and a negative one is raised to "Lv 0".
    const std::string texts[FigureCount] = {
        "Lv " + (vs->getLv().empty() ? std::string("-") : std::to_string(std::max(level, 0))),
        figure(vs->getWin()),
        figure(vs->getLose()),
        figure(vs->getdraw()),
        figure(vs->getBestScore()),
        figure(vs->getNewestConsecutives()),
        figure(vs->getMaxConsecutive())};
    // Level 23 is tier 3 and so takes FNT_VictoryNum_3.fnt; the streak icons below use the same
    // tier.
    const std::string streakFont = "FNT_VictoryNum_" + std::to_string(tier_) + ".fnt";
    for (int i = 0; i < FigureCount; ++i) {
        const bool streak = i == Streak || i == LongestStreak;
        numbers_[i] = Label::createWithBMFont(streak ? streakFont : "Fnt_BrownNum.fnt", texts[i],
                                              TextHAlignment::Right);
        board_->addChild(numbers_[i], 3);
        // words_[Level] therefore stays null, and code that walks the words has to start at Wins,
        // as layout() does.
        if (i == Level) {
            continue;
        }
        words_[i] = Label::createWithTTF(LocalizedString::getLocalizedString(kWordKeys[i]), "Thonburi", 28);
        words_[i]->setTextColor(kWordColour);
        words_[i]->setAnchorPoint({0, 0.5f});
        board_->addChild(words_[i], 3);
        if (streak) {
            // Subtracting Streak turns the two streak figures into icon slots 0 and 1. This holds
            // only while Streak and LongestStreak are neighbours in the enum.
            streakIcons_[i - Streak] = Sprite::create("profile_winning" + std::to_string(tier_) + ".png");
            streakIcons_[i - Streak]->setScale(0.6f);
            board_->addChild(streakIcons_[i - Streak], 3);
        }
    }

    close_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                 makeSelector(this, &ProfileScene::btnCloseCallback));
    menu_ = Menu::create();
    menu_->addChild(close_);
    // At most one of the two buttons exists, which is why layout() can give both the same place.
    // Another player's profile gets neither when the versus model has getPlayVersus() off.
    if (own_) {
        edit_ = ScreenParts::button("Button_Edit_Profile.png", "",
                                    makeSelector(this, &ProfileScene::btnEditCallback), true);
        menu_->addChild(edit_);
    } else if (vs->getPlayVersus()) {
        match_ = ScreenParts::button("button_match.png", "",
                                     makeSelector(this, &ProfileScene::btnMatchCallback), true);
        menu_->addChild(match_);
    }
    // With the menu at the board's origin, the button positions in Placement are board coordinates
    // like those of the other parts.
    menu_->setPosition(0, 0);
    board_->addChild(menu_, 6);
    initPosition();
    return true;
}

std::string ProfileScene::figureText(int index) const {
    // An index outside the figures gives an empty text instead of reading past the array.
    return index >= 0 && index < FigureCount ? numbers_[index]->getString() : std::string();
}

// Needs the parts that init() builds; only the edit and match buttons are checked for null. Scales
// are set afresh before any shrinking, so turning the device back and forth does not add up.
void ProfileScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(UserModel::getInstance()->getIsVsMode()
                                ? (landscape ? "Background_Battle-LS.png" : "Background_Battle.png")
                                : (landscape ? "Background_Base-LS.png" : "Background_Base.png"));
    background_->setPosition(centre);
    // The board's colours follow the level; an answer without a level keeps the plain board.
    const std::string tier = std::to_string(tier_);
    if (landscape) {
        board_->setTexture("Background_profile_LS_" + tier + ".png");
    } else {
        board_->setTexture(VsModel::getInstance()->getLv().empty()
                               ? "background_profile_portrait.png"
                               : "Background_profile_PL_" + tier + ".png");
    }
    // Read after the texture is set, so that the scale comes from the board now shown and not from
    // that of the other orientation.
    const Size board = board_->getContentSize();
    // The portrait board leaves room for the title above it.
    const float scale = std::min(
        {1.0f, (window.width - 20) / board.width, (window.height - (landscape ? 16 : 80)) / board.height});
    board_->setScale(scale);
    board_->setPosition(centre.x, centre.y - (landscape ? 0 : 10));

    const Placement& at = landscape ? kLandscape : kPortrait;
    title_->setPosition(at.title);
    close_->setPosition(at.close);
    pictureFrame_->setPosition(at.picture);
    picture_->setPosition(at.picture);
    name_->setHorizontalAlignment(at.nameAlignment);
    // Left alignment anchors the name at its left edge, so it grows to the right from at.name;
    // centred, it grows to both sides. The level line follows the same rule.
    name_->setAnchorPoint({at.nameAlignment == TextHAlignment::Left ? 0.0f : 0.5f, 0.5f});
    name_->setPosition(at.name);
    // A long name shrinks to its room rather than run off the board.
    name_->setScale(1.0f);
    const float nameWidth = name_->getContentSize().width;
    if (nameWidth > at.nameWidth) {
        // In portrait the room is 330, so a name 440 wide is scaled to 330 / 440 = 0.75.
        name_->setScale(at.nameWidth / nameWidth);
    }
    numbers_[Level]->setAnchorPoint({at.nameAlignment == TextHAlignment::Left ? 0.0f : 0.5f, 0.5f});
    numbers_[Level]->setPosition(at.level);
    record_->setPosition(at.record);
    for (int i = Wins; i < FigureCount; ++i) {
        // Best score is the fourth row, so in portrait it stands at 452 - 3 * 60 = 272.
        const float y = at.rowTop - static_cast<float>(i - Wins) * at.rowStep;
        const bool streak = i == Streak || i == LongestStreak;
        float wordX = at.wordX;
        if (streak) {
            // A streak row puts its icon before the word: in portrait the icon's position is at 82
            // and the word starts at 112 instead of 60.
            streakIcons_[i - Streak]->setPosition(at.wordX + 22, y);
            wordX += 52;
        }
        words_[i]->setPosition(wordX, y);
        // Anchored at the right edge, the numbers line up in a column however many digits they
        // have.
        numbers_[i]->setAnchorPoint({1, 0.5f});
        numbers_[i]->setPosition(at.numberX, y);
        // The word keeps clear of its number.
        words_[i]->setScale(1.0f);
        // The room runs from the start of the word to the left edge of the number, less a gap of
        // 16. In portrait a number 100 wide leaves 540 - 100 - 16 - 60 = 364, so a word 400 wide
        // is scaled to 0.91.
        const float room = at.numberX - numbers_[i]->getContentSize().width - 16 - wordX;
        const float wordWidth = words_[i]->getContentSize().width;
        // When the number itself takes up the whole row, room is zero or negative; the word then
        // keeps its full size, as such a scale would hide or mirror it.
        if (wordWidth > room && room > 0) {
            words_[i]->setScale(room / wordWidth);
        }
    }
    for (MenuItem* button : {edit_.get(), match_.get()}) {
        if (button) {
            button->setPosition(at.button);
        }
    }
}

void ProfileScene::initAnimation() {
    // Also called by leave() when there is nowhere to go, to bring back the board that
    // releaseAnimation() has sent away.
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideInAnimation(board_.get(), 0.5f, 0, -window.height);
}

void ProfileScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The 0.4 seconds must stay below kLeaveSeconds, or leave() would change the scene before the
    // board has finished sliding.
    animation->setSlideOutAnimation(board_.get(), 0.4f, 0, -window.height);
}

// --- Buttons --------------------------------------------------------------------------------------------

void ProfileScene::btnEditCallback(Ref*) {
    // The buttons may still be tapped while the board slides out; a scene pushed then would be the
    // one that the delayed step of leave() pops.
    if (leaving_) {
        return;
    }
    if (auto account = SettingAccountScene::scene()) {
        Director::getInstance()->pushScene(account);
    }
}

void ProfileScene::btnMatchCallback(Ref*) {
    if (leaving_) {
        return;
    }
    AudioEngineWrapper::sharedEngine()->playEffect("SE_GE_1.mp3");
    VsModel* vs = VsModel::getInstance();
    // While the loading layer shows, the back key does not leave. Both outcomes of the request
    // hide it again.
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    // "-1" stands for no match, both in the request and in the test below. An empty vsid thus goes
    // to the path for a new match, while "482" asks for the status of that match.
    const std::string vsid = vs->getVsid().empty() ? std::string("-1") : vs->getVsid();
    parameters->setString(vsid, "vsid");
    parameters->setString(vs->getOpponentUid(), "opponent_uid");
    // No running match with this player yet: the server opens one.
    const bool newMatch = textToInt(vsid) < 0;
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &ProfileScene::successMatchStatus, &ProfileScene::failMatchStatus);
    request->asyncConnection(newMatch ? "vs4/opponent_user/" : "vs4/opponentStatus/", parameters.get());
}

void ProfileScene::successMatchStatus(TransferDataModel* model) {
    auto* description = model ? refCast<Dictionary>(model->getDetail()) : nullptr;
    // An answer with a non-zero header or without a dictionary as its detail counts as a failure,
    // and failMatchStatus() then hides the loading layer.
    if (!model || model->getHeader() != 0 || !description) {
        failMatchStatus();
        return;
    }
    LoadingLayer::hideLoading(this, false);
    VsModel* vs = VsModel::getInstance();
    // The versus model is filled before the route opens, so the next screen finds the match
    // already there.
    vs->setMatchDescription(description);
    vs->setVsStatusSceneBackFlag(0);
    vs->setPlayVersus(true);
    vs->setSettingProfileFlag(false);
    UserModel* user = UserModel::getInstance();
    user->setIsVsMode(true);
    // The music starts only if another track is noted as playing, so it does not begin anew for a
    // player who comes from a versus screen.
    if (user->getSoundName() != kVsMusic) {
        AudioEngineWrapper::sharedEngine()->playBackgroundMusic(kVsMusic, true);
        user->setSoundName(kVsMusic);
    }
    if (!Routes::hasRoute("versusStatus")) {
        // Without the route the profile stays open, so its layers have to take touches again.
        LayerUtill::setEnableChildLayers(this, true);
        return;
    }
    // Set before the scenes change: from here on the close, edit and match buttons and the back
    // key's leave() do nothing.
    leaving_ = true;
    // The status screen takes the place of the screen below the profile, which is not coming back.
    Director* director = Director::getInstance();
    RefPtr<Scene> below;
    // With a scene underneath, the profile is popped first, so that the route acts on the scene
    // below it. The counted reference keeps that scene alive until the check after the route.
    if (director->getSceneCount() > 1) {
        director->popScene();
        below = director->getNextScene();
    }
    Routes::goTo("versusStatus");
    // Cleaned up only if the route really displaced it: a scene that is still the next one or
    // still running is left as it is.
    if (below && below.get() != director->getNextScene() && !below->isRunning()) {
        below->cleanup();
    }
}

void ProfileScene::failMatchStatus() {
    // Also reached from successMatchStatus() for an unusable answer. leaving_ stays false, so the
    // player can close the message and try again.
    LoadingLayer::hideLoading(this, true);
    showFailure();
}

void ProfileScene::showFailure() {
    // The tag lets keyBackClicked() find this message and close it.
    ScreenParts::showMessage(this, "MESSAGE_FAIL_CONECTION", kDialogTag, kDialogZ);
}

// --- Leaving --------------------------------------------------------------------------------------------

void ProfileScene::leave() {
    // A second tap during the slide would otherwise schedule another step and could pop the screen
    // below as well.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    VsModel::getInstance()->setPlayVersus(true);
    VsModel::getInstance()->setSettingProfileFlag(false);
    releaseAnimation();
    // The scheduled step holds this reference, so the screen is still there when the step runs.
    RefPtr<ProfileScene> self(this);
    scheduleOnce(
        [self](float) {
            Director* director = Director::getInstance();
            // Opened alone the profile has nothing below it: the main screen follows.
            if (director->getSceneCount() > 1) {
                director->popScene();
            } else if (!Routes::goTo("main")) {
                // Neither a scene below nor a main route: the departure is undone in full, with
                // the flag cleared, the board brought back and the layers enabled, so that the
                // profile can be used again.
                self->leaving_ = false;
                self->initAnimation();
                LayerUtill::setEnableChildLayers(self.get(), true);
            }
        },
        kLeaveSeconds, "ProfileScene::leave");
}

void ProfileScene::btnCloseCallback(Ref*) {
    leave();
}

void ProfileScene::keyBackClicked() {
    // The message goes first, so with a failure showing, one press closes it and the next one
    // leaves.
    if (getChildByTag(kDialogTag)) {
        removeChildByTag(kDialogTag);
        LayerUtill::setEnableChildLayers(this, true);
        return;
    }
    if (!LoadingLayer::isShowing()) {
        leave();
    }
}
