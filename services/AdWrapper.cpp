/*
 * Passes banner, interstitial and exit-screen calls on to the host bridge. Only the exit screen
 * keeps state: the target and both callbacks are stored until the host answers through
 * finishChosen() or finishScreenFailed(), and finish() then runs one callback at most.
 */
#include "services/AdWrapper.h"

#include "engine/runtime/NotificationCenter.h"
#include "host/HostBridge.h"

namespace AdSupport {

AdWrapper* AdWrapper::sharedInstance() {
    static engine::RefPtr<AdWrapper> instance = engine::makeRef<AdWrapper>();
    return instance.get();
}

void AdWrapper::showAdView() {
    host::bridge().showBanner();
}

void AdWrapper::hideAdView() {
    host::bridge().hideBanner();
}

void AdWrapper::showInterstitial() {
    engine::NotificationCenter::getInstance()->postNotification(kNoticeInterstitialLoadRequest);
    host::bridge().showInterstitial();
}

void AdWrapper::showFinishScreen(engine::Ref* target, Callback onEnd, Callback onError) {
    finishTarget_ = target;
    onEnd_ = std::move(onEnd);
    onError_ = std::move(onError);
    host::pendingFinishScreen().hold(this);
    host::bridge().showFinishScreen();
}

void AdWrapper::finish(bool ended) {
    // Taken first: the callback may show the exit screen again.
    engine::RefPtr<engine::Ref> target = std::move(finishTarget_);
    Callback callback = ended ? std::move(onEnd_) : std::move(onError_);
    // One answer uses up both callbacks. A moved-from std::function need not be empty, so each is
    // cleared explicitly and a repeated answer finds nothing to call.
    onEnd_ = nullptr;
    onError_ = nullptr;
    if (target && callback) {
        callback();
    }
}

void AdWrapper::finishChosen() {
    finish(true);
}

void AdWrapper::finishScreenFailed() {
    finish(false);
}

} // namespace AdSupport
