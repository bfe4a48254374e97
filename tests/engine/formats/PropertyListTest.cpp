/*
 * Feeds inline XML text to the property list parser and compares the resulting value tree, the
 * error text and the geometry helpers with fixed expectations. The first test walks one document
 * from its root dictionary down to nested arrays and text. The second passes a table of malformed
 * texts and needs a located error for each. The last covers the text forms of rectangles, points
 * and sizes that sprite sheets store as strings.
 */
#include "engine/formats/PropertyList.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::formats;

TEST(PropertyList, ReadsEveryKindIntoTheValueTreeInFileOrder) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a comment -->
<dict>
  <key>zeta</key><integer>-12</integer>
  <key>alpha</key><real>2.5</real>
  <key>empty</key><integer></integer>
  <key>short</key><integer/>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>text</key><string>a &lt;b&gt; &amp; &#233;&#x4E2D; <![CDATA[<raw>]]></string>
  <key>list</key><array><string>x</string><dict/><array/></array>
  <key>data</key><data>
    aGVsbG8=
  </data>
</dict>
</plist>)";
    PropertyListResult result = parsePropertyList(xml);
    ASSERT_TRUE(result) << result.error;
    auto* root = refCast<Dictionary>(result.root.get());
    ASSERT_NE(root, nullptr);
    std::vector<std::string> keys = {"zeta", "alpha", "empty", "short", "yes", "no", "text", "list", "data"};
    // Keys come back in document order, not sorted: "zeta" stands before "alpha" in the text and
    // must stay there.
    EXPECT_EQ(root->allKeys(), keys);
    // Numbers and booleans are stored as String objects and converted when read, which is why the
    // lookups here ask for String and then call intValue(), floatValue() or boolValue().
    EXPECT_EQ(root->get<String>("zeta")->intValue(), -12);
    EXPECT_FLOAT_EQ(root->get<String>("alpha")->floatValue(), 2.5f);
    // An empty element and a self-closing one both give a String that is present and converts to
    // 0. The lookup must not return null, because the result is dereferenced at once.
    EXPECT_EQ(root->get<String>("empty")->intValue(), 0);
    EXPECT_EQ(root->get<String>("short")->intValue(), 0);
    EXPECT_TRUE(root->get<String>("yes")->boolValue());
    EXPECT_FALSE(root->get<String>("no")->boolValue());
    // Character references become UTF-8: &#233; turns into the bytes C3 A9 and &#x4E2D; into E4 B8
    // AD. The CDATA section is joined to the same string with its angle brackets kept as text.
    EXPECT_EQ(root->valueForKey("text"), "a <b> & \xC3\xA9\xE4\xB8\xAD <raw>");
    Array* list = root->get<Array>("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(list->at<String>(0)->text(), "x");
    EXPECT_NE(list->at<Dictionary>(1), nullptr);
    EXPECT_NE(list->at<Array>(2), nullptr);
    // The line breaks and indentation around the data are dropped, but the base64 text itself is
    // not decoded.
    EXPECT_EQ(root->valueForKey("data"), "aGVsbG8=");
}

TEST(PropertyList, RefusesBrokenTextWithALineNumber) {
    std::string deepArrays;
    for (int i = 0; i < 300; ++i) {
        deepArrays += "<array>";
    }
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case kCases[] = {
        {"empty", ""},
        {"not xml", "hello"},
        {"unclosed dict", "<plist><dict><key>a</key><string>b</string>"},
        {"value without key", "<plist><dict><string>b</string></dict></plist>"},
        {"mismatched close", "<plist><dict><key>a</key><string>b</integer></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>"},
        {"bad entity", "<plist><string>&bogus;</string></plist>"},
        {"surrogate reference", "<plist><string>&#xD800;</string></plist>"},
        {"missing plist end", "<plist><dict/>"},
        {"too deep", "<plist>" + deepArrays + "</plist>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PropertyListResult result = parsePropertyList(c.xml);
        EXPECT_FALSE(result);
        // Only the "line " part is matched, so the rest of the message can be reworded freely.
        // Even the empty text has to report a line.
        EXPECT_NE(result.error.find("line "), std::string::npos) << result.error;
    }
    std::string error;
    // The XML is well formed here and only the root has the wrong kind, so this error comes
    // without a line number and is compared whole.
    EXPECT_FALSE(parsePropertyListDictionary("<plist><array/></plist>", &error));
    EXPECT_EQ(error, "root is not a dictionary");
}

TEST(PropertyList, GeometryTextAllowsBlanksRealsAndNegatives) {
    Rect rect;
    EXPECT_TRUE(parseRectText("{ {12, 37.5} , {-182,148} }", rect));
    EXPECT_EQ(rect, Rect(12, 37.5f, -182, 148));
    Vec2 point;
    EXPECT_TRUE(parsePointText("{3,-11}", point));
    EXPECT_EQ(point, Vec2(3, -11));
    Size size;
    EXPECT_TRUE(parseSizeText("{1e2,2}", size));
    EXPECT_EQ(size, Size(100, 2));
    EXPECT_FALSE(parseRectText("{{1,2}}", rect));
    // A failed parse also resets its output. The rectangle still held (12, 37.5, -182, 148) from
    // the first call, so finding Rect() shows that it was cleared.
    EXPECT_EQ(rect, Rect());
    // "nan" is a spelling that the C number functions accept, so the parser has to turn it down
    // itself.
    EXPECT_FALSE(parsePointText("{nan,1}", point));
    EXPECT_FALSE(parseSizeText("", size));
}
