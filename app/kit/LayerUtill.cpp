/*
 * Walks the tree below a node and sets the enabled state of the menus it finds, with one walk for
 * plain menus and another for every kind. Only the plain walk goes through switchMenu(), which
 * applies the header bar's portrait rules. A null node is ignored.
 */
#include "app/kit/LayerUtill.h"

#include "engine/runtime/Director.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

#include <typeinfo>

using namespace engine;

namespace {

// A square window counts as landscape.
bool isPortrait() {
    const Size window = Director::getInstance()->getWinSize();
    return window.width < window.height;
}

void switchMenu(Menu* menu, bool enable) {
    const Node* parent = menu->getParent();
    if (!parent || parent->getTag() != LayerUtill::kHeaderMenuParentTag) {
        menu->setEnabled(enable);
        return;
    }
    const bool portrait = isPortrait();
    bool landscapeOnly = false;
    for (const RefPtr<Node>& child : menu->getChildren()) {
        auto* item = dynamic_cast<MenuItemSprite*>(child.get());
        if (!item || (item->getTag() != LayerUtill::kLandscapeOnlyItemTag &&
                      item->getTag() != LayerUtill::kLandscapeOnlyItemTag2)) {
            continue;
        }
        landscapeOnly = true;
        // These items are switched one by one, so they stay off in portrait even where their menu
        // is enabled.
        item->setEnabled(portrait ? false : enable);
    }
    // At 640 x 960 with enable true, a header menu at z 70 holding an item tagged 99999 is turned
    // off whole; at another z only that item is off.
    if (landscapeOnly && portrait && menu->getZOrder() == LayerUtill::kPortraitOffMenuZ) {
        menu->setEnabled(false);
    } else {
        menu->setEnabled(enable);
    }
}

void walkPlain(Node* node, bool enable) {
    // Copied: switching a menu never changes the tree, but a child's handler might.
    const std::vector<RefPtr<Node>> children = node->getChildren();
    for (const RefPtr<Node>& child : children) {
        Node& current = *child;
        // The exact type is compared, so a class derived from Menu falls through to the branch
        // below and its children are walked instead.
        if (typeid(current) == typeid(Menu)) {
            switchMenu(static_cast<Menu*>(child.get()), enable);
        } else if (child->getChildrenCount() > 0) {
            walkPlain(child.get(), enable);
        }
    }
}

void walkAll(Node* node, bool enable) {
    // The copy holds a reference to each child, so the loop stays valid if the tree changes during
    // the walk.
    const std::vector<RefPtr<Node>> children = node->getChildren();
    for (const RefPtr<Node>& child : children) {
        if (auto* menu = dynamic_cast<Menu*>(child.get())) {
            menu->setEnabled(enable);
        } else if (child->getChildrenCount() > 0) {
            walkAll(child.get(), enable);
        }
    }
}

} // namespace

void LayerUtill::setEnableChildLayers(Node* node, bool enable) {
    if (node) {
        walkPlain(node, enable);
    }
}

void LayerUtill::setEnableAllMenus(Node* node, bool enable) {
    if (node) {
        walkAll(node, enable);
    }
}
