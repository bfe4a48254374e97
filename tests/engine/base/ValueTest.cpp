/*
 * Checks the value types from three sides. Text conversion reads the longest numeric start of a
 * string and falls back to zero, the dictionary keeps keys in the order they were first set, and
 * RefPtr destroys an object with its last handle. The conversion tests are tables, with each row
 * traced by its text.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

using namespace engine;

TEST(TextConversion, ReadsLeadingNumbersAndBooleansAsTheServerSendsThem) {
    struct Case {
        const char* text;
        int integer;
        double real;
        bool boolean;
    };
    // The boolean is not taken from the number: "abc" reads as 0 and yet is true. Integers out of
    // range stop at INT_MAX or INT_MIN, while the double keeps the full value.
    const Case kCases[] = {
        {"", 0, 0.0, false},
        {"0", 0, 0.0, false},
        {"false", 0, 0.0, false},
        {"true", 0, 0.0, true},
        {"1", 1, 1.0, true},
        {"-25", -25, -25.0, true},
        {"  42abc", 42, 42.0, true},
        {"12.5", 12, 12.5, true},
        {"abc", 0, 0.0, true},
        {"99999999999", INT_MAX, 99999999999.0, true},
        {"-99999999999", INT_MIN, -99999999999.0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        String value(c.text);
        EXPECT_EQ(value.intValue(), c.integer);
        EXPECT_DOUBLE_EQ(value.doubleValue(), c.real);
        EXPECT_EQ(value.boolValue(), c.boolean);
    }
}

TEST(TextConversion, DecimalNumbersAreReadWithoutTheLocaleAndWithinTheirRange) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double value;
        std::size_t used; // of leadingDouble, without leading blanks
    };
    // An exponent counts only with digits after it: "1e" uses one character, "1e+2x" four. "0x1A"
    // stops after its zero, as hexadecimal is not read.
    const Case kCases[] = {
        {"12.5px", 12.5, 4},
        {"+3", 3, 2},
        {"-.5", -0.5, 3},
        {".5e1", 5, 4},
        {"1e3", 1000, 3},
        {"1e", 1, 1},
        {"1e+2x", 100, 4},
        {"7,5", 7, 1},
        {"1e400", kInfinity, 5},
        {"-1e400", -kInfinity, 6},
        {"1e-400", 0, 6},
        {"0x1A", 0, 1},
        {"inf", 0, 0},
        {"nan", 0, 0},
        {"-", 0, 0},
        {".", 0, 0},
        {"+-1", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // No row expects 99, so a count left unset fails even where nothing is read.
        std::size_t used = 99;
        EXPECT_EQ(leadingDouble(c.text, used), c.value);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(textToDouble(std::string(" \t") + c.text), c.value);
    }
    EXPECT_EQ(textToDouble(std::string(400, '9')), kInfinity);
    EXPECT_EQ(textToDouble("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(Dictionary, KeepsInsertionOrderThroughReplaceAndRemove) {
    auto dictionary = Dictionary::create();
    for (const char* key : {"zeta", "alpha", "mid", "beta"}) {
        dictionary->setString(key, key);
    }
    // The value comes first and the key second, so this replaces the value of "alpha", which stays
    // in second place.
    dictionary->setString("again", "alpha");
    dictionary->removeObjectForKey("mid");
    EXPECT_EQ(dictionary->allKeys(), (std::vector<std::string>{"zeta", "alpha", "beta"}));
    EXPECT_EQ(dictionary->valueForKey("alpha"), "again");
    EXPECT_EQ(dictionary->valueForKey("missing"), "");
    // Adding a key after a removal shows that the lookups of the keys behind the gap still hold.
    dictionary->setString("last", "new");
    EXPECT_EQ(dictionary->allKeys().back(), "new");
    EXPECT_EQ(dictionary->valueForKey("beta"), "beta");
}

TEST(RefPtr, ReleasesWhenTheLastHandleGoes) {
    // A local class cannot use the function's automatic variables, so the counter is static.
    static int destroyed = 0;
    struct Probe : Ref {
        ~Probe() override { ++destroyed; }
    };
    {
        RefPtr<Probe> first = makeRef<Probe>();
        RefPtr<Ref> second = first;
        EXPECT_EQ(first->referenceCount(), 2);
        // The handle left is of the base type, so the object must be destroyed through Ref's
        // virtual destructor.
        first.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}
