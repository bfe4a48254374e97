#pragma once
// The invitation code, asked once of a new player after the nickname: a code with a good check
// digit goes to the server, which rewards both players; skip goes on at once.

#include "app/AndroidLayer.h"
#include "engine/ui/EditBox.h"

#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class InvitationInputScene : public AndroidLayer, public engine::EditBoxDelegate {
public:
    static constexpr int kMaxCodeLength = 8;
    static constexpr int kDialogTag = 100;
    static constexpr int kDialogZ = 99999;
    static constexpr float kLeaveSeconds = 0.5f;
    static constexpr const char* kInvitationInputPath = "user4/invitationInput/";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<InvitationInputScene> create();
    bool init() override;

    // The GS1 modulus-10 check digit of the digits (weights 3, 1, 3, ... from the rightmost);
    // -1 when the text holds anything but digits or nothing.
    static int checkDigit(const std::string& digits);
    // True when the last digit is the check digit of the digits before it.
    static bool hasValidCheckDigit(const std::string& code);

    void btnDecisionCallback(engine::Ref* sender);
    void btnSkipCallback(engine::Ref* sender);
    void successInvitation(TransferDataModel* model);
    void failInvitation();

    void editBoxReturn(engine::EditBox* box) override;
    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;

    engine::EditBox* codeBox() const { return codeBox_.get(); }
    engine::MenuItem* decisionButton() const { return decisionButton_.get(); }
    engine::MenuItem* skipButton() const { return skipButton_.get(); }

private:
    void layout(bool landscape);
    void showDialog(const std::string& messageKey, std::function<void()> closed = {});
    void leaveForTutorial(float delay);
    static void openTutorial();

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> picture_;
    engine::RefPtr<engine::Label> hint_;
    engine::RefPtr<engine::EditBox> codeBox_;
    engine::RefPtr<engine::MenuItem> decisionButton_;
    engine::RefPtr<engine::MenuItem> skipButton_;
    engine::RefPtr<engine::Menu> menu_;
    bool sending_ = false;
    bool leaving_ = false;
};
