#pragma once
// Small pieces the login and hub screens share: pictures in the player's language, buttons with
// the tap sound, the one-button message a screen shows over itself, and the pulse of the big
// buttons.

#include "app/kit/Selector.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {
class Menu;
class MenuItem;
class Node;
class Sprite;
} // namespace engine
class MenuItemSpriteWithTapSE;

namespace ScreenParts {

// A picture kept to a square box whatever size it takes later (a downloaded photo replaces its
// placeholder at the photo's own size). The node is the box, centred on its position.
class FittedPicture : public engine::Node {
public:
    static engine::RefPtr<FittedPicture> create(engine::RefPtr<engine::Node> picture, float side);
    void visit(engine::Renderer& renderer, const engine::Transform& parentTransform) override;
    // Scales the picture to the box (also done before every draw).
    void fit();
    engine::Node* getPicture() const { return picture_.get(); }

private:
    engine::RefPtr<engine::Node> picture_;
    float side_ = 0;
};

// A picture by file name, in the player's language when the game has a variant for it.
engine::RefPtr<engine::Sprite> localeSprite(const std::string& file);
// A button of two pictures (the pressed one darkened when the same file is given twice or the
// pressed file is empty), with the tap sound; press-zoom for the big ones.
engine::RefPtr<engine::MenuItem> button(const std::string& normal, const std::string& pressed,
                                        SenderHandler handler, bool pressZoom = false);
// A menu of one item, placed at the origin of its parent.
engine::RefPtr<engine::Menu> menuOf(engine::RefPtr<engine::MenuItem> item);

// Shows the localized message over the screen with its menus off; either button closes it, turns
// the menus back on and then calls closed. A dialog of the same tag already shown goes first.
void showMessage(engine::Node* screen, const std::string& messageKey, int tag, int zOrder,
                 std::function<void()> closed = {});
// The same with a text that is already the message.
void showText(engine::Node* screen, const std::string& text, int tag, int zOrder,
              std::function<void()> closed = {});

// The big buttons' pulse: to 0.95 and back to 0.9, 0.4 s each, eased, for ever.
constexpr int kPulseActionTag = 4711;
void startPulse(engine::Node* node);
void stopPulse(engine::Node* node);

// " ～ 12/28": the last day of a period. The wave is the full-width tilde (U+FF5E), which every
// face draws as a wave; the wave dash (U+301C) comes out mirrored ("∽") in the fallback face.
// Nothing for an unknown day.
std::string untilText(const std::string& monthDay);

// A text with "%s" filled (the localized messages carry one).
std::string formatOne(const std::string& format, const std::string& value);

} // namespace ScreenParts
