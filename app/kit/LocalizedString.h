#pragma once
// Texts and pictures in the player's language. The language follows the device (asked of the
// host at every call): Japanese, Korean, Chinese of any region (shown in traditional characters)
// or English for everything else.
//
// Texts come from a plain-text table asset, one per language, loaded whole the first time a text
// is asked for (a table not found yet is looked for again at the next text, so one that appears
// later is read).
// A line of the table reads
//     "MESSAGE_TIMEOUT" = "First line\nsecond line";
// Lines holding a comment marker ("/*", "//", "*/") anywhere, and lines without "=", are skipped;
// the first of two lines with one key wins. Lines end with a line feed alone: a table written with
// carriage returns keeps them, with the closing quote and semicolon, at the end of its texts.
//
// Pictures that carry text have a variant in a folder named after the language code
// ("ja/Button_Yes.png"); documents have one named with the code before the extension.

#include <string>
#include <unordered_map>

class LocalizedString {
public:
    // "ja", "ko", "zh-Hant" or "en", from the device language.
    static std::string getLocaleCode();
    // The asset name of the current language's table: "Localized_ja", "Localized_kr",
    // "Localized_zh" or "Localized_en".
    static std::string getTableFileName();

    // The text for the key, or the key itself when the table lacks it. The comment is not used.
    // The text stays valid for the life of the process.
    static const std::string& getLocalizedString(const std::string& key, const char* comment = nullptr);

    // "<code>/<file>" when the language folder holds the file, else the file name itself. The
    // answer for a name is remembered, so the package is looked at once per name.
    static std::string getLocaleImagePath(const std::string& file);

    // The path with "_<code>" before its last "." ("document/notice.html" ->
    // "document/notice_ja.html"); a path without "." comes back unchanged.
    static std::string getLocaleUrlString(const std::string& path);

    // True when the game's assets hold the file (case-sensitive).
    static bool existFile(const std::string& path);

    // Reads one table line: true with the key and text when the line is an entry.
    static bool parseLine(const std::string& line, std::string& key, std::string& text);
    // Adds every line of a table's text to the map (a key seen before keeps its first text).
    static void parseTable(const std::string& contents, std::unordered_map<std::string, std::string>& texts);

    // Forgets the loaded table and the picture paths (tests, and a language change).
    static void resetForTesting();
};
