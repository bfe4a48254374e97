/*
 * Tests both directions of JsonConverter, from text to the engine's value tree and back, and the
 * JsonExt helpers that read loosely typed values out of that tree. Malformed, oversized and very
 * deeply nested text has to yield a null result, which the tests check through the returned
 * pointer. Numbers, booleans and null get node types of their own, which matters when writing,
 * since only strings, arrays and objects are written out.
 */
#include "net/JsonConverter.h"
#include "net/JsonExt.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using engine::Array;
using engine::Dictionary;
using engine::String;

namespace {

JsonConverter& converter() {
    return *JsonConverter::sharedConverter();
}

} // namespace

TEST(JsonConverter, ReadsEveryKindIntoTheValueTree) {
    auto array = converter().arrayFrom(R"([{"s": "text", "n": -12.75, "t": true, "f": false, "z": null,
                                          "a": ["x", 1], "o": {"k": "v"}}])");
    ASSERT_TRUE(array);
    ASSERT_EQ(array->count(), 1u);
    auto* object = array->at<Dictionary>(0);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->valueForKey("s"), "text");
    auto* number = object->get<JsonExt::JsonNumber>("n");
    ASSERT_TRUE(number);
    EXPECT_DOUBLE_EQ(number->doubleValue(), -12.75);
    // Conversion to int cuts off the fraction towards zero, so -12.75 gives -12 and not -13.
    EXPECT_EQ(number->intValue(), -12);
    ASSERT_TRUE(object->get<JsonExt::JsonBool>("t"));
    EXPECT_TRUE(object->get<JsonExt::JsonBool>("t")->boolValue());
    EXPECT_FALSE(object->get<JsonExt::JsonBool>("f")->boolValue());
    // A JSON null is kept as a node of its own, so a key with a null value can be told apart from
    // a missing key.
    EXPECT_TRUE(object->get<JsonExt::JsonNull>("z"));
    ASSERT_TRUE(object->get<Array>("a"));
    EXPECT_EQ(object->get<Array>("a")->count(), 2u);
    EXPECT_EQ(object->get<Dictionary>("o")->valueForKey("k"), "v");
    // Keys keep the server's order.
    EXPECT_EQ(object->allKeys(), (std::vector<std::string>{"s", "n", "t", "f", "z", "a", "o"}));
}

TEST(JsonConverter, LaterDuplicateKeyReplacesEarlierInItsPlace) {
    auto object = converter().dictionaryFrom(R"({"a": "1", "b": "2", "a": "3"})");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->valueForKey("a"), "3");
    // The key keeps its first position although its value comes from the last occurrence.
    EXPECT_EQ(object->allKeys(), (std::vector<std::string>{"a", "b"}));
}

TEST(JsonConverter, ArrayFromRefusesWhatIsNotOneJsonArray) {
    // Besides empty text and other top-level kinds, the list has a cut-off array, extra text after
    // a complete one, a missing comma, a trailing comma, a broken literal and a short unicode
    // escape.
    const char* kTexts[] = {
        "",      "   ",           "{}",           "\"text\"",      "12",   "[1, 2", "[1] [2]",
        "[1] x", "<html></html>", "\x01\x02\xff", "[\"a\" \"b\"]", "[1,]", "[tru]", "[\"\\u12\"]",
    };
    for (const char* text : kTexts) {
        EXPECT_FALSE(converter().arrayFrom(text)) << text;
    }
    // Whitespace around the array is the one kind of surrounding text that is accepted.
    EXPECT_TRUE(converter().arrayFrom(" [1] \n"));
}

TEST(JsonConverter, ValueCapCountsEveryValueOfTheTree) {
    auto* json = JsonConverter::sharedConverter();
    // The array, the object, its two values and the inner array's two numbers: seven.
    const char* text = R"([{"a":"x","b":[1,2]}, null])";
    // The cap is inclusive. The trailing null counts as well, which gives 1 + 1 + 2 + 2 + 1 = 7,
    // while object keys are not counted. An empty array still counts as one value, so a cap of 0
    // refuses even that.
    EXPECT_TRUE(json->arrayFrom(text, 7));
    EXPECT_FALSE(json->arrayFrom(text, 6));
    EXPECT_FALSE(json->arrayFrom("[]", 0));
    EXPECT_TRUE(json->arrayFrom("[]", 1));
}

TEST(JsonConverter, DeepNestingFailsCleanly) {
    // The brackets balance, so the text is refused for its depth alone. A parser that recursed
    // without a limit could run out of stack here.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    EXPECT_FALSE(converter().arrayFrom(deep));
}

TEST(JsonConverter, NumbersBeyondThirtyTwoBitsSaturate) {
    struct Case {
        const char* text;
        int expected;
    } kCases[] = {
        {"[2147483647]", INT_MAX},  {"[2147483648]", INT_MAX}, {"[1e300]", INT_MAX}, {"[1e999]", INT_MAX},
        {"[-2147483649]", INT_MIN}, {"[-1e999]", INT_MIN},     {"[-8000.7]", -8000}, {"[0.9]", 0},
    };
    for (const Case& c : kCases) {
        auto array = converter().arrayFrom(c.text);
        ASSERT_TRUE(array) << c.text;
        EXPECT_EQ(array->at<JsonExt::JsonNumber>(0)->intValue(), c.expected) << c.text;
    }
}

TEST(JsonConverter, WritesStringsArraysAndObjectsAndLeavesOtherValuesOut) {
    // Parsing a small object is a handy way to get number, boolean and null nodes to put into the
    // request.
    auto parsed = converter().dictionaryFrom(R"({"number": 5, "flag": true, "nothing": null})");
    ASSERT_TRUE(parsed);
    auto request = Dictionary::create();
    request->setString("1", "uid");
    request->setObject(parsed->objectForKey("number"), "number");
    request->setObject(parsed->objectForKey("flag"), "flag");
    auto list = Array::create();
    list->addObject(String::create("n1"));
    list->addObject(parsed->objectForKey("nothing"));
    request->setObject(list, "items");
    auto nested = Dictionary::create();
    nested->setString("quote \" and \\ and \n", "note");
    request->setObject(nested, "nested");

    std::string text = converter().strFrom(request.get());
    EXPECT_NE(text.find('\n'), std::string::npos) << "formatted output";
    // The output is parsed again instead of being compared as text, so the check does not depend
    // on the exact layout.
    auto back = converter().dictionaryFrom(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->allKeys(), (std::vector<std::string>{"uid", "items", "nested"}));
    EXPECT_EQ(back->valueForKey("uid"), "1");
    // The null is dropped from the list without a placeholder, so later elements would move up.
    // Callers cannot count on positions surviving when a list holds such values.
    ASSERT_EQ(back->get<Array>("items")->count(), 1u);
    EXPECT_EQ(back->get<Array>("items")->at<String>(0)->text(), "n1");
    EXPECT_EQ(back->get<Dictionary>("nested")->valueForKey("note"), "quote \" and \\ and \n");
}

TEST(JsonExt, ReadingsOfDetailValues) {
    struct Case {
        const char* text;
        int integer;
        float real;
        bool flag;
    } kCases[] = {
        {"12abc", 12, 12.0f, true}, {"false", 0, 0.0f, false}, {"1", 1, 1.0f, true},  {"0", 0, 0.0f, false},
        {"", 0, 0.0f, false},       {"-3.5", -3, -3.5f, true}, {" 7", 7, 7.0f, true}, {"abc", 0, 0.0f, true},
    };
    // Numbers are read from the leading part of the text, so "12abc" gives 12 and "abc" gives 0.
    // The flag does not follow the number: "abc" reads as true although its integer is 0, and only
    // "", "0" and "false" in this table read as false.
    for (const Case& c : kCases) {
        auto value = String::create(c.text);
        EXPECT_EQ(JsonExt::intValue(value.get()), c.integer) << c.text;
        EXPECT_FLOAT_EQ(JsonExt::floatValue(value.get()), c.real) << c.text;
        EXPECT_EQ(JsonExt::boolValue(value.get()), c.flag) << c.text;
        EXPECT_EQ(JsonExt::textValue(value.get()), c.text);
    }
    // A null pointer reads as zero, false or empty text, so a value looked up under a missing key
    // can be passed straight in.
    EXPECT_EQ(JsonExt::intValue(nullptr), 0);
    EXPECT_FALSE(JsonExt::boolValue(nullptr));
    EXPECT_EQ(JsonExt::textValue(nullptr), "");
}
