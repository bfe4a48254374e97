/*
 * Shows the match after a saved round, adding a close button, an interstitial and a review dialog
 * to the status screen. Closing first shows the interstitial if one is due, then back() fetches
 * the player's situations, and only a good answer leads on to the main screen. The flags leaving_,
 * backSent_, interstitialLoading_ and interstitialShown_ keep these steps from running twice. On
 * entering a won match, except the first win, a delayed check decides whether to ask for a review.
 */
#include "versus/VsGameResultStatusScene.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "engine/action/Actions.h"
#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"
#include "host/Callbacks.h"
#include "model/UserDefaultKeys.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/ItemSelectScene.h"
#include "services/AdWrapper.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"

#include <ctime>

using namespace engine;

namespace {

constexpr const char* kVersusMusic = "BGM_VsMain.mp3";
// Has to name every notice that setNotification() observes, because the destructor goes through
// this list to remove the observers.
const char* const kAdNotices[] = {AdSupport::AdWrapper::kNoticeInterstitialLoadRequest,
                                  host::kInterstitialDidReceiveAd, host::kDidFailToReceiveAdWithError,
                                  host::kInterstitialWillDismissScreen, host::kInterstitialDidDismissScreen};

} // namespace

RefPtr<Scene> VsGameResultStatusScene::scene() {
    GAISupport::GAIWrapper::sendView("VS/ItemSelect");
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<VsGameResultStatusScene> screen = create()) {
        scene->addChild(screen);
    }
    return scene;
}

RefPtr<VsGameResultStatusScene> VsGameResultStatusScene::create() {
    RefPtr<VsGameResultStatusScene> screen = makeRef<VsGameResultStatusScene>();
    return screen->init() ? screen : nullptr;
}

VsGameResultStatusScene::~VsGameResultStatusScene() {
    // Some observers hold a bare pointer to this screen and would be called on a destroyed object
    // if they stayed. Without a centre there is nothing to remove.
    if (NotificationCenter* centre = NotificationCenter::peekInstance()) {
        for (const char* notice : kAdNotices) {
            centre->removeObserver(this, notice);
        }
    }
}

void VsGameResultStatusScene::setButtons() {
    // The base goes first, since the code below adds to its buttons_ and places_ and moves its
    // play button.
    VsStatusScene::setButtons();
    closeButton_ = RefPtr<MenuItem>(
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_Close.png"),
                                       LocalizedString::getLocaleImagePath("Button_Closeon.png"), this,
                                       &VsGameResultStatusScene::tapBackButtonCallBack));
    buttons_->addChild(closeButton_);
    closeButton_->setScale(0);
    // The play button moves aside to make room for the close button at the same height. In
    // portrait they stand at x 130 and -95, 225 apart; in landscape at -150 and -340, 190 apart.
    for (Place& place : places_) {
        if (place.node == playButton_.get()) {
            place.portrait = Vec2(130, -445);
            place.landscape = Vec2(-150, -215);
        }
    }
    places_.push_back({closeButton_.get(), Vec2(-95, -445), Vec2(-340, -215), 0, 0});
}

void VsGameResultStatusScene::runInitAnimation_Buttons() {
    VsStatusScene::runInitAnimation_Buttons();
    // Back to scale 0 in case the animation runs again. The button appears after 2.2 seconds and
    // has its full size at about 2.5.
    closeButton_->setScale(0);
    closeButton_->runAction(
        Sequence::create({DelayTime::create(2.2f), EaseBackOut::create(ScaleTo::create(0.333f, 1.0f))}));
}

void VsGameResultStatusScene::setNotification() {
    NotificationCenter* centre = NotificationCenter::getInstance();
    centre->addObserver(
        this, [](Ref*) {}, AdSupport::AdWrapper::kNoticeInterstitialLoadRequest);
    // Only the loading layer goes when the ad arrives. interstitialLoading_ stays true, so the
    // close button does nothing until the ad has gone.
    centre->addObserver(
        this, [this](Ref*) { LoadingLayer::hideLoading(this, false); }, host::kInterstitialDidReceiveAd);
    // A failed ad ends like a dismissed one, so the player still gets to the main screen.
    centre->addObserver(
        this, [this](Ref*) { interstitialOver(); }, host::kDidFailToReceiveAdWithError);
    centre->addObserver(
        this, [](Ref*) {}, host::kInterstitialWillDismissScreen);
    centre->addObserver(
        this, [this](Ref*) { interstitialOver(); }, host::kInterstitialDidDismissScreen);
}

void VsGameResultStatusScene::onEnter() {
    // Read before the base's onEnter(), which may change entered_.
    const bool first = !entered_;
    VsStatusScene::onEnter();
    if (!first || match_.situation() != VsModel::kYouWin) {
        return;
    }
    UserDefault* defaults = UserDefault::getInstance();
    // The first win is only remembered, and written out at once; a review can be asked for from
    // the second win on.
    if (!defaults->getBoolForKey(UserDefaultKey::kFirstWin, false)) {
        defaults->setBoolForKey(UserDefaultKey::kFirstWin, true);
        defaults->flush();
        return;
    }
    reviewScheduled_ = true;
    scheduleOnce([this](float) { displayReviewDialog(); }, kReviewDelaySeconds,
                 "VsGameResultStatusScene::review");
}

// --- Leaving ---------------------------------------------------------------------------------------

void VsGameResultStatusScene::tapBackButtonCallBack(Ref*) {
    // Ignores taps while the screen is leaving, the list is being fetched or an ad is pending.
    if (leaving_ || backSent_ || interstitialLoading_) {
        return;
    }
    // interstitialShown_ limits the screen to one ad: if the list request fails after it, the next
    // tap goes straight to back().
    if (interstitialShown_ || !VsModel::getInstance()->getShowInterstitialFlag()) {
        back();
        return;
    }
    // Set before the ad is asked for, because interstitialOver() ignores notices while this flag
    // is false, even one that came during the call.
    interstitialLoading_ = true;
    LoadingLayer::showLoading(this);
    AdSupport::AdWrapper::sharedInstance()->showInterstitial();
}

void VsGameResultStatusScene::interstitialOver() {
    // Lets only the first failure or dismissal through, and ignores notices about ads this screen
    // did not ask for.
    if (!interstitialLoading_) {
        return;
    }
    interstitialLoading_ = false;
    interstitialShown_ = true;
    AdSupport::AdWrapper::sharedInstance()->hideInterstitial();
    LoadingLayer::hideLoading(this, false);
    layout(landscape_);
    back();
}

void VsGameResultStatusScene::back() {
    if (backSent_) {
        return;
    }
    // Stays true after a good answer, so the list is fetched once; only failSituationList() clears
    // it to allow another try.
    backSent_ = true;
    setButtonsEnabled(false);
    LoadingLayer::showLoading(this);
    UserModel* user = UserModel::getInstance();
    // Guests and players signed in elsewhere have no Facebook identity to send, so both the id and
    // the token become "-1".
    const bool facebook = !user->getIsGuset() && user->getSns() == UserModel::kFacebook;
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(facebook ? user->getFbUserId() : "-1", "fid");
    parameters->setString(facebook ? user->getFbAccessToken() : "-1", "access_token");
    parameters->setString(user->getGameUserId(), "uid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &VsGameResultStatusScene::successSituationList,
                       &VsGameResultStatusScene::failSituationList);
    request->asyncConnection(kSituationListPath, parameters.get());
}

void VsGameResultStatusScene::successSituationList(TransferDataModel* model) {
    if (!model || model->getHeader() != 0) {
        // The player is told and may close again.
        failSituationList();
        return;
    }
    LoadingLayer::hideLoading(this, false);
    // The new situations and the versus mode are stored before leaving, so the main screen finds
    // them when it opens.
    VsModel::getInstance()->setSituations(refCast<Dictionary>(model->getValue("situations")));
    UserModel::getInstance()->setIsVsMode(true);
    leaveThen([this] { moveMainScene(); });
}

void VsGameResultStatusScene::failSituationList() {
    // Undoes what back() set up: with the flag cleared and the buttons enabled, another tap on
    // close sends the request again.
    backSent_ = false;
    LoadingLayer::hideLoading(this, true);
    setButtonsEnabled(true);
    showConnectionFailure();
}

void VsGameResultStatusScene::moveMainScene() {
    AudioEngineWrapper::sharedEngine()->playBackgroundMusic(kVersusMusic, true);
    // The versus tab is tried first, then the plain main screen, then the base layer's handling of
    // the back key. That call is qualified because this class's own keyBackClicked() only closes
    // the review dialog.
    if (!Routes::goTo("versusTab") && !Routes::goTo("main")) {
        AndroidLayer::keyBackClicked();
    }
}

void VsGameResultStatusScene::keyBackClicked() {
    // Without a review dialog the back key does nothing here. With one it removes the dialog, and
    // update() then enables the buttons.
    if (getChildByTag(kReviewDialogTag)) {
        removeChildByTag(kReviewDialogTag);
    }
}

// --- Review ----------------------------------------------------------------------------------------

bool VsGameResultStatusScene::displayReviewDialog() {
    reviewScheduled_ = false;
    // The player may have tapped close during the delay; a dialog must not come up over a screen
    // that is leaving.
    if (leaving_ || backSent_) {
        return false;
    }
    UserModel* user = UserModel::getInstance();
    Dictionary* intervals = user->getReviewIntervals();
    const int after = intervals ? JsonExt::intValue(intervals->objectForKey("after")) : 0;
    const int writed = intervals ? JsonExt::intValue(intervals->objectForKey("writed")) : 0;
    const int cancel = intervals ? JsonExt::intValue(intervals->objectForKey("cancel")) : 0;
    // A single interval of kReviewNever is enough to stop the question. Missing intervals count as
    // 0.
    if (after == kReviewNever || writed == kReviewNever || cancel == kReviewNever) {
        return false;
    }
    UserDefault* defaults = UserDefault::getInstance();
    const char* keys[] = {UserDefaultKey::kReviewDialogLaterDate, UserDefaultKey::kReviewDialogReviewDate,
                          UserDefaultKey::kReviewDialogCloseDate};
    int days[3] = {};
    const std::time_t now = static_cast<std::time_t>(Clock::nowSeconds());
    // Turns the three stored dates into days passed. A date not stored yet is saved as
    // kNeverAnswered and counted from that.
    for (int i = 0; i < 3; ++i) {
        std::string date = defaults->getStringForKey(keys[i]);
        if (date.empty()) {
            date = ItemSelectScene::kNeverAnswered;
            defaults->setStringForKey(keys[i], date);
        }
        days[i] = ItemSelectScene::daysSince(date, now);
    }
    // Every interval must be exceeded, not just reached: with `after` at 3, three days since that
    // date are too few and four are enough.
    if (!(after < days[0] && writed < days[1] && cancel < days[2])) {
        return false;
    }
    // Either route may supply the dialog, "reviewDialog" first. If neither does, the screen stays
    // usable, as the buttons are disabled only after this.
    RefPtr<Layer> review = Routes::createLayer("reviewDialog");
    if (!review) {
        review = Routes::createLayer("review");
    }
    if (!review) {
        return false;
    }
    setButtonsEnabled(false);
    // Leaves at most one child with this tag, so that looking it up tells whether a dialog is
    // open.
    removeChildByTag(kReviewDialogTag);
    addChild(review, kReviewDialogZ, kReviewDialogTag);
    reviewShown_ = true;
    return true;
}

void VsGameResultStatusScene::update(float dt) {
    VsStatusScene::update(dt);
    // The review dialog closes itself; the screen comes back when it has gone.
    if (reviewShown_ && !getChildByTag(kReviewDialogTag)) {
        reviewShown_ = false;
        setButtonsEnabled(true);
    }
}
