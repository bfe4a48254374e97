#pragma once
// The player's tools, opened from the option menu: the tutorial pages, the account, the help,
// support and credit documents, the sound settings, the invitation page and the way back to the
// title screen.

#include "app/AndroidLayer.h"

#include <string>
#include <vector>

namespace engine {
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class SettingScene : public AndroidLayer {
public:
    static constexpr float kMenuPauseSeconds = 1.0f;
    static constexpr float kLeaveSeconds = 0.5f;
    static constexpr int kDialogTag = 100;
    static constexpr int kDialogZ = 99999;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SettingScene> create();
    bool init() override;

    void btnTutorialCallback(engine::Ref* sender);
    void btnAccountCallback(engine::Ref* sender);
    void btnHelpCallback(engine::Ref* sender);
    void btnSupportCallback(engine::Ref* sender);
    void btnCreditCallback(engine::Ref* sender);
    void btnOptionCallback(engine::Ref* sender);
    void btnInviteCallback(engine::Ref* sender);
    void btnTitleCallback(engine::Ref* sender);
    void btnCloseCallback(engine::Ref* sender);
    void successProfile(TransferDataModel* model);
    void failProfile();

    // The document's address: the document base, the localized path and "?id=" with the user id.
    static std::string documentUrl(const std::string& path);
    // The game server's invitation page for the player.
    static std::string invitationUrl();

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;

    const std::vector<engine::RefPtr<engine::MenuItem>>& buttons() const { return buttons_; }
    engine::MenuItem* closeButton() const { return close_.get(); }

private:
    void layout(bool landscape);
    void pauseMenus();
    void leaveThen(std::function<void()> next);

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> title_;
    std::vector<engine::RefPtr<engine::MenuItem>> buttons_;
    engine::RefPtr<engine::MenuItem> close_;
    engine::RefPtr<engine::Menu> menu_;
    bool leaving_ = false;
};
