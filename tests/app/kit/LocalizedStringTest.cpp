/*
 * Checks how texts, image paths and page addresses are chosen for the device's language, first
 * with small tables written to a temporary folder and then with the tables the game ships.
 * LocalizedString keeps its loaded table and found image paths between calls, so the fixture
 * resets it around each test and makes the temporary folder the search path. Tests set the
 * language through the fake host, write the files they need and then ask for texts. The last test
 * works without the fixture: it parses the shipped tables with LocalizedString::parseLine() and
 * compares them with each other and with the keys found in the game's sources.
 */
#include "app/kit/LocalizedString.h"

#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"
#include "host/testing/FakeHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class LocalizedStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_shared<host::testing::FakeHost>();
        host::setHost(host_);
        // The test's name in the path keeps this fixture's tests apart when they run in parallel
        // processes.
        assets_ = fs::temp_directory_path() /
                  ("tk_localized_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left files behind, and a stale image or table would change
        // what the lookups find.
        fs::remove_all(assets_);
        fs::create_directories(assets_);
        // Drops the shared instance so that no search path or other state from an earlier test
        // carries over.
        engine::FileUtils::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths({assets_.string()});
        LocalizedString::resetForTesting();
    }
    void TearDown() override {
        LocalizedString::resetForTesting();
        engine::FileUtils::destroyInstance();
        host::setHost(nullptr);
        fs::remove_all(assets_);
    }
    // Changes the host's answer and nothing else; a table that is already loaded stays in use.
    void setLanguage(const std::string& language) { host_->setAnswer("getLanguageCode", language); }
    // Makes the parent folder first, because opening a stream does not create folders and names
    // such as "ja/Button_Yes.png" need one. Binary mode keeps line ends exactly as given. The
    // stream is a temporary, so the contents are written out before the method returns.
    void writeAsset(const std::string& name, const std::string& contents) {
        fs::create_directories((assets_ / name).parent_path());
        std::ofstream(assets_ / name, std::ios::binary) << contents;
    }

    std::shared_ptr<host::testing::FakeHost> host_;
    fs::path assets_;
};

TEST_F(LocalizedStringTest, DeviceLanguageChoosesCodeAndTable) {
    struct Case {
        const char* device;
        const char* code;
        const char* table;
    };
    // The code and the table name are separate mappings: Korean has the code "ko" but the table
    // ending "kr", and the Chinese variants listed here share one code and one table. An
    // unsupported or empty language falls back to English. No reset happens between the cases, so
    // each call has to ask the host again.
    const Case kCases[] = {
        {"zh_TW", "zh-Hant", "Localized_zh"}, {"zh-CN", "zh-Hant", "Localized_zh"},
        {"zh", "zh-Hant", "Localized_zh"},    {"ko", "ko", "Localized_kr"},
        {"ja_JP", "ja", "Localized_ja"},      {"en", "en", "Localized_en"},
        {"fr", "en", "Localized_en"},         {"", "en", "Localized_en"},
    };
    for (const Case& c : kCases) {
        setLanguage(c.device);
        EXPECT_EQ(LocalizedString::getLocaleCode(), c.code) << c.device;
        EXPECT_EQ(LocalizedString::getTableFileName(), c.table) << c.device;
    }
}

TEST_F(LocalizedStringTest, TableLinesFollowTheFileFormat) {
    setLanguage("en");
    // Each line tries one rule of the format. The WORD_PEARL line, for example, has blanks around
    // the key, the equals sign and the semicolon, and still gives the key WORD_PEARL with the text
    // "Pearls". The later line with the same key has to lose to it.
    writeAsset("Localized_en", "/* a comment = with an equals sign */\n"
                               "\"MESSAGE_TIMEOUT\" = \"Away too long.\\nBack to the title.\";\n"
                               "\t \"WORD_PEARL\"\t=  \"Pearls\"; \t\n"
                               "\"WORD_LINK\" = \"see http://example.com\";\n"
                               "no equals sign here\n"
                               "\"WORD_PEARL\" = \"second one loses\";\n"
                               "\"WORD_CR\" = \"ends in a return\";\r\n"
                               "\"WORD_SPACE\" = \"Pearls: \";\n"
                               "\"WORD_LAST\" = \"no final line feed\";");
    // The file holds a backslash and an n as two characters, and the lookup gives back a real line
    // feed.
    EXPECT_EQ(LocalizedString::getLocalizedString("MESSAGE_TIMEOUT", ""),
              "Away too long.\nBack to the title.");
    EXPECT_EQ(LocalizedString::getLocalizedString("WORD_PEARL"), "Pearls");
    // A line holding "//" is skipped, so its key shows itself.
    EXPECT_EQ(LocalizedString::getLocalizedString("WORD_LINK"), "WORD_LINK");
    // The carriage return stays, and with it the closing quote and semicolon.
    EXPECT_EQ(LocalizedString::getLocalizedString("WORD_CR"), "ends in a return\";\r");
    // Blanks are dropped outside the quotes but kept inside them, so a text can end in a space.
    EXPECT_EQ(LocalizedString::getLocalizedString("WORD_SPACE"), "Pearls: ");
    EXPECT_EQ(LocalizedString::getLocalizedString("WORD_LAST"), "no final line feed");
    EXPECT_EQ(LocalizedString::getLocalizedString("MESSAGE_NOT_THERE"), "MESSAGE_NOT_THERE");
}

TEST_F(LocalizedStringTest, TableIsLoadedOnceAndTextsStayValid) {
    setLanguage("ja");
    writeAsset("Localized_ja", "\"WORD_MILK\" = \"ミルク\";\n");
    // References are kept instead of copies, so that the address checks below can show that
    // callers may hold on to a text.
    const std::string& milk = LocalizedString::getLocalizedString("WORD_MILK");
    const std::string& missing = LocalizedString::getLocalizedString("WORD_GONE");
    // Later changes to the device or the file do not reload the table.
    writeAsset("Localized_ja", "\"WORD_MILK\" = \"changed\";\n");
    // No English table exists here, so a reload after this change would answer with the key
    // instead of the Japanese text.
    setLanguage("en");
    EXPECT_EQ(LocalizedString::getLocalizedString("WORD_MILK"), "ミルク");
    EXPECT_EQ(&LocalizedString::getLocalizedString("WORD_MILK"), &milk);
    // A missing key needs stored text too. A reference to the argument itself would dangle,
    // because the string made from the literal is gone after the call.
    EXPECT_EQ(&LocalizedString::getLocalizedString("WORD_GONE"), &missing);
    EXPECT_EQ(missing, "WORD_GONE");
}

TEST_F(LocalizedStringTest, MissingTableGivesKeysUntilItIsThereAndIsReportedOnce) {
    std::vector<std::string> lines;
    auto previous =
        engine::setLogSink([&](std::string_view, std::string_view line) { lines.emplace_back(line); });
    setLanguage("ko");
    // The code "ko" leads to Localized_kr, which does not exist yet. The two failed lookups
    // together may write a single log line.
    EXPECT_EQ(LocalizedString::getLocalizedString("MESSAGE_GAME_END"), "MESSAGE_GAME_END");
    EXPECT_EQ(LocalizedString::getLocalizedString("WORD_MILK"), "WORD_MILK");
    writeAsset("Localized_kr", "\"MESSAGE_GAME_END\" = \"끝\";\n");
    // A failed load is not final: the next lookup tries the file again, and a key that was
    // answered with itself before now gets its text.
    EXPECT_EQ(LocalizedString::getLocalizedString("MESSAGE_GAME_END"), "끝");
    // The sink writes to the local lines, so it must be replaced before that vector goes out of
    // scope.
    engine::setLogSink(previous);
    EXPECT_EQ(lines, std::vector<std::string>{"text table Localized_kr not found"});
}

TEST_F(LocalizedStringTest, ImagePathsUseTheLanguageFolderAndAreRemembered) {
    setLanguage("ja");
    writeAsset("Button_Yes.png", "plain");
    writeAsset("ja/Button_Yes.png", "localized");
    writeAsset("Blocks.png", "plain");
    // The language folder wins when it holds the file; otherwise the plain name comes back, as it
    // does for Blocks.png.
    EXPECT_EQ(LocalizedString::getLocaleImagePath("Button_Yes.png"), "ja/Button_Yes.png");
    EXPECT_EQ(LocalizedString::getLocaleImagePath("Blocks.png"), "Blocks.png");
    // A variant that appears later is not looked for again.
    writeAsset("ja/Blocks.png", "localized");
    EXPECT_EQ(LocalizedString::getLocaleImagePath("Blocks.png"), "Blocks.png");
    EXPECT_TRUE(LocalizedString::existFile("ja/Blocks.png"));
    // Upper and lower case must match exactly, even on a file system that would open the file
    // under either spelling.
    EXPECT_FALSE(LocalizedString::existFile("ja/blocks.png"));
    EXPECT_FALSE(LocalizedString::existFile("../outside.png"));
}

TEST_F(LocalizedStringTest, UrlsTakeTheCodeBeforeTheLastDot) {
    struct Case {
        const char* language;
        const char* path;
        const char* expected;
    };
    // The code goes before the last dot, so "help.v2.html" becomes "help.v2_zh-Hant.html" and the
    // first dot is left alone. Without a dot the path comes back unchanged, and an unsupported
    // language such as "de" takes the English code.
    const Case kCases[] = {
        {"ja", "document/notice.html", "document/notice_ja.html"},
        {"zh_TW", "document/help.v2.html", "document/help.v2_zh-Hant.html"},
        {"de", "document/terms.html", "document/terms_en.html"},
        {"ja", "document/readme", "document/readme"},
    };
    for (const Case& c : kCases) {
        setLanguage(c.language);
        EXPECT_EQ(LocalizedString::getLocaleUrlString(c.path), c.expected);
    }
}

// --- The shipped tables --------------------------------------------------------------------------

std::string readFile(const fs::path& path) {
    // Binary mode keeps carriage returns, which the check of the shipped tables looks for. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::map<std::string, std::string> readTable(const std::string& name) {
    std::map<std::string, std::string> entries;
    std::istringstream lines(readFile(fs::path(TK_ASSETS_DIR) / name));
    std::string line;
    while (std::getline(lines, line)) {
        std::string key;
        std::string text;
        if (LocalizedString::parseLine(line, key, text)) {
            // emplace() keeps the first text of a repeated key, which matches how the lookup
            // treats duplicates.
            entries.emplace(key, text);
        }
    }
    return entries;
}

// The printf conversions of a text, in order ("%s", "%d", ...); "%%" is no conversion.
std::string conversions(const std::string& text) {
    // The third group holds the conversion letter alone, so "%5.2f of %d%%" gives "fd", and "%ld"
    // compares equal to "%d". "%%" is matched as a unit and then skipped; otherwise the second
    // sign in "%%d" would be read as the start of a conversion. Order counts: "%s %d" gives "sd"
    // and "%d %s" gives "ds".
    static const std::regex kConversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?(l|ll|h)?([diufeEgGxXcs%])");
    std::string found;
    for (std::sregex_iterator it(text.begin(), text.end(), kConversion), end; it != end; ++it) {
        if ((*it)[3] != "%") {
            found += (*it)[3].str();
        }
    }
    return found;
}

// Every key written in the game's sources.
std::set<std::string> keysInSources() {
    // The key must be a complete string literal in capitals, so a key put together at run time is
    // not found.
    static const std::regex kKey("\"((MESSAGE|WORD)_[A-Z0-9_]+)\"");
    std::set<std::string> keys;
    // Keys used in a folder that is not listed here are not checked, so a new source folder has to
    // be added.
    for (const char* folder : {"app", "puzzle", "play", "net", "model", "screens", "versus", "services"}) {
        const fs::path root = fs::path(TK_SOURCE_DIR) / folder;
        // Iterating over a folder that does not exist would throw.
        if (!fs::exists(root)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
                continue;
            }
            const std::string source = readFile(entry.path());
            for (std::sregex_iterator it(source.begin(), source.end(), kKey), end; it != end; ++it) {
                keys.insert((*it)[1].str());
            }
        }
    }
    return keys;
}

TEST(LocalizedTables, EveryKeyOfTheGameHasTextInEveryLanguageWithTheSamePlaceholders) {
    const char* kTables[] = {"Localized_en", "Localized_ja", "Localized_kr", "Localized_zh"};
    std::map<std::string, std::map<std::string, std::string>> tables;
    for (const char* name : kTables) {
        tables[name] = readTable(name);
        // Stops early when a table could not be read or is nearly empty, before the comparisons
        // below add a failure for each key.
        ASSERT_GT(tables[name].size(), 50u) << name;
        // A carriage return at the end of a line would leave the closing quote and semicolon in
        // the text, as WORD_CR shows above.
        EXPECT_EQ(readFile(fs::path(TK_ASSETS_DIR) / name).find('\r'), std::string::npos) << name;
    }
    const auto& english = tables["Localized_en"];

    std::set<std::string> used = keysInSources();
    // The text module's own example key is always among them, so the scan did read the sources.
    EXPECT_TRUE(used.count("MESSAGE_TIMEOUT"));
    // Used keys are checked against English alone; the loop below then requires the same set of
    // keys of every table, which covers the other languages.
    for (const std::string& key : used) {
        EXPECT_TRUE(english.count(key)) << key << " is used by the game but missing from Localized_en";
    }
    // English is compared with itself as well, which still catches empty texts in it.
    for (const char* name : kTables) {
        const auto& table = tables[name];
        for (const auto& [key, text] : english) {
            auto found = table.find(key);
            if (found == table.end()) {
                ADD_FAILURE() << key << " missing from " << name;
                continue;
            }
            EXPECT_FALSE(found->second.empty()) << key << " in " << name;
            EXPECT_EQ(conversions(found->second), conversions(text)) << key << " in " << name;
        }
        // The reverse direction finds keys that a translation has but English lacks.
        for (const auto& [key, text] : table) {
            EXPECT_TRUE(english.count(key)) << key << " of " << name << " is not in Localized_en";
        }
    }
}

} // namespace
