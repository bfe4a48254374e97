// The same bytes read as the same characters wherever the game meets them: what the player types
// into an edit box, what a label lays out, what a wall-post caption is cut to, what the nickname
// emoji test judges, what the JNI bridge hands to Java, and what the development server accepts.
#include "engine/base/Utf8.h"
#include "engine/scene/Label.h"
#include "engine/ui/EditBox.h"
#include "model/StringUtil.h"
#include "server/Json.h"
#include "services/TextLimit.h"
#ifdef TK_TEST_JNI_TEXT
#include "host/jni/JniText.h"
#endif

#include <gtest/gtest.h>

namespace {

// One row drives every test below. Whether the bytes are well formed is not stored but read off
// `characters`, so a row must never hold a genuine U+FFFD in its input. Rows need at least two
// characters, because tests drop the last one and still expect something to remain.
struct Case {
    const char* name;
    std::string bytes;
    std::u32string characters; // U+FFFD for each malformed piece
    bool emoji;                // what the nickname test says
};

// A malformed piece is the longest start of a valid sequence, or else a single byte. F0 9F 98
// begins a real four-byte form and counts once, while E0 80 AF counts three times because 80
// cannot follow E0. The Korean literal is split before "caf" since those letters are hex digits
// and would be swallowed by the \x95 escape.
const Case kCases[] = {
    {"lead byte before an ASCII letter", "\xC3(", U"\uFFFD(", true},
    {"lone continuation byte", "a\x80z", U"a\uFFFDz", true},
    {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", true},
    {"overlong three-byte slash", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", true},
    {"surrogate written as UTF-8", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", true},
    {"four-byte form cut at the end", "ok\xF0\x9F\x98", U"ok\uFFFD", true},
    {"four-byte form cut before a letter", "\xF0\x9F\x98x", U"\uFFFDx", true},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", true},
    {"never a UTF-8 byte", "\xFF\xFE", U"\uFFFD\uFFFD", true},
    {"Japanese and Chinese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", U"\u65E5\u672C\u8A9E", false},
    {"Korean and an accent",
     "\xEC\x95\x88\xEB\x85\x95"
     "caf\xC3\xA9",
     U"\uC548\uB155caf\u00E9", false},
    {"emoji outside the basic plane", "\xF0\x9F\x98\x80!", U"\U0001F600!", true},
};

// U+FFFD comes out as its own three bytes, EF BF BD, so for a malformed row the result is the
// repaired text and differs from the row's bytes.
std::string encode(std::u32string_view characters) {
    std::string out;
    for (char32_t code : characters) {
        engine::Utf8::append(out, code);
    }
    return out;
}

bool isWellFormed(const Case& c) {
    return c.characters.find(U'\uFFFD') == std::u32string::npos;
}

// Steps by the length each decode reports, so the loop ends only if that length is at least one,
// even for a malformed piece.
std::u32string decodeAll(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        engine::Utf8::Character character = engine::Utf8::decodeAt(text, at);
        out.push_back(character.code);
        at += character.length;
    }
    return out;
}

TEST(TextRule, TheModuleReadsEachMalformedPieceAsOneReplacementCharacter) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeAll(c.bytes), c.characters);
        EXPECT_EQ(engine::Utf8::countCharacters(c.bytes), c.characters.size());
        EXPECT_EQ(engine::Utf8::isValid(c.bytes), isWellFormed(c));
        EXPECT_EQ(engine::Utf8::repaired(c.bytes), encode(c.characters));
        // For "ok" followed by F0 9F 98 the last character must start at offset 2, not at the
        // final byte.
        std::size_t lastStart = engine::Utf8::lastCharacterStart(c.bytes);
        EXPECT_EQ(decodeAll(std::string_view(c.bytes).substr(lastStart)),
                  c.characters.substr(c.characters.size() - 1));
    }
}

TEST(TextRule, EditBoxKeepsTheSameCharactersAndCountsThemTheSame) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto box = engine::EditBox::create(engine::Size(350, 54), nullptr);
        ASSERT_TRUE(box);
        box->insertText(c.bytes);
        EXPECT_EQ(box->getText(), encode(c.characters));
        // One deletion must take a whole character, such as all three bytes of a stored U+FFFD.
        box->deleteBackward();
        EXPECT_EQ(box->getText(), encode(c.characters.substr(0, c.characters.size() - 1)));

        // The maximum length counts characters by the same rule, typed or set.
        const std::size_t room = c.characters.size() - 1;
        // The limit is one short of the row's length, so exactly the last character has to be
        // refused.
        auto limited = engine::EditBox::create(engine::Size(350, 54), nullptr);
        limited->setMaxLength(static_cast<int>(room));
        limited->insertText(c.bytes);
        EXPECT_EQ(limited->getText(), encode(c.characters.substr(0, room)));
        limited->setText(c.bytes);
        EXPECT_EQ(limited->getText(), encode(c.characters.substr(0, room)));
    }
}

TEST(TextRule, TextLimitCutsAtTheSameCharactersAndLeavesTheBytesAlone) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextLimit::cutToCharacters(c.bytes, c.characters.size()), c.bytes);
        for (std::size_t keep = 0; keep < c.characters.size(); ++keep) {
            std::string cut = TextLimit::cutToCharacters(c.bytes, keep);
            // The cut must be a prefix of the original bytes: malformed pieces are kept as they
            // are, not replaced.
            EXPECT_EQ(c.bytes.compare(0, cut.size(), cut), 0) << keep;
            EXPECT_EQ(decodeAll(cut), c.characters.substr(0, keep)) << keep;
        }
    }
}

TEST(TextRule, TheNicknameEmojiTestRefusesEveryMalformedPiece) {
    for (const Case& c : kCases) {
        EXPECT_EQ(StringUtil::hasEmoji(c.bytes), c.emoji) << c.name;
    }
}

TEST(TextRule, ALabelLaysOutTheSameCharacters) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A box one unit wide: every character takes a line of its own.
        auto label = engine::Label::createWithTTF(c.bytes, "Arial", 20, engine::Size(1, 0));
        ASSERT_TRUE(label);
        std::u32string laidOut;
        for (const auto& line : label->getLines()) {
            std::u32string characters = decodeAll(line.text);
            EXPECT_EQ(characters.size(), 1u) << line.text;
            laidOut += characters;
        }
        EXPECT_EQ(laidOut, c.characters);
        EXPECT_GT(label->getContentSize().width, 0);
    }
}

TEST(TextRule, TheServerAcceptsExactlyTheWellFormedTexts) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // No row contains a quote or a backslash, so the string stays closed and only the encoding
        // can decide the answer.
        const std::string body = "{\"nickname\":\"" + c.bytes + "\"}";
        EXPECT_EQ(tk::server::checkRequestText(body), isWellFormed(c) ? "" : "body is not UTF-8");
        std::u32string codePoints;
        // Unlike the module's decoder, this one refuses malformed text instead of replacing it, so
        // the code points are compared only after success.
        EXPECT_EQ(tk::server::decodeUtf8(c.bytes, codePoints), isWellFormed(c));
        if (isWellFormed(c)) {
            EXPECT_EQ(codePoints, c.characters);
        }
    }
}

#ifdef TK_TEST_JNI_TEXT
TEST(TextRule, TheJniBridgeHandsJavaTheSameCharacters) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::u16string wide = host::jni::utf8ToUtf16(c.bytes);
        std::u32string characters;
        for (std::size_t i = 0; i < wide.size(); ++i) {
            char32_t unit = wide[i];
            // Joins a surrogate pair into one code point, with `++i` consuming the second half.
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (wide[++i] - 0xDC00);
            }
            characters.push_back(unit);
        }
        EXPECT_EQ(characters, c.characters);
        // The way back yields the repaired text, as the malformed bytes were already replaced on
        // the way to UTF-16.
        EXPECT_EQ(host::jni::utf16ToUtf8(wide.data(), wide.size()), encode(c.characters));
    }
}
#endif

} // namespace
