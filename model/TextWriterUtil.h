#pragma once
// A small key/value text file in the writable folder: one line per entry, the key, one space and
// the value, each line ending with a line feed. The picture cache keeps its index "urls.txt" in
// one. Reads scan the file in order; a write rewrites the whole file in key order, atomically, and
// only when the value changes. Not locked: callers that share it across threads lock around it.

#include "engine/base/Ref.h"

#include <map>
#include <string>

class TextWriterUtil : public engine::Ref {
public:
    // Empty when the file name is empty, absolute or climbs out of the writable folder.
    static engine::RefPtr<TextWriterUtil> create(const std::string& fileName);

    // Full path of the file.
    std::string getCachePath() const;
    // The value of the first line whose first word is the key, up to the next space; "" for an empty
    // key or no match.
    std::string getStringForKey(const std::string& key) const;
    // Every entry, in key order; a key seen twice keeps its first value.
    std::map<std::string, std::string> getAllStrings() const;
    // Sets the key's value and rewrites the file when the value changed. Does nothing for an empty
    // key, and refuses (false, logged) a key with a blank or line break or a value with a line
    // break, which would break the file's lines. False when the file could not be written.
    bool setString(const std::string& key, const std::string& value);

    explicit TextWriterUtil(std::string fileName) : fileName_(std::move(fileName)) {}

private:
    std::string readFile() const;

    std::string fileName_;
};
