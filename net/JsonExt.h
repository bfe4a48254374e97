#pragma once
// Leaf values of the tree that JSON text produces besides strings: numbers, flags and null. The
// server sends its scalars as text, so handlers mostly meet String leaves; these appear where an
// answer carries a raw JSON number or flag (the envelope's "header", for one).

#include "engine/base/Ref.h"

#include <string>

namespace JsonExt {

class JsonNumber : public engine::Ref {
public:
    explicit JsonNumber(double value);
    static engine::RefPtr<JsonNumber> create(double value) { return engine::makeRef<JsonNumber>(value); }

    double doubleValue() const { return value_; }
    // Truncated toward zero; values beyond the 32-bit range saturate at its ends, NaN reads 0.
    int intValue() const { return integer_; }

private:
    double value_;
    int integer_;
};

class JsonBool : public engine::Ref {
public:
    explicit JsonBool(bool value) : value_(value) {}
    static engine::RefPtr<JsonBool> create(bool value) { return engine::makeRef<JsonBool>(value); }

    bool boolValue() const { return value_; }

private:
    bool value_;
};

class JsonNull : public engine::Ref {
public:
    static engine::RefPtr<JsonNull> create() { return engine::makeRef<JsonNull>(); }
};

// A double truncated toward zero into the 32-bit range (saturating; NaN gives 0).
int truncateToInt(double value);

// The readings of a detail value, as handlers make them: integer = the leading decimal number of the
// text, float = the leading decimal number, boolean = false for "", "0" and "false", text as is. A
// missing value (nullptr) reads 0, false or "". Numbers and flags read as their value.
int intValue(const engine::Ref* value);
float floatValue(const engine::Ref* value);
bool boolValue(const engine::Ref* value);
std::string textValue(const engine::Ref* value);

} // namespace JsonExt
