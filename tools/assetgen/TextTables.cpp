/*
 * Loads the localized tables into memory and answers which words a picture shows. TextTables::load
 * must succeed before lookups; it passes each file through parseTextTable and stores the result
 * under its file name. Lookups then go from language to file name to key, and pictureText puts a
 * picture's own literal ahead of them.
 */
#include "tools/assetgen/TextTables.h"

#include <fstream>
#include <sstream>

namespace tk::assetgen {

namespace {

std::string trimmed(std::string text, const char* characters) {
    std::size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

} // namespace

TextTable parseTextTable(const std::string& content) {
    TextTable table;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        // A marker counts anywhere in the line, even inside quoted text.
        if (line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
            line.find("*/") != std::string::npos) {
            continue;
        }
        // The first "=" splits the line, so later ones stay in the text.
        auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        // Spaces go first, since they would otherwise shield the quotes from the second trim.
        std::string key = trimmed(trimmed(line.substr(0, equals), " \t"), "\"");
        std::string text = trimmed(line.substr(equals + 1), " \t");
        text.erase(0, text.find_first_not_of('"') == std::string::npos ? text.size()
                                                                       : text.find_first_not_of('"'));
        // The semicolon stands outside the closing quote, so it must go first: Play"; becomes
        // Play" and then Play.
        while (!text.empty() && text.back() == ';')
            text.pop_back();
        while (!text.empty() && text.back() == '"')
            text.pop_back();
        // Each replacement shortens the text by one character, so searching again from the start
        // comes to an end.
        for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) {
            text.replace(at, 2, "\n");
        }
        table.emplace(key, text);
    }
    return table;
}

std::string tableFileFor(const std::string& language) {
    if (language == "ja")
        return "Localized_ja";
    if (language == "ko")
        return "Localized_kr";
    if (language == "zh-Hant")
        return "Localized_zh";
    // Any other language name lands here too, so an unknown folder gets English words and no
    // error.
    return "Localized_en";
}

// Stops at the first file it cannot open, leaving the tables read so far in byFile.
bool TextTables::load(const std::string& folder, std::string& error) {
    byFile.clear();
    for (const char* file : {"Localized_en", "Localized_ja", "Localized_kr", "Localized_zh"}) {
        std::ifstream in(folder + "/" + file, std::ios::binary);
        if (!in) {
            error = "cannot read the text table " + folder + "/" + file;
            return false;
        }
        std::stringstream content;
        content << in.rdbuf();
        byFile[file] = parseTextTable(content.str());
    }
    return true;
}

// The pointer refers into byFile and is good only until the next load. Null also results when the
// table itself was not loaded.
const std::string* TextTables::find(const std::string& language, const std::string& key) const {
    auto table = byFile.find(tableFileFor(language));
    if (table == byFile.end()) {
        return nullptr;
    }
    auto found = table->second.find(key);
    return found == table->second.end() ? nullptr : &found->second;
}

std::string pictureText(const ImageEntry& image, const TextTables& tables, const std::string& language) {
    if (!image.literal.empty()) {
        return image.literal;
    }
    if (image.textKey.empty()) {
        return "";
    }
    const std::string* text = tables.find(language, image.textKey);
    // A missing key looks the same as no text here; Generator::textOf tells the two apart.
    return text ? *text : "";
}

} // namespace tk::assetgen
