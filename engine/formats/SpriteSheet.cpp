/*
 * Converts a parsed property list into a list of atlas frames, whichever of four key layouts the
 * file uses. readSpriteSheet finds the layout number and the texture name, then passes each frame
 * entry to the reader for its layout, and these fill the same SpriteSheetFrame through small typed
 * lookups. The common checks run after that, so a frame with an unusable rectangle is left out
 * with a warning while the rest of the sheet is still read.
 */
#include "engine/formats/SpriteSheet.h"

#include "engine/base/Log.h"
#include "engine/formats/PropertyList.h"

namespace engine::formats {

namespace {

float number(const Dictionary& dictionary, const std::string& key) {
    return static_cast<float>(textToDouble(dictionary.valueForKey(key)));
}

bool flag(const Dictionary& dictionary, const std::string& key) {
    return textToBool(dictionary.valueForKey(key));
}

// The parser's result can be ignored here, and in the two lookups below, because it sets the value
// to zero when the text is incomplete.
Vec2 pointAt(const Dictionary& dictionary, const std::string& key) {
    Vec2 point;
    parsePointText(dictionary.valueForKey(key), point);
    return point;
}

Size sizeAt(const Dictionary& dictionary, const std::string& key) {
    Size size;
    parseSizeText(dictionary.valueForKey(key), size);
    return size;
}

Rect rectAt(const Dictionary& dictionary, const std::string& key) {
    Rect rect;
    parseRectText(dictionary.valueForKey(key), rect);
    return rect;
}

// Format 0: plain numbers.
void readFormat0(const Dictionary& entry, SpriteSheetFrame& frame) {
    frame.rect =
        Rect(number(entry, "x"), number(entry, "y"), number(entry, "width"), number(entry, "height"));
    frame.offset = Vec2(number(entry, "offsetX"), number(entry, "offsetY"));
    frame.originalSize = Size(number(entry, "originalWidth"), number(entry, "originalHeight"));
}

// Formats 1 and 2: geometry text; format 2 adds rotation.
void readFormat12(const Dictionary& entry, int format, SpriteSheetFrame& frame) {
    frame.rect = rectAt(entry, "frame");
    frame.rotated = format == 2 && flag(entry, "rotated");
    // Has to be read before the offset, which may be computed from it. An explicit "offset" wins
    // over one derived from "sourceColorRect".
    frame.originalSize = sizeAt(entry, "sourceSize");
    if (entry.hasKey("offset")) {
        frame.offset = pointAt(entry, "offset");
    } else if (entry.hasKey("sourceColorRect")) {
        frame.offset = offsetFromSourceColorRect(rectAt(entry, "sourceColorRect"), frame.originalSize);
    }
}

void readFormat3(const Dictionary& entry, SpriteSheetFrame& frame) {
    Rect textureRect = rectAt(entry, "textureRect");
    // When present, "spriteSize" replaces the size in "textureRect", which then supplies only the
    // position.
    Size spriteSize = entry.hasKey("spriteSize") ? sizeAt(entry, "spriteSize") : textureRect.size;
    frame.rect = Rect(textureRect.origin, spriteSize);
    frame.rotated = flag(entry, "textureRotated");
    frame.offset = pointAt(entry, "spriteOffset");
    frame.originalSize = sizeAt(entry, "spriteSourceSize");
    if (const Array* aliases = entry.get<Array>("aliases")) {
        for (const RefPtr<Ref>& alias : *aliases) {
            // Entries that are not strings, or are empty, are passed over without a warning.
            if (const String* name = refCast<String>(alias.get()); name && !name->text().empty()) {
                frame.aliases.push_back(name->text());
            }
        }
    }
}

} // namespace

// Subtracts the centres and flips y. A 30 x 40 rectangle at (10, 20) in a 100 x 100 original gives
// x = 10 + 15 - 50 = -25 and y = 50 - (20 + 20) = 10: left of the centre and above it.
Vec2 offsetFromSourceColorRect(const Rect& sourceColorRect, const Size& sourceSize) {
    return Vec2(sourceColorRect.origin.x + sourceColorRect.size.width / 2 - sourceSize.width / 2,
                sourceSize.height / 2 - (sourceColorRect.origin.y + sourceColorRect.size.height / 2));
}

bool readSpriteSheet(const Dictionary& root, SpriteSheet& sheet, std::string& error) {
    // Clears frames and warnings from an earlier read. After a false return the sheet may still
    // hold metadata read before the failure.
    sheet = SpriteSheet{};
    const Dictionary* frames = root.get<Dictionary>("frames");
    if (!frames) {
        error = "no frames dictionary";
        return false;
    }
    bool hasFormat = false;
    if (const Dictionary* metadata = root.get<Dictionary>("metadata")) {
        hasFormat = metadata->hasKey("format");
        sheet.format = textToInt(metadata->valueForKey("format"));
        // The names are tried in order, "realTextureFileName" first, and a later one is used only
        // while the name is still empty.
        sheet.textureFileName = metadata->valueForKey("realTextureFileName");
        if (sheet.textureFileName.empty()) {
            sheet.textureFileName = metadata->valueForKey("textureFileName");
        }
        parseSizeText(metadata->valueForKey("size"), sheet.textureSize);
        if (sheet.textureFileName.empty()) {
            // Some tools write the texture under "target".
            if (const Dictionary* target = metadata->get<Dictionary>("target")) {
                sheet.textureFileName = target->valueForKey("textureFileName");
            }
        }
    }
    if (sheet.format < 0 || sheet.format > 3) {
        error = formatText("unknown sprite sheet format %d", sheet.format);
        return false;
    }
    for (const auto& [name, value] : *frames) {
        const Dictionary* entry = refCast<Dictionary>(value.get());
        if (!entry) {
            sheet.warnings.push_back("frame " + name + " is not a dictionary");
            continue;
        }
        SpriteSheetFrame frame;
        frame.name = name;
        // A sheet without metadata is read by the keys its frames carry.
        int format = sheet.format;
        // Decided for each frame separately, so sheet.format does not show which layout was
        // chosen. A frame with neither key is read as format 0.
        if (!hasFormat) {
            format = entry->hasKey("textureRect") ? 3 : entry->hasKey("frame") ? 2 : 0;
        }
        switch (format) {
        case 0:
            readFormat0(*entry, frame);
            break;
        case 1:
        case 2:
            readFormat12(*entry, format, frame);
            break;
        case 3:
            readFormat3(*entry, frame);
            break;
        }
        if (frame.rect.size.width <= 0 || frame.rect.size.height <= 0 || frame.rect.origin.x < 0 ||
            frame.rect.origin.y < 0) {
            sheet.warnings.push_back("frame " + name + " has no usable rectangle");
            continue;
        }
        // A trimmed frame without a source size is shown at its trimmed size.
        if (frame.originalSize.width <= 0 || frame.originalSize.height <= 0) {
            frame.originalSize = frame.rect.size;
        }
        sheet.frames.push_back(std::move(frame));
    }
    return true;
}

} // namespace engine::formats
