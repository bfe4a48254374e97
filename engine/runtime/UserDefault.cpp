/*
 * Keeps typed values in a map in memory and carries them to and from one JSON file. The first
 * getInstance() builds the store and load() fills the map; the getters look a key up through
 * find() and convert whatever kind they meet, while the setters meet in set(), which raises dirty_
 * when something really changes. flush() writes the whole map when dirty_ is up, so a change
 * reaches the disk only through flush() or destroyInstance(). Nothing here takes a lock, so
 * callers on several threads must synchronise themselves.
 */
#include "engine/runtime/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/runtime/FileUtils.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace engine {

namespace {

std::unique_ptr<UserDefault> instance;

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// Whole numbers below 1e15 print without a point or exponent, so 3.0 gives "3". Others try 15
// digits first: 0.1 reads back equal and stays "0.1", while the double widened from 0.1f does not
// and needs 17.
std::string numberText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        return formatText("%.0f", value);
    }
    // The shortest text that reads back as the same number.
    std::string text = formatText("%.15g", value);
    std::size_t used = 0;
    return leadingDouble(text, used) == value ? text : formatText("%.17g", value);
}

} // namespace

UserDefault* UserDefault::getInstance() {
    if (!instance) {
        // The constructor is private, so std::make_unique could not reach it.
        instance.reset(new UserDefault());
    }
    return instance.get();
}

void UserDefault::destroyInstance() {
    if (instance) {
        // Has to come before reset(), as unwritten changes live only in the instance. Pointers
        // handed out by getInstance() dangle afterwards.
        instance->flush();
        instance.reset();
    }
}

UserDefault::UserDefault() : path_(FileUtils::getInstance()->getWritablePath() + kFileName) {
    load();
}

std::string UserDefault::getFilePath() const {
    return path_;
}

void UserDefault::load() {
    FileUtils* files = FileUtils::getInstance();
    // A missing file is the normal first run: the store stays empty and nothing is logged.
    if (!files->isFileExist(path_)) {
        return;
    }
    std::string text = files->getStringFromFile(path_);
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()));
    if (!root || !cJSON_IsObject(root.get())) {
        std::string aside = path_ + ".damaged";
        // Moving the file away keeps its bytes; left at path_, they would be replaced by the next
        // write.
        bool moved = files->renameFile(path_, aside);
        logf("UserDefault", "%s is damaged (%zu bytes); %s, starting empty", path_.c_str(), text.size(),
             moved ? ("moved to " + aside).c_str() : "could not move it aside");
        return;
    }
    for (cJSON* item = root->child; item; item = item->next) {
        if (!item->string) {
            continue;
        }
        if (cJSON_IsBool(item)) {
            values_[item->string] = Value(cJSON_IsTrue(item) != 0);
        } else if (cJSON_IsNumber(item)) {
            double number = item->valuedouble;
            // JSON has a single number kind, so int or double is decided by value: 3 and 3.0 both
            // come back as int 3, 2.5 and 3000000000 as double. The range test has to precede the
            // cast, which is undefined for values outside int.
            if (number == std::floor(number) && number >= INT_MIN && number <= INT_MAX) {
                values_[item->string] = Value(static_cast<int>(number));
            } else {
                values_[item->string] = Value(number);
            }
        } else if (cJSON_IsString(item)) {
            values_[item->string] = Value(std::string(item->valuestring));
        }
        // Other kinds (null, arrays, objects) are not written by this store and are skipped.
    }
}

const UserDefault::Value* UserDefault::find(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    const Value* value = find(key);
    if (!value) {
        return defaultValue;
    }
    if (auto* flag = std::get_if<bool>(value)) {
        return *flag;
    }
    if (auto* number = std::get_if<int>(value)) {
        return *number != 0;
    }
    if (auto* real = std::get_if<double>(value)) {
        return *real != 0;
    }
    return textToBool(std::get<std::string>(*value));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    const Value* value = find(key);
    if (!value) {
        return defaultValue;
    }
    if (auto* flag = std::get_if<bool>(value)) {
        return *flag ? 1 : 0;
    }
    if (auto* number = std::get_if<int>(value)) {
        return *number;
    }
    if (auto* real = std::get_if<double>(value)) {
        return *real;
    }
    return textToDouble(std::get<std::string>(*value));
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    const Value* value = find(key);
    if (!value) {
        return defaultValue;
    }
    if (auto* number = std::get_if<int>(value)) {
        return *number;
    }
    if (auto* text = std::get_if<std::string>(value)) {
        return textToInt(*text);
    }
    // Just bool and double get this far. The key is known to exist, so defaultValue has no effect
    // on this call.
    double real = getDoubleForKey(key, defaultValue);
    // The negated test also catches NaN, which fails every ordered comparison, and gives INT_MIN
    // for it. Values out of range are clamped before the cast, which drops the fraction: 3.9 gives
    // 3 and -3.9 gives -3.
    if (!(real > INT_MIN)) {
        return INT_MIN;
    }
    return real >= INT_MAX ? INT_MAX : static_cast<int>(real);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    const Value* value = find(key);
    if (!value) {
        return defaultValue;
    }
    if (auto* text = std::get_if<std::string>(value)) {
        return *text;
    }
    if (auto* flag = std::get_if<bool>(value)) {
        return *flag ? "true" : "false";
    }
    if (auto* number = std::get_if<int>(value)) {
        return std::to_string(*number);
    }
    return numberText(std::get<double>(*value));
}

void UserDefault::set(const std::string& key, Value value) {
    auto found = values_.find(key);
    // Variants compare kind as well as value, so replacing int 1 by true counts as a change.
    // Storing an equal value again leaves dirty_ alone and spares a write.
    if (found != values_.end() && found->second == value) {
        return;
    }
    values_[key] = std::move(value);
    dirty_ = true;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, Value(value));
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, Value(value));
}
void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, Value(static_cast<double>(value)));
}
void UserDefault::setDoubleForKey(const std::string& key, double value) {
    set(key, Value(value));
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Value(value));
}

bool UserDefault::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    if (values_.erase(key) != 0) {
        dirty_ = true;
    }
}

bool UserDefault::flush() {
    if (!dirty_) {
        return true;
    }
    JsonPtr root(cJSON_CreateObject());
    for (const auto& [key, value] : values_) {
        cJSON* item = nullptr;
        if (auto* flag = std::get_if<bool>(&value)) {
            item = cJSON_CreateBool(*flag);
        } else if (auto* number = std::get_if<int>(&value)) {
            item = cJSON_CreateNumber(*number);
        } else if (auto* real = std::get_if<double>(&value)) {
            // JSON has no infinity or NaN; such a value is stored as 0.
            item = cJSON_CreateNumber(std::isfinite(*real) ? *real : 0.0);
        } else {
            item = cJSON_CreateString(std::get<std::string>(value).c_str());
        }
        // The object copies the key and takes ownership of the item, so root's deleter frees the
        // items too.
        cJSON_AddItemToObject(root.get(), key.c_str(), item);
    }
    // cJSON_Print allocates the text through cJSON's own allocator, so it is released with
    // cJSON_free rather than delete.
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_Print(root.get()), &cJSON_free);
    if (!text) {
        logf("UserDefault", "cannot encode the store");
        return false;
    }
    if (!FileUtils::getInstance()->writeStringToFile(text.get(), path_)) {
        return false;
    }
    // Cleared only once the write has succeeded; the failure returns above leave it set, so the
    // next flush() tries again.
    dirty_ = false;
    return true;
}

} // namespace engine
