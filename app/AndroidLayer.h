#pragma once
// The base of every full screen. It handles the device's back and menu keys, follows the
// orientation, refreshes the pearl count when the application comes back from background, and
// guards every screen change: after more than ten minutes without activity, or once the server's
// date has moved on, the player is sent back to the title screen instead.
//
// Activity is shared by all screens: each key press, screen change, layout change, entering or
// leaving the stage, and updateTimer() records the time.

#include "app/kit/BrowserLauncher.h"
#include "engine/base/Clock.h"
#include "engine/scene/Layer.h"

#include <string>

namespace engine {
class Scene;
}
class TransferDataModel;

// What the screen base needs of a screen's option menu: the menu key opens it.
class OptionMenuLayer {
public:
    virtual ~OptionMenuLayer() = default;
    virtual void openMenu() = 0;
};

class AndroidLayer : public engine::Layer, public ScreenAnimation {
public:
    static constexpr double kTimeOutSeconds = 600;
    static constexpr int kExitDialogTag = 1000;
    static constexpr int kExitDialogZ = 9999999;
    static constexpr int kNetworkErrorDialogTag = 1869;
    static constexpr int kReturnTitleDialogTag = 99999;
    static constexpr int kReturnTitleDialogZ = 99999;
    static constexpr float kReturnTitleFadeSeconds = 0.3f;
    static constexpr const char* kGetPearlPath = "user4/get_pearl";
    static constexpr const char* kOrientationChanged = "NOTICE_ORIENTATION_CHANGED";
    static constexpr const char* kDidBecomeActive = "applicationDidBecomeActive";

    static engine::RefPtr<AndroidLayer> create();
    bool init() override;
    ~AndroidLayer() override;

    // --- Virtual operations, in slot order ---------------------------------------------------
    void keyBackClicked() override;
    void keyMenuClicked() override;
    // The way every screen changes screen. With check, a stale screen change is refused and the
    // return-to-title dialog shows instead.
    virtual void goToNextScene(engine::RefPtr<engine::Scene> scene, bool check);
    virtual void goToNextScene(engine::RefPtr<engine::Scene> scene);
    virtual bool isTimeOutInternal();
    virtual void onForeground();
    // Observer of "applicationDidBecomeActive"; the object is the seconds in background as text.
    virtual void applicationDidBecomeActive(engine::Ref* object);
    virtual void connectForGetPearl();
    virtual void successConnectionForGetPearl(TransferDataModel* model);
    virtual void failConnectionForGetPearl();
    virtual void networkErrorDialogButton_Tapped(engine::Ref* sender);
    virtual void setPortraitLayout();
    virtual void setLandscapeLayout();
    virtual void initAnimation();
    void releaseAnimation() override;
    virtual void orientationAnimation();
    // Stops all sound and ends the director, which closes the application.
    virtual void endGame();
    // True, with the time-out dialog shown, when the seconds in the text exceed ten minutes.
    virtual bool isTimeOut(const std::string& text);
    // True when the server's date differs from the one seen at the previous screen change.
    virtual bool isOverDate();

    // The return-to-title dialog with the localized message of the key, on the running scene.
    void timeoutOrOverDateProc(const std::string& messageKey);
    void timeOutProc(engine::Ref* sender);
    // Closes the return-to-title dialog, clears the event model and fades to the title screen.
    static void returnToTitle();

    void setRotationFlag(bool follow);
    bool getRotatedInStopFlag() const { return rotatedInStop_; }
    void setOrientationLocked(bool locked) { orientationLocked_ = locked; }
    bool isOrientationLocked() const { return orientationLocked_; }
    bool isLandscape() const { return landscape_; }
    bool isExitDialogShown() const { return exitDialogShown_; }
    // Lays the screen out for the window's current orientation.
    void initPosition();
    // Records the current time as the last activity.
    void updateTimer();

    void setOptionLayer(engine::Node* optionLayer) { optionLayer_ = optionLayer; }
    engine::Node* getOptionLayer() const { return optionLayer_.get(); }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The advertising host could not show its finish screen: the screen asks itself.
    void finishScreenFailed();

    // The time of the last activity (zero before the first) and the date seen at the last change.
    static engine::TimeValue getStartTime();
    static const std::string& getBeforeDate();
    // Forgets both (tests).
    static void resetActivityForTesting();

protected:
    void orientationChanged();
    void showExitDialog();
    void exitDialogAnswered(engine::Ref* sender);
    void exitDialogClosed(engine::Ref* sender);
    // Whether coming back from background refreshes the pearls on this kind of screen.
    bool refreshesPearlsOnForeground() const;

private:
    bool exitDialogShown_ = false;
    bool relayoutOnEnter_ = false;
    bool landscape_ = false;
    bool orientationLocked_ = false;
    bool offStage_ = false;
    bool followRotation_ = true;
    bool rotatedInStop_ = false;
    engine::RefPtr<engine::Node> optionLayer_;
};
