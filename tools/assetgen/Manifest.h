#pragma once
// The art pack's manifest (assets/manifest): one entry per asset the game names, grouped by sprite
// sheet. Text, one entry a line, '#' starts a comment:
//
//   sheet NAME [locale]        a sprite sheet NAME.plist over the atlas NAME.png; frames follow
//   image FILE WxH [locale]    a picture (inside a sheet: one of its frames)
//   end                        closes the sheet
//   font FILE.fnt SIZE         a bitmap font with its page image
//   particle FILE.plist TEXTURE.png [locale]
//   sound FILE.mp3 SECONDS     a tone; written under the same stem as .wav
//
// "locale" asks for per-language variants in the language folders as well as the plain file.

#include <string>
#include <vector>

namespace tk::assetgen {

struct ImageEntry {
    std::string name;
    int width = 0;
    int height = 0;
    bool localized = false;
    std::string sheet; // "" for a picture loaded by file name
};

struct SheetEntry {
    std::string name; // without extension
    bool localized = false;
    std::vector<ImageEntry> frames;
};

struct FontEntry {
    std::string name;
    int size = 0;
};

struct ParticleEntry {
    std::string name;
    std::string texture;
    bool localized = false;
};

struct SoundEntry {
    std::string name;
    double seconds = 0;
};

struct Manifest {
    std::vector<SheetEntry> sheets;
    std::vector<ImageEntry> images; // loose pictures only
    std::vector<FontEntry> fonts;
    std::vector<ParticleEntry> particles;
    std::vector<SoundEntry> sounds;

    // Every name a program may ask for: pictures (frames included), sheets' .plist and .png,
    // fonts, particle files and sounds.
    std::vector<std::string> allNames() const;
};

// The language folders that localized assets get a variant in.
const std::vector<std::string>& languageFolders();

// Parses manifest text. Returns false with `error` naming the line for anything malformed.
bool parseManifest(const std::string& text, Manifest& manifest, std::string& error);

// The file a sound entry is written to: the .mp3 name's stem with ".wav".
std::string soundFileFor(const std::string& mp3Name);

} // namespace tk::assetgen
