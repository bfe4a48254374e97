#pragma once
// The way into the game: the title picture and either the start button (an account of a social
// network is stored on the device) or the three ways in (Google+, Facebook, guest). A social way
// signs in with the network first, then logs in; a guest with a stored id logs in at once, a new
// guest passes through the guide screen. The answer fills the models and the player goes on to
// the nickname, the login bonus, last week's or last event's results, or the main screen.

#include "app/AndroidLayer.h"

#include <string>

namespace engine {
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class TitleScene : public AndroidLayer {
public:
    static constexpr int kDialogTag = 1000;
    static constexpr int kDialogZ = 99;
    static constexpr float kSignInDelay = 0.3f;
    static constexpr std::uint8_t kButtonBackOpacity = 195;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<TitleScene> create();
    bool init() override;

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }

    // Buttons. The start button and the social buttons carry the network kind as their tag.
    void btnStartCallback(engine::Ref* sender);
    void btnGuestCallback(engine::Ref* sender);

    // The host's sign-in outcomes.
    void successFbLogin();
    void successGplusLogin();
    void failSocialLogin(const std::string& text);
    void cancelSocialLogin();

    // The login answers.
    void successSocialLogin(TransferDataModel* model);
    void failSocialLoginRequest();
    void successGuestLogin(TransferDataModel* model);
    void failGuestLogin();

    // Whether the screen offers the start button (a stored social account) or the three ways in.
    bool hasStartButton() const { return startButton_ != nullptr; }
    engine::MenuItem* getStartButton() const { return startButton_.get(); }
    engine::MenuItem* getFacebookButton() const { return facebookButton_.get(); }
    engine::MenuItem* getGooglePlusButton() const { return googlePlusButton_.get(); }
    engine::MenuItem* getGuestButton() const { return guestButton_.get(); }

private:
    void layout(bool landscape);
    void startSocialSignIn(int snsKind);
    void sendSocialLogin();
    void sendGuestLogin();
    // Back to a usable screen after a way in ended without success.
    void becomeUsable();
    void pulseButtons(bool on);
    void showDialog(const std::string& messageKey);
    void retryAnswered(engine::Ref* sender);
    void retryClosed(engine::Ref* sender);
    void moveOn(TransferDataModel* model);

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> logo_;
    engine::RefPtr<engine::Sprite> buttonBack_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::MenuItem> startButton_;
    engine::RefPtr<engine::MenuItem> facebookButton_;
    engine::RefPtr<engine::MenuItem> googlePlusButton_;
    engine::RefPtr<engine::MenuItem> guestButton_;
    int signingInWith_ = 0;
    std::string appId_;
};
