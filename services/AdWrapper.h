#pragma once
// Advertising through the host: the banner, interstitials and the exit screen. The game does not
// wait for the banner or interstitials; their outcomes arrive as notifications (posted by the
// host's callbacks). The exit screen answers its caller: the player chose to end the game, or the
// screen could not be shown.

#include "engine/base/Ref.h"
#include "host/Callbacks.h"

#include <functional>
#include <type_traits>

namespace AdSupport {

class AdWrapper : public engine::Ref, public host::FinishScreenReceiver {
public:
    using Callback = std::function<void()>;
    // Posted when an interstitial is asked for; the host's answers follow as
    // "interstitialDidReceiveAd" or "didFailToReceiveAdWithError", then the dismissal pair.
    static constexpr const char* kNoticeInterstitialLoadRequest = "interstitialLoadRequest";

    static AdWrapper* sharedInstance();

    void showAdView();
    void hideAdView();
    void showInterstitial();
    // Nothing to do: the host hides its own interstitial.
    void hideInterstitial() {}

    // Holds the target until the host answers; then the end or the error callback runs on it.
    void showFinishScreen(engine::Ref* target, Callback onEnd, Callback onError);
    // The callbacks may be members of a base class of the target's.
    template <typename T>
    void showFinishScreen(T* target, std::type_identity_t<void (T::*)()> onEnd,
                          std::type_identity_t<void (T::*)()> onError) {
        showFinishScreen(target, onEnd ? Callback([target, onEnd] { (target->*onEnd)(); }) : Callback(),
                         onError ? Callback([target, onError] { (target->*onError)(); }) : Callback());
    }
    static bool has4inchDisplay() { return false; }

    void finishChosen() override;
    void finishScreenFailed() override;

private:
    void finish(bool ended);

    engine::RefPtr<engine::Ref> finishTarget_;
    Callback onEnd_;
    Callback onError_;
};

} // namespace AdSupport
