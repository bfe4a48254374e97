#pragma once
// The account settings: the versus nickname and icon (edited on their own screen), whether other
// players see the nickname or the network's name, and the way to another network. The decision
// sends the flag only when it changed.

#include "app/AndroidLayer.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemLabel;
class Sprite;
} // namespace engine
class TransferDataModel;

class SettingAccountScene : public AndroidLayer {
public:
    static constexpr int kDialogTag = 100;
    static constexpr int kDialogZ = 99999;
    static constexpr const char* kUpdateNnFlagPath = "user4/updateNNFlg/";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SettingAccountScene> create();
    bool init() override;

    void btnEditNameCallback(engine::Ref* sender);
    void btnNicknameCallback(engine::Ref* sender);
    void btnRealNameCallback(engine::Ref* sender);
    void btnSnsCallback(engine::Ref* sender);
    void btnDecisionCallback(engine::Ref* sender);
    void btnCloseCallback(engine::Ref* sender);
    void successUpdate(TransferDataModel* model);
    void failUpdate();

    void keyBackClicked() override;
    void onEnter() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }

    bool getEditedFlag() const { return nnFlag_; }
    engine::MenuItem* nicknameItem() const;
    engine::MenuItem* realNameItem() const;
    engine::MenuItem* decisionButton() const { return decision_.get(); }
    engine::MenuItem* editNameButton() const { return editName_.get(); }
    engine::MenuItem* snsButton() const { return sns_.get(); }
    engine::Label* nameLabel() const { return name_.get(); }
    // Whether the screen hears "applicationDidBecomeActive" (not while a screen it pushed is up).
    bool observesBecomeActive() const { return observing_; }

private:
    void layout(bool landscape);
    void refresh();
    void showPlayer();
    void stopObservingBecomeActive();
    void leave();

    bool nnFlag_ = false;
    bool leaving_ = false;
    bool observing_ = true;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::Sprite> picture_;
    engine::RefPtr<engine::Sprite> network_;
    engine::RefPtr<engine::Label> name_;
    engine::RefPtr<engine::Label> question_;
    engine::RefPtr<engine::MenuItemLabel> nickname_;
    engine::RefPtr<engine::MenuItemLabel> realName_;
    engine::RefPtr<engine::MenuItem> editName_;
    engine::RefPtr<engine::MenuItem> sns_;
    engine::RefPtr<engine::MenuItem> decision_;
    engine::RefPtr<engine::MenuItem> close_;
    engine::RefPtr<engine::Menu> menu_;
};
