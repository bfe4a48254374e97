/*
 * Exercises a text file that holds one key and value per line: lookup, rewriting after a change,
 * and refusal of input that would break the line format. A TempFolder is declared before create is
 * called, because the bare file name is resolved against the writable path it sets.
 */
#include "model/TextWriterUtil.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(TextWriterUtil, ReadsTheFirstMatchingLineUpToTheNextSpace) {
    TempFolder folder;
    // The second b line must lose to the first, " extra" lies past the value's closing space, and
    // "lonely" has no value at all.
    folder.write("urls.txt", "b http://b/1\na http://a/1 extra\nb http://b/2\nlonely\n");
    auto index = TextWriterUtil::create("urls.txt");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->getCachePath(), folder.path() + "urls.txt");
    EXPECT_EQ(index->getStringForKey("b"), "http://b/1");
    EXPECT_EQ(index->getStringForKey("a"), "http://a/1");
    EXPECT_EQ(index->getStringForKey("lonely"), "");
    EXPECT_EQ(index->getStringForKey("c"), "");
    EXPECT_EQ(index->getStringForKey(""), "");
}

TEST(TextWriterUtil, RewritesInKeyOrderOnlyWhenTheValueChanges) {
    TempFolder folder;
    folder.write("urls.txt", "m http://m\nc http://c\nc http://c-again\n");
    auto index = TextWriterUtil::create("urls.txt");

    ASSERT_TRUE(index->setString("a", "http://a"));
    EXPECT_EQ(folder.read("urls.txt"), "a http://a\nc http://c\nm http://m\n");

    // Same value: the file is left as it is (a hand-edited file shows it).
    folder.write("urls.txt", "z http://z\na http://a\n");
    ASSERT_TRUE(index->setString("a", "http://a"));
    EXPECT_EQ(folder.read("urls.txt"), "z http://z\na http://a\n");

    ASSERT_TRUE(index->setString("a", "http://a2"));
    EXPECT_EQ(folder.read("urls.txt"), "a http://a2\nz http://z\n");
    // Only a and z remain: z came from the hand edit, so setString worked from the file on disk
    // and not from entries remembered earlier.
    EXPECT_EQ(index->getAllStrings().size(), 2u);
}

TEST(TextWriterUtil, RefusesEntriesThatWouldForgeLines) {
    TempFolder folder;
    auto index = TextWriterUtil::create("urls.txt");
    // An empty key reports success yet stores nothing, unlike the refusals below.
    EXPECT_TRUE(index->setString("", "ignored"));
    // A space ends the key and a newline ends the entry, so either one in the wrong place would be
    // read back as different data.
    EXPECT_FALSE(index->setString("a b", "x"));
    EXPECT_FALSE(index->setString("a", "x\nevil http://evil"));
    EXPECT_EQ(folder.read("urls.txt"), "");
    EXPECT_EQ(index->getStringForKey("evil"), "");
    // A missing file reads as empty and is created by the first write.
    ASSERT_TRUE(index->setString("k", "v"));
    EXPECT_EQ(folder.read("urls.txt"), "k v\n");

    for (const char* name : {"", "/etc/passwd", "../urls.txt", "a/../../b", "a//b"}) {
        EXPECT_FALSE(TextWriterUtil::create(name)) << name;
    }
}

} // namespace
