/*
 * Reads a leaf as an int, float, flag or text by trying the leaf kinds in turn, so a caller need
 * not know whether the server sent 5 or "5". A value of no matching kind, such as a container or
 * JsonNull, falls through to the default at the end of each function.
 */
#include "net/JsonExt.h"

#include "engine/base/Value.h"

#include <cmath>
#include <limits>

namespace JsonExt {

// NaN and out-of-range values are dealt with first because casting them to int is undefined
// behaviour. So -2.7 gives -2 and 3e9 gives 2147483647.
int truncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(truncated);
}

JsonNumber::JsonNumber(double value) : value_(value), integer_(truncateToInt(value)) {}

int intValue(const engine::Ref* value) {
    auto* ref = const_cast<engine::Ref*>(value);
    if (auto* text = engine::refCast<engine::String>(ref)) {
        return text->intValue();
    }
    if (auto* number = engine::refCast<JsonNumber>(ref)) {
        return number->intValue();
    }
    if (auto* flag = engine::refCast<JsonBool>(ref)) {
        return flag->boolValue() ? 1 : 0;
    }
    return 0;
}

float floatValue(const engine::Ref* value) {
    auto* ref = const_cast<engine::Ref*>(value);
    if (auto* text = engine::refCast<engine::String>(ref)) {
        return text->floatValue();
    }
    if (auto* number = engine::refCast<JsonNumber>(ref)) {
        return static_cast<float>(number->doubleValue());
    }
    if (auto* flag = engine::refCast<JsonBool>(ref)) {
        return flag->boolValue() ? 1.0f : 0.0f;
    }
    return 0.0f;
}

bool boolValue(const engine::Ref* value) {
    auto* ref = const_cast<engine::Ref*>(value);
    if (auto* text = engine::refCast<engine::String>(ref)) {
        return text->boolValue();
    }
    if (auto* number = engine::refCast<JsonNumber>(ref)) {
        // Tests the double and not the truncated integer: 0.5 is true here although intValue reads
        // it as 0.
        return number->doubleValue() != 0.0;
    }
    if (auto* flag = engine::refCast<JsonBool>(ref)) {
        return flag->boolValue();
    }
    return false;
}

std::string textValue(const engine::Ref* value) {
    auto* ref = const_cast<engine::Ref*>(value);
    if (auto* text = engine::refCast<engine::String>(ref)) {
        return text->text();
    }
    // Numbers and flags also give "", so a caller that wants a number as text has to convert it
    // itself.
    return {};
}

} // namespace JsonExt
