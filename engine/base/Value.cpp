/*
 * Reads numbers and booleans from text, and edits and searches the value containers. Integers go
 * through textToInt64, which saturates instead of overflowing, and fractions through
 * leadingDouble. Dictionary holds its data twice: entries_ keeps the pairs in order and index_
 * maps each key to its position there, so a change to one must be matched in the other.
 */
#include "engine/base/Value.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <limits>
#include <system_error>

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
    // The negative side reaches one further than the positive, so the limit depends on the sign.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL : LLONG_MAX;
    for (char digit : digits) {
        unsigned value = static_cast<unsigned>(digit - '0');
        // Tests before multiplying, so magnitude * 10 + value cannot pass the limit. With limit
        // 9223372036854775807 and next digit 8, the largest magnitude let through is
        // 922337203685477579.
        if (magnitude > (limit - value) / 10) {
            return negative ? LLONG_MIN : LLONG_MAX;
        }
        magnitude = magnitude * 10 + value;
    }
    if (negative) {
        // A magnitude of 2^63 has no positive long long to negate, so LLONG_MIN is returned
        // directly.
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

double leadingDouble(std::string_view text, std::size_t& used) {
    used = 0;
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // from_chars reads no sign of its own beyond "-", no hexadecimal, no "inf" or "nan" here.
    std::string_view body = text.substr(at);
    // A digit, or a point followed by a digit, must come right after the sign. This turns away
    // "+-3", which from_chars would otherwise read as -3, and a lone "."; used stays 0 for them.
    if (body.empty() ||
        !(std::isdigit(static_cast<unsigned char>(body[0])) ||
          (body[0] == '.' && body.size() > 1 && std::isdigit(static_cast<unsigned char>(body[1]))))) {
        return 0.0;
    }
    double value = 0;
    auto [end, problem] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (end == body.data()) {
        return 0.0;
    }
    used = at + static_cast<std::size_t>(end - body.data());
    if (problem == std::errc::result_out_of_range) {
        // Too large, or too small: an exponent of its own says which, else the whole part.
        std::string_view number = body.substr(0, static_cast<std::size_t>(end - body.data()));
        std::size_t e = number.find_first_of("eE");
        // "1e-400" has a minus after the e and becomes 0, "1e400" becomes infinity. Without an
        // exponent, a whole part of zeros alone means too small.
        bool tiny = e != std::string_view::npos
                        ? number.substr(e + 1, 1) == "-"
                        : number.substr(0, number.find('.')).find_first_not_of('0') == std::string_view::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// Skips the blanks here because leadingDouble accepts none before the number.
double textToDouble(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    std::size_t used = 0;
    return leadingDouble(text.substr(at), used);
}

bool textToBool(std::string_view text) {
    return !(text.empty() || text == "0" || text == "false");
}

void Array::insertObject(RefPtr<Ref> object, std::size_t index) {
    // An index past the end appends.
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<long>(index), std::move(object));
}

void Array::removeObjectAtIndex(std::size_t index) {
    if (index < items_.size()) {
        items_.erase(items_.begin() + static_cast<long>(index));
    }
}

void Array::removeObject(const Ref* object) {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const RefPtr<Ref>& item) { return item.get() == object; });
    // Removes the first match only. Objects are compared by address, so another String with the
    // same text does not match.
    if (found != items_.end()) {
        items_.erase(found);
    }
}

bool Array::containsObject(const Ref* object) const {
    return indexOfObject(object) >= 0;
}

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
        // The position stays the same, so index_ needs no change.
        entries_[found->second].second = std::move(object);
        return;
    }
    // The size before the append is the position the new entry will get, so this must come before
    // emplace_back.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(object));
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : entries_[found->second].second.get();
}

const std::string& Dictionary::valueForKey(const std::string& key) const {
    // Static, so that a reference can be returned for a missing key; otherwise the reference
    // points into the stored String and lasts only as long as that object.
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
    // Entries behind the erased one have moved down by one, so their positions follow: after
    // removing b from a, b, c, the index of c goes from 2 to 1. This visits the whole index, so
    // the cost of a removal grows with the dictionary.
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
