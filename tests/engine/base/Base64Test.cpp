/*
 * Holds two decoders to their limits: the strict one takes padded groups of four digits, the
 * wrapped one also passes over white space and accepts absent padding. Refused text gives no
 * value, which differs from the empty string decoded from empty input.
 */
#include "engine/base/Base64.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Base64, EncodesAndDecodesStrictly) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case kCases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"103", "MTAz"}};
    for (const auto& c : kCases) {
        EXPECT_EQ(Base64::encode(c.plain), c.encoded);
        EXPECT_EQ(Base64::decode(c.encoded), std::string(c.plain));
    }
    // The URL alphabet's "-" and "_" are not digits of the standard one.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!", "Z=g=", "Zm9v\n", "-_-_", "Zg"}) {
        EXPECT_FALSE(Base64::decode(bad).has_value()) << bad;
    }
}

TEST(Base64, WrappedTextSkipsBlanksAndMissingPaddingOnly) {
    EXPECT_EQ(Base64::decodeWrapped("aGVs\nbG8"), "hello");
    EXPECT_EQ(Base64::decodeWrapped(" aGVs\r\n\tbG8= \n"), "hello");
    EXPECT_EQ(Base64::decodeWrapped("Zg"), "f");
    EXPECT_EQ(Base64::decodeWrapped(""), "");
    // Padding may be left out whole but not in part, so "Zg" passes above while "Zg=" is refused
    // here. "aGVsb" leaves one digit over, six bits, too few for a byte.
    for (const char* bad : {"aGVs*bG8=", "aG=Vs", "Zg=", "Z", "aGVsb", "-_-_", "Zg==Zg=="}) {
        EXPECT_FALSE(Base64::decodeWrapped(bad).has_value()) << bad;
    }
}
