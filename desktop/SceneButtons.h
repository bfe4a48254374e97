#pragma once
// What a player could press on the screen: the enabled, visible menu items of the running scene
// whose centre lies inside the window, each with the point to touch in whole frame pixels. While a
// dialog of the game is open its buttons are marked with it. The "leave the game" button of the
// back key's exit dialog is left out: a run that presses it ends.

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace engine {
class MenuItem;
}

namespace tk::desktop {

struct SceneButton {
    // The button's place in the scene graph (the screen's class, the item's class and the child
    // indices down to it): a list's row scrolled elsewhere is the same button.
    std::string key;
    engine::Vec2 point;
    engine::MenuItem* item = nullptr;
    // The dialog the button belongs to (null: none).
    engine::Node* dialog = nullptr;
};

// The buttons of the scene, in the scene graph's order; `topDialog` is the last dialog met (null
// when none is open).
std::vector<SceneButton> sceneButtons(engine::Node* scene, engine::Node*& topDialog);

// The class name of a node, demangled ("VsStatusScene").
const std::string& typeName(const engine::Node& node);
// The screen a scene shows: the class of its first child that is the game's own.
std::string screenClass(engine::Node* scene);
// The game's dialogs (yes/no and one-button dialogs, the pause menu, offers) all carry the word.
bool isDialog(const engine::Node& node);

} // namespace tk::desktop
