#pragma once
// A player's versus profile, pushed over the screen whose picture was tapped: the picture, name,
// level, wins, losses, draws, best score and winning streaks, on a board whose colours follow
// the level. The player's own profile leads to the account settings; another player's offers a
// match (the versus status of the running match, or a new one).

#include "app/AndroidLayer.h"

#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class TransferDataModel;

class ProfileScene : public AndroidLayer {
public:
    static constexpr int kDialogTag = 10000;
    static constexpr int kDialogZ = 1000;
    static constexpr int kTierCount = 5;
    static constexpr float kLeaveSeconds = 0.5f;
    static constexpr const char* kVsMusic = "BGM_VsMain.mp3";

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<ProfileScene> create();
    bool init() override;

    // The profile answer ("user4/getProfile/") into the versus model: uid into both the uid and
    // the opponent uid, the name, picture and figures; a missing "vsid" keeps the one already set.
    static void storeProfile(const TransferDataModel* model);
    // Which of the level-coloured boards, streak pictures and streak fonts a level takes (1 to 5).
    static int tierFor(int level);
    // Whether the versus model's profile is the signed-in player's own.
    static bool isOwnProfile();

    void btnEditCallback(engine::Ref* sender);
    void btnMatchCallback(engine::Ref* sender);
    void btnCloseCallback(engine::Ref* sender);
    void successMatchStatus(TransferDataModel* model);
    void failMatchStatus();

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;

    engine::MenuItem* editButton() const { return edit_.get(); }
    engine::MenuItem* matchButton() const { return match_.get(); }
    engine::MenuItem* closeButton() const { return close_.get(); }
    engine::Label* nameLabel() const { return name_.get(); }
    // The figures as shown: level, wins, losses, draws, best score, current and longest streak.
    std::string figureText(int index) const;
    int getTier() const { return tier_; }

private:
    void layout(bool landscape);
    void showFailure();
    void leave();

    int tier_ = 1;
    bool own_ = false;
    bool leaving_ = false;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::Node> picture_;
    engine::RefPtr<engine::Sprite> pictureFrame_;
    engine::RefPtr<engine::Label> name_;
    engine::RefPtr<engine::Label> levelWord_;
    engine::RefPtr<engine::Sprite> record_;
    // Each figure: its word (localized) and its number.
    engine::RefPtr<engine::Label> words_[7];
    engine::RefPtr<engine::Label> numbers_[7];
    engine::RefPtr<engine::Sprite> streakIcons_[2];
    engine::RefPtr<engine::MenuItem> edit_;
    engine::RefPtr<engine::MenuItem> match_;
    engine::RefPtr<engine::MenuItem> close_;
    engine::RefPtr<engine::Menu> menu_;
};
