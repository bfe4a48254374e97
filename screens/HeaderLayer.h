#pragma once
// The strip at the top of the main, item-selection, result and versus screens: the milk as up to
// five icons, the time to the next milk (or the reserve count), the pearls, the level and the
// experience bar. The milk bar opens the exchange, the pearl bar the shop. The header follows the
// user model through notifications and plays the milk animations: a milk flying off when a play
// starts, milk falling in when it recovers, the experience bar filling after a result.
//
// Every number is drawn within its range: milk 0 to 5, the reserve 0 to 999, pearls 0 to 99999,
// the experience 0 to 100 percent, the level 0 to 999, the time to the next milk never negative.

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

#include <string>
#include <vector>

namespace engine {
class Label;
class Menu;
class MenuItem;
class Scene;
class Sprite;
} // namespace engine

class HeaderLayer : public engine::Layer {
public:
    enum Layout { kPortrait = 1, kLandscape = 2, kWideLandscape = 3 };

    static constexpr const char* kNoticeRefreshPearl = "HeaderLayer::refreshPearl";
    static constexpr const char* kNoticeRefreshMilk = "HeaderLayer::refreshMilk";
    static constexpr const char* kNoticeRefreshReserveMilk = "HeaderLayer::refreshReserveMilk";
    static constexpr const char* kNoticeReflectTimer = "HeaderLayer::reflectTimer";
    static constexpr const char* kNoticeReflectMilk = "HeaderLayer::reflectMilk";
    static constexpr const char* kNoticeRefreshRankExp = "HeaderLayer::refreshRankExp";
    // Posted by a screen that starts a play without holding the header's class: the object is a
    // dictionary with "x" and "y" (the point the milk flies to) and "scene" (the play to show).
    static constexpr const char* kNoticeConsumeMilk = "HeaderLayer::consumeMilk";
    // The header's own tag: the menu walk keeps its landscape-only buttons off in portrait.
    static constexpr int kHeaderTag = 999999;
    static constexpr int kMilkZ = 998;
    static constexpr float kMilkScale = 0.5f;
    static constexpr int kMaxReserveShown = 999;
    static constexpr int kMaxPearlShown = 99999;
    static constexpr int kMaxLevelShown = 999;
    static constexpr float kFlySeconds = 1.0f;
    static constexpr float kPlayDelaySeconds = 0.8f;

    static engine::RefPtr<HeaderLayer> create();
    bool init() override;
    ~HeaderLayer() override;
    // On the stage the header lays itself out for the window and slides in; it follows turns.
    void onEnter() override;

    // Observers of the notifications.
    void refreshPearl();
    void refreshMilk();
    void refreshReserveMilk();
    void reflectTimer();
    void reflectMilk();
    void refreshRankExp();

    // The start of a play: one milk (the reserve first) flies to the point; then the play scene
    // replaces the running one.
    void consumeMilk(engine::Vec2 point, engine::RefPtr<engine::Scene> playScene);
    void consumePearl(int pearls);
    void recoveryFullMilk();
    void putMilk(int slot);
    void popMilk();
    engine::Vec2 flexMilkPointMake(int slot) const;

    void refreshExpLabel();
    void refreshLevelLabel();
    void levelUpExpLabel();
    void setNormalExpBorder();
    void setHilightExpBorder();
    void didLevelupAnimation();
    void updateTimerLabel();

    void setEnableButtons(bool enable);
    void setEnable(bool enable);
    void setMenuEnable(engine::Node* node, bool enable);

    void setPortraitLayout();
    void setLandscapeLayout();
    void setLandscapeLayoutWide();
    // Lays the header out for the window (wide when it is 1136 across) and slides it in.
    void initAnimation(bool landscape);
    void initAnimationWide(bool landscape);
    void releaseAnimation(bool landscape);

    void btnMilkCallback(engine::Ref* sender);
    void btnShopCallback(engine::Ref* sender);

    int getLayout() const { return layout_; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getMilkIcons() const { return milkIcons_; }
    engine::Label* getTimerLabel() const { return timerLabel_.get(); }
    engine::Label* getPearlLabel() const { return pearlLabel_.get(); }
    engine::Label* getLevelLabel() const { return levelLabel_.get(); }
    engine::Label* getExpLabel() const { return expLabel_.get(); }
    engine::Sprite* getExpFill() const { return expFill_.get(); }
    engine::MenuItem* getMilkButton() const { return milkButton_.get(); }
    engine::MenuItem* getPearlButton() const { return pearlButton_.get(); }
    // The slots that icons fell into since the header was made, in order (tests and pictures).
    const std::vector<int>& getPutSlots() const { return putSlots_; }

private:
    void applyLayout(int layout);
    void layoutForWindow();
    void slide(bool in, bool landscape, float seconds);
    engine::RefPtr<engine::Sprite> makeMilkIcon();
    void fillMilkSlots(bool animate);
    void startPlayAfterFlight(engine::RefPtr<engine::Scene> playScene, engine::Vec2 point);
    void consumeMilkNotice(engine::Ref* object);
    std::vector<engine::Node*> slidingParts() const;

    int layout_ = kPortrait;
    int reserveMilk_ = 0;
    int level_ = 0;
    int exp_ = 0;
    std::vector<engine::RefPtr<engine::Sprite>> milkIcons_;
    std::vector<int> putSlots_;
    engine::RefPtr<engine::Label> timerLabel_;
    engine::RefPtr<engine::Label> pearlLabel_;
    engine::RefPtr<engine::Label> levelLabel_;
    engine::RefPtr<engine::Label> expLabel_;
    engine::RefPtr<engine::Sprite> expBack_;
    engine::RefPtr<engine::Sprite> expFill_;
    engine::RefPtr<engine::Sprite> expFrame_;
    engine::RefPtr<engine::Menu> milkMenu_;
    engine::RefPtr<engine::Menu> pearlMenu_;
    engine::RefPtr<engine::MenuItem> milkButton_;
    engine::RefPtr<engine::MenuItem> pearlButton_;
};
