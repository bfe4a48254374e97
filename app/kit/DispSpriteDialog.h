#pragma once
// The picture dialog: a wide panel that pops in over the screen (no dimming) with a message, a
// main picture, Yes and No buttons (tags 0 and 1) and a close button (tag -1). Yes and No call one
// handler with the button as sender; the close button calls its own handler, then the dialog
// shrinks away and removes itself.

#include "app/kit/Selector.h"
#include "engine/scene/Layer.h"

#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class RenderTexture;
class Sprite;
} // namespace engine

class DispSpriteDialog : public engine::Layer {
public:
    static constexpr int kYesTag = 0;
    static constexpr int kNoTag = 1;
    static constexpr int kCloseTag = -1;
    static constexpr float kDefaultFontSize = 27;

    static engine::RefPtr<DispSpriteDialog> create(engine::Ref* target, SenderHandler yesNoHandler,
                                                   SenderHandler closeHandler);
    template <typename T, typename YesNoOwner, typename CloseOwner>
    static engine::RefPtr<DispSpriteDialog> create(T* target, void (YesNoOwner::*yesNoSelector)(engine::Ref*),
                                                   void (CloseOwner::*closeSelector)(engine::Ref*)) {
        return create(target, makeSelector(target, yesNoSelector), makeSelector(target, closeSelector));
    }

    // A font size of -1 takes the default.
    void setMessage(const std::string& text, float fontSize = -1);
    // Centred on the panel, or at the point of the panel.
    void setMainImage(engine::Sprite* sprite);
    void setMainImage(engine::Sprite* sprite, engine::Vec2 point);
    // 0 Yes, 1 No, 2 close.
    void setVisibleButton(int index, bool visible);
    void setYesButtonTexture(const std::string& normal, const std::string& selected);
    void setNoButtonTexture(const std::string& normal, const std::string& selected);
    // Every menu below the node except the dialog's own.
    void setEnabledMenus(engine::Node* node, bool enable);
    // Disables the menu, shrinks and fades away, then removes the dialog.
    void exitDialog();
    // Removes the dialog at once.
    void closeDialog();

    engine::Sprite* getPanel() const { return panel_.get(); }
    engine::Label* getMessageLabel() const { return message_.get(); }
    engine::Menu* getMenu() const { return menu_.get(); }
    engine::MenuItem* getYesItem() const { return yesItem_.get(); }
    engine::MenuItem* getNoItem() const { return noItem_.get(); }
    engine::MenuItem* getCloseItem() const { return closeItem_.get(); }
    engine::Sprite* getMainImage() const { return mainImage_.get(); }

    void cleanup() override;
    ~DispSpriteDialog() override;

protected:
    DispSpriteDialog() = default;
    bool initDialog(engine::Ref* target, SenderHandler yesNoHandler, SenderHandler closeHandler);
    void relayout();
    void answerTapped(engine::Ref* sender);
    void closeTapped(engine::Ref* sender);
    engine::RefPtr<engine::MenuItem> makeItem(const std::string& normal, const std::string& selected, int tag,
                                              SenderHandler handler);

    engine::RefPtr<engine::Label> message_;
    engine::RefPtr<engine::RenderTexture> messageStroke_;
    engine::RefPtr<engine::Ref> target_;
    engine::RefPtr<engine::Sprite> mainImage_;
    engine::RefPtr<engine::Sprite> panel_;
    engine::RefPtr<engine::MenuItem> yesItem_;
    engine::RefPtr<engine::MenuItem> noItem_;
    engine::RefPtr<engine::MenuItem> closeItem_;
    engine::RefPtr<engine::Menu> menu_;
    SenderHandler yesNoHandler_;
    SenderHandler closeHandler_;
    bool closing_ = false;
};
