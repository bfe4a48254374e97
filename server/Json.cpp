/*
 * Turns request JSON into checked C++ values and builds the JSON text of answers. The number
 * overloads of put go through the text one, so numbers leave as JSON strings. On the way in, the
 * text getters of Params fetch an item with raw, convert it with rawText and pass it through
 * refuseControls; integer adds parseDecimal on top. Unfit values end in a RequestError, while the
 * UTF-8 helpers report through their return value.
 */
#include "server/Json.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <utf8.h>

#include "server/ResultCodes.h"

namespace tk::server {

cJSON* put(cJSON* object, const char* key, const std::string& text) {
    return cJSON_AddStringToObject(object, key, text.c_str());
}

cJSON* put(cJSON* object, const char* key, const char* text) {
    return cJSON_AddStringToObject(object, key, text);
}

cJSON* put(cJSON* object, const char* key, int64_t number) {
    return put(object, key, std::to_string(number));
}

cJSON* put(cJSON* object, const char* key, int number) {
    return put(object, key, std::to_string(number));
}

// The tree owns the item from here on; the returned pointer is only borrowed, for filling the item
// further.
cJSON* put(cJSON* object, const char* key, Json item) {
    cJSON* raw = item.release();
    cJSON_AddItemToObject(object, key, raw);
    return raw;
}

cJSON* append(cJSON* array, Json item) {
    cJSON* raw = item.release();
    cJSON_AddItemToArray(array, raw);
    return raw;
}

std::string printCompact(const cJSON* item) {
    char* text = cJSON_PrintUnformatted(item);
    // A failed print still gives callers valid JSON, an empty array.
    if (!text)
        return "[]";
    std::string out(text);
    cJSON_free(text);
    return out;
}

// A leading plus is accepted as well as a minus, and out is written only on success.
bool parseDecimal(const std::string& text, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // An empty text or a lone sign stops here. Eighteen digits stay below the int64_t maximum of
    // about 9.22e18, so the loop cannot overflow; leading zeros count as digits.
    if (i == text.size() || text.size() - i > 18)
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = negative ? -value : value;
    return true;
}

const cJSON* Params::raw(const char* key) const {
    return cJSON_GetObjectItemCaseSensitive(object_, key);
}

// A key holding JSON null counts as present, so the getters with a fallback throw for it instead
// of using the fallback.
bool Params::has(const char* key) const {
    return raw(key) != nullptr;
}

namespace {

std::string rawText(const cJSON* item, const char* key) {
    if (!item)
        throw RequestError(kBadRequest, std::string("missing parameter \"") + key + "\"");
    if (cJSON_IsString(item))
        return item->valuestring;
    // Only whole numbers below 1e15 pass, which a double holds exactly: 12.0 becomes "12", 1.5 is
    // refused.
    if (cJSON_IsNumber(item) && std::isfinite(item->valuedouble) &&
        item->valuedouble == std::floor(item->valuedouble) && std::fabs(item->valuedouble) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", item->valuedouble);
        return text;
    }
    throw RequestError(kBadRequest, std::string("parameter \"") + key + "\" is not a text");
}

void refuseControls(const std::string& text, const char* key, bool lines) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and count as controls.
    for (unsigned char c : text)
        if ((c < 0x20 || c == 0x7F) && !(lines && (c == '\n' || c == '\r' || c == '\t')))
            throw RequestError(kBadRequest,
                               std::string("parameter \"") + key + "\" holds a control character");
}

} // namespace

std::string Params::text(const char* key) const {
    std::string text = rawText(raw(key), key);
    refuseControls(text, key, false);
    return text;
}

std::string Params::text(const char* key, const std::string& fallback) const {
    return has(key) ? text(key) : fallback;
}

std::string Params::textLines(const char* key) const {
    std::string text = rawText(raw(key), key);
    refuseControls(text, key, true);
    return text;
}

bool validUtf8(const std::string& text) {
    return utf8::is_valid(text.begin(), text.end());
}

bool decodeUtf8(const std::string& text, std::u32string& codePoints) {
    codePoints.clear();
    if (!validUtf8(text))
        return false;
    // The check above must come first: utf8to32 throws on malformed input.
    utf8::utf8to32(text.begin(), text.end(), std::back_inserter(codePoints));
    return true;
}

std::string checkRequestText(const std::string& body) {
    if (!validUtf8(body))
        return "body is not UTF-8";
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        if (body[i] != '\\')
            continue;
        if (body[i + 1] == 'u' && body.compare(i + 2, 4, "0000") == 0)
            return "a text holds NUL";
        // Skipping the pair keeps an escaped backslash followed by the plain text u0000 from being
        // taken for an escaped NUL.
        ++i; // the escaped character, a backslash included
    }
    return {};
}

std::string cutText(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // Steps back over continuation bytes. For "aé" (3 bytes) and maxBytes 2, text[2] is one, so
    // end drops to 1 and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

int64_t Params::integer(const char* key) const {
    std::string value = text(key);
    int64_t out = 0;
    if (!parseDecimal(value, out))
        throw RequestError(kBadRequest, std::string("parameter \"") + key + "\" is not an integer: '" +
                                            value.substr(0, 40) + "'");
    return out;
}

int64_t Params::integer(const char* key, int64_t fallback) const {
    return has(key) ? integer(key) : fallback;
}

} // namespace tk::server
