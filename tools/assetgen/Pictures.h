#pragma once
// Draws a picture of the pack from its manifest entry: its kind says what it is (a block, a
// button, a title, a background...), its look words how it looks, and `text` is the words it
// shows, already in the variant's language ("" for none). Every picture draws from one small
// palette and a few shared shapes, so the screens look like one game.

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"

#include <string>

namespace tk::assetgen {

// The picture of an entry. Without text the same picture is drawn with its words left out (they
// are still recorded in the canvas's drawnText()), to compare against.
Canvas drawPicture(const ImageEntry& image, const std::string& text, Fonts& fonts, bool withText = true);

// The seven block colours, by block type 0..6.
Rgba blockColor(int type);

} // namespace tk::assetgen
