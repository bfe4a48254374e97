#pragma once
// The localized text tables beside the manifest ("Localized_en", "Localized_ja", "Localized_kr",
// "Localized_zh"), read by the game's own rules, so that a picture's words are the ones the game
// shows in that language.

#include "tools/assetgen/Manifest.h"

#include <map>
#include <string>

namespace tk::assetgen {

using TextTable = std::map<std::string, std::string>;

// One table's entries: lines holding a comment marker ("/*", "//", "*/") or no "=" are skipped;
// the key and text are trimmed of spaces, tabs and quotes, the text of a closing semicolon;
// "\n" written out becomes a line break; the first of two equal keys holds.
TextTable parseTextTable(const std::string& content);

// The table file of a language folder: "ja" Localized_ja, "ko" Localized_kr, "zh-Hant"
// Localized_zh; "en" and "" (the plain pictures) Localized_en.
std::string tableFileFor(const std::string& language);

struct TextTables {
    std::map<std::string, TextTable> byFile;

    // Reads the four tables from a folder. Returns false with `error` naming a missing one.
    bool load(const std::string& folder, std::string& error);
    // The text of a key in a language folder's table; null when the table lacks it.
    const std::string* find(const std::string& language, const std::string& key) const;
};

// The words a picture shows in a language folder's variant ("" the plain picture): its literal,
// or its key's text in that language; "" for a picture without text or a key the table lacks.
std::string pictureText(const ImageEntry& image, const TextTables& tables, const std::string& language);

} // namespace tk::assetgen
