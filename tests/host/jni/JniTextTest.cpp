/*
 * Checks the two text conversions against each other and against fixed expectations. Well-formed
 * text must come back unchanged from UTF-8 through UTF-16, and malformed text must turn into
 * U+FFFD.
 */
#include "host/jni/JniText.h"

#include <gtest/gtest.h>

using host::jni::utf16ToUtf8;
using host::jni::utf8ToUtf16;

TEST(JniText, Utf8AndUtf16RoundTripEveryPlaneAndNul) {
    // The explicit length 10 keeps the NUL and the text after it; from the bare literal the string
    // would end at "nul".
    const std::string kTexts[] = {"", "plain", std::string("nul\0inside", 10), "\xc3\xbc\xe3\x81\x82",
                                  "emoji \xf0\x9f\x98\x80 and \xf4\x8f\xbf\xbf"};
    for (const std::string& text : kTexts) {
        std::u16string wide = utf8ToUtf16(text);
        EXPECT_EQ(utf16ToUtf8(wide.data(), wide.size()), text);
    }
    // U+1F600 minus 0x10000 is 0xF600: its upper ten bits (0x3D) give 0xd83d, its lower ten
    // (0x200) give 0xde00.
    EXPECT_EQ(utf8ToUtf16("\xf0\x9f\x98\x80"), std::u16string(u"\xd83d\xde00"));
}

TEST(JniText, MalformedTextBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } kCases[] = {
        {"\xff", u"\xfffd"},                               // never a UTF-8 byte
        {"a\xc3", u"a\xfffd"},                             // cut short at the end
        {"\xc3(", u"\xfffd("},                             // continuation missing
        {"\xc0\xaf", u"\xfffd\xfffd"},                     // overlong slash
        {"\xed\xa0\x80", u"\xfffd\xfffd\xfffd"},           // a surrogate written as UTF-8
        {"\xf4\x90\x80\x80", u"\xfffd\xfffd\xfffd\xfffd"}, // beyond U+10FFFF
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    }
    const char16_t kLoneSurrogates[] = {u'a', 0xd800, u'b', 0xdc00};
    // The literal is split because a hex escape takes in every hex digit after it, so "\xbdb"
    // would read as one escape.
    EXPECT_EQ(utf16ToUtf8(kLoneSurrogates, 4), "a\xef\xbf\xbd"
                                               "b\xef\xbf\xbd");
}
