/*
 * Derives a language code from the device, answers texts from that language's table and finds the
 * pictures and documents made for it. A text request first loads the table through loadTable and
 * parseTable if none has been read, then searches the map. Texts, missing keys and picture answers
 * live in one state object behind one mutex. They belong to the language in force when they were
 * stored, so a language change takes effect for them only after resetForTesting.
 */
#include "app/kit/LocalizedString.h"

#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"
#include "host/HostBridge.h"

#include <cctype>
#include <mutex>

namespace {

struct Tables {
    std::mutex mutex;
    // Whether the table file was found and read. A missing one is looked for again at the next
    // text asked for (the asset may arrive later), and reported once.
    bool read = false;
    bool reportedMissing = false;
    std::unordered_map<std::string, std::string> texts;
    // Keys asked for but missing from the table; kept so the answer outlives the call.
    std::unordered_map<std::string, std::string> missing;
    // From the file name as asked for to the path answered; the language is not part of the key.
    std::unordered_map<std::string, std::string> imagePaths;
};

Tables& tables() {
    static Tables instance;
    return instance;
}

// The device language's primary subtag, lower case ("zh" of "zh_TW" or "zh-Hant-TW").
std::string deviceLanguage() {
    std::string language = host::bridge().getLanguageCode();
    std::string primary;
    for (char c : language) {
        if (c == '-' || c == '_') {
            break;
        }
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the unsigned char.
        primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return primary;
}

void trimBlanks(std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        text.clear();
        return;
    }
    std::size_t end = text.find_last_not_of(" \t");
    text = text.substr(begin, end - begin + 1);
}

void trimLeading(std::string& text, char c) {
    std::size_t begin = text.find_first_not_of(c);
    text.erase(0, begin == std::string::npos ? text.size() : begin);
}

void trimTrailing(std::string& text, char c) {
    std::size_t end = text.find_last_not_of(c);
    // For "ab;;" the last other character is at 1, so erasing starts at 2 and leaves "ab". A text
    // made of c alone becomes empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
}

// Runs while getLocalizedString holds the mutex. std::mutex is not recursive, so nothing called
// from here may ask for a localized text.
void loadTable(Tables& state) {
    const std::string file = LocalizedString::getTableFileName();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    if (path.empty()) {
        if (!state.reportedMissing) {
            engine::logf("LocalizedString", "text table %s not found", file.c_str());
            state.reportedMissing = true;
        }
        return;
    }
    // Set whatever the file holds: an empty table counts as read and is not looked for again.
    state.read = true;
    LocalizedString::parseTable(files->getStringFromFile(path), state.texts);
}

} // namespace

std::string LocalizedString::getLocaleCode() {
    const std::string language = deviceLanguage();
    if (language == "zh") {
        return "zh-Hant";
    }
    if (language == "ko") {
        return "ko";
    }
    if (language == "ja") {
        return "ja";
    }
    return "en";
}

// The suffix is not always the locale code: "ko" gives "Localized_kr" and "zh-Hant" gives
// "Localized_zh", so the name cannot be built by joining the two.
std::string LocalizedString::getTableFileName() {
    const std::string code = getLocaleCode();
    if (code == "zh-Hant") {
        return "Localized_zh";
    }
    if (code == "ko") {
        return "Localized_kr";
    }
    if (code == "ja") {
        return "Localized_ja";
    }
    return "Localized_en";
}

void LocalizedString::parseTable(const std::string& contents,
                                 std::unordered_map<std::string, std::string>& texts) {
    std::size_t start = 0;
    // The last line needs no line feed: end then becomes size() and start size() + 1, which ends
    // the loop. Empty contents give one empty line, which parseLine skips.
    while (start <= contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string::npos) {
            end = contents.size();
        }
        std::string key;
        std::string text;
        if (parseLine(contents.substr(start, end - start), key, text)) {
            texts.emplace(std::move(key), std::move(text));
        }
        start = end + 1;
    }
}

bool LocalizedString::parseLine(const std::string& line, std::string& key, std::string& text) {
    if (line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
        line.find("*/") != std::string::npos) {
        return false;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    // The first "=" splits the line, so a later one stays in the text.
    key = line.substr(0, equals);
    trimBlanks(key);
    trimLeading(key, '"');
    trimTrailing(key, '"');

    text = line.substr(equals + 1);
    trimBlanks(text);
    trimLeading(text, '"');
    // The semicolon stands outside the closing quote and must go first: hi"; becomes hi" and then
    // hi. In the other order the quote would stay.
    trimTrailing(text, ';');
    trimTrailing(text, '"');
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return true;
}

const std::string& LocalizedString::getLocalizedString(const std::string& key, const char* comment) {
    (void)comment;
    Tables& state = tables();
    std::lock_guard lock(state.mutex);
    if (!state.read) {
        loadTable(state);
    }
    if (auto found = state.texts.find(key); found != state.texts.end()) {
        return found->second;
    }
    // An unknown key becomes its own text. References to unordered_map elements survive rehashing,
    // so later insertions do not disturb the one returned.
    return state.missing.try_emplace(key, key).first->second;
}

std::string LocalizedString::getLocaleImagePath(const std::string& file) {
    Tables& state = tables();
    {
        std::lock_guard lock(state.mutex);
        if (auto found = state.imagePaths.find(file); found != state.imagePaths.end()) {
            return found->second;
        }
    }
    const std::string localized = getLocaleCode() + "/" + file;
    std::string answer = existFile(localized) ? localized : file;
    // The mutex was free during the file lookup, so another thread may have stored an answer
    // meanwhile; try_emplace keeps the first one.
    std::lock_guard lock(state.mutex);
    return state.imagePaths.try_emplace(file, std::move(answer)).first->second;
}

std::string LocalizedString::getLocaleUrlString(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return path;
    }
    return path.substr(0, dot) + "_" + getLocaleCode() + path.substr(dot);
}

bool LocalizedString::existFile(const std::string& path) {
    // Only names inside the asset folders count: no absolute path, no climbing out.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) {
        // The test looks for two dots anywhere, so a name like "a..b.png" is refused as well.
        return false;
    }
    return !engine::FileUtils::getInstance()->fullPathForFilename(path).empty();
}

// Clearing destroys the strings that getLocalizedString returned by reference, so none may be held
// across this call.
void LocalizedString::resetForTesting() {
    Tables& state = tables();
    std::lock_guard lock(state.mutex);
    state.read = false;
    state.reportedMissing = false;
    state.texts.clear();
    state.missing.clear();
    state.imagePaths.clear();
}
