#include "engine/base/Value.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace engine {

namespace {

// Sign and digits of the leading number; returns false when there is none.
bool leadingDigits(std::string_view text, bool& negative, std::string_view& digits) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    digits = text.substr(start, at - start);
    return !digits.empty();
}

} // namespace

long long textToInt64(std::string_view text) {
    bool negative = false;
    std::string_view digits;
    if (!leadingDigits(text, negative, digits)) {
        return 0;
    }
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL : LLONG_MAX;
    for (char digit : digits) {
        unsigned value = static_cast<unsigned>(digit - '0');
        if (magnitude > (limit - value) / 10) {
            return negative ? LLONG_MIN : LLONG_MAX;
        }
        magnitude = magnitude * 10 + value;
    }
    if (negative) {
        return magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1ULL
                   ? LLONG_MIN
                   : -static_cast<long long>(magnitude);
    }
    return static_cast<long long>(magnitude);
}

int textToInt(std::string_view text) {
    long long value = textToInt64(text);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double textToDouble(std::string_view text) {
    // strtod needs a terminated string; copy only the part that can belong to a number.
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    std::size_t end = at;
    while (end < text.size() && end - at < 64 &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == '-' ||
            text[end] == '+' || text[end] == 'e' || text[end] == 'E')) {
        ++end;
    }
    std::string number(text.substr(at, end - at));
    if (number.empty()) {
        return 0.0;
    }
    return std::strtod(number.c_str(), nullptr);
}

bool textToBool(std::string_view text) { return !(text.empty() || text == "0" || text == "false"); }

void Array::insertObject(RefPtr<Ref> object, std::size_t index) {
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<long>(index), std::move(object));
}

void Array::removeObjectAtIndex(std::size_t index) {
    if (index < items_.size()) {
        items_.erase(items_.begin() + static_cast<long>(index));
    }
}

void Array::removeObject(const Ref* object) {
    auto found = std::find_if(items_.begin(), items_.end(), [&](const RefPtr<Ref>& item) { return item.get() == object; });
    if (found != items_.end()) {
        items_.erase(found);
    }
}

bool Array::containsObject(const Ref* object) const { return indexOfObject(object) >= 0; }

long Array::indexOfObject(const Ref* object) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == object) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void Dictionary::setObject(RefPtr<Ref> object, const std::string& key) {
    auto found = index_.find(key);
    if (found != index_.end()) {
        entries_[found->second].second = std::move(object);
        return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(object));
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : entries_[found->second].second.get();
}

const std::string& Dictionary::valueForKey(const std::string& key) const {
    static const std::string kEmpty;
    auto* text = get<String>(key);
    return text ? text->text() : kEmpty;
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto found = index_.find(key);
    if (found == index_.end()) {
        return;
    }
    std::size_t position = found->second;
    entries_.erase(entries_.begin() + static_cast<long>(position));
    index_.erase(found);
    for (auto& [name, at] : index_) {
        if (at > position) {
            --at;
        }
    }
}

void Dictionary::removeAllObjects() {
    entries_.clear();
    index_.clear();
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) {
        keys.push_back(entry.first);
    }
    return keys;
}

} // namespace engine
