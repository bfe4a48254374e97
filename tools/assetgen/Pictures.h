#pragma once
// Draws the placeholder picture for an asset name: the name says what it shows (a block and its
// frame, a button with its label and state, a background, a bar, an icon...), so that a screen
// built from the pack reads well.

#include "tools/assetgen/Canvas.h"

#include <string>

namespace tk::assetgen {

struct Fonts {
    FontSet regular;
    FontSet bold;
};

// The picture for `name` (a .png name) at the given size. `language` is "" for the plain picture,
// otherwise the language folder of a localized variant, which carries a small language tag.
Canvas drawPicture(const std::string& name, int width, int height, const std::string& language, Fonts& fonts);

// The label a text-bearing picture shows, taken from its name ("Button_PlayAgain.png" ->
// "Play Again").
std::string labelFromName(const std::string& name);

// Whether a picture is the pressed ("on") variant of another ("Button_Playon.png"), as opposed to
// a name whose last word ends in "on" ("Button_SettingInformation.png").
bool isPressedPictureName(const std::string& name);

// The seven block colours, by block type 0..6.
Rgba blockColor(int type);

} // namespace tk::assetgen
