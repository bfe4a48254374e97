#pragma once
// The one-button message dialog every screen uses, and the base of the two-button one. A dialog
// is a dimming colour layer that the caller adds on top of its screen; on it sits the panel with
// the message (under its outline), the main button and the close button. It pops in with an
// elastic swell and shrinks away when closed, then removes itself.
//
// Modality is made by switching off the menus below, not by touch priorities: setEnable() walks
// a node's menus and leaves them alone while other dialogs of the family are open on it, so the
// menus come back only when the last dialog closes.

#include "app/kit/Selector.h"
#include "engine/scene/LayerColor.h"

#include <functional>
#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class Node;
class RenderTexture;
class Sprite;
} // namespace engine

class SingleButtonDialogScene : public engine::LayerColor {
public:
    static constexpr int kMessageTag = 1000;
    static constexpr int kMessageStrokeTag = 1001;
    static constexpr float kDefaultFontSize = 27;
    static constexpr float kDefaultStrokeSize = 3;

    // Both buttons close the dialog.
    static engine::RefPtr<SingleButtonDialogScene> create(const std::string& message);
    // The main button calls the handler with the button as sender and leaves the dialog open (the
    // handler closes it); the close button closes it, then calls the close handler if one is set.
    // The target is held until the dialog is cleaned up.
    static engine::RefPtr<SingleButtonDialogScene> create(const std::string& message, engine::Ref* target,
                                                          SenderHandler handler);
    template <typename T, typename Owner>
    static engine::RefPtr<SingleButtonDialogScene> create(const std::string& message, T* target,
                                                          void (Owner::*selector)(engine::Ref*)) {
        return create(message, target, makeSelector(target, selector));
    }
    // Both buttons close the dialog. It starts at full size; creating it switches off the running
    // scene's menus when no other dialog is open there, and its buttons switch them on again when
    // it is the last one.
    static engine::RefPtr<SingleButtonDialogScene> createWithModal(const std::string& message);

    // Dialogs of the family initialised and not yet off the stage.
    static int getDisplayCounter();
    // Direct children of the node that are exactly one-button or two-button dialogs.
    static int countShownDialog(engine::Node* node);
    // Switches the plain menus below the node, unless dialogs on it keep them as they are:
    // switching on needs at most one open dialog (the one closing), switching off none.
    static void setEnable(engine::Node* node, bool enable);

    void setCloseButtonTappedHandller(engine::Ref* target, SenderHandler handler);
    template <typename T, typename Owner>
    void setCloseButtonTappedHandller(T* target, void (Owner::*selector)(engine::Ref*)) {
        setCloseButtonTappedHandller(target, makeSelector(target, selector));
    }
    // Runs once the dialog has closed and left the screen, whichever of its buttons closed it.
    void setClosedHandler(std::function<void()> handler) { closedHandler_ = std::move(handler); }
    void setVisibleCloseButton(bool visible);
    void setVisibleButton(bool visible);
    // Whether the dialog's menus take touches.
    virtual void setButtonTouchEnable(bool enable);
    // Builds the main button(s) with the handler (empty: the button closes the dialog).
    virtual void setButton(engine::Ref* target, SenderHandler handler);
    // Rebuilds the message at the size, with an outline of the given thickness.
    void setFontSize(float size, float strokeSize);
    // Close without the shrinking motion.
    void setNotAction(bool notAction) { notAction_ = notAction; }

    void actionShowing();
    // Stops the menus, shrinks and fades away, then hides and removes the dialog.
    void actionClosing();
    // Hides and removes the dialog at once.
    void funcClosing();

    engine::Sprite* getPanel() const { return panel_.get(); }
    engine::Label* getMessageLabel() const;
    const std::string& getMessage() const { return message_; }
    engine::MenuItem* getMainButton() const { return mainButton_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::Menu* getMainMenu() const { return mainMenu_.get(); }
    engine::Menu* getCloseMenu() const { return closeMenu_.get(); }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    ~SingleButtonDialogScene() override;

protected:
    SingleButtonDialogScene() = default;
    bool initDialog(const std::string& message, bool modal, engine::Ref* target, SenderHandler handler);
    // Puts the layer and the panel back on the window after it turned.
    void relayout();
    void mainButtonTapped(engine::Ref* sender);
    void closeButtonTapped(engine::Ref* sender);
    void addMessage(float fontSize, float strokeSize);
    engine::RefPtr<engine::Menu> addMenu(engine::RefPtr<engine::MenuItem> item, engine::Vec2 position);

    engine::Size windowSize_;
    // 1 unless the panel is larger than the window.
    float fitScale_ = 1.0f;
    engine::RefPtr<engine::Sprite> panel_;
    // How far above the panel's centre the message stands (setFontSize keeps it there).
    float messageRise_ = 50;
    engine::RefPtr<engine::Menu> closeMenu_;
    engine::RefPtr<engine::Menu> mainMenu_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::MenuItem> mainButton_;
    engine::RefPtr<engine::Ref> target_;
    SenderHandler mainHandler_;
    engine::RefPtr<engine::Ref> closeTarget_;
    SenderHandler closeHandler_;
    bool hasCloseHandler_ = false;
    bool notAction_ = false;
    bool modal_ = false;
    bool shown_ = false;
    bool closing_ = false;
    std::function<void()> closedHandler_;
    bool counted_ = false;
    std::string message_;
};
