/*
 * Sells milk for pearls at the rate held in the user model, and offers a second way to get milk by
 * asking friends. Tapping exchange opens a question; a yes goes through the pearl and reserve
 * checks before a request is sent, and pearls and milk are booked locally only when the reply's
 * header is 0. Asking friends fetches a candidate list, stores it in the user model and moves on
 * to the pester screen. Dialogs are children found again by tag, which lets the back key close
 * them. Leaving goes through leave(), which either calls the handler set by an owner or pops the
 * scene.
 */
#include "screens/ExchangeScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/action/ActionInstants.h"
#include "engine/action/ActionIntervals.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/BackTitleDialog.h"
#include "screens/HeaderLayer.h"
#include "screens/PesterScene.h"
#include "screens/ReviewDialog.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"

#include <algorithm>

using namespace engine;

namespace {

// The panel's own units: init() places everything in this 600 by 760 box, with heights counted
// down from the top edge, and the two layouts then scale and move the box as a whole.
constexpr float kPanelWidth = 600;
constexpr float kPanelHeight = 760;
constexpr int kDialogZ = 1000;

// With a single scene on the stack there is nothing beneath to return to, so the main screen is
// opened by route instead of popping.
void popOrMain() {
    Director* director = Director::getInstance();
    if (director->getSceneCount() > 1) {
        director->popScene();
    } else {
        Routes::goTo("main");
    }
}

} // namespace

// Read from the user model on each call, with a negative amount raised to 0 so that an exchange
// cannot take milk away.
int ExchangeScene::rateMilk() {
    Dictionary* rate = UserModel::getInstance()->getChangeRate();
    return std::max(JsonExt::intValue(rate ? rate->objectForKey("milk") : nullptr), 0);
}

// The same clamp as rateMilk(). A price of 0 also means that exchangeAnswered() finds no player
// short of pearls.
int ExchangeScene::ratePearl() {
    Dictionary* rate = UserModel::getInstance()->getChangeRate();
    return std::max(JsonExt::intValue(rate ? rate->objectForKey("pearl") : nullptr), 0);
}

// Milk above 5 counts towards the reserve, and only that overflow is held against the cap. With 3
// milk and 5 given, 3 + 5 - 5 = 3 go to the reserve, so the answer is true when the reserve plus 3
// exceeds kMaxReserveMilk; landing exactly on the maximum is allowed. With 1 milk and 4 given the
// overflow is 0 and the answer is false, however full the reserve is.
bool ExchangeScene::wouldPassCap(int milkGiven) {
    UserModel* user = UserModel::getInstance();
    const int overflow = std::max(user->getMilk() + milkGiven - 5, 0);
    return overflow > 0 && user->getReserveMilk() + overflow > kMaxReserveMilk;
}

// Books an exchange in the user model only; it sends nothing and checks neither price nor cap, so
// callers do that first. The notices come last so that whoever receives them reads the new counts.
void ExchangeScene::applyExchange(int milkGiven, int pearlCost) {
    UserModel* user = UserModel::getInstance();
    user->addMilk(std::max(milkGiven, 0));
    // Tested on the count after the milk was added: at 5 or more the elapsed time starts again
    // from 0.
    if (user->getMilk() >= 5) {
        user->setElapsedTime(0);
    }
    // The balance stops at 0: a cost of 5 against 3 pearls leaves 0, not -2.
    user->setPeal(std::max(user->getPeal() - pearlCost, 0));
    NotificationCenter::getInstance()->postNotification(HeaderLayer::kNoticeRefreshMilk);
    NotificationCenter::getInstance()->postNotification(HeaderLayer::kNoticeRefreshReserveMilk);
}

// Wraps the screen in a scene of its own and reports the view. A caller that uses create()
// directly, to lay the screen over another one, gets no view report from here.
RefPtr<Scene> ExchangeScene::scene() {
    RefPtr<ExchangeScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    GAISupport::GAIWrapper::sendView("Exchange");
    return scene;
}

// Returns null when init() fails, which scene() passes on to its caller.
RefPtr<ExchangeScene> ExchangeScene::create() {
    RefPtr<ExchangeScene> screen = makeRef<ExchangeScene>();
    return screen->init() ? screen : nullptr;
}

ExchangeScene::~ExchangeScene() = default;

bool ExchangeScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    UserModel* user = UserModel::getInstance();
    // Only a starting picture: the layout methods replace the texture according to orientation and
    // battle mode.
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    sheet_ = Sprite::create("Background_WoodSheetOn.png");
    addChild(sheet_, 1);
    panel_ = Node::create();
    panel_->setContentSize(Size(kPanelWidth, kPanelHeight));
    addChild(panel_, 2);
    RefPtr<Sprite> title = ScreenParts::localeSprite("Title_Exchange.png");
    title->setPosition(kPanelWidth / 2, kPanelHeight - 55);
    panel_->addChild(title, 2);
    closeButton_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                       makeSelector(this, &ExchangeScene::closeButtonTapped));
    closeButton_->setPosition(kPanelWidth - 45, kPanelHeight - 45);

    // The dog, sad without milk, in two pictures that take turns.
    const bool empty = user->getMilk() <= 0;
    const std::string first = empty ? "Background_ExchangeDog21.png" : "Background_ExchangeDog1.png";
    const std::string second = empty ? "Background_ExchangeDog22.png" : "Background_ExchangeDog2.png";
    RefPtr<Sprite> dog = ScreenParts::localeSprite(first);
    dog->setPosition(kPanelWidth / 2, kPanelHeight - 205);
    panel_->addChild(dog, 2);
    RefPtr<Sprite> dogFrame = ScreenParts::localeSprite(second);
    // The second picture is a child centred on the first and starts hidden, so showing it covers
    // the first and hiding it uncovers it. Each state lasts 0.5 s, which makes a full turn 1 s,
    // and the child moves and scales along with the dog.
    dogFrame->setPosition(dog->getContentSize().width / 2, dog->getContentSize().height / 2);
    dogFrame->setVisible(false);
    dog->addChild(dogFrame);
    dogFrame->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(0.5f), Show::create(), DelayTime::create(0.5f), Hide::create()})));

    // Exchange: pearls for milk at the rate.
    RefPtr<Sprite> border = Sprite::create("Icon_Border.png");
    border->setPosition(kPanelWidth / 2, kPanelHeight - 320);
    panel_->addChild(border, 2);
    RefPtr<Sprite> pearl = Sprite::create("Icon_ExchangePearl.png");
    pearl->setPosition(80, kPanelHeight - 385);
    panel_->addChild(pearl, 2);
    auto pearls = Label::createWithTTF("\xC3\x97 " + std::to_string(ratePearl()), "ArialRoundedMTBold", 30);
    pearls->setTextColor(Color4B{80, 40, 10, 255});
    // Anchored at the left edge, so a longer number grows to the right and keeps its distance from
    // the icon.
    pearls->setAnchorPoint({0, 0.5f});
    pearls->setPosition(125, kPanelHeight - 385);
    panel_->addChild(pearls, 2);
    auto arrow = Label::createWithTTF("\xE2\x86\x92", "ArialRoundedMTBold", 30);
    arrow->setTextColor(Color4B{80, 40, 10, 255});
    arrow->setPosition(225, kPanelHeight - 385);
    panel_->addChild(arrow, 2);
    RefPtr<Sprite> milk = Sprite::create("Icon_ExchangeMilk.png");
    milk->setPosition(280, kPanelHeight - 385);
    panel_->addChild(milk, 2);
    auto milks = Label::createWithTTF("\xC3\x97 " + std::to_string(rateMilk()), "ArialRoundedMTBold", 30);
    milks->setTextColor(Color4B{80, 40, 10, 255});
    milks->setAnchorPoint({0, 0.5f});
    milks->setPosition(325, kPanelHeight - 385);
    panel_->addChild(milks, 2);
    exchangeButton_ = ScreenParts::button("Button_Change.png", "Button_Changeon.png",
                                          makeSelector(this, &ExchangeScene::exchangeButtonTapped));
    exchangeButton_->setScale(0.6f);
    exchangeButton_->setPosition(kPanelWidth - 110, kPanelHeight - 385);

    // Asking friends.
    RefPtr<Sprite> border2 = Sprite::create("Icon_Border.png");
    border2->setPosition(kPanelWidth / 2, kPanelHeight - 450);
    panel_->addChild(border2, 2);
    // The guest flag wins over a stored network, so a guest sees the general icon even if getSns()
    // still names one.
    const int sns = user->getIsGuset() ? UserModel::kGuest : user->getSns();
    RefPtr<Sprite> network = Sprite::create(sns == UserModel::kFacebook     ? "Icon_ExchangeFacebook.png"
                                            : sns == UserModel::kGooglePlus ? "Icon_ExchangeGooglePlus.png"
                                                                            : "Icon_ExchangeSNS.png");
    network->setPosition(80, kPanelHeight - 515);
    panel_->addChild(network, 2);
    RefPtr<Sprite> help = Sprite::create("Icon_ExchangeFriendHelp.png");
    help->setPosition(180, kPanelHeight - 515);
    panel_->addChild(help, 2);
    pesterButton_ = ScreenParts::button("Button_Pester.png", "Button_Pesteron.png",
                                        makeSelector(this, &ExchangeScene::pesterButtonTapped));
    pesterButton_->setScale(0.6f);
    pesterButton_->setPosition(kPanelWidth - 110, kPanelHeight - 515);
    RefPtr<Sprite> border3 = Sprite::create("Icon_Border.png");
    border3->setPosition(kPanelWidth / 2, kPanelHeight - 580);
    panel_->addChild(border3, 2);

    // The buttons reach the panel through this menu, so all three must have been created by now.
    auto menu = Menu::createWithArray({exchangeButton_, pesterButton_, closeButton_});
    menu->setPosition(0, 0);
    panel_->addChild(menu, 4);
    // Positioning and the slide-in come last because the layout and animation methods use
    // background_, sheet_ and panel_ without null checks.
    initPosition();
    initAnimation();
    return true;
}

// For an owner that shows this screen as a layer: once a handler is set, leave() calls it and
// removes the layer instead of popping the scene.
void ExchangeScene::setCloseButtonTappedHandller(Ref* target, SenderHandler handler) {
    closeTarget_ = target;
    closeHandler_ = std::move(handler);
}

// Shows a one-button message under the given tag. Any child with that tag is removed first, so a
// repeated failure replaces its message instead of stacking another. A fontSize of 0 keeps the
// dialog's own size.
void ExchangeScene::showDialog(const std::string& key, int tag, int zOrder, float fontSize) {
    auto dialog = SingleButtonDialogScene::createWithModal(LocalizedString::getLocalizedString(key));
    if (fontSize > 0) {
        dialog->setFontSize(fontSize, 3);
    }
    removeChildByTag(tag);
    addChild(dialog, zOrder, tag);
}

// --- Exchange ------------------------------------------------------------------------------------------

void ExchangeScene::exchangeButtonTapped(Ref*) {
    auto dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_EXCHANGE_QUESTION"),
                                           this, makeSelector(this, &ExchangeScene::exchangeAnswered));
    if (!dialog) {
        return;
    }
    // The children are switched off before the dialog is added, so the dialog itself is not among
    // them. The null check above comes earlier still, so a dialog that could not be made leaves
    // the screen usable.
    LayerUtill::setEnableChildLayers(this, false);
    // A plain pointer on purpose: the dialog is a child of this screen, and a RefPtr inside its
    // handler would make the two keep each other alive.
    ExchangeScene* self = this;
    dialog->setCloseButtonTappedHandller(this,
                                         [self](Ref*) { LayerUtill::setEnableChildLayers(self, true); });
    addChild(dialog, kDialogZ, kQuestionTag);
}

// Handles both answers. The question is closed and the screen switched on again before the tag is
// looked at, so a no, or a sender that is not a node, simply ends here. After a yes, pearls are
// checked before the reserve, so a player short of both hears about the pearls.
void ExchangeScene::exchangeAnswered(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (auto* dialog = dynamic_cast<SingleButtonDialogScene*>(getChildByTag(kQuestionTag))) {
        dialog->actionClosing();
    }
    LayerUtill::setEnableChildLayers(this, true);
    if (!button || button->getTag() != YesNoDialogScene::kYesTag) {
        return;
    }
    UserModel* user = UserModel::getInstance();
    if (user->getPeal() < ratePearl()) {
        // Short of pearls: the review request when it is due, else the way to the shop.
        if (ReviewDialog::isDue()) {
            // If the review dialog is due but cannot be created, control falls through to the
            // short-of-pearls message, so the player still gets an answer.
            if (RefPtr<ReviewDialog> review = ReviewDialog::createForPlayer()) {
                ExchangeScene* self = this;
                review->setCloseButtonTappedHandller(
                    this, [self](Ref*) { LayerUtill::setEnableChildLayers(self, true); });
                removeChildByTag(kReviewTag);
                LayerUtill::setEnableChildLayers(this, false);
                addChild(review, kDialogZ, kReviewTag);
                return;
            }
        }
        showShortOfPearls();
        return;
    }
    // The client keeps the reserve's bound as the server does: nothing is sent that must fail.
    if (wouldPassCap(rateMilk())) {
        showDialog("MESSAGE_MILK_CAP", kCapTag, 99999, 34);
        return;
    }
    LayerUtill::setEnableChildLayers(this, false);
    LoadingLayer::showLoading(this);
    // Only the player's id is sent, neither price nor amount; successExchange() takes both from
    // the local rate when the reply arrives.
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(user->getGameUserId(), "uid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &ExchangeScene::successExchange, &ExchangeScene::failExchange);
    request->asyncConnection("shop4/milk/", parameters.get());
}

// The dialog's button leads to the shop, while its close button only switches the screen back on.
// The button's handler closes the dialog and restores the children before moving, so the screen is
// usable even when no shop route is registered.
void ExchangeScene::showShortOfPearls() {
    ExchangeScene* self = this;
    auto dialog = SingleButtonDialogScene::create(
        LocalizedString::getLocalizedString("MESSAGE_SHORT_PEARL"), this, [self](Ref*) {
            if (auto* shown = dynamic_cast<SingleButtonDialogScene*>(self->getChildByTag(kShortTag))) {
                shown->actionClosing();
            }
            LayerUtill::setEnableChildLayers(self, true);
            if (Routes::hasRoute("shop")) {
                GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenShopFromHeader");
                Routes::goTo("shop");
            }
        });
    if (!dialog) {
        return;
    }
    dialog->setCloseButtonTappedHandller(this,
                                         [self](Ref*) { LayerUtill::setEnableChildLayers(self, true); });
    LayerUtill::setEnableChildLayers(this, false);
    addChild(dialog, kDialogZ, kShortTag);
}

void ExchangeScene::successExchange(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    // A missing model is turned into kNoHeader, so the comparisons below need no null check.
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    if (header == 0) {
        GAISupport::GAIWrapper::sendEvent("usePearl", "tap", "btnExchangePearlForMilk");
        applyExchange(rateMilk(), ratePearl());
        ExchangeScene* self = this;
        auto finish = SingleButtonDialogScene::create(
            LocalizedString::getLocalizedString("MESSAGE_EXCHANGE_FINISH"), this, [self](Ref*) {
                if (auto* shown = dynamic_cast<SingleButtonDialogScene*>(self->getChildByTag(kFinishTag))) {
                    shown->actionClosing();
                }
                self->leave();
            });
        // Both ways out of the finish message end in leave(); its leaving_ flag makes a second
        // call do nothing.
        finish->setCloseButtonTappedHandller(this, [self](Ref*) { self->leave(); });
        LayerUtill::setEnableChildLayers(this, false);
        addChild(finish, 999, kFinishTag);
        return;
    }
    // The reply can refuse for the same reason as the local check, and gets the same message.
    // Nothing has been booked at this point.
    if (header == kMilkCap) {
        showDialog("MESSAGE_MILK_CAP", kCapTag, 99999, 34);
        return;
    }
    LayerUtill::setEnableChildLayers(this, true);
    // Header -5000 only switches the screen back on, without a message; the remaining headers show
    // the connection failure.
    if (header != -5000) {
        showDialog("MESSAGE_FAIL_CONECTION", kFailureTag, kDialogZ, 0);
    }
}

void ExchangeScene::failExchange() {
    LoadingLayer::hideLoading(this, true);
    showDialog("MESSAGE_FAIL_CONECTION", kFailureTag, kDialogZ, 0);
}

// --- Asking friends ------------------------------------------------------------------------------------

void ExchangeScene::pesterButtonTapped(Ref*) {
    UserModel* user = UserModel::getInstance();
    if (user->getIsGuset() || user->getSns() == UserModel::kGuest) {
        ExchangeScene* self = this;
        auto dialog = BackTitleDialog::create(
            ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_BRAG_NO_FACEBOOK_LOGIN"),
                                   user->getSnsName()),
            [self] { self->pesterButtonTapped(nullptr); });
        if (!dialog) {
            return;
        }
        dialog->setFontSize(32, 3);
        dialog->setCloseButtonTappedHandller(this,
                                             [self](Ref*) { LayerUtill::setEnableChildLayers(self, true); });
        // Shares the exchange question's tag, so at most one of the two is open and
        // keyBackClicked() finds either one.
        removeChildByTag(kQuestionTag);
        LayerUtill::setEnableChildLayers(this, false);
        addChild(dialog, kDialogZ, kQuestionTag);
        return;
    }
    LoadingLayer::showLoading(this);
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(user->getGameUserId(), "uid");
    parameters->setString(user->getFbUserId(), "fid");
    parameters->setString(user->getFbAccessToken(), "access_token");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &ExchangeScene::successGimme, &ExchangeScene::failGimme);
    request->asyncConnection("friend4/gimme/", parameters.get());
}

void ExchangeScene::successGimme(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    if (!model || model->getHeader() != 0) {
        showDialog("MESSAGE_FAIL_CONECTION", kFailureTag, kDialogZ, 0);
        return;
    }
    auto* candidates = refCast<Array>(model->getDetail());
    // A detail that is not an array is stored as an empty list, so the setter gets a real array
    // either way. This happens before the pester scene is built, so the list is already in the
    // user model by then.
    UserModel::getInstance()->setPonyList(candidates ? candidates : Array::create().get());
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenPesterFromExchange");
    if (auto pester = PesterScene::scene()) {
        goToNextScene(pester, false);
    }
}

void ExchangeScene::failGimme() {
    LoadingLayer::hideLoading(this, true);
    showDialog("MESSAGE_FAIL_CONECTION", kFailureTag, kDialogZ, 0);
}

// --- Layout and leaving --------------------------------------------------------------------------------

void ExchangeScene::setPortraitLayout() {
    AndroidLayer::setPortraitLayout();
    const Size window = Director::getInstance()->getWinSize();
    background_->setTexture(UserModel::getInstance()->getIsVsMode() ? "Background_Battle.png"
                                                                    : "Background_Base.png");
    background_->setPosition(window.width / 2, window.height / 2);
    // Shrinks to leave 10 units on each side but never enlarges. A window 500 wide gives (500 -
    // 20) / 600 = 0.8; one 640 wide would give 1.03 and is held at 1.
    const float scale = std::min(1.0f, (window.width - 20) / kPanelWidth);
    sheet_->setScale(scale);
    sheet_->setPosition(window.width / 2, window.height / 2);
    panel_->setScale(scale);
    // The sheet is placed by its centre, the panel by its lower-left corner, hence half the scaled
    // size is taken off. At width 500 and scale 0.8 that is 250 - 240 = 10.
    panel_->setPosition(window.width / 2 - kPanelWidth * scale / 2,
                        window.height / 2 - kPanelHeight * scale / 2);
}

void ExchangeScene::setLandscapeLayout() {
    AndroidLayer::setLandscapeLayout();
    const Size window = Director::getInstance()->getWinSize();
    background_->setTexture(UserModel::getInstance()->getIsVsMode() ? "Background_Battle-LS.png"
                                                                    : "Background_Base-LS.png");
    background_->setPosition(window.width / 2, window.height / 2);
    // Here the height decides, and there is no upper limit: 776 gives a scale of exactly 1 with 8
    // units free above and below, and a taller window enlarges the panel.
    const float scale = (window.height - 16) / kPanelHeight;
    sheet_->setScale(scale);
    sheet_->setPosition(window.width / 2, window.height / 2);
    panel_->setScale(scale);
    panel_->setPosition(window.width / 2 - kPanelWidth * scale / 2,
                        window.height / 2 - kPanelHeight * scale / 2);
}

void ExchangeScene::initAnimation() {
    AndroidLayer::initAnimation();
    initPosition();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // Panel and sheet are separate children, so they get the same time and offset to move as one
    // piece; releaseAnimation() pairs them in the same way.
    animation->setSlideInAnimation(panel_.get(), 0.5f, 0, -window.height);
    animation->setSlideInAnimation(sheet_.get(), 0.5f, 0, -window.height);
}

void ExchangeScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    animation->setSlideOutAnimation(panel_.get(), 0.4f, 0, -window.height);
    animation->setSlideOutAnimation(sheet_.get(), 0.4f, 0, -window.height);
}

// The single way out, for the close button, the back key and the finish message. The flag is set
// once and not cleared here, so a second tap during the slide-out cannot pop another scene.
void ExchangeScene::leave() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    if (closeHandler_) {
        // Local copies keep the handler and its target alive through the call, even if the handler
        // changes the members.
        SenderHandler handler = closeHandler_;
        RefPtr<Ref> keep = closeTarget_;
        handler(this);
        removeFromParent();
        return;
    }
    releaseAnimation();
    // The delayed callback holds a reference, so the screen lives at least until the scene change
    // has been made. The delay gives the slide-out time to play.
    RefPtr<ExchangeScene> self(this);
    scheduleOnce([self](float) { popOrMain(); }, kLeaveSeconds, "ExchangeScene::leave");
}

void ExchangeScene::closeButtonTapped(Ref*) {
    leave();
}

// One press closes one thing: the review request first, then the first dialog found by tag, and
// only with none open the screen itself. While loading is showing, the press does not leave, so a
// running request keeps its screen.
void ExchangeScene::keyBackClicked() {
    // The review request goes as its close button would (its date is stored).
    if (auto* review = dynamic_cast<ReviewDialog*>(getChildByTag(kReviewTag))) {
        review->btnCloseCallback(nullptr);
        return;
    }
    // Relies on the dialog tags being consecutive numbers from kQuestionTag to kFailureTag; a
    // dialog tagged outside that range would not be closed here.
    for (int tag = kQuestionTag; tag <= kFailureTag; ++tag) {
        if (auto* dialog = getChildByTag(tag)) {
            if (auto* message = dynamic_cast<SingleButtonDialogScene*>(dialog)) {
                message->actionClosing();
            } else {
                dialog->removeFromParent();
            }
            LayerUtill::setEnableChildLayers(this, true);
            // The exchange is already booked when the finish message is open, so closing it by key
            // leaves the screen just as its buttons do.
            if (tag == kFinishTag) {
                leave();
            }
            return;
        }
    }
    if (!LoadingLayer::isShowing()) {
        leave();
    }
}
