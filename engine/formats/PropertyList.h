#pragma once
// Reader for XML property lists (the files sprite-sheet and particle tools write) into the value
// tree. Every scalar becomes a String holding its text, so that the value tree's conversions read
// it: <integer>, <real>, <date> and <data> keep their text as written (an empty <integer/> reads
// 0), <true/> and <false/> become "true" and "false". Dictionaries keep the file's key order.

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

#include <string>
#include <string_view>

namespace engine::formats {

struct PropertyListResult {
    RefPtr<Ref> root;  // Dictionary, Array or String; empty on failure
    std::string error; // why the text is not a property list (with a line number)

    explicit operator bool() const { return static_cast<bool>(root); }
};

PropertyListResult parsePropertyList(std::string_view xml);

// The root dictionary of a property list file's text; empty (and `error` set) when the text is
// not a property list or its root is not a dictionary.
RefPtr<Dictionary> parsePropertyListDictionary(std::string_view xml, std::string* error = nullptr);

// Geometry written as text in property lists: "{x,y}" and "{{x,y},{w,h}}", blanks allowed.
// Returns false (and leaves the value at zero) when the text does not hold enough numbers.
bool parsePointText(std::string_view text, Vec2& point);
bool parseSizeText(std::string_view text, Size& size);
bool parseRectText(std::string_view text, Rect& rect);

} // namespace engine::formats
