/*
 * Turns a social sign-in or a guest start into a logged-in player. A button locks the screen and
 * starts a sign-in or a request; the success and fail methods are the callbacks, and they either
 * unlock the screen or move on to the next one. The layer has to come from create, which runs
 * init; before that the parts are null.
 */
#pragma once
// The guide for a player without any stored account: the social sign-ins once more, or "skip" to
// start as a guest.

#include "app/AndroidLayer.h"

#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class FBGuideScene : public AndroidLayer {
public:
    // Shared by the messages and the retry question, so the back key can find and remove whichever
    // is open.
    static constexpr int kDialogTag = 100;
    static constexpr int kDialogZ = 999;
    static constexpr float kItemScale = 0.8f;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<FBGuideScene> create();
    bool init() override;

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;

    void btnFacebookCallback(engine::Ref* sender);
    void btnGooglePlusCallback(engine::Ref* sender);
    void btnSkipCallback(engine::Ref* sender);

    void successSignIn();
    void failSignIn(const std::string& text);
    void cancelSignIn();
    void successSocialLogin(TransferDataModel* model);
    void successGuestLogin(TransferDataModel* model);
    void failLogin();

    engine::MenuItem* getFacebookButton() const { return facebookButton_.get(); }
    engine::MenuItem* getGooglePlusButton() const { return googlePlusButton_.get(); }
    engine::MenuItem* getSkipButton() const { return skipButton_.get(); }

private:
    void layout(bool landscape);
    void startSignIn(int snsKind);
    void sendSocialLogin();
    void usable();
    void retryAnswered(engine::Ref* sender);
    void moveOn(TransferDataModel* model, bool hadUserId);

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> contact_;
    engine::RefPtr<engine::Label> explanation_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::MenuItem> facebookButton_;
    engine::RefPtr<engine::MenuItem> googlePlusButton_;
    engine::RefPtr<engine::MenuItem> skipButton_;
    // The UserModel kind of the sign-in under way; the callbacks rely on it, and a retry uses it
    // again.
    int signingInWith_ = 0;
    bool leaving_ = false;
};
