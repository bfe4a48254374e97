// Line breaking by each language's rules, first on a fixed-width measure (every character ten
// units) so that the expected lines are exact, then on the game's own texts and the real font.
#include "engine/scene/Label.h"
#include "engine/scene/LabelLineBreaker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace engine;

namespace {

float tenPerCharacter(std::string_view text) {
    float width = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        decodeUtf8At(text, at, length);
        at += length;
        width += 10;
    }
    return width;
}

std::vector<std::string> charactersOf(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        decodeUtf8At(text, at, length);
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

const std::vector<std::string> kClosing = {"。", "、", "」", "』", "）", "！",
                                           "？", "，", "ー", "っ", "ッ", "…"};
const std::vector<std::string> kOpening = {"「", "『", "（", "【"};

bool isOneOf(const std::string& character, const std::vector<std::string>& set) {
    return std::find(set.begin(), set.end(), character) != set.end();
}

TEST(LabelLineBreak, TableOfTextsAndWidths) {
    struct Case {
        const char* language;
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        // The full stop stays with the line it ends; the character before it moves down with it.
        {"ja", "もう一度お試しください。", 110, {"もう一度お試しくださ", "い。"}},
        {"ja", "通信に失敗しました。電波の良い所で", 100, {"通信に失敗しました。", "電波の良い所で"}},
        {"zh", "連線失敗，請再試一次。", 100, {"連線失敗，請再試一", "次。"}},
        // An opening bracket stays with what it opens, a closing one with what it closes.
        {"ja", "「ミルク」を送る", 40, {"「ミル", "ク」を送", "る"}},
        {"ja", "ミルクを（５本）", 50, {"ミルクを", "（５本）"}},
        // The prolonged sound mark and small kana never start a line.
        {"ja", "パールショップ", 30, {"パール", "ショッ", "プ"}},
        // Korean breaks at spaces, as English does.
        {"ko",
         "연결에 실패했습니다. 다시 시도해 주세요.",
         100,
         {"연결에", "실패했습니다. 다시", "시도해 주세요."}},
        {"en", "Please try again later.", 100, {"Please try", "again", "later."}},
        // Latin words inside Japanese text stay whole.
        {"ja", "Tumblekitで遊ぼう！", 100, {"Tumblekitで", "遊ぼう！"}},
        // A word longer than the box is broken rather than overflowing.
        {"en", "Supercalifragilistic fun", 60, {"Superc", "alifra", "gilist", "ic fun"}},
        {"ko", "초특급울트라슈퍼콤보 달성", 40, {"초특급울", "트라슈퍼", "콤보", "달성"}},
        // Even inside a word broken by force, a stop does not start a line.
        {"ja", "Tumblekit。", 30, {"Tum", "ble", "ki", "t。"}},
        // Line feeds always break; a width of 0 breaks only there.
        {"en", "Level up!\nTell your friends!", 0, {"Level up!", "Tell your friends!"}},
        {"ja", "レベルアップ！\nみんなに知らせよう！", 70, {"レベルアップ！", "みんなに知らせ", "よう！"}},
        {"en", "", 100, {""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.text);
        EXPECT_EQ(breakTextIntoLines(c.text, c.width, tenPerCharacter), c.lines);
    }
}

// Every text of the Japanese, Korean and Chinese tables, at every width from 4 to 30 characters:
// no line starts with closing punctuation or ends with an opening bracket, no line is wider than
// the box, and nothing is lost.
TEST(LabelLineBreak, TheGamesOwnTextsNeverOrphanPunctuation) {
    std::string root = __FILE__;
    root = root.substr(0, root.rfind("/tests/"));
    int checked = 0;
    for (const char* table : {"Localized_ja", "Localized_kr", "Localized_zh"}) {
        std::ifstream in(root + "/assets/" + table);
        ASSERT_TRUE(in) << table;
        std::string line;
        while (std::getline(in, line)) {
            auto equals = line.find("= \"");
            if (equals == std::string::npos || line.find("/*") != std::string::npos) {
                continue;
            }
            std::string text = line.substr(equals + 3, line.rfind("\";") - equals - 3);
            for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) {
                text.replace(at, 2, "\n");
            }
            for (int characters = 4; characters <= 30; ++characters) {
                float width = 10.0f * characters;
                std::vector<std::string> lines = breakTextIntoLines(text, width, tenPerCharacter);
                std::string rejoined;
                for (const std::string& shown : lines) {
                    SCOPED_TRACE(std::string(table) + " at " + std::to_string(characters) + ": " + text);
                    std::vector<std::string> glyphs = charactersOf(shown);
                    if (glyphs.empty()) {
                        continue;
                    }
                    EXPECT_FALSE(isOneOf(glyphs.front(), kClosing)) << "line starts with " << glyphs.front();
                    EXPECT_FALSE(isOneOf(glyphs.back(), kOpening)) << "line ends with " << glyphs.back();
                    EXPECT_LE(tenPerCharacter(shown), width) << shown;
                    rejoined += shown;
                }
                std::string expected;
                for (char c : text) {
                    if (c != ' ' && c != '\n')
                        expected += c;
                }
                rejoined.erase(std::remove(rejoined.begin(), rejoined.end(), ' '), rejoined.end());
                EXPECT_EQ(rejoined, expected) << table << " at " << characters;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 3 * 60 * 27);
}

// The label itself wraps by these rules with the real font: the dialog's Japanese network error,
// at the dialog's width, ends with its full stop on a line that holds more than the stop.
TEST(LabelLineBreak, ALabelKeepsTheFullStopOnItsLine) {
    const std::string message = "通信に失敗しました。\n電波の良い所でもう一度お試しください。";
    for (float width : {504.0f, 470.0f, 420.0f, 300.0f}) {
        RefPtr<Label> label = Label::createWithTTF(message, "Thonburi", 27, Size(width, 0));
        ASSERT_GE(label->getStringNumLines(), 2);
        for (const Label::Line& line : label->getLines()) {
            EXPECT_NE(line.text.rfind("。", 0), 0u) << width << ": " << line.text;
            EXPECT_LE(line.width, width) << line.text;
        }
    }
}

} // namespace
