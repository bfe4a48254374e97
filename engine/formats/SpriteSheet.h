#pragma once
// Sprite sheets as property lists (formats 0 to 3 of the common packing tools): the frames of one
// atlas image with their rectangles, rotation, trim offsets and original sizes.

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

#include <string>
#include <vector>

namespace engine::formats {

struct SpriteSheetFrame {
    std::string name;
    // Rectangle in the atlas in pixels, y down from the top. Its size is the frame's unrotated size;
    // a rotated frame is stored turned 90 degrees clockwise and covers height x width in the atlas.
    Rect rect;
    bool rotated = false;
    // Centre of the trimmed image minus centre of the original, y up.
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

struct SpriteSheet {
    int format = 0;
    std::string textureFileName; // as written in the metadata ("" when absent)
    Size textureSize;            // from the metadata; zero when absent
    std::vector<SpriteSheetFrame> frames;
    // Frames that were skipped, one line each, for the caller to log.
    std::vector<std::string> warnings;
};

// Reads a sheet from a parsed property list. Returns false, with `error` set, when the root has no
// "frames" dictionary or declares a format this reader does not know.
bool readSpriteSheet(const Dictionary& root, SpriteSheet& sheet, std::string& error);

// Offset of a trimmed rectangle (y down) inside an original of the given size, y up.
Vec2 offsetFromSourceColorRect(const Rect& sourceColorRect, const Size& sourceSize);

} // namespace engine::formats
