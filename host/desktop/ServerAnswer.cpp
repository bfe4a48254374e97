#include "host/desktop/ServerAnswer.h"

#include <limits>

namespace host::desktop {
namespace {

// A JSON number as a whole number, truncated toward zero and held to the range of T (a value
// beyond it, or not a number, would make the plain conversion undefined).
template <typename T> T wholeNumber(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    return static_cast<T>(value);
}

} // namespace

Envelope readEnvelope(const std::string& body) {
    Envelope envelope;
    envelope.root.reset(cJSON_ParseWithLength(body.data(), body.size()));
    if (!cJSON_IsArray(envelope.root.get())) {
        return envelope;
    }
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, envelope.root.get()) {
        const cJSON* key = cJSON_GetObjectItemCaseSensitive(element, "key");
        const cJSON* value = cJSON_GetObjectItemCaseSensitive(element, "value");
        if (!cJSON_IsString(key)) {
            continue;
        }
        if (std::string(key->valuestring) == "header" && cJSON_IsNumber(value)) {
            envelope.header = wholeNumber<int>(value->valuedouble);
        } else if (std::string(key->valuestring) == "detail") {
            envelope.detail = value;
        }
    }
    return envelope;
}

std::string detailText(const cJSON* detail, const char* name) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(detail, name);
    if (cJSON_IsString(item)) {
        return item->valuestring;
    }
    if (cJSON_IsNumber(item)) {
        return std::to_string(wholeNumber<long long>(item->valuedouble));
    }
    return {};
}

} // namespace host::desktop
