/*
 * Tests the manifest parser on short inline texts, then holds the project's real manifest against
 * what the game needs from it. The parser tests look at the Manifest that parseManifest fills, or
 * at the error text it gives back. The project tests load the manifest through projectManifest():
 * one checks the sizes of the backgrounds, the other scans the game's sources for asset names in
 * string literals and looks each one up in allNames(). Each test builds its own Manifest, so none
 * depends on another having run.
 */
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace tk::assetgen {
namespace {

// Reads in binary mode, so the bytes arrive unchanged on every platform. A file that cannot be
// opened gives an empty string, not an error.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Manifest projectManifest() {
    Manifest manifest;
    std::string error;
    // A non-fatal check, because the fatal ones return without a value and cannot stand in a
    // function that returns one. After a parse failure the caller still gets a manifest, holding
    // whatever the parser left in it.
    EXPECT_TRUE(parseManifest(readText(TK_SOURCE_ASSETS_DIR "/manifest"), manifest, error)) << error;
    return manifest;
}

TEST(Manifest, ReadsEveryKindOfEntry) {
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(
        parseManifest("# art\n"
                      "sheet Blocks locale\n"
                      "    image Block_00.png 86x86 block type=0 frame=3\n"
                      "end\n"
                      "image Button_Yes.png 260x84 button tone=go pressed text=WORD_YES locale   # words\n"
                      "image Spark.png 32x32 badge literal=\"x 2\"\n"
                      "font Fnt_Point.fnt 32\n"
                      "particle dash.plist Spark.png\n"
                      "sound SE_8.mp3 0.35\n",
                      manifest, error))
        << error;
    // The sizes are asserted, not just expected, because the lines below index into these lists.
    ASSERT_EQ(manifest.sheets.size(), 1u);
    EXPECT_TRUE(manifest.sheets[0].localized);
    EXPECT_EQ(manifest.sheets[0].frames[0].sheet, "Blocks");
    // Two, though the text has three image lines: the one between sheet and end belongs to its
    // sheet's frames and is not repeated among the loose images.
    ASSERT_EQ(manifest.images.size(), 2u);
    const ImageEntry& block = manifest.sheets[0].frames[0];
    EXPECT_EQ(block.kind, "block");
    EXPECT_EQ(block.number("frame"), 3);
    const ImageEntry& button = manifest.images[0];
    EXPECT_TRUE(button.localized);
    EXPECT_EQ(button.width, 260);
    EXPECT_EQ(button.kind, "button");
    // A bare word after the kind is a flag, asked for with has(); words with an equals sign carry
    // a value and are read with attribute() or number().
    EXPECT_TRUE(button.has("pressed"));
    EXPECT_EQ(button.attribute("tone"), "go");
    EXPECT_EQ(button.textKey, "WORD_YES");
    EXPECT_EQ(manifest.images[1].literal, "x 2");
    EXPECT_EQ(manifest.fonts[0].size, 32);
    EXPECT_EQ(manifest.particles[0].texture, "Spark.png");
    EXPECT_DOUBLE_EQ(manifest.sounds[0].seconds, 0.35);
    EXPECT_EQ(soundFileFor("SE_8.mp3"), "SE_8.wav");
    // Fixes the order as well as the content: each sheet's plist and atlas, then its frames, then
    // loose images, fonts, particles and sounds. Spark.png appears once, although the particle
    // line names it too.
    std::vector<std::string> expected{"Blocks.plist", "Blocks.png",    "Block_00.png", "Button_Yes.png",
                                      "Spark.png",    "Fnt_Point.fnt", "dash.plist",   "SE_8.mp3"};
    EXPECT_EQ(manifest.allNames(), expected);
}

TEST(Manifest, RefusesMalformedEntriesNamingTheLine) {
    struct Case {
        const char* text;
        const char* errorPart;
    };
    // Each text breaks one rule, and the second column is a piece of the message that must come
    // back. Matching only a piece leaves the rest of the wording free to change.
    const Case kCases[] = {
        {"image A.png 10\n", "line 1"},
        {"image A.png 0x10\n", "line 1"},
        {"image A.jpg 10x10\n", "line 1"},
        {"image A.png 10x10\nimage A.png 10x10\n", "duplicate"},
        {"image ../A.png 10x10\n", "unsafe"},
        {"image /tmp/A.png 10x10\n", "unsafe"},
        {"sheet S\nimage A.png 1x1\n", "not closed"},
        {"sheet S\nend\n", "no frames"},
        {"end\n", "end without sheet"},
        {"sheet S\nsound A.mp3 1\nend\n", "inside sheet"},
        {"font F.fnt big\n", "line 1"},
        {"sound A.mp3 -1\n", "line 1"},
        {"particle p.plist missing.png\n", "missing.png"},
        {"music A.mp3\n", "unknown entry"},
        {"image A.png 10x10 sparkle\n", "unknown kind sparkle"},
        {"image A.png 10x10 tone=go button\n", "kind comes first"},
        {"image A.png 10x10 panel text=WORD_A locale\n", "a panel carries no text"},
        {"image A.png 10x10 background literal=\"A\"\n", "carries no text"},
        {"image A.png 10x10 button text=WORD_A\n", "needs locale"},
        {"image A.png 10x10 button text=WORD_A literal=B locale\n", "both"},
        {"image A.png 10x10 button literal=\"open\n", "quote"},
        {"image A.png 10x10 button tone=\n", "needs a value"},
    };
    for (const Case& c : kCases) {
        // A new manifest for each case, so that names such as A.png, used in many of them, cannot
        // be taken for duplicates of an earlier case.
        Manifest manifest;
        std::string error;
        EXPECT_FALSE(parseManifest(c.text, manifest, error)) << c.text;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " -> " << error;
    }
}

// The screens' backgrounds are shown whole and centred: they must cover the long design sizes
// (640 x 1136 and turned), or a long phone shows black bands above and below them.
TEST(Manifest, ScreenBackgroundsCoverTheLongScreens) {
    Manifest manifest = projectManifest();
    int checked = 0;
    for (const ImageEntry& image : manifest.images) {
        for (const char* screen : {"Background_Title", "Background_Base", "Background_Battle"}) {
            // The -LS picture is the turned one and swaps the limits: Background_Title.png needs
            // at least 640 x 1136, Background_Title-LS.png at least 1136 x 640.
            bool landscape = image.name == std::string(screen) + "-LS.png";
            if (image.name != std::string(screen) + ".png" && !landscape)
                continue;
            ++checked;
            EXPECT_GE(image.width, landscape ? 1136 : 640) << image.name;
            EXPECT_GE(image.height, landscape ? 640 : 1136) << image.name;
        }
    }
    // Three backgrounds in two orientations. Without this count, a background dropped from the
    // manifest would go unnoticed, because the loop only sees entries that exist.
    EXPECT_EQ(checked, 6);
}

// Every picture, sheet, font and sound named in the game's code is in the manifest. A name built
// with printf placeholders ("Block_%d%d.png") must match at least one entry.
TEST(Manifest, ListsEveryAssetTheGameCodeNames) {
    Manifest manifest = projectManifest();
    std::vector<std::string> names = manifest.allNames();
    std::set<std::string> known(names.begin(), names.end());
    // Finds string literals that end in an asset extension and captures the text between the
    // quotes. Escaped characters are stepped over as pairs, and a match cannot run across a line
    // end.
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*\.(?:png|plist|fnt|mp3))")re");
    // Matches integer and string placeholders with optional flags, width and precision, such as
    // %d, %02d or %s.
    const std::regex placeholder(R"(%[-+ 0-9.]*[dsiu])");
    std::vector<std::string> missing;
    int scannedFiles = 0;
    for (const char* folder : {"app", "puzzle", "play", "net", "model", "screens", "versus", "services"}) {
        std::filesystem::path root = std::filesystem::path(TK_PROJECT_SOURCE_DIR) / folder;
        if (!std::filesystem::exists(root)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
                continue;
            }
            ++scannedFiles;
            std::string text = readText(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
                std::string name = (*it)[1].str();
                // Bare extensions, suffixes and literals joined onto something ("Block_" + n + "6.png")
                // are pieces of names built in code.
                std::size_t before = std::size_t(it->position(0));
                // Steps back over spaces and line breaks to the last character before the opening
                // quote, so a plus sign at the end of the previous line also marks the literal as
                // joined.
                while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1])))
                    --before;
                bool joined = before > 0 && text[before - 1] == '+';
                // A stem without a letter ("6.png") is a piece too, whatever stands before it.
                std::string stem = name.substr(0, name.rfind('.'));
                // For "6.png" the stem is "6", which has no letter, so the name is passed over.
                joined = joined || std::none_of(stem.begin(), stem.end(),
                                                [](unsigned char c) { return std::isalpha(c); });
                if (joined || name.empty() || name[0] == '.' || name[0] == '/' || name[0] == '_') {
                    continue;
                }
                // The manifest lists names without a language folder, so "ja/Button_Yes.png" is
                // looked up as "Button_Yes.png".
                for (const std::string& language : languageFolders()) {
                    if (name.rfind(language + "/", 0) == 0)
                        name.erase(0, language.size() + 1);
                }
                if (name.find('%') == std::string::npos) {
                    if (!known.count(name))
                        missing.push_back(name + " (" + entry.path().filename().string() + ")");
                    continue;
                }
                std::string pattern;
                // The -1 yields the text between placeholders and the 0 the placeholders
                // themselves, in the order they stand. "Block_%d%d.png" splits into "Block_",
                // "%d", an empty piece, "%d" and ".png".
                std::sregex_token_iterator piece(name.begin(), name.end(), placeholder, {-1, 0}), none;
                for (; piece != none; ++piece) {
                    std::string part = piece->str();
                    // A placeholder becomes one or more characters other than a slash, and other
                    // text is escaped so that its dot matches only a dot. The example turns into
                    // Block_[^/]+[^/]+\.png, which matches Block_00.png.
                    pattern += std::regex_match(part, placeholder)
                                   ? "[^/]+"
                                   : std::regex_replace(part, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
                }
                std::regex matcher(pattern);
                bool found = std::any_of(names.begin(), names.end(),
                                         [&](const std::string& n) { return std::regex_match(n, matcher); });
                if (!found)
                    missing.push_back(name + " (" + entry.path().filename().string() + ")");
            }
        }
    }
    // If the source root were wrong, every folder would be skipped and the list of missing names
    // would be empty; this keeps such a run from passing.
    EXPECT_GT(scannedFiles, 0);
    // Names are gathered over the whole scan, so a single failure lists all of them, each with the
    // file that uses it.
    EXPECT_TRUE(missing.empty()) << "not in assets/manifest: " << ::testing::PrintToString(missing);
}

} // namespace
} // namespace tk::assetgen
