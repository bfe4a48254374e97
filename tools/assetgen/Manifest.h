#pragma once
// The art pack's manifest (assets/manifest): one entry per asset the game names, grouped by sprite
// sheet. Text, one entry a line, '#' starts a comment:
//
//   sheet NAME [locale]        a sprite sheet NAME.plist over the atlas NAME.png; frames follow
//   image FILE WxH KIND [WORD...] [text=KEY | literal="TEXT"] [locale]
//                              a picture (inside a sheet: one of its frames): what it is (its
//                              kind), its look (plain words such as "pressed", and key=value
//                              words such as "look=milk" or "tone=go"), and the text it shows: a
//                              key of the localized tables, drawn in each language variant in that
//                              language, or a literal drawn the same in every language
//   end                        closes the sheet
//   font FILE.fnt SIZE         a bitmap font with its page image
//   particle FILE.plist TEXTURE.png [locale]
//   sound FILE.mp3 SECONDS     a tone; written under the same stem as .wav
//
// "locale" asks for per-language variants in the language folders as well as the plain file.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tk::assetgen {

struct ImageEntry {
    std::string name;
    int width = 0;
    int height = 0;
    bool localized = false;
    std::string sheet; // "" for a picture loaded by file name
    // What the picture is: one of pictureKinds(); "" when the line names none.
    std::string kind;
    std::set<std::string> flags;                   // plain words: "pressed", "disabled", "back" ...
    std::map<std::string, std::string> attributes; // key=value words: "look", "tone", "type" ...
    std::string textKey;                           // text=KEY: a key of the localized tables
    std::string literal;                           // literal="...": the same text in every language

    bool hasText() const { return !textKey.empty() || !literal.empty(); }
    bool has(const std::string& flag) const { return flags.count(flag) > 0; }
    // The attribute's value, or `otherwise` when the line does not give it.
    std::string attribute(const std::string& key, const std::string& otherwise = "") const;
    int number(const std::string& key, int otherwise = 0) const;
};

// The kinds of picture the generator draws, and whether a kind may carry text. Backgrounds,
// panels, bars, boards, blocks, effects and characters never do.
const std::vector<std::string>& pictureKinds();
bool kindCarriesText(const std::string& kind);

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
