#pragma once
// Writers of the pack's file formats: sprite sheets (atlas PNG + property list, format 2), bitmap
// fonts (BMFont text + page PNG), particle systems (particle-designer property list) and sounds
// (16-bit PCM WAV).

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"

#include <string>
#include <vector>

namespace tk::assetgen {

struct PackedFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

// Places frames of the given sizes on shelves in an atlas; returns the atlas size.
struct AtlasLayout {
    int width = 0;
    int height = 0;
    std::vector<PackedFrame> frames; // in the order given
};
AtlasLayout packFrames(const std::vector<PackedFrame>& frames, int padding = 2);

// The property list of a sheet (format 2) over the atlas file `textureFile`.
std::string sheetPropertyList(const AtlasLayout& layout, const std::string& textureFile);

// Renders a bitmap font from a TTF file at `size` pixels; writes `fntPath` and its page image
// beside it. The colour scheme is chosen by the font's name. Returns false with `error` set.
bool writeBitmapFont(const std::string& fontFile, const std::string& fntName, int size,
                     const std::string& folder, std::string& error);

// The particle-designer property list for an effect, its look chosen by the name.
std::string particlePropertyList(const std::string& name, const std::string& texture);

// A synthesized tone for a sound name: 22050 Hz mono 16-bit WAV bytes. The kind of sound comes
// from the name (music, voice, effect; combo effects climb with their number), the pitch from the
// sound's place in the manifest, so every sound is told apart by ear.
std::vector<unsigned char> synthesizeSound(const std::string& name, double seconds, int index);

bool writeTextFile(const std::string& path, const std::string& text);
bool writeBinaryFile(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace tk::assetgen
