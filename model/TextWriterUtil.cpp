/*
 * Keeps key/value entries in a text file under the writable path; nothing is cached, so each
 * lookup reads the file again. Reads go through one line walker that splits at the first space and
 * stops when its visitor answers false. A write loads the entries into a sorted map, changes one
 * and writes the whole text back. The file name is checked in create, not in the constructor.
 */
#include "model/TextWriterUtil.h"

#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"

#include <string_view>

namespace {

constexpr const char* kLogTag = "TextWriterUtil";

// Subfolders are allowed, as in "a/b.txt", but a part between slashes may not be empty, "." or
// "..", so "a/../b" fails at its second part.
bool safeFileName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes the size so that a trailing slash, as in "a/", still yields an empty last
    // part and is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        std::string_view part =
            std::string_view(name).substr(start, end == std::string::npos ? end : end - start);
        if (part == ".." || part == "." || part.empty()) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

// Calls visit(key, rest of line after the first space) for each line, in order, until it answers false.
template <typename Visit> void forEachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        // A file with CRLF line ends reads the same as one with plain line feeds.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::size_t space = line.find(' ');
        // Without a space the whole line is the key and the rest is empty.
        std::string_view key = line.substr(0, space);
        std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (!visit(key, rest)) {
            return;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
}

} // namespace

engine::RefPtr<TextWriterUtil> TextWriterUtil::create(const std::string& fileName) {
    if (!safeFileName(fileName)) {
        engine::logf(kLogTag, "refused file name \"%s\"", fileName.c_str());
        return {};
    }
    return engine::makeRef<TextWriterUtil>(fileName);
}

std::string TextWriterUtil::getCachePath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + fileName_;
}

std::string TextWriterUtil::readFile() const {
    return engine::FileUtils::getInstance()->getStringFromFile(getCachePath());
}

std::string TextWriterUtil::getStringForKey(const std::string& key) const {
    if (key.empty()) {
        return {};
    }
    std::string value;
    // The visitor's views point into this text, so it has to outlive the walk.
    std::string text = readFile();
    forEachLine(text, [&](std::string_view lineKey, std::string_view rest) {
        if (lineKey != key) {
            return true;
        }
        // Only the first word is returned: the line "k a b" gives "a" here, while getAllStrings
        // keeps "a b".
        value.assign(rest.substr(0, rest.find(' ')));
        return false;
    });
    return value;
}

std::map<std::string, std::string> TextWriterUtil::getAllStrings() const {
    std::map<std::string, std::string> entries;
    std::string text = readFile();
    forEachLine(text, [&](std::string_view lineKey, std::string_view rest) {
        if (!lineKey.empty()) {
            // emplace does not overwrite, so a repeated key keeps its first value, the same line
            // getStringForKey stops at.
            entries.emplace(std::string(lineKey), std::string(rest));
        }
        return true;
    });
    return entries;
}

bool TextWriterUtil::setString(const std::string& key, const std::string& value) {
    if (key.empty()) {
        return true;
    }
    // Spaces are fine in the value, since a line is split only at its first one; in the key they
    // would move that split.
    if (key.find_first_of(" \r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
        engine::logLine(kLogTag, "refused an entry that would break the file's lines");
        return false;
    }
    auto entries = getAllStrings();
    auto found = entries.find(key);
    if (found != entries.end() && found->second == value) {
        return true;
    }
    // The map holds one entry per key, so the rewrite also drops repeated lines and lines with an
    // empty key.
    entries[key] = value;
    std::string text;
    for (const auto& [entryKey, entryValue] : entries) {
        text += entryKey;
        text.push_back(' ');
        text += entryValue;
        text.push_back('\n');
    }
    if (!engine::FileUtils::getInstance()->writeStringToFile(text, getCachePath())) {
        engine::logf(kLogTag, "could not write %s", fileName_.c_str());
        return false;
    }
    return true;
}
