#pragma once
// Conversion between JSON text and the engine's value tree, with cJSON doing the text work.
//
// Reading: objects become Dictionaries (a later duplicate key replaces an earlier one, keeping the
// first one's place), arrays Arrays, strings Strings, numbers JsonNumber, true/false JsonBool and
// null JsonNull. Text that is not one complete JSON value (trailing bytes included) reads as
// nothing, as does nesting deeper than the reader allows.
//
// Writing: Dictionaries become objects, Arrays arrays, Strings strings; any other value is left out
// of its object or array. The output is the formatted (indented, multi-line) form.

#include "engine/base/Value.h"

#include <cstddef>
#include <string>
#include <string_view>

class JsonConverter {
public:
    static JsonConverter* sharedConverter();

    // No limit on the number of values beyond what the text itself holds.
    static constexpr std::size_t kAnyNumberOfValues = static_cast<std::size_t>(-1);

    // The array of a text whose top level is an array; nothing otherwise, and nothing when the
    // text holds more than `maxValues` values (objects, arrays and scalars, the top level included).
    engine::RefPtr<engine::Array> arrayFrom(std::string_view text,
                                            std::size_t maxValues = kAnyNumberOfValues) const;
    // The dictionary of a text whose top level is an object; nothing otherwise.
    engine::RefPtr<engine::Dictionary> dictionaryFrom(std::string_view text) const;
    // The value of any JSON text; nothing for invalid text.
    engine::RefPtr<engine::Ref> valueFrom(std::string_view text,
                                          std::size_t maxValues = kAnyNumberOfValues) const;

    std::string strFrom(const engine::Dictionary* dictionary) const;
    std::string strFrom(const engine::Array* array) const;
};
