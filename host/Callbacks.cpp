/*
 * Receives answers and events from the platform side and passes them to the application, for the
 * most part as tasks on the main thread. An answer to a request takes the waiting receiver from
 * the slot of its kind, and is dropped if there is none. Events without a request go either to an
 * installed hook or out as a notification. The hooks are shared between threads and guarded by one
 * mutex, which is held only while they are copied or replaced.
 */
#include "host/Callbacks.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Scheduler.h"
#include "host/Settings.h"

namespace host {
namespace {

// A local static is built on first use, and its construction is thread-safe, so callbacks may
// arrive before or during other static setup.
std::mutex& hooksMutex() {
    static std::mutex mutex;
    return mutex;
}

AppHooks& hooks() {
    static AppHooks installed;
    return installed;
}

// The hook as it stands now, copied so it can run without the lock.
template <typename Hook> Hook hookCopy(Hook AppHooks::*field) {
    // The lock ends with this function. A hook can therefore call setAppHooks() itself without
    // deadlocking on the mutex, which is not recursive.
    std::lock_guard lock(hooksMutex());
    return hooks().*field;
}

void runHook(std::function<void()> AppHooks::*field) {
    runOnMainThread([field] {
        // Looked up when the task runs, not when it is queued, so a hook installed in between is
        // the one called. An empty hook is skipped.
        if (auto hook = hookCopy(field)) {
            hook();
        }
    });
}

// Takes the pending receiver of the slot and, on the main thread, hands it the answer. The texts
// are already copies owned by the task.
template <typename Receiver, typename Deliver> void deliver(PendingSlot<Receiver>& slot, Deliver deliverTo) {
    // The slot is read at once on the calling thread, so a receiver registered before the task
    // runs does not get this older answer.
    auto [owner, receiver] = slot.take();
    if (!receiver) {
        return;
    }
    runOnMainThread(
        [owner = std::move(owner), receiver = receiver, deliverTo = std::move(deliverTo)]() mutable {
            deliverTo(*receiver);
            owner.reset();
        });
}

// Only the pointer is captured, so the name must outlive the queued task; the callers pass
// constants.
void post(const char* notification) {
    runOnMainThread(
        [notification] { engine::NotificationCenter::getInstance()->postNotification(notification); });
}

} // namespace

PendingSlot<ConnectionReceiver>& pendingConnection() {
    static PendingSlot<ConnectionReceiver> slot;
    return slot;
}
// Login, request and wall post answers all share this slot, so whichever arrives first takes the
// receiver.
PendingSlot<FacebookReceiver>& pendingFacebook() {
    static PendingSlot<FacebookReceiver> slot;
    return slot;
}
PendingSlot<GooglePlusReceiver>& pendingGooglePlus() {
    static PendingSlot<GooglePlusReceiver> slot;
    return slot;
}
// Shared by the product list answers and the payment answers.
PendingSlot<PurchaseReceiver>& pendingPurchase() {
    static PendingSlot<PurchaseReceiver> slot;
    return slot;
}
PendingSlot<DownloadReceiver>& pendingDownload() {
    static PendingSlot<DownloadReceiver> slot;
    return slot;
}
PendingSlot<FinishScreenReceiver>& pendingFinishScreen() {
    static PendingSlot<FinishScreenReceiver> slot;
    return slot;
}

// Replaces the whole set: a hook left empty in the argument is no longer installed afterwards.
// Tasks already queued use the new set, because they look their hook up when they run.
void setAppHooks(AppHooks installed) {
    std::lock_guard lock(hooksMutex());
    hooks() = std::move(installed);
}

// The task must own whatever it uses, since it may run after the caller has returned.
void runOnMainThread(std::function<void()> task) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(task));
}

void callBackSuccessConnection(std::string body) {
    auto [owner, receiver] = pendingConnection().take();
    if (!receiver) {
        return;
    }
    // Runs here on the calling thread, before success() is queued, so the receiver can do its
    // reading of the body off the main thread when the caller is on another one. It must also come
    // before the body is moved into the task. This extra step is why deliver() is not used.
    receiver->readBody(body);
    runOnMainThread([owner = std::move(owner), receiver = receiver, body = std::move(body)]() mutable {
        receiver->success(body);
        owner.reset();
    });
}
void callBackFeildConnection(std::string errorText) {
    // A failure has no reading step; the receiver is called on the main thread only.
    deliver(pendingConnection(), [text = std::move(errorText)](ConnectionReceiver& r) { r.fail(text); });
}

void setAPID(std::string deviceTokenId) {
    runOnMainThread([id = std::move(deviceTokenId)] {
        // The same late lookup as in runHook(), written out because this hook takes an argument.
        if (auto hook = hookCopy(&AppHooks::deviceTokenReceived)) {
            hook(id);
        }
    });
}
std::string getMyUserId() {
    auto hook = hookCopy(&AppHooks::getMyUserId);
    // Runs the hook directly on the calling thread, as the caller needs the value at once; without
    // a hook the answer is "0".
    return hook ? hook() : std::string("0");
}
void notifyApplicationDidBecomeActive() {
    runHook(&AppHooks::applicationDidBecomeActive);
}
void notifyPowerKeyLongPress() {
    runHook(&AppHooks::powerKeyLongPress);
}
void resumeBackgroundMusic() {
    runHook(&AppHooks::resumeBackgroundMusic);
}
void callBackBrowserAction() {
    runHook(&AppHooks::browserAction);
}

void callBackInterstitialReceived() {
    post(kInterstitialDidReceiveAd);
}
void callBackInterstitialFailed() {
    post(kDidFailToReceiveAdWithError);
}
void callBackInterstitialDismiss() {
    // Both notifications go out in one task, so their order is fixed and no other queued task runs
    // between them.
    runOnMainThread([] {
        auto* center = engine::NotificationCenter::getInstance();
        center->postNotification(kInterstitialWillDismissScreen);
        center->postNotification(kInterstitialDidDismissScreen);
    });
}
void callBackMetapsAppFinish() {
    // Either this or the failure below uses up the one waiting receiver of the finish screen.
    deliver(pendingFinishScreen(), [](FinishScreenReceiver& r) { r.finishChosen(); });
}
void callBackErrorShowFullScreen() {
    deliver(pendingFinishScreen(), [](FinishScreenReceiver& r) { r.finishScreenFailed(); });
}
void callBackShowRewardCompleted() {
    post(kNoticeShownReward);
}
// These getters answer directly on the calling thread instead of queuing a task, and return copies
// that the caller may keep.
std::string getMetapsUserId() {
    return settings().adUserId;
}
std::string getMetapsAppId() {
    return settings().adAppId;
}
std::string getMetapsAppKey() {
    return settings().adAppKey;
}
int getMetapsSdkMode() {
    // A fixed value that does not depend on the settings.
    return 0;
}

void callBackSuccessRequestProducts(std::string products) {
    // The text is moved into the closure, so it stays valid after this function returns.
    deliver(pendingPurchase(),
            [products = std::move(products)](PurchaseReceiver& r) { r.productsReceived(products); });
}
void callBackFailRequestProducts() {
    deliver(pendingPurchase(), [](PurchaseReceiver& r) { r.productsFailed(); });
}
void callBackSuccessPayProduct(int code) {
    // The code is passed on unchanged and not interpreted here.
    deliver(pendingPurchase(), [code](PurchaseReceiver& r) { r.paySucceeded(code); });
}
void callBackMaintenancePayProduct(int code) {
    // Maintenance is reported apart from an ordinary failure and, unlike that one, carries a code.
    deliver(pendingPurchase(), [code](PurchaseReceiver& r) { r.payMaintenance(code); });
}
void callBackFailPayProduct() {
    deliver(pendingPurchase(), [](PurchaseReceiver& r) { r.payFailed(); });
}

void callBackDownloadImage(bool success) {
    auto [owner, receiver] = pendingDownload().take();
    if (!receiver) {
        return;
    }
    // As with a connection's body, this step runs on the calling thread ahead of the main-thread
    // notice. It runs for a failed download too, so the receiver has to check the flag.
    receiver->readDownload(success);
    runOnMainThread([owner = std::move(owner), receiver = receiver, success]() mutable {
        receiver->downloadFinished(success);
        owner.reset();
    });
}

void callBackSuccessFbLogin(std::string accessToken, std::string userId, std::string userName) {
    // Three texts are moved into one closure and reach the receiver together in a single call.
    deliver(pendingFacebook(),
            [token = std::move(accessToken), id = std::move(userId),
             name = std::move(userName)](FacebookReceiver& r) { r.loginSucceeded(token, id, name); });
}
void callBackFailFbLogin(std::string text) {
    deliver(pendingFacebook(), [text = std::move(text)](FacebookReceiver& r) { r.loginFailed(text); });
}
void callBackCancelFbLogin() {
    // Cancelling is its own outcome without a text, so the receiver can tell it from an error.
    deliver(pendingFacebook(), [](FacebookReceiver& r) { r.loginCancelled(); });
}
void callBackSuccessSendRequest() {
    deliver(pendingFacebook(), [](FacebookReceiver& r) { r.requestSucceeded(); });
}
void callBackFailSendRequest(std::string text) {
    deliver(pendingFacebook(), [text = std::move(text)](FacebookReceiver& r) { r.requestFailed(text); });
}
void callBackCancelSendRequest() {
    deliver(pendingFacebook(), [](FacebookReceiver& r) { r.requestCancelled(); });
}
void callBackSuccessPostWall() {
    deliver(pendingFacebook(), [](FacebookReceiver& r) { r.postWallSucceeded(); });
}
void callBackFailPostWall(std::string text) {
    deliver(pendingFacebook(), [text = std::move(text)](FacebookReceiver& r) { r.postWallFailed(text); });
}

void callBackSuccessGplusLogin(std::string accessToken, std::string userId, std::string userName) {
    // The same path as the Facebook answers but with a separate slot, so requests to both services
    // can wait at the same time.
    deliver(pendingGooglePlus(),
            [token = std::move(accessToken), id = std::move(userId),
             name = std::move(userName)](GooglePlusReceiver& r) { r.loginSucceeded(token, id, name); });
}
void callBackFailGplusLogin(std::string text) {
    deliver(pendingGooglePlus(), [text = std::move(text)](GooglePlusReceiver& r) { r.loginFailed(text); });
}
void callBackCancelGplusLogin() {
    deliver(pendingGooglePlus(), [](GooglePlusReceiver& r) { r.loginCancelled(); });
}
void callBackSuccessGplusSendRequest() {
    deliver(pendingGooglePlus(), [](GooglePlusReceiver& r) { r.requestSucceeded(); });
}
void callBackFailGplusSendRequest(std::string text) {
    deliver(pendingGooglePlus(), [text = std::move(text)](GooglePlusReceiver& r) { r.requestFailed(text); });
}
void callBackCancelGplusSendRequest() {
    deliver(pendingGooglePlus(), [](GooglePlusReceiver& r) { r.requestCancelled(); });
}
void callBackSuccessPostInteractive() {
    // Login, request, post and token answers share the one Google Plus slot.
    deliver(pendingGooglePlus(), [](GooglePlusReceiver& r) { r.postSucceeded(); });
}
void callBackfailPostInteractive(std::string text) {
    deliver(pendingGooglePlus(), [text = std::move(text)](GooglePlusReceiver& r) { r.postFailed(text); });
}
void callBackCancelPostInteractive() {
    deliver(pendingGooglePlus(), [](GooglePlusReceiver& r) { r.postCancelled(); });
}
void updateGooglePlusToken(std::string accessToken) {
    // A new token takes the waiting receiver like any other answer, and is dropped when nobody is
    // waiting.
    deliver(pendingGooglePlus(),
            [token = std::move(accessToken)](GooglePlusReceiver& r) { r.tokenUpdated(token); });
}

} // namespace host
