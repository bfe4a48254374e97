#pragma once
// Switching the account the game plays with: guest, Facebook or Google+. Opened over the account
// settings. A network not yet signed in on the device signs in first; the decision logs in with
// the selection, and the player lands on the main screen as that account.

#include "app/AndroidLayer.h"

#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class SelectAccountScene : public AndroidLayer {
public:
    static constexpr int kDialogTag = 100;
    static constexpr int kDialogZ = 999;
    static constexpr float kLeaveSeconds = 0.5f;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SelectAccountScene> create();
    bool init() override;
    void onEnter() override;

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void releaseAnimation() override;

    void btnFacebookCallback(engine::Ref* sender);
    void btnGooglePlusCallback(engine::Ref* sender);
    void btnGuestCallback(engine::Ref* sender);
    void btnDecisionCallback(engine::Ref* sender);
    void btnCancelCallback(engine::Ref* sender);

    void successSignIn();
    void failSignIn(const std::string& text);
    void cancelSignIn();
    void successLogin(TransferDataModel* model);
    void failLogin();

    int getSelection() const { return selection_; }
    int getSnsOnEntry() const { return snsOnEntry_; }
    engine::MenuItem* getFacebookButton() const { return rows_[1].button.get(); }
    engine::MenuItem* getGooglePlusButton() const { return rows_[2].button.get(); }
    engine::MenuItem* getGuestButton() const { return rows_[0].button.get(); }
    engine::MenuItem* getDecisionButton() const { return decisionButton_.get(); }

private:
    struct Row {
        engine::RefPtr<engine::MenuItem> button;
        engine::RefPtr<engine::Sprite> icon;
        engine::RefPtr<engine::Sprite> stamp;
        engine::RefPtr<engine::Label> name;
    };

    void layout(bool landscape);
    void redrawStamps();
    void selectNetwork(int snsKind);
    void startSignIn(int snsKind);
    void sendLogin();
    void retryAnswered(engine::Ref* sender);
    void finished();
    void leaveThen(bool toMain);

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::Menu> menu_;
    Row rows_[3];
    engine::RefPtr<engine::MenuItem> decisionButton_;
    engine::RefPtr<engine::MenuItem> cancelButton_;
    int snsOnEntry_ = 0;
    int selection_ = 0;
    int signingInWith_ = 0;
    bool leaving_ = false;
};
