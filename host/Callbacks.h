#pragma once
// The native callbacks: what the host calls when an answer is ready. They are plain functions, safe
// to call from any thread: each copies what it receives and schedules a one-shot task on the main
// thread, where the answer reaches the receiver that was pending for its kind of call. The JNI
// exports forward to them; the desktop host calls them from its worker threads; tests call them
// directly.
//
// Each kind of call keeps one pending receiver (a slot). The game object that starts a host call
// records itself in the slot of its kind; the slot holds a reference until the callback takes it.
// A callback that finds its slot empty is ignored.

#include "engine/base/Ref.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace host {

// The server transport's answer (one transmission in flight at a time).
class ConnectionReceiver {
public:
    virtual ~ConnectionReceiver() = default;
    // Runs on the thread that delivers the answer, before the hop to the main thread: the place
    // for the heavy work on a body (reading it), so a large answer never stalls a frame. It may
    // touch only what the main thread leaves alone while this transmission is in flight.
    virtual void readBody(const std::string& body) { (void)body; }
    virtual void success(const std::string& body) = 0;
    virtual void fail(const std::string& errorText) = 0;
};

class FacebookReceiver {
public:
    virtual ~FacebookReceiver() = default;
    virtual void loginSucceeded(const std::string& accessToken, const std::string& userId,
                                const std::string& userName) = 0;
    virtual void loginFailed(const std::string& text) = 0;
    virtual void loginCancelled() = 0;
    virtual void requestSucceeded() = 0;
    virtual void requestFailed(const std::string& text) = 0;
    virtual void requestCancelled() = 0;
    virtual void postWallSucceeded() = 0;
    virtual void postWallFailed(const std::string& text) = 0;
};

class GooglePlusReceiver {
public:
    virtual ~GooglePlusReceiver() = default;
    virtual void loginSucceeded(const std::string& accessToken, const std::string& userId,
                                const std::string& userName) = 0;
    virtual void loginFailed(const std::string& text) = 0;
    virtual void loginCancelled() = 0;
    virtual void requestSucceeded() = 0;
    virtual void requestFailed(const std::string& text) = 0;
    virtual void requestCancelled() = 0;
    virtual void postSucceeded() = 0;
    virtual void postFailed(const std::string& text) = 0;
    virtual void postCancelled() = 0;
    virtual void tokenUpdated(const std::string& accessToken) = 0;
};

class PurchaseReceiver {
public:
    virtual ~PurchaseReceiver() = default;
    virtual void productsReceived(const std::string& products) = 0;
    virtual void productsFailed() = 0;
    virtual void paySucceeded(int code) = 0;
    virtual void payMaintenance(int code) = 0;
    virtual void payFailed() = 0;
};

class DownloadReceiver {
public:
    virtual ~DownloadReceiver() = default;
    // Runs on the thread that delivers the outcome, before the hop to the main thread: the place
    // to read and decode the downloaded file, so a picture never stalls a frame. It may touch only
    // what the main thread leaves alone while this download is in flight.
    virtual void readDownload(bool success) { (void)success; }
    virtual void downloadFinished(bool success) = 0;
};

// The exit screen shown by the advertising host.
class FinishScreenReceiver {
public:
    virtual ~FinishScreenReceiver() = default;
    virtual void finishChosen() = 0;
    virtual void finishScreenFailed() = 0;
};

// One pending receiver of a kind, guarded for the host's threads.
template <typename Receiver> class PendingSlot {
public:
    // Records the object (which derives from engine::Ref and from Receiver) and holds it.
    template <typename T> void hold(T* object) {
        std::lock_guard lock(mutex_);
        owner_ = engine::RefPtr<engine::Ref>(object);
        receiver_ = object;
    }
    // Takes the pending receiver and clears the slot; {nullptr, nullptr} when none is pending.
    std::pair<engine::RefPtr<engine::Ref>, Receiver*> take() {
        std::lock_guard lock(mutex_);
        Receiver* receiver = std::exchange(receiver_, nullptr);
        return {std::move(owner_), receiver};
    }
    bool isPending() const {
        std::lock_guard lock(mutex_);
        return receiver_ != nullptr;
    }
    void clear() { take(); }

private:
    mutable std::mutex mutex_;
    engine::RefPtr<engine::Ref> owner_;
    Receiver* receiver_ = nullptr;
};

PendingSlot<ConnectionReceiver>& pendingConnection();
PendingSlot<FacebookReceiver>& pendingFacebook();
PendingSlot<GooglePlusReceiver>& pendingGooglePlus();
PendingSlot<PurchaseReceiver>& pendingPurchase();
PendingSlot<DownloadReceiver>& pendingDownload();
PendingSlot<FinishScreenReceiver>& pendingFinishScreen();

// What the application registers at start for the host's calls that reach the application itself.
// Every hook but getMyUserId runs on the main thread; getMyUserId answers on the caller's thread.
struct AppHooks {
    std::function<void()> applicationDidBecomeActive;
    std::function<void()> powerKeyLongPress;
    std::function<void()> resumeBackgroundMusic;
    std::function<void()> browserAction;
    std::function<void(const std::string& deviceTokenId)> deviceTokenReceived;
    std::function<std::string()> getMyUserId;
};
void setAppHooks(AppHooks hooks);

// Runs the task at the next frame on the main thread (through the director's scheduler).
void runOnMainThread(std::function<void()> task);

// Transport (Tumblekit).
void callBackSuccessConnection(std::string body);
void callBackFeildConnection(std::string errorText);

// Application (Tumblekit).
void setAPID(std::string deviceTokenId);
std::string getMyUserId();
void notifyApplicationDidBecomeActive();
void notifyPowerKeyLongPress();
void resumeBackgroundMusic();

// Advertising and rewards (Tumblekit). Interstitial outcomes and the reward completion are
// broadcast as notifications; the exit screen answers its pending receiver.
void callBackInterstitialReceived();
void callBackInterstitialFailed();
void callBackInterstitialDismiss();
void callBackMetapsAppFinish();
void callBackErrorShowFullScreen();
void callBackShowRewardCompleted();
std::string getMetapsUserId();
std::string getMetapsAppId();
std::string getMetapsAppKey();
int getMetapsSdkMode();

// Store billing (Tumblekit).
void callBackSuccessRequestProducts(std::string products);
void callBackFailRequestProducts();
void callBackSuccessPayProduct(int code);
void callBackMaintenancePayProduct(int code);
void callBackFailPayProduct();

// Image download (Tumblekit).
void callBackDownloadImage(bool success);

// Facebook (Tumblekit).
void callBackSuccessFbLogin(std::string accessToken, std::string userId, std::string userName);
void callBackFailFbLogin(std::string text);
void callBackCancelFbLogin();
void callBackSuccessSendRequest();
void callBackFailSendRequest(std::string text);
void callBackCancelSendRequest();
void callBackSuccessPostWall();
void callBackFailPostWall(std::string text);

// Google+ (sign-in and requests on Tumblekit; posts and the token on GooglePlusManager).
void callBackSuccessGplusLogin(std::string accessToken, std::string userId, std::string userName);
void callBackFailGplusLogin(std::string text);
void callBackCancelGplusLogin();
void callBackSuccessGplusSendRequest();
void callBackFailGplusSendRequest(std::string text);
void callBackCancelGplusSendRequest();
void callBackSuccessPostInteractive();
void callBackfailPostInteractive(std::string text);
void callBackCancelPostInteractive();
void updateGooglePlusToken(std::string accessToken);

// Browser (BrowserCoop).
void callBackBrowserAction();

// Notification names posted by the callbacks above.
inline constexpr const char* kInterstitialDidReceiveAd = "interstitialDidReceiveAd";
inline constexpr const char* kDidFailToReceiveAdWithError = "didFailToReceiveAdWithError";
inline constexpr const char* kInterstitialWillDismissScreen = "interstitialWillDismissScreen";
inline constexpr const char* kInterstitialDidDismissScreen = "interstitialDidDismissScreen";
inline constexpr const char* kNoticeShownReward = "NOTICE_SHOWN_REWARD";

} // namespace host
