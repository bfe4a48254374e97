/*
 * Lays rectangles out in a padded atlas, describes the result as a property list, and saves text
 * or bytes to disk. packFrames comes first, because sheetPropertyList prints the positions and
 * atlas size it fills in. The two file writers share one pattern: create the parent folders,
 * replace the file, and report whether the bytes went out.
 */
#include "tools/assetgen/Writers.h"

#include <algorithm>
#include <fstream>
#include <numeric>

namespace tk::assetgen {

AtlasLayout packFrames(const std::vector<PackedFrame>& frames, int padding) {
    AtlasLayout layout;
    long area = 0;
    int widest = 0;
    // The padded area sets the atlas width and the widest frame its lower bound, with padding
    // counted on both sides so that this frame still fits on an empty shelf.
    for (const PackedFrame& frame : frames) {
        area += long(frame.width + padding) * (frame.height + padding);
        widest = std::max(widest, frame.width + 2 * padding);
    }
    layout.width = 256;
    // A quarter is added for space the shelves waste: a padded area of 60000 asks for 75000, more
    // than 256 * 256 = 65536, so the width becomes 512.
    while (layout.width < widest || long(layout.width) * layout.width < area * 5 / 4) {
        layout.width *= 2;
    }
    // Tallest first keeps the shelves tight.
    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    // Only indices are sorted, so layout.frames keeps the caller's order and writeSheet can pair
    // picture i with frame i. Being stable, the sort gives equal heights the same places on each
    // run.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return frames[a].height > frames[b].height; });
    layout.frames = frames;
    int x = padding, y = padding, shelfHeight = 0;
    for (std::size_t index : order) {
        PackedFrame& frame = layout.frames[index];
        if (x + frame.width + padding > layout.width) {
            x = padding;
            y += shelfHeight + padding;
            shelfHeight = 0;
        }
        frame.x = x;
        frame.y = y;
        x += frame.width + padding;
        shelfHeight = std::max(shelfHeight, frame.height);
    }
    // Height grows apart from width, so the atlas need not be square. With no frames it is 256 by
    // 64.
    int used = y + shelfHeight + padding;
    layout.height = 64;
    while (layout.height < used) {
        layout.height *= 2;
    }
    return layout;
}

std::string sheetPropertyList(const AtlasLayout& layout, const std::string& textureFile) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const PackedFrame& frame : layout.frames) {
        // Frames are neither trimmed nor turned, so this one size serves as frame, source
        // rectangle and source size.
        std::string size = "{" + std::to_string(frame.width) + "," + std::to_string(frame.height) + "}";
        text += "        <key>" + frame.name + "</key>\n        <dict>\n";
        text += "            <key>frame</key>\n            <string>{{" + std::to_string(frame.x) + "," +
                std::to_string(frame.y) + "}," + size + "}</string>\n";
        text += "            <key>offset</key>\n            <string>{0,0}</string>\n";
        text += "            <key>rotated</key>\n            <false/>\n";
        text += "            <key>sourceColorRect</key>\n            <string>{{0,0}," + size + "}</string>\n";
        text += "            <key>sourceSize</key>\n            <string>" + size + "</string>\n";
        text += "        </dict>\n";
    }
    text += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    text += "        <key>format</key>\n        <integer>2</integer>\n";
    text += "        <key>realTextureFileName</key>\n        <string>" + textureFile + "</string>\n";
    text += "        <key>size</key>\n        <string>{" + std::to_string(layout.width) + "," +
            std::to_string(layout.height) + "}</string>\n";
    text += "        <key>textureFileName</key>\n        <string>" + textureFile + "</string>\n";
    text += "    </dict>\n</dict>\n</plist>\n";
    return text;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    if (!makeParentFolders(path)) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing pushes buffered bytes out before the result is read, so a failed open or write
    // returns false.
    return bool(out.flush());
}

bool writeBinaryFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (!makeParentFolders(path)) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

} // namespace tk::assetgen
