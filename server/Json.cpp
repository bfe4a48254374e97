#include "server/Json.h"

#include <cmath>
#include <cstdio>

#include "server/ResultCodes.h"

namespace tk::server {

cJSON* put(cJSON* object, const char* key, const std::string& text)
{
    return cJSON_AddStringToObject(object, key, text.c_str());
}

cJSON* put(cJSON* object, const char* key, const char* text) { return cJSON_AddStringToObject(object, key, text); }

cJSON* put(cJSON* object, const char* key, int64_t number) { return put(object, key, std::to_string(number)); }

cJSON* put(cJSON* object, const char* key, int number) { return put(object, key, std::to_string(number)); }

cJSON* put(cJSON* object, const char* key, Json item)
{
    cJSON* raw = item.release();
    cJSON_AddItemToObject(object, key, raw);
    return raw;
}

cJSON* append(cJSON* array, Json item)
{
    cJSON* raw = item.release();
    cJSON_AddItemToArray(array, raw);
    return raw;
}

std::string printCompact(const cJSON* item)
{
    char* text = cJSON_PrintUnformatted(item);
    if (!text)
        return "[]";
    std::string out(text);
    cJSON_free(text);
    return out;
}

bool parseDecimal(const std::string& text, int64_t& out)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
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

const cJSON* Params::raw(const char* key) const { return cJSON_GetObjectItemCaseSensitive(object_, key); }

bool Params::has(const char* key) const { return raw(key) != nullptr; }

std::string Params::text(const char* key) const
{
    const cJSON* item = raw(key);
    if (!item)
        throw RequestError(kBadRequest, std::string("missing parameter \"") + key + "\"");
    if (cJSON_IsString(item))
        return item->valuestring;
    if (cJSON_IsNumber(item) && std::isfinite(item->valuedouble) && item->valuedouble == std::floor(item->valuedouble) &&
        std::fabs(item->valuedouble) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", item->valuedouble);
        return text;
    }
    throw RequestError(kBadRequest, std::string("parameter \"") + key + "\" is not a text");
}

std::string Params::text(const char* key, const std::string& fallback) const
{
    return has(key) ? text(key) : fallback;
}

int64_t Params::integer(const char* key) const
{
    std::string value = text(key);
    int64_t out = 0;
    if (!parseDecimal(value, out))
        throw RequestError(kBadRequest, std::string("parameter \"") + key + "\" is not an integer: '" +
                                            value.substr(0, 40) + "'");
    return out;
}

int64_t Params::integer(const char* key, int64_t fallback) const { return has(key) ? integer(key) : fallback; }

}  // namespace tk::server
