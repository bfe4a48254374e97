#pragma once
// Switching the menus below a node on or off, the way dialogs and overlays make themselves modal.
//
// The plain walk visits every child: an engine menu of the plain kind is switched and not
// descended into; any other child with children is visited the same way. Scroll-list menus are
// not of the plain kind, so rows of scroll lists keep their state. Menus of the header bar (whose
// parent is tagged 999999) keep their turned-only buttons (tags 99999 and 88888) off in portrait.
//
// The full walk switches every menu, scroll-list menus included (the busy indicator uses it).

namespace engine {
class Node;
}

class LayerUtill {
public:
    static constexpr int kHeaderMenuParentTag = 999999;
    static constexpr int kLandscapeOnlyItemTag = 99999;
    static constexpr int kLandscapeOnlyItemTag2 = 88888;
    static constexpr int kPortraitOffMenuZ = 70;

    static void setEnableChildLayers(engine::Node* node, bool enable);
    static void setEnableAllMenus(engine::Node* node, bool enable);
};
