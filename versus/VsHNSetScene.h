#pragma once
// The versus nickname and icon: the name (up to eight characters) and the anonymous picture under
// which random opponents see the player. Opened over the account settings; it pops back there.

#include "app/AndroidLayer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include <array>
#include <string>

class TransferDataModel;

class VsHNSetScene : public AndroidLayer, public engine::EditBoxDelegate {
public:
    static constexpr const char* kUpdatePath = "user4/updateProfile/";
    static constexpr int kMaxLength = 8;
    static constexpr int kDialogTag = 100;
    static constexpr int kDialogZ = 99999;
    static constexpr int kIcons = 4;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<VsHNSetScene> create();
    bool init() override;
    // Where the anonymous pictures are served (a storage host); the game server's own address
    // when none is set.
    static void setAnonymousIconBaseUrl(const std::string& url);
    static std::string anonymousIconUrl(int icon);

    void btnIconCallback(engine::Ref* item);
    void ChangePlaceMarker();
    void btnDecisionCallback(engine::Ref* sender);
    void successUpdateProfile(TransferDataModel* model);
    void failUpdateProfile();
    void btnCancellCallback(engine::Ref* sender);
    void movePopScene();
    void keyBackClicked() override;
    void editBoxReturn(engine::EditBox* box) override { (void)box; }

    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }

    // --- Reading the screen (tests, pictures) -----------------------------------------------
    engine::EditBox* getNameBox() const { return nameBox_.get(); }
    int getIcon() const { return icon_; }
    engine::MenuItem* getIconButton(int icon) const;
    engine::MenuItem* getDecisionButton() const { return decision_.get(); }

private:
    void layout(bool landscape);
    void showMessage(const std::string& key, bool thenLeave);
    void leave();

    int icon_ = 1;
    bool leaving_ = false;
    engine::RefPtr<engine::Sprite> background_, plate_, title_, nameHeadline_, iconHeadline_, marker_;
    engine::RefPtr<engine::EditBox> nameBox_;
    std::array<engine::RefPtr<engine::MenuItem>, kIcons> icons_;
    engine::RefPtr<engine::MenuItem> decision_, cancel_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::Node> content_;
};
