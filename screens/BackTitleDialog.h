#pragma once
// The sign-in a guest meets when a social feature needs an account: the message of the feature,
// an explanation, and the Facebook and Google+ sign-in buttons. A successful sign-in logs in with
// the network; the same player goes on with the feature's action, another player (the network
// knows this account under another game id) lands on the main screen, and a device that had no
// stored id goes to the tutorial. It is a one-button dialog of the kit whose panel carries the two
// sign-in buttons in place of the main button; its close button closes it as any dialog's does.

#include "app/kit/SingleButtonDialogScene.h"

#include <functional>
#include <string>

namespace engine {
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class BackTitleDialog : public SingleButtonDialogScene {
public:
    static constexpr int kDialogTag = 100;
    static constexpr int kDialogZ = 999;
    static constexpr int kFailureZ = 99;

    static engine::RefPtr<BackTitleDialog> create(const std::string& message, std::function<void()> action);
    bool initBackTitle(const std::string& message, std::function<void()> action);

    void btnFacebookCallback(engine::Ref* sender);
    void btnGooglePlusCallback(engine::Ref* sender);

    void successSignIn();
    void failSignIn(const std::string& text);
    void cancelSignIn();
    void successLogin(TransferDataModel* model);
    void failLogin();

    engine::MenuItem* getFacebookButton() const { return facebookButton_.get(); }
    engine::MenuItem* getGooglePlusButton() const { return googlePlusButton_.get(); }

private:
    void startSignIn(int snsKind);
    void setMenusEnabled(bool enabled);
    void retryAnswered(engine::Ref* sender);
    void close();

    std::function<void()> action_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::MenuItem> facebookButton_;
    engine::RefPtr<engine::MenuItem> googlePlusButton_;
    int signingInWith_ = 0;
};
