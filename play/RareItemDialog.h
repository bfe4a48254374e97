#pragma once
// The rare item offered for the coming play: its picture and name, what it does, its price and a
// buy button. Buying takes the pearls from the local count at once and marks the offer used (the
// start request then sends it); too few pearls show the short-of-pearls dialog with the way to the
// shop. The close handler runs when the dialog is closed or the item bought.

#include "app/AndroidLayer.h"
#include "app/kit/Selector.h"

namespace engine {
class Label;
class LayerColor;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine

class RareItemDialog : public AndroidLayer {
public:
    static constexpr int kShortPearlDialogTag = 1;
    static constexpr int kShortPearlDialogZ = 100;

    static engine::RefPtr<RareItemDialog> create();
    bool init() override;

    // The target is the screen the dialog sits on, which outlives it; it is not held.
    void setCloseButtonTappedHandller(engine::Ref* target, SenderHandler handler);
    template <typename T, typename Owner>
    void setCloseButtonTappedHandller(T* target, void (Owner::*selector)(engine::Ref*)) {
        setCloseButtonTappedHandller(target, makeSelector(target, selector));
    }

    void useButton_Tapped(engine::Ref* sender);
    void closeButton_Tapped(engine::Ref* sender);

    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    // The item screen below handles the keys.
    void keyBackClicked() override {}
    void keyMenuClicked() override {}

    engine::MenuItem* getUseButton() const { return useButton_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::Label* getDescription() const { return description_.get(); }
    const std::string& getItemPicture() const { return itemPicture_; }

private:
    void layout(bool landscape);
    void setMenusEnabled(bool enabled);
    void shortPearlTapped(engine::Ref* sender);
    void shortPearlClosed(engine::Ref* sender);

    engine::RefPtr<engine::LayerColor> shade_;
    engine::RefPtr<engine::Node> panel_;
    engine::RefPtr<engine::Label> description_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::MenuItem> useButton_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    std::string itemPicture_;
    SenderHandler closeHandler_;
};
