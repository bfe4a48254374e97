#pragma once
// The present of the day after a login: shown once, applied to the user model as it opens (the
// server has granted it already), then on to the last rankings or the main screen.

#include "app/AndroidLayer.h"

#include <string>
#include <vector>

namespace engine {
class Dictionary;
class Label;
class Menu;
class MenuItem;
class Node;
class Sprite;
} // namespace engine

class LoginBonusScene : public AndroidLayer {
public:
    static constexpr int kPresentPearl = 1;
    static constexpr int kPresentMilk = 2;
    static constexpr int kPearlCap = 99999;
    static constexpr int kReserveCap = 999;

    static engine::RefPtr<engine::Scene> scene(const engine::Dictionary* bonus);
    static engine::RefPtr<LoginBonusScene> create(const engine::Dictionary* bonus);
    bool initWithBonus(const engine::Dictionary* bonus);

    // Adds the present to the user model within the caps the server keeps (pearls up to
    // 99999; milk up to 5, then the reserve up to 999).
    static void applyPresent(int presentType, int quantity);
    // The next present's text, or empty when there is none ("next_login_cnt" negative).
    static std::string nextPresentText(const engine::Dictionary* bonus);
    // The format's "%d" / "%s" (and "%@") filled in order with the values, "%%" as "%"; a
    // placeholder without a value is left out, so no table text can misread the arguments.
    static std::string fillInOrder(const std::string& format, const std::vector<std::string>& values);

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;
    void btnOkCallback(engine::Ref* sender);

    engine::MenuItem* okButton() const { return okButton_.get(); }
    engine::Label* nextLabel() const { return next_.get(); }
    engine::Label* quantityLabel() const { return quantity_.get(); }

private:
    void layout(bool landscape);
    static void goOn();

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> loginLabel_;
    engine::RefPtr<engine::Sprite> dayLabel_;
    engine::RefPtr<engine::Label> day_;
    engine::RefPtr<engine::Sprite> ribbon_;
    engine::RefPtr<engine::Sprite> presentLabel_;
    engine::RefPtr<engine::Sprite> icon_;
    engine::RefPtr<engine::Label> quantity_;
    engine::RefPtr<engine::Label> next_;
    engine::RefPtr<engine::MenuItem> okButton_;
    engine::RefPtr<engine::Menu> menu_;
    bool leaving_ = false;
};
