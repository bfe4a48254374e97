#pragma once
// The settings and small state the game keeps between runs: typed values under string keys, kept
// in memory and written as one JSON object to "UserDefault.json" in the writable folder on flush.
// A flush writes a temporary file and renames it over the old one, so the file on disk is always
// either the previous or the new version. A file that cannot be read as a JSON object is moved
// aside (to "UserDefault.json.damaged") with a log line, and the store starts empty.
//
// Reads convert between kinds the way the game expects: a number read as text gives its decimal
// text, a text read as a number gives its leading number, a boolean reads 1 or 0.

#include <map>
#include <string>
#include <variant>

namespace engine {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.json";

    static UserDefault* getInstance();
    // Flushes and forgets the instance; the next getInstance() reads the file again (tests, or
    // after the writable folder changed).
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);

    // Writes the store when it changed since the last write; false when the write failed (the
    // previous file is then untouched and the values stay in memory for the next flush).
    bool flush();
    // Full path of the file.
    std::string getFilePath() const;

private:
    using Value = std::variant<bool, int, double, std::string>;

    UserDefault();
    void load();
    void set(const std::string& key, Value value);
    const Value* find(const std::string& key) const;

    std::map<std::string, Value> values_;
    std::string path_;
    bool dirty_ = false;
};

} // namespace engine
