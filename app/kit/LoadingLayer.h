#pragma once
// The busy indicator shown while a server request runs: a dimming layer with a two-picture icon
// near the bottom of the window. One shared instance lives for the whole process and moves to
// whichever scene is running when it is shown. Showing it for a node switches off every menu
// below that node (scroll-list menus included); hiding switches them back.

#include "engine/scene/LayerColor.h"

#include <vector>

namespace engine {
class Action;
class Menu;
class Node;
class Sprite;
class SpriteFrame;
} // namespace engine

class LoadingLayer : public engine::LayerColor {
public:
    static constexpr float kFrameSeconds = 0.2f;
    static constexpr float kPortraitIconDrop = 380;
    static constexpr float kLandscapeIconDrop = 220;
    // Above every dialog of the game.
    static constexpr int kZOrder = 100000000;

    static LoadingLayer* getInstance();
    // Drops the shared instance (tests; the game keeps it for ever).
    static void destroyInstance();

    static void showLoading(engine::Node* node, bool animate = true);
    static void showLoading(const std::vector<engine::Menu*>& menus, bool animate = true);
    static void hideLoading(engine::Node* node, bool enable);
    static void hideLoading(const std::vector<engine::Menu*>& menus);

    static void showLoadingLayer(bool animate);
    static void hideLoadingLayer();
    // The indicator is on a scene.
    static bool isShowing();
    static void pauseAnimation();
    static void resumeAnimation();
    // Takes the window size and re-places the icon when shown on a window of another size.
    static void changeLayout();

    engine::Sprite* getIcon() const { return icon_.get(); }
    bool isAnimating() const;

protected:
    LoadingLayer() = default;
    bool initLoading();
    void placeIcon();
    void startAnimation();
    void stopAnimation();

    engine::RefPtr<engine::Sprite> icon_;
    engine::RefPtr<engine::Action> iconAnimation_;
    engine::RefPtr<engine::SpriteFrame> firstFrame_;
};
