#pragma once
// The settings button in a corner of the meta screens. A tap opens a fan of shortcuts over the
// dimmed screen: messages (with the unread count), home, invitations, information, and, where the
// device has no back key, return. The owning screen adds the layer to itself, keeps it as its
// option layer (so the menu key opens it) and places it; closed, the layer is 125 x 125 points
// with the button in the middle.
//
// The panel pops open and shrinks shut in 0.28 s; taps on the shortcuts are ignored while it
// moves, and any touch that ends on the open menu outside a shortcut closes it. The shortcuts lead
// to the named routes "messages", "main", "invitations" and "information"; a route that no screen
// registered yet is logged and the menu simply closes.

#include "app/AndroidLayer.h"
#include "app/kit/BadgeSprite.h"
#include "app/kit/Selector.h"
#include "engine/base/Value.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include <functional>

class TransferDataModel;

class OptionLayer : public engine::Layer, public OptionMenuLayer {
public:
    static constexpr float kClosedSize = 125;
    static constexpr float kAnimationSeconds = 0.28f;
    static constexpr float kOpenSwellSeconds = 0.2f;
    static constexpr float kCloseSwellSeconds = 0.08f;
    static constexpr float kOverScale = 1.05f;
    static constexpr float kOpenStartScale = 0.2f;
    // How long a shortcut waits for the owner's slide-out before it leaves.
    static constexpr float kLeaveDelaySeconds = 0.7f;
    static constexpr std::uint8_t kDimOpacity = 125;
    static constexpr int kDimZ = 0;
    static constexpr int kPanelZ = 10;
    static constexpr int kStartMenuZ = 20;
    static constexpr int kFailureDialogZ = 99999;
    static constexpr const char* kMessageListPath = "shop4/get_message_list/";
    static constexpr const char* kNoticeDidBecomeActive = "applicationDidBecomeActive";
    static const engine::Color3B kModalColor;

    enum class Shortcut { Return, Mail, Home, Invitation, Information };

    static engine::RefPtr<OptionLayer> create();
    bool init() override;
    ~OptionLayer() override;

    // The start button, as the menu key presses it.
    void openMenu() override;
    // Run before a shortcut leaves for another screen (normally the owner's slide-out).
    void setCloseHandller(engine::Ref* target, SenderHandler handler);
    template <typename T, typename Owner>
    void setCloseHandller(T* target, void (Owner::*selector)(engine::Ref*)) {
        setCloseHandller(target, makeSelector(target, selector));
    }
    void setReturnHandller(engine::Ref* target, SenderHandler handler);
    template <typename T, typename Owner>
    void setReturnHandller(T* target, void (Owner::*selector)(engine::Ref*)) {
        setReturnHandller(target, makeSelector(target, selector));
    }
    void setIsCanOpenLayer(bool canOpen) { canOpen_ = canOpen; }
    bool getIsCanOpenLayer() const { return canOpen_; }
    // Greys one shortcut out (125, 125, 125) and disables it.
    void setModalReturnButton();
    void setModalMailButton();
    void setModalHomeButton();
    void setModalInviButton();
    void setModalInfoButton();

    // Slide in and out with the owner; an open menu is closed first.
    void initAnimation();
    void releaseAnimation();
    // The end of closing: the owner's menus back on, the panel gone, the badge on the button.
    void resetOption();
    void closeOption();

    // The message list of the last answered mail shortcut, for the message screen the "messages"
    // route opens (empty on a failed or refused answer).
    static engine::Array* getLastMessageList();

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    bool isOpen() const { return open_; }
    bool isAnimating() const { return animating_; }
    float getPanelScale() const { return panelScale_; }
    engine::MenuItem* getStartButton() const { return startButton_.get(); }
    // Empty for the return shortcut on a platform with a back key.
    engine::MenuItem* getShortcut(Shortcut shortcut) const;
    BadgeSprite* getBadge() const { return badge_.get(); }
    engine::Sprite* getPanel() const { return panel_.get(); }
    engine::LayerColor* getDimLayer() const { return dimLayer_.get(); }

    // Handlers of the buttons.
    void btnStartCallback(engine::Ref* sender);
    void btnMailCallback(engine::Ref* sender);
    void btnHomeCallback(engine::Ref* sender);
    void btnInvitationCallback(engine::Ref* sender);
    void btnInformationCallback(engine::Ref* sender);
    void btnReturnCallback(engine::Ref* sender);
    void successMessageList(TransferDataModel* model);
    void failMessageList();

private:
    enum class Motion { None, Opening, Closing };

    void buildShortcuts();
    void refreshBadge();
    void placeBadgeOnButton();
    void placeBadgeOnPanel();
    void followWindow();
    void finishOpening();
    void setModal(engine::MenuItem* item);
    // The owner's part of leaving: the closing cut short, the owner's menus back on.
    void settleBeforeLeaving();
    // Pushes a screen reached through a route, as the information and invitation shortcuts do.
    void pushRoute(const char* route, const char* analyticsLabel);
    engine::Node* owner() const { return getParent(); }

    engine::RefPtr<engine::LayerColor> dimLayer_;
    engine::RefPtr<engine::Sprite> panel_;
    engine::RefPtr<engine::Menu> startMenu_;
    engine::RefPtr<engine::MenuItem> startButton_;
    engine::RefPtr<engine::Menu> shortcutMenu_;
    engine::RefPtr<engine::MenuItem> returnItem_;
    engine::RefPtr<engine::MenuItem> mailItem_;
    engine::RefPtr<engine::MenuItem> homeItem_;
    engine::RefPtr<engine::MenuItem> invitationItem_;
    engine::RefPtr<engine::MenuItem> informationItem_;
    engine::RefPtr<BadgeSprite> badge_;
    engine::Size windowSize_;
    engine::Vec2 windowCentre_;
    bool landscape_ = false;
    bool android_ = true;
    bool open_ = false;
    bool animating_ = false;
    bool canOpen_ = false;
    Motion motion_ = Motion::None;
    float animationTime_ = 0;
    float panelScale_ = 0;
    // The handlers' targets are the owner or its parts, which outlive the layer: not held.
    SenderHandler closeHandler_;
    SenderHandler returnHandler_;
};
