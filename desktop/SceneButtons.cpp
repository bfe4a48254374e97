/*
 * Walks a scene's node tree depth first and lists the menu items a touch could press. The walk
 * carries down the enclosing dialog and the path of child indices, from which each button gets its
 * owner and key. Class names read from run-time type information decide what counts as a dialog
 * and which class names the screen.
 */
#include "desktop/SceneButtons.h"

#include "app/AndroidLayer.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace tk::desktop {

namespace {

bool isEngineType(const std::string& name) {
    return name.rfind("engine::", 0) == 0;
}

} // namespace

const std::string& typeName(const engine::Node& node) {
    static std::unordered_map<std::type_index, std::string> names;
    // The name is worked out once per class. References into an unordered_map survive later
    // insertions, so callers may keep the returned one.
    auto [found, added] = names.try_emplace(std::type_index(typeid(node)));
    if (added) {
        const char* raw = typeid(node).name();
        int status = 0;
        // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                    std::free);
        found->second = status == 0 && name ? std::string(name.get()) : std::string(raw);
    }
    return found->second;
}

bool isDialog(const engine::Node& node) {
    const std::string& name = typeName(node);
    return !isEngineType(name) && name.find("Dialog") != std::string::npos;
}

std::string screenClass(engine::Node* scene) {
    if (!scene) {
        return "(none)";
    }
    // Only direct children are looked at; if all are engine types, the scene's own class is the
    // answer.
    for (const auto& child : scene->getChildren()) {
        const std::string& name = typeName(*child);
        if (!isEngineType(name)) {
            return name;
        }
    }
    return typeName(*scene);
}

std::vector<SceneButton> sceneButtons(engine::Node* scene, engine::Node*& topDialog) {
    std::vector<SceneButton> found;
    topDialog = nullptr;
    const std::string screen = screenClass(scene);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    auto walk = [&](auto& self, engine::Node* node, bool inExitDialog, engine::Node* dialog,
                    const std::string& path) -> void {
        if (!node->isVisible()) {
            return;
        }
        // Once set, the flag holds for the whole subtree.
        inExitDialog = inExitDialog || (node->getTag() == AndroidLayer::kExitDialogTag &&
                                        dynamic_cast<AndroidLayer*>(node->getParent()) != nullptr);
        // dialog is passed by value, so siblings of this node keep the outer one, while topDialog
        // is shared by the whole walk.
        if (isDialog(*node)) {
            dialog = node;
            topDialog = node;
        }
        // The tag counts only inside the exit dialog; other yes/no dialogs keep their yes button.
        if (inExitDialog && dynamic_cast<engine::MenuItem*>(node) &&
            node->getTag() == YesNoDialogScene::kYesTag) {
            return;
        }
        if (auto* menu = dynamic_cast<engine::Menu*>(node); menu && !menu->isEnabled()) {
            return;
        }
        if (auto* item = dynamic_cast<engine::MenuItem*>(node); item && item->isEnabled()) {
            const engine::Size& size = item->getContentSize();
            engine::Vec2 centre = item->convertToWorldSpace({size.width / 2, size.height / 2});
            if (centre.x > 0 && centre.y > 0 && centre.x < window.width && centre.y < window.height) {
                // On a whole pixel, as a recording writes a touch: a replay touches the same point.
                const engine::Vec2 point = view ? view->convertDesignPointToFrame(centre) : centre;
                // The second child of the scene's third child has the path 0.2.1.
                found.push_back({screen + " " + typeName(*item) + " #" + path,
                                 {std::round(point.x), std::round(point.y)},
                                 item,
                                 dialog});
            }
        }
        int index = 0;
        for (const auto& child : node->getChildren()) {
            // Hidden children take an index too, so hiding a sibling leaves the other keys
            // unchanged.
            self(self, child.get(), inExitDialog, dialog, path + "." + std::to_string(index++));
        }
    };
    if (scene) {
        walk(walk, scene, false, nullptr, "0");
    }
    return found;
}

} // namespace tk::desktop
