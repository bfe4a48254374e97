/*
 * Shows the state of one versus match and starts the next play from it. Building takes a match
 * view once and creates the faces, panels, buttons and outcome under a single content node,
 * recording for each movable node where it belongs in portrait and landscape. Layout then turns
 * those records into positions, so building has to come first. Entering plays the intro once; a
 * tap on the play button requests the item list, and the reply leads either to the item screen or
 * to an error dialog. Leaving slides the content out before the scene changes, and a flag blocks
 * further taps meanwhile.
 */
#include "versus/VsStatusScene.h"

#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/Menu.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/RareItemModel.h"
#include "services/AsyncSprite.h"
#include "services/GAIWrapper.h"
#include "services/KonectWrapper.h"
#include "versus/HeadLineRound.h"
#include "versus/VsItemSelectScene.h"
#include "versus/VsModel.h"

#include <algorithm>

using namespace engine;

namespace {

// Length that fitPicture gives the longer side of a photo, measured before the scale of the
// content node.
constexpr float kPictureSide = 110;
constexpr const char* kPlaceholder = "MessageFacebookImage.png";
// Start delay of each panel in seconds, indexed like rounds_: the three rounds follow each other a
// quarter of a second apart, and the total at index 3 waits longer.
constexpr float kPanelDelays[4] = {0.2f, 0.45f, 0.7f, 1.28f};
constexpr float kButtonDelay = 2.2f;
constexpr float kButtonScale = 0.8f;
// Tag that makeFace puts on the photo, so that fitPicture and onEnter can find it among the other
// children of a face.
constexpr int kPictureTag = 31;
// In portrait the outcome stands between the total and the buttons: above the faces it would
// leave the window.
const engine::Vec2 kOutcomePortrait(0, -378);
// The landscape layout is drawn for a window this wide; a narrower one shows it smaller.
constexpr float kLandscapeWidth = 1136;
const Color3B kMarkerColour{255, 214, 64};

// Tries the name as a sprite frame first and as an image file second, so callers can pass either
// kind and use the result without a null check.
RefPtr<Sprite> sheetPicture(const std::string& name) {
    // A picture missing from the art pack leaves an empty sprite, not a hole in the screen's tree.
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(name);
    if (!sprite) {
        sprite = Sprite::create(name);
    }
    return sprite ? sprite : Sprite::create();
}

// A player's face: shadow, plate, picture and the name on its paper below.
RefPtr<Node> makeFace(const std::string& picture, const std::string& name, RefPtr<Label>& nameLabel) {
    // The z orders stack the parts from shadow (0) up to name (4). The label is also handed back
    // through the reference, because onEnter may change its text later.
    RefPtr<Node> face = Node::create();
    RefPtr<Sprite> shadow = sheetPicture("Icon_FaceShadow.png");
    shadow->setPosition(Vec2(4, -4));
    face->addChild(shadow, 0);
    RefPtr<Sprite> plate = sheetPicture("Icon_FaceBack.png");
    plate->setScale(1.1f);
    face->addChild(plate, 1);
    RefPtr<AsyncSprite> photo = AsyncSprite::createWithImagePath(picture, kPlaceholder);
    // Without a photo the face still shows its plate and name; code that looks the photo up by tag
    // has to accept null.
    if (photo) {
        photo->setScale(1.1f);
        face->addChild(photo, 2, kPictureTag);
    }
    RefPtr<Sprite> paper = sheetPicture("Paper_Small.png");
    paper->setScale(1.1f);
    paper->setPosition(Vec2(0, -118));
    face->addChild(paper, 3);
    nameLabel = Label::createWithTTF(name, "Helvetica-bold", 18, Size(200, 60), TextHAlignment::Center,
                                     TextVAlignment::Center);
    nameLabel->setColor(Color3B{50, 10, 10});
    // Same offset as the paper, which keeps the name centred on it.
    nameLabel->setPosition(Vec2(0, -118));
    face->addChild(nameLabel, 4);
    return face;
}

// Keeps a downloaded picture (whatever its size) within the plate.
void fitPicture(Node* face) {
    // Called on each update, since the picture can be replaced at a moment this screen isn't told
    // about. The scale is worked out from the unscaled content size, so repeating the call gives
    // the same result.
    Node* photo = face ? face->getChildByTag(kPictureTag) : nullptr;
    if (!photo) {
        return;
    }
    const Size size = photo->getContentSize();
    const float side = std::max(size.width, size.height);
    // An empty picture has no side to divide by and keeps its scale. Otherwise the longer side
    // becomes 110: a 200 x 100 picture gets the scale 0.55 and is shown as 110 x 55.
    if (side > 0) {
        photo->setScale(kPictureSide / side);
    }
}

} // namespace

// The caller gets a scene even when the screen can't be created; it is then empty.
RefPtr<Scene> VsStatusScene::scene() {
    GAISupport::GAIWrapper::sendView("VS/Status");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<VsStatusScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<VsStatusScene> VsStatusScene::create() {
    RefPtr<VsStatusScene> screen = makeRef<VsStatusScene>();
    return screen->init() ? screen : nullptr;
}

bool VsStatusScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    // Has to run before any layout, which uses background_, content_ and the list of places
    // without checking them.
    setLayers();
    setNotification();
    initPosition();
    scheduleUpdate();
    return true;
}

// --- Building --------------------------------------------------------------------------------------

void VsStatusScene::setLayers() {
    VsModel* vs = VsModel::getInstance();
    // The panels, buttons, outcome and turn marker all read this member, so they agree with each
    // other for as long as the screen lives.
    match_ = VsMatchView::current();

    // Kept outside content_, so the background neither slides with the animations nor shrinks with
    // the landscape layout.
    background_ = Sprite::create();
    addChild(background_, 0);
    content_ = Node::create();
    addChild(content_, 10);

    selfFace_ = makeFace(vs->getSelfPicSquare(), vs->getSelfName(), selfName_);
    content_->addChild(selfFace_, 5);
    opponentFace_ = makeFace(vs->getOpponentPicSquare(), vs->getOpponentName(), opponentName_);
    content_->addChild(opponentFace_, 5);
    versusIcon_ = sheetPicture("Icon_VS.png");
    content_->addChild(versusIcon_, 6);
    // Place holds a plain pointer, so its node must be kept alive elsewhere, here by the members
    // and by content_. The offsets put the versus icon midway between the faces: -280 lies halfway
    // between -400 and -160.
    places_.push_back({selfFace_.get(), Vec2(-170, 364), Vec2(-400, 90)});
    places_.push_back({opponentFace_.get(), Vec2(170, 364), Vec2(-160, 90)});
    places_.push_back({versusIcon_.get(), Vec2(0, 364), Vec2(-280, 90)});

    // A larger, tinted copy of the face plate. At z order 4 it lies behind the faces at 5 and
    // shows as a rim around one of them. It has no entry in places_, because setWitchTurn copies
    // the position of the face.
    turnMarker_ = sheetPicture("Icon_FaceBack.png");
    turnMarker_->setColor(kMarkerColour);
    turnMarker_->setScale(1.3f);
    RefPtr<Sprite> badge = sheetPicture("Icon_YourTurn.png");
    badge->setPosition(
        Vec2(turnMarker_->getContentSize().width - 12, turnMarker_->getContentSize().height - 12));
    badge->setScale(0.7f);
    // The last argument is the tag by which setWitchTurn finds the badge again.
    turnMarker_->addChild(badge, 1, 1);
    turnMarker_->setVisible(false);
    content_->addChild(turnMarker_, 4);

    // Both arrays are indexed like rounds_: the rounds from the top down, then the total.
    const std::array<Vec2, 4> portrait{Vec2(0, 140), Vec2(0, 10), Vec2(0, -120), Vec2(0, -265)};
    const std::array<Vec2, 4> landscape{Vec2(250, 230), Vec2(250, 100), Vec2(250, -30), Vec2(250, -180)};
    for (int r = 0; r < VsMatchView::kRounds; ++r) {
        // Rounds are counted from 0 in the match view and in displayPt, but from 1 when the panel
        // is created.
        const VsRoundView& round = match_.round(r);
        rounds_[static_cast<std::size_t>(r)] = HeadLineRound::create(r + 1);
        HeadLineRound* panel = rounds_[static_cast<std::size_t>(r)].get();
        panel->setScore(round.self, round.opponent, match_.selfProgress(), match_.opponentProgress(),
                        round.turnLabel, round.hidden);
        panel->displayPt(round.selfPoints, round.opponentPoints, r);
    }
    const VsRoundView& total = match_.total();
    // The total uses the fourth slot. It gets no progress for either side and is not marked
    // hidden.
    rounds_[3] = HeadLineRound::create(4);
    rounds_[3]->setScore(total.self, total.opponent, 0, 0, total.turnLabel, false);
    rounds_[3]->displayPt(total.selfPoints, total.opponentPoints, 3);
    for (std::size_t i = 0; i < rounds_.size(); ++i) {
        content_->addChild(rounds_[i], 3);
        places_.push_back({rounds_[i].get(), portrait[i], landscape[i]});
    }

    // These steps add to content_ and places_, so they need both members in place and must finish
    // before the first layout.
    setButtons();
    setResultPosition();
    setParticle();

    option_ = OptionLayer::create();
    if (option_) {
        option_->setPosition(Vec2(6, 6));
        option_->setCloseHandller(this, [this](Ref*) { releaseAnimation(); });
        option_->setReturnHandller(this, [this](Ref*) { keyBackClicked(); });
        // A child of the screen rather than of content_, so the option layer stays put while the
        // content slides or shrinks.
        addChild(option_, kOptionZ);
        setOptionLayer(option_.get());
    }
}

void VsStatusScene::setButtons() {
    const std::string& situation = match_.situation();
    // Any situation other than the two turns counts as finished, a draw and a game over included.
    const bool over = situation != VsModel::kYourTurn && situation != VsModel::kTheirTurn;
    if (over) {
        const std::string file = LocalizedString::getLocaleImagePath("Button_PlayAgain.png");
        playButton_ = RefPtr<MenuItem>(
            MenuItemImageWithTapSE::create(file, file, this, &VsStatusScene::tapPlayButtonCallBack));
        // The tag tells tapPlayButtonCallBack whether to start a new match, and setButtonsEnabled
        // whether the turn matters.
        playButton_->setTag(kPlayAgainTag);
    } else {
        playButton_ = RefPtr<MenuItem>(
            MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_Play.png"),
                                           LocalizedString::getLocaleImagePath("Button_Playon.png"),
                                           LocalizedString::getLocaleImagePath("Button_PlayOff.png"), this,
                                           &VsStatusScene::tapPlayButtonCallBack));
        playButton_->setTag(kPlayTag);
        // While the opponent is to play, the button stays on screen but can't be tapped.
        // setButtonsEnabled applies the same rule again after a failed request.
        playButton_->setEnabled(situation != VsModel::kTheirTurn);
    }
    // The chat with the opponent is kept for a host that offers it; it is not shown.
    chatButton_ = RefPtr<MenuItem>(MenuItemImageWithTapSE::create(
        "Button_Status.png", "Button_Status.png", this, &VsStatusScene::tapChatButtonCallBack));
    chatButton_->setVisible(false);
    chatButton_->setEnabled(false);
    buttons_ = Menu::createWithArray({playButton_, chatButton_});
    buttons_->setPosition(Vec2(0, 0));
    content_->addChild(buttons_, 20);
    playButton_->setScale(0);
    // The zero scales tell layout to leave the size alone; runInitAnimation_Buttons grows the
    // button from nothing.
    places_.push_back({playButton_.get(), Vec2(0, -445), Vec2(-280, -215), 0, 0});
    places_.push_back({chatButton_.get(), Vec2(220, -445), Vec2(-100, -215), 0, 0});
}

void VsStatusScene::setResultPosition() {
    // Adds at most one outcome picture. resultLogo_ is set for a win or a loss when its image
    // loads and stays null otherwise, which runInitAnimation_Result relies on.
    const std::string& situation = match_.situation();
    if (situation == VsModel::kDraw || situation == VsModel::kGameOver) {
        // No logo for these: the headline says how the match ended.
        RefPtr<Sprite> headline =
            sheetPicture(situation == VsModel::kDraw ? "Headline_Draw.png" : "headline_GameOver.png");
        // No member holds the headline, so being a child of content_ is what keeps the pointer in
        // places_ valid.
        content_->addChild(headline, 8);
        places_.push_back({headline.get(), kOutcomePortrait, Vec2(-280, 245), 0.7f, 0.7f});
        return;
    }
    if (situation != VsModel::kYouWin && situation != VsModel::kYouLose) {
        return;
    }
    resultLogo_ = Sprite::create(LocalizedString::getLocaleImagePath(
        situation == VsModel::kYouWin ? "Logo_YouWin.png" : "Logo_YouLose.png"));
    if (!resultLogo_) {
        return;
    }
    resultLogo_->setScale(0.4f);
    content_->addChild(resultLogo_, 8);
    places_.push_back({resultLogo_.get(), kOutcomePortrait, Vec2(-280, 245), 0.4f, 0.4f});
}

// Does nothing here. setLayers calls it after the buttons and the outcome are built, so an
// override finds them ready.
void VsStatusScene::setParticle() {}

void VsStatusScene::setWitchTurn(int turn) {
    turn_ = turn;
    // Values other than the two turns give no face and hide the marker.
    Node* face = turn == kSelfTurn ? selfFace_.get() : turn == kOpponentTurn ? opponentFace_.get() : nullptr;
    turnMarker_->setVisible(face != nullptr);
    if (!face) {
        return;
    }
    // Copies the current position of the face, so the faces must be placed before this call.
    turnMarker_->setPosition(face->getPosition());
    if (Node* badge = turnMarker_->getChildByTag(1)) {
        badge->setVisible(turn == kSelfTurn);
    }
}

// --- Layout ----------------------------------------------------------------------------------------

void VsStatusScene::layout(bool landscape) {
    landscape_ = landscape;
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    // If the picture can't be loaded, the background keeps the one it had. The rectangle is set
    // along with the texture because the two orientations may have pictures of different sizes.
    if (RefPtr<Texture2D> picture = TextureCache::getInstance()->addImage(
            landscape ? "Background_Battle-LS.png" : "Background_Battle.png")) {
        background_->setTexture(picture);
        background_->setTextureRect(Rect(Vec2(0, 0), picture->getContentSize()));
    }
    background_->setPosition(centre);
    // The players, panels and buttons shrink together about the centre when the turned window is
    // narrower than the layout, so the name plates and the Play button keep clear of the edges and
    // of the corner Menu button.
    const float fit = landscape ? std::min(1.0f, window.width / kLandscapeWidth) : 1.0f;
    content_->setScale(fit);
    // content_ scales its children's positions too, so the centre is divided by the scale to land
    // in the middle again. With a window 960 wide, fit is about 0.845 and origin.x is 480 / 0.845
    // = 568; the player's own face at 568 - 400 = 168 then appears near x = 142.
    const Vec2 origin(centre.x / fit, centre.y / fit);
    for (const Place& place : places_) {
        place.node->setPosition(origin + (landscape ? place.landscape : place.portrait));
        // Scales of 0 are the animations' own (they grow the node in).
        const float scale = landscape ? place.landscapeScale : place.portraitScale;
        // A node with a running action keeps its scale, so turning the device doesn't break an
        // animation. The winning logo rocks without end and so stays at the 0.35 it grew to, not
        // the 0.4 of its place.
        if (scale > 0 && place.node->getNumberOfRunningActions() == 0) {
            place.node->setScale(scale);
        }
    }
    const std::string& situation = match_.situation();
    // Comes after the loop because the marker takes over the new position of a face.
    setWitchTurn(situation == VsModel::kYourTurn    ? kSelfTurn
                 : situation == VsModel::kTheirTurn ? kOpponentTurn
                                                    : kNoTurn);
}

// --- Animations ------------------------------------------------------------------------------------

void VsStatusScene::onEnter() {
    AndroidLayer::onEnter();
    // A node can enter again when a scene above it is removed; the flag keeps the intro from
    // replaying then.
    if (entered_) {
        return;
    }
    entered_ = true;
    VsModel* vs = VsModel::getInstance();
    UserModel* user = UserModel::getInstance();
    // The id "-1" stands for a match yet to be created; tapPlayButtonCallBack sets it for a
    // rematch too.
    if (vs->getVsid() == "-1" && !vs->getFriendFlg()) {
        // A new match against a stranger: the player appears as this match will show them.
        selfName_->setString(vs->getSelfName());
        const bool social = user->getSns() != UserModel::kGuest && !user->getIsGuset();
        auto* photo = dynamic_cast<AsyncSprite*>(selfFace_->getChildByTag(kPictureTag));
        if (photo) {
            // The condition groups as (getNnFlg() && social): both must hold for getPicSquare() to
            // be used, and in the other cases the square picture of the player is loaded.
            photo->reloadImage(vs->getNnFlg() && social ? vs->getPicSquare() : vs->getSelfPicSquare(),
                               kPlaceholder);
        }
    }
    initAnimation();
}

void VsStatusScene::initAnimation() {
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    // Ends a slide still in progress, so that two moves don't pull the content in different
    // directions.
    content_->stopAllActions();
    // Starts one window width to the right and slows down as it reaches its place at 0.
    content_->setPosition(Vec2(window.width, 0));
    content_->runAction(EaseOut::create(MoveTo::create(0.5f, Vec2(0, 0)), 2));
    for (std::size_t i = 0; i < rounds_.size(); ++i) {
        rounds_[i]->startAnimation(kPanelDelays[i]);
    }
    runInitAnimation_Buttons();
    runInitAnimation_Result();
}

void VsStatusScene::runInitAnimation_Buttons() {
    // The button begins to grow at 2.2 s, after the last panel has started, overshoots slightly
    // and settles at 0.8 after about 2.53 s.
    playButton_->setScale(0);
    playButton_->runAction(Sequence::create(
        {DelayTime::create(kButtonDelay), EaseBackOut::create(ScaleTo::create(0.333f, kButtonScale))}));
}

void VsStatusScene::runInitAnimation_Result() {
    const std::string& situation = match_.situation();
    // The face of the losing side shakes and drops; a draw, a game over or a running match has no
    // loser.
    Node* loser = situation == VsModel::kYouWin    ? opponentFace_.get()
                  : situation == VsModel::kYouLose ? selfFace_.get()
                                                   : nullptr;
    if (loser) {
        // The sideways moves add up to zero (6 - 12 + 6), so the face is back in its column before
        // it tilts by 15 degrees and falls 30 units with a bounce.
        loser->runAction(Sequence::create({DelayTime::create(1.4f), MoveBy::create(0.05f, Vec2(6, 0)),
                                           MoveBy::create(0.1f, Vec2(-12, 0)),
                                           MoveBy::create(0.05f, Vec2(6, 0)), RotateTo::create(0.2f, 15),
                                           EaseBounceOut::create(MoveBy::create(0.6f, Vec2(0, -30)))}));
    }
    if (!resultLogo_) {
        return;
    }
    if (situation == VsModel::kYouWin) {
        resultLogo_->setScale(0);
        // One swing lasts 0.4 s, followed by 2 s of rest. An endless action can't be a step in a
        // sequence, so a callback starts it separately below.
        auto rock =
            RepeatForever::create(Sequence::create({RotateTo::create(0.1f, 5), RotateTo::create(0.2f, -5),
                                                    RotateTo::create(0.1f, 0), DelayTime::create(2.0f)}));
        // The logo grows from 1.6 s to 2.2 s, and then the bursts go off at its position, one z
        // order above it.
        resultLogo_->runAction(Sequence::create(
            {DelayTime::create(1.6f), ScaleTo::create(0.6f, 0.35f), CallFunc::create([this] {
                 for (const char* file : {"RankUp_stopDiaParticle.plist", "RankUp_burstParticle.plist"}) {
                     if (RefPtr<ParticleSystem> burst = ParticleSystem::create(file)) {
                         burst->setPosition(resultLogo_->getPosition());
                         content_->addChild(burst, 9);
                     }
                 }
             })}));
        Sprite* logo = resultLogo_.get();
        // Runs beside the growth, so the logo starts rocking while it is still getting larger.
        resultLogo_->runAction(Sequence::create(
            {DelayTime::create(1.6f), CallFunc::create([logo, rock] { logo->runAction(rock); })}));
    } else {
        const Vec2 place = resultLogo_->getPosition();
        resultLogo_->setOpacity(0);
        // Raised by 26 and moved down by 26 again during the fade, so the logo ends exactly where
        // layout put it, at about 2.05 s.
        resultLogo_->setPosition(place + Vec2(0, 26));
        resultLogo_->runAction(
            Sequence::create({DelayTime::create(1.65f),
                              Spawn::create({FadeIn::create(0.4f), MoveBy::create(0.4f, Vec2(0, -26))})}));
    }
}

void VsStatusScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    content_->stopAllActions();
    // Takes 0.4 s, less than kLeaveSeconds, so the content is out of view before leaveThen changes
    // the scene.
    content_->runAction(EaseIn::create(MoveTo::create(0.4f, Vec2(-window.width, 0)), 2));
}

void VsStatusScene::update(float dt) {
    AndroidLayer::update(dt);
    fitPicture(selfFace_.get());
    fitPicture(opponentFace_.get());
}

// --- Play ------------------------------------------------------------------------------------------

void VsStatusScene::tapPlayButtonCallBack(Ref* sender) {
    // Once the slide out has begun, a further tap must not send a second request.
    if (leaving_) {
        return;
    }
    auto* item = dynamic_cast<Node*>(sender);
    if (item && item->getTag() == kPlayAgainTag) {
        // A new match against the same opponent.
        VsModel::getInstance()->setVsid("-1");
    }
    // Disabled before the request goes out, so one tap leads to one request. A failure enables the
    // buttons again; after a success they stay off while the screen leaves.
    setButtonsEnabled(false);
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    // The value comes first and the key second.
    parameters->setString(UserModel::getInstance()->getGameUserId(), "uid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &VsStatusScene::successItemConction, &VsStatusScene::failItemConction);
    request->asyncConnection(kItemListPath, parameters.get());
}

void VsStatusScene::successItemConction(TransferDataModel* model) {
    // A missing reply and a header other than 0 are handled like a failed connection.
    if (!model || model->getHeader() != 0) {
        // Whatever the code, the player is told and may try again or leave.
        failItemConction();
        return;
    }
    LoadingLayer::hideLoading(this, false);
    // The reply is used at once. The delayed action below captures just the screen, so it doesn't
    // depend on the model still existing half a second later.
    RareItemModel::getInstance()->takeOffer(model);
    leaveThen([this] { moveVsItemSelectScene(); });
}

void VsStatusScene::failItemConction() {
    // Reached from the request itself and from successItemConction. The dialog is added last,
    // after the pass that enables the child layers.
    LoadingLayer::hideLoading(this, true);
    setButtonsEnabled(true);
    showConnectionFailure();
}

void VsStatusScene::moveVsItemSelectScene() {
    Director::getInstance()->replaceScene(VsItemSelectScene::scene());
}

void VsStatusScene::tapChatButtonCallBack(Ref*) {
    KonectSupport::KonectWrapper::openChat(VsModel::getInstance()->getOpponentUid());
}

// --- Leaving ---------------------------------------------------------------------------------------

void VsStatusScene::keyBackClicked() {
    // While the loading layer is up, a request may still report back to this screen, so the back
    // key waits for it.
    if (leaving_ || LoadingLayer::isShowing()) {
        return;
    }
    leaveThen([this] { moveBackScene(); });
}

void VsStatusScene::moveBackScene() {
    // The opponent list is tried just when the flag is 1. If that route is refused, or the flag
    // differs, the main screen is next, and the base class handles the key if that is refused as
    // well.
    if (VsModel::getInstance()->getVsStatusSceneBackFlag() == 1 && Routes::goTo("opponentSelect")) {
        return;
    }
    if (!Routes::goTo("main")) {
        AndroidLayer::keyBackClicked();
    }
}

void VsStatusScene::leaveThen(std::function<void()> action) {
    // Set first, so that a tap or back key during the slide is ignored. Nothing resets it: once
    // leaving has begun, the screen doesn't become usable again.
    leaving_ = true;
    setButtonsEnabled(false);
    releaseAnimation();
    // The lambda holds its own copy of the action, as the parameter is gone by the time the timer
    // fires.
    scheduleOnce([action](float) { action(); }, kLeaveSeconds, "VsStatusScene::leave");
}

void VsStatusScene::setButtonsEnabled(bool enabled) {
    LayerUtill::setEnableChildLayers(this, enabled);
    // Enabling the child layers may switch on the play button too, so it is turned off again if
    // the opponent is to play. A rematch button carries the other tag and needs no such check.
    if (enabled && playButton_ && playButton_->getTag() == kPlayTag) {
        playButton_->setEnabled(match_.situation() != VsModel::kTheirTurn);
    }
}

void VsStatusScene::showConnectionFailure() {
    auto dialog = SingleButtonDialogScene::createWithModal(
        LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    if (dialog) {
        // The z order lies above kOptionZ, so the dialog covers the option layer as well.
        addChild(dialog, kFailDialogZ);
    }
}

// --- Reading ---------------------------------------------------------------------------------------

HeadLineRound* VsStatusScene::getRound(int number) const {
    // Counts from 1: rounds first, then 4 for the total. Any other number gives null, so callers
    // have to check.
    return number >= 1 && number <= 4 ? rounds_[static_cast<std::size_t>(number - 1)].get() : nullptr;
}

std::string VsStatusScene::getSelfNameText() const {
    // Empty until setLayers has created the label.
    return selfName_ ? selfName_->getString() : std::string();
}
