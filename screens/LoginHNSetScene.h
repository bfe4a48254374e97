#pragma once
// The nickname a new player chooses, with the two agreement boxes (terms of service and privacy
// policy) that must both be ticked. A name may hold at most eight characters and none of the
// symbols, emoji or characters outside the basic plane that names may not carry.

#include "app/AndroidLayer.h"
#include "engine/ui/EditBox.h"

#include <functional>
#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class LoginHNSetScene : public AndroidLayer, public engine::EditBoxDelegate {
public:
    static constexpr int kMaxNicknameLength = 8;
    static constexpr int kDialogTag = 100;
    static constexpr int kFinishedDialogTag = 200;
    static constexpr int kDialogZ = 99999;
    static constexpr int kConnectionDialogZ = 99;
    static constexpr int kAgreementTag = 0;
    static constexpr int kPrivacyTag = 1;

    // `next` runs once the nickname is saved and the screen has slid out.
    static engine::RefPtr<engine::Scene> scene(std::function<void()> next);
    static engine::RefPtr<LoginHNSetScene> create(std::function<void()> next);
    bool init() override;

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;
    void editBoxReturn(engine::EditBox* box) override;

    void btnCheckBoxCallback(engine::Ref* sender);
    void btnAgreementCallback(engine::Ref* sender);
    void btnPrivacyCallback(engine::Ref* sender);
    void btnDecisionCallback(engine::Ref* sender);
    void successUpdateNickname(TransferDataModel* model);
    void failUpdateNickname();

    engine::EditBox* getEditBox() const { return editBox_.get(); }
    engine::MenuItem* getDecisionButton() const { return decisionButton_.get(); }
    engine::MenuItem* getCheckBox(int tag) const { return checkBoxes_[tag == kPrivacyTag ? 1 : 0].get(); }
    bool getAgreementFlag() const { return agreement_; }
    bool getPrivacyFlag() const { return privacy_; }

private:
    void layout(bool landscape);
    void showCheckBox(int tag);
    void openDocument(const std::string& path);
    void showRefusal(const std::string& messageKey);
    void setCheckBoxesEnabled(bool enabled);
    void finished(engine::Ref* sender);

    std::function<void()> next_;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Label> heading_;
    engine::RefPtr<engine::EditBox> editBox_;
    engine::RefPtr<engine::Menu> decisionMenu_;
    engine::RefPtr<engine::MenuItem> decisionButton_;
    engine::RefPtr<engine::Menu> checkBoxMenus_[2];
    engine::RefPtr<engine::MenuItem> checkBoxes_[2];
    engine::RefPtr<engine::Menu> linkMenu_;
    engine::RefPtr<engine::MenuItem> links_[2];
    bool agreement_ = false;
    bool privacy_ = false;
    bool leaving_ = false;
};
