/*
 * Keeps one activity time and one server date for all screens, and tests both when goToNextScene
 * is called with its check on. A stale time or a changed date puts a tagged single-button dialog
 * on the running scene; later checked changes find that tag and are refused as well, until
 * returnToTitle runs. Notifications drive the rest: a rotation leads to initPosition, and a return
 * from background either requests the pearl count or goes straight to onForeground. Both outcomes
 * of that request end in onForeground too.
 */
#include "app/AndroidLayer.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "services/AdWrapper.h"

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

using namespace engine;

namespace {

// Shared by all instances. Both parts zero means that nothing was recorded yet, and goToNextScene
// then skips its date and time tests.
TimeValue activityTime;
// Empty until isOverDate first runs; each call replaces it with the server's latest date.
std::string beforeDate;

bool hasActivity() {
    return activityTime.seconds != 0 || activityTime.microseconds != 0;
}

// The demangler allocates its result with malloc, hence free as the deleter. For example
// "10GameScene2" becomes "GameScene2"; if demangling fails, the raw name is returned.
std::string className(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Screens whose return from background skips the pearl refresh.
constexpr const char* kNoPearlRefreshScreens[] = {
    "TitleScene",        "FBGuideScene",        "GameScene2",
    "InvitationScene",   "GameResultPostScene", "GameResultRankUpPostScene",
    "EventRankingScene", "SelectAccountScene",  "VsGameResultStatusScene",
};

// A number, or a text that starts with one: a garbled answer must not zero the pearls.
bool readsAsCount(const Ref* value) {
    if (dynamic_cast<const JsonExt::JsonNumber*>(value)) {
        return true;
    }
    const auto* text = dynamic_cast<const String*>(value);
    if (!text) {
        return false;
    }
    const std::string& digits = text->text();
    const std::size_t first = digits.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return false;
    }
    // One sign may precede the first digit: for " -5", first is 1 and digit is 2, which reads as a
    // count. A lone "+" gives digit 1, equal to the size, and is turned down.
    const std::size_t digit = digits[first] == '-' || digits[first] == '+' ? first + 1 : first;
    return digit < digits.size() && std::isdigit(static_cast<unsigned char>(digits[digit]));
}

} // namespace

RefPtr<AndroidLayer> AndroidLayer::create() {
    RefPtr<AndroidLayer> layer = makeRef<AndroidLayer>();
    return layer->init() ? layer : nullptr;
}

bool AndroidLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    setKeypadEnabled(true);
    const Size window = Director::getInstance()->getWinSize();
    landscape_ = window.width >= window.height;
    NotificationCenter* center = NotificationCenter::getInstance();
    // Both handlers capture a bare this, so the destructor has to remove them before the layer is
    // gone.
    center->addObserver(
        this, [this](Ref*) { orientationChanged(); }, kOrientationChanged);
    center->addObserver(
        this, [this](Ref* object) { applicationDidBecomeActive(object); }, kDidBecomeActive);
    return true;
}

AndroidLayer::~AndroidLayer() {
    if (NotificationCenter* center = NotificationCenter::getInstance()) {
        center->removeAllObservers(this);
    }
}

TimeValue AndroidLayer::getStartTime() {
    return activityTime;
}
const std::string& AndroidLayer::getBeforeDate() {
    return beforeDate;
}
void AndroidLayer::resetActivityForTesting() {
    activityTime = TimeValue{};
    beforeDate.clear();
}

void AndroidLayer::updateTimer() {
    activityTime = Clock::now();
}

// --- Keys ------------------------------------------------------------------------------------------

void AndroidLayer::keyBackClicked() {
    // The key is swallowed during loading, and activity is not recorded.
    if (LoadingLayer::isShowing()) {
        return;
    }
    // A second press of the back key acts as "no": it takes the dialog away and gives the children
    // back their input.
    if (exitDialogShown_) {
        removeChildByTag(kExitDialogTag);
        LayerUtill::setEnableChildLayers(this, true);
        exitDialogShown_ = false;
        updateTimer();
        return;
    }
    // The advertising side is asked first; this class's own exit dialog appears only if
    // finishScreenFailed is called.
    AdSupport::AdWrapper::sharedInstance()->showFinishScreen(this, &AndroidLayer::endGame,
                                                             &AndroidLayer::finishScreenFailed);
    updateTimer();
}

void AndroidLayer::keyMenuClicked() {
    // The cast also yields null when no option layer is set, so the key then only records
    // activity.
    if (auto* option = dynamic_cast<OptionMenuLayer*>(optionLayer_.get())) {
        option->openMenu();
    }
    updateTimer();
}

void AndroidLayer::finishScreenFailed() {
    if (!exitDialogShown_) {
        showExitDialog();
    }
}

void AndroidLayer::showExitDialog() {
    RefPtr<YesNoDialogScene> dialog = YesNoDialogScene::create(
        LocalizedString::getLocalizedString("MESSAGE_GAME_END"), this, &AndroidLayer::exitDialogAnswered);
    if (!dialog) {
        return;
    }
    dialog->setCloseButtonTappedHandller(this, &AndroidLayer::exitDialogClosed);
    // One still shrinking away after its close button goes at once: the back key removes the
    // dialog by its tag, and must find the one that is shown.
    removeChildByTag(kExitDialogTag);
    // The children are disabled before the dialog is added, so that it is not yet one of them and
    // keeps its buttons working.
    LayerUtill::setEnableChildLayers(this, false);
    addChild(dialog, kExitDialogZ, kExitDialogTag);
    exitDialogShown_ = true;
}

// Only a node with the yes tag ends the game; any other sender, null included, counts as "no".
void AndroidLayer::exitDialogAnswered(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (button && button->getTag() == YesNoDialogScene::kYesTag) {
        endGame();
        return;
    }
    removeChildByTag(kExitDialogTag);
    LayerUtill::setEnableChildLayers(this, true);
    exitDialogShown_ = false;
}

// The dialog is not removed here, as it is still shrinking away; showExitDialog drops a leftover
// if it opens again before that ends.
void AndroidLayer::exitDialogClosed(Ref*) {
    LayerUtill::setEnableChildLayers(this, true);
    exitDialogShown_ = false;
}

void AndroidLayer::endGame() {
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    audio->stopAllEffects();
    audio->stopBackgroundMusic(true);
    Director::getInstance()->end();
}

// --- Screen change ---------------------------------------------------------------------------------

void AndroidLayer::goToNextScene(RefPtr<Scene> scene) {
    goToNextScene(std::move(scene), true);
}

void AndroidLayer::goToNextScene(RefPtr<Scene> scene, bool check) {
    bool refused = false;
    Scene* running = Director::getInstance()->getRunningScene();
    if (check && running && running->getChildByTag(kReturnTitleDialogTag)) {
        // Once refused, the only way on is the dialog's button to the title screen.
        refused = true;
    } else if (check && hasActivity()) {
        // The date goes first, so it is stored even when the time is stale too, and
        // MESSAGE_OVERDATE wins if both apply.
        if (isOverDate()) {
            timeoutOrOverDateProc("MESSAGE_OVERDATE");
            refused = true;
        } else if (isTimeOutInternal()) {
            refused = true;
        }
    }
    if (!refused && scene) {
        Director::getInstance()->replaceScene(std::move(scene));
    }
    // Runs after a refusal as well. The next test would then find fresh values, so it is the
    // dialog's tag on the scene that keeps refusing.
    updateTimer();
}

bool AndroidLayer::isTimeOutInternal() {
    const TimeValue now = Clock::now();
    const double seconds =
        static_cast<double>(now.totalMicroseconds() - activityTime.totalMicroseconds()) / 1000000.0;
    // The seconds go through text because isTimeOut also serves the foreground notification, which
    // brings text: 601.5 becomes "601.500000".
    return isTimeOut(formatText("%f", seconds));
}

bool AndroidLayer::isTimeOut(const std::string& text) {
    logf("AndroidLayer", "strDiff is %s", text.c_str());
    // The limit itself still passes: 600 is accepted, 600.5 is not.
    if (textToDouble(text) > kTimeOutSeconds) {
        timeoutOrOverDateProc("MESSAGE_TIMEOUT");
        return true;
    }
    return false;
}

bool AndroidLayer::isOverDate() {
    const std::string& serverDate = UserModel::getInstance()->getLastCommDate();
    // The first call has nothing to compare with, so it only stores the date. The comparison must
    // come before the assignment below, or no change would ever show.
    const bool over = !beforeDate.empty() && beforeDate != serverDate;
    beforeDate = serverDate;
    return over;
}

void AndroidLayer::timeoutOrOverDateProc(const std::string& messageKey) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildByTag(kReturnTitleDialogTag)) {
        // One way back is enough.
        return;
    }
    // The handler captures nothing and calls a static method, so it does not depend on the screen
    // that raised the dialog.
    RefPtr<SingleButtonDialogScene> dialog = SingleButtonDialogScene::create(
        LocalizedString::getLocalizedString(messageKey), scene, [](Ref*) { returnToTitle(); });
    if (!dialog) {
        return;
    }
    // Without a close button, the player cannot dismiss the dialog and stay on the stale screen.
    dialog->setVisibleCloseButton(false);
    scene->addChild(dialog, kReturnTitleDialogZ, kReturnTitleDialogTag);
}

void AndroidLayer::timeOutProc(Ref* sender) {
    (void)sender;
    returnToTitle();
}

void AndroidLayer::returnToTitle() {
    if (Scene* running = Director::getInstance()->getRunningScene()) {
        if (auto* shown = running->getChildByTag<SingleButtonDialogScene>(kReturnTitleDialogTag)) {
            shown->actionClosing();
        }
    }
    Routes::clearEventModel();
    Routes::goToTitle(kReturnTitleFadeSeconds);
}

// --- Coming back from background -------------------------------------------------------------------

bool AndroidLayer::refreshesPearlsOnForeground() const {
    // typeid on the object gives its most derived class, so a subclass is matched by its own name
    // although this code sits in the base.
    std::string name = className(typeid(*this));
    // The class's own name, without its namespaces.
    if (const std::size_t scope = name.rfind("::"); scope != std::string::npos) {
        // For "game::GameScene2" the scope is at 4, so six characters go and "GameScene2" remains.
        name.erase(0, scope + 2);
    }
    for (const char* screen : kNoPearlRefreshScreens) {
        if (name == screen) {
            return false;
        }
    }
    return true;
}

void AndroidLayer::applicationDidBecomeActive(Ref* object) {
    auto* seconds = dynamic_cast<String*>(object);
    // An object that is not text counts as zero seconds. The result is not used: the steps below
    // run even when the time-out dialog was just shown.
    isTimeOut(seconds ? seconds->text() : std::string("0"));
    if (refreshesPearlsOnForeground()) {
        connectForGetPearl();
    } else {
        onForeground();
    }
}

void AndroidLayer::connectForGetPearl() {
    // A screen that is off stage sends no request, and its onForeground is not called by this
    // path.
    if (!isRunning()) {
        return;
    }
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(UserModel::getInstance()->getGameUserId(), "uid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &AndroidLayer::successConnectionForGetPearl,
                       &AndroidLayer::failConnectionForGetPearl);
    request->asyncConnection(kGetPearlPath, parameters);
}

void AndroidLayer::successConnectionForGetPearl(TransferDataModel* model) {
    // With a missing model or a header other than 0, the stored pearls stay untouched.
    if (model && model->getHeader() == 0) {
        // The count is the detail itself (text or number), or the detail's "pearl".
        Ref* detail = model->getDetail();
        Ref* count = dynamic_cast<Dictionary*>(detail) ? model->getValue("pearl") : detail;
        if (readsAsCount(count)) {
            UserModel::getInstance()->setPeal(JsonExt::intValue(count));
        } else {
            logLine("AndroidLayer", "pearl answer without a count; the pearls stay as they are");
        }
    }
    onForeground();
}

void AndroidLayer::failConnectionForGetPearl() {
    onForeground();
}

void AndroidLayer::networkErrorDialogButton_Tapped(Ref* sender) {
    (void)sender;
    removeChildByTag(kNetworkErrorDialogTag);
    LayerUtill::setEnableChildLayers(this, true);
    connectForGetPearl();
}

// --- Layout ----------------------------------------------------------------------------------------

void AndroidLayer::orientationChanged() {
    if (orientationLocked_ || !isRunning()) {
        return;
    }
    if (!followRotation_) {
        // While following is off, a rotation is only noted, for getRotatedInStopFlag to report.
        rotatedInStop_ = true;
        return;
    }
    LoadingLayer::changeLayout();
    initPosition();
    if (!offStage_) {
        orientationAnimation();
    }
}

void AndroidLayer::initPosition() {
    const Size window = Director::getInstance()->getWinSize();
    setContentSize(window);
    // The size and this flag are set before the layout hooks run, so overrides can rely on both. A
    // square window counts as landscape.
    landscape_ = window.width >= window.height;
    if (landscape_) {
        setLandscapeLayout();
    } else {
        setPortraitLayout();
    }
    updateTimer();
}

void AndroidLayer::setRotationFlag(bool follow) {
    followRotation_ = follow;
    // Switching off starts a fresh note; switching on keeps it, so the caller can still ask
    // whether a rotation was missed.
    if (!follow) {
        rotatedInStop_ = false;
    }
}

void AndroidLayer::onEnter() {
    Layer::onEnter();
    offStage_ = false;
    updateTimer();
}

void AndroidLayer::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // Rotations are ignored while the screen is off stage, so a returning screen is laid out again
    // here. A first entry skips this, since only onExit sets the flag.
    if (relayoutOnEnter_) {
        relayoutOnEnter_ = false;
        LoadingLayer::changeLayout();
        initPosition();
    }
    updateTimer();
}

void AndroidLayer::onExit() {
    offStage_ = true;
    relayoutOnEnter_ = true;
    Layer::onExit();
    updateTimer();
}

// Screens override these; the base only records the activity.
void AndroidLayer::onForeground() {
    updateTimer();
}
void AndroidLayer::setPortraitLayout() {
    updateTimer();
}
void AndroidLayer::setLandscapeLayout() {
    updateTimer();
}
void AndroidLayer::initAnimation() {
    updateTimer();
}
void AndroidLayer::releaseAnimation() {
    updateTimer();
}
void AndroidLayer::orientationAnimation() {
    updateTimer();
}
