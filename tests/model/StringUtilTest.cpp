/*
 * Checks the text helpers with tables of inputs and expected results: grouping digits, formatting
 * seconds, replacing, splitting and spotting emoji. Each table leans on edge cases such as
 * negative numbers, empty texts and broken UTF-8. The helpers are called statically, so the tests
 * need no fixture and can run in any order.
 */
#include "model/StringUtil.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(StringUtil, CommaGroupingByThreesFromTheRight) {
    struct Case {
        long long number;
        const char* expected;
    };
    // The sign must not count as a digit, or -999 would become "-,999". LLONG_MIN has no positive
    // counterpart in its type, so simply negating it would overflow.
    const Case kCases[] = {
        {0, "0"},          {999, "999"},   {1000, "1,000"},     {1234567, "1,234,567"},
        {-1000, "-1,000"}, {-999, "-999"}, {100000, "100,000"}, {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(StringUtil::intToCommaSeparateString(c.number), c.expected) << c.number;
    }
}

TEST(StringUtil, SecondsAsMinutesAndSeconds) {
    struct Case {
        long long seconds;
        const char* expected;
    };
    // Minutes run past 59 instead of turning into hours: 3665 = 61 * 60 + 5. Negative times show
    // as zero.
    const Case kCases[] = {
        {0, "00:00"},   {9, "00:09"},   {59, "00:59"},   {60, "01:00"},
        {599, "09:59"}, {600, "10:00"}, {3665, "61:05"}, {-5, "00:00"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(StringUtil::convertSecToTime(c.seconds), c.expected) << c.seconds;
    }
}

TEST(StringUtil, ReplaceContinuesAfterTheInsertedText) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // An empty search text leaves the input as it is, since it would otherwise match at every
    // position.
    const Case kCases[] = {
        {"a-b-c", "-", "--", "a--b--c"}, // would loop forever if rescanning the insert
        {"aaa", "a", "ba", "bababa"},    {"%s and %s", "%s", "x", "x and x"},
        {"abc", "", "x", "abc"},         {"", "a", "b", ""},
        {"abc", "b", "b", "abc"},        {"abcabc", "abc", "", ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(StringUtil::string_replace(std::string_view(c.text), c.from, c.to), c.expected) << c.text;
    }
}

TEST(StringUtil, SplitKeepsEmptyPiecesButNoTrailingOne) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(StringUtil::split("n1,n2,r3", ','), (Pieces{"n1", "n2", "r3"}));
    EXPECT_EQ(StringUtil::split("a,,b", ','), (Pieces{"a", "", "b"}));
    EXPECT_EQ(StringUtil::split("a,b,", ','), (Pieces{"a", "b"}));
    EXPECT_EQ(StringUtil::split(",a", ','), (Pieces{"", "a"}));
    // An empty text gives no pieces at all, not one empty piece.
    EXPECT_EQ(StringUtil::split("", ','), Pieces{});

    // The same splitting rule, with the pieces held as engine strings in an engine array.
    auto array = StringUtil::splitToArray("x,,y", ',');
    ASSERT_EQ(array->count(), 3u);
    EXPECT_EQ(array->at<engine::String>(1)->text(), "");
    EXPECT_EQ(array->at<engine::String>(2)->text(), "y");
}

TEST(StringUtil, EmojiTestOnCodeUnits) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Accents depend on their form: the single code point U+00E9 passes, while a plain e followed
    // by U+0301 is flagged. The grinning face takes two UTF-16 units, a surrogate pair. Text that
    // cannot be decoded counts as emoji.
    const Case kCases[] = {
        {"Tumbler", false},
        {"\xE3\x81\x9F\xE3\x81\xB3", false}, // Japanese kana
        {"\xEC\x95\x88\xEB\x85\x95", false}, // Hangul
        {"caf\xC3\xA9", false},              // precomposed e acute
        {"\xC2\xA9", true},                  // copyright sign
        {"\xC2\xAE", true},                  // registered sign
        {"\xE2\x98\x80", true},              // sun, U+2600
        {"\xE2\x9C\x82", true},              // scissors, U+2702
        {"\xE2\x86\x90", true},              // left arrow, U+2190
        {"e\xCC\x81", true},                 // combining acute, U+0301
        {"\xEE\x80\x81", true},              // private use U+E001
        {"\xF0\x9F\x98\x80", true},          // grinning face, outside the basic plane
        {"\xFF\xFE", true},                  // not UTF-8: cannot be judged
        {"abc\xE2\x98", true},               // truncated sequence
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(StringUtil::hasEmoji(c.text), c.expected) << c.text;
    }
}

} // namespace
