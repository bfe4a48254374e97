#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <climits>

using namespace engine;

TEST(TextConversion, ReadsLeadingNumbersAndBooleansAsTheServerSendsThem) {
    struct Case {
        const char* text;
        int integer;
        double real;
        bool boolean;
    };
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

TEST(Dictionary, KeepsInsertionOrderThroughReplaceAndRemove) {
    auto dictionary = Dictionary::create();
    for (const char* key : {"zeta", "alpha", "mid", "beta"}) {
        dictionary->setString(key, key);
    }
    dictionary->setString("again", "alpha");
    dictionary->removeObjectForKey("mid");
    EXPECT_EQ(dictionary->allKeys(), (std::vector<std::string>{"zeta", "alpha", "beta"}));
    EXPECT_EQ(dictionary->valueForKey("alpha"), "again");
    EXPECT_EQ(dictionary->valueForKey("missing"), "");
    dictionary->setString("last", "new");
    EXPECT_EQ(dictionary->allKeys().back(), "new");
    EXPECT_EQ(dictionary->valueForKey("beta"), "beta");
}

TEST(RefPtr, ReleasesWhenTheLastHandleGoes) {
    static int destroyed = 0;
    struct Probe : Ref {
        ~Probe() override { ++destroyed; }
    };
    {
        RefPtr<Probe> first = makeRef<Probe>();
        RefPtr<Ref> second = first;
        EXPECT_EQ(first->referenceCount(), 2);
        first.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}
