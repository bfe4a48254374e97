/*
 * Exercises how FileUtils turns names into paths and how it writes files. Reads go through an
 * ordered list of search paths, each with an optional language folder; writes go to the fixture's
 * temporary folder. Input files are made, and most results checked, with the fixture's own
 * helpers, so a fault in FileUtils cannot hide itself.
 */
#include "StorageFixture.h"

#include <filesystem>

using namespace engine;

// Each copy of Button_Play.png has different contents, so the text read back tells which file was
// chosen.
TEST_F(StorageTest, FileUtilsSearchesLanguageFoldersFirstThenEachPathInOrder) {
    write("generated/Button_Play.png", "generated");
    write("assets/Button_Play.png", "plain");
    write("assets/ja/Button_Play.png", "japanese");
    write("assets/only_here.txt", "here");
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({path("assets"), path("generated")});

    struct Case {
        const char* language;
        const char* name;
        const char* contents; // "" when not found
    };
    // With "ja" the copy in assets/ja wins. "en" has no folder, so the lookup falls back to
    // assets/Button_Play.png, and assets still beats generated.
    const Case kCases[] = {
        {"", "Button_Play.png", "plain"},
        {"ja", "Button_Play.png", "japanese"},
        {"en", "Button_Play.png", "plain"},
        {"ja", "only_here.txt", "here"},
        {"", "missing.png", ""},
        {"", "", ""},
        {"", "ja", ""}, // a folder is not a file
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.name);
        files->setLanguageFolder(c.language);
        EXPECT_EQ(files->getStringFromFile(c.name), c.contents);
        // Contents, existence and path must agree; an empty expected text stands for not found in
        // all three.
        EXPECT_EQ(files->isFileExist(c.name), *c.contents != '\0');
        EXPECT_EQ(files->fullPathForFilename(c.name).empty(), *c.contents == '\0');
    }
    files->setLanguageFolder("");
    // The true flag puts the path in front, so generated now wins over assets.
    files->addSearchPath(path("generated"), true);
    EXPECT_EQ(files->getStringFromFile("Button_Play.png"), "generated");
    // An absolute path names itself.
    EXPECT_EQ(files->getStringFromFile(path("assets/only_here.txt")), "here");
    auto data = files->getDataFromFile("only_here.txt");
    EXPECT_EQ(std::string(data.begin(), data.end()), "here");
}

TEST_F(StorageTest, FileUtilsResolvesNamesBesideTheirOwnerButNeverOutsideTheAssets) {
    write("assets/fonts/page.png", "page");
    write("assets/top.png", "top");
    // This file really exists, so the empty results below are refusals and not failed lookups.
    write("secret.png", "secret");
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({path("assets")});
    // The owner's folder is tried first, then the search paths, as top.png shows. The owner itself
    // need not exist: no .fnt file is written here.
    EXPECT_EQ(files->fullPathBeside("fonts/Fnt_BrownNum.fnt", "page.png"), path("assets/fonts/page.png"));
    EXPECT_EQ(files->fullPathBeside("fonts/Fnt_BrownNum.fnt", "top.png"), path("assets/top.png"));
    EXPECT_EQ(files->fullPathBeside(path("assets/fonts/x.fnt"), "page.png"), path("assets/fonts/page.png"));
    // Refused although fonts/../top.png would land on assets/top.png, inside the assets.
    EXPECT_EQ(files->fullPathBeside("fonts/x.fnt", "../top.png"), "");
    EXPECT_EQ(files->fullPathBeside("x.fnt", "../secret.png"), "");
    EXPECT_EQ(files->fullPathBeside("x.fnt", path("secret.png")), "");
}

TEST_F(StorageTest, FileUtilsWritesAtomicallyInsideTheWritableFolder) {
    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(files->getWritablePath(), path(""));
    EXPECT_EQ(files->getWritablePath().back(), '/');

    // The PhotoThumb folder does not exist yet; writing creates it.
    ASSERT_TRUE(files->writeStringToFile("first", "PhotoThumb/a.txt"));
    EXPECT_EQ(read("PhotoThumb/a.txt"), "first");
    // An absolute path inside the writable folder names the same file, which is replaced.
    ASSERT_TRUE(files->writeStringToFile("second", path("PhotoThumb/a.txt")));
    EXPECT_EQ(read("PhotoThumb/a.txt"), "second");
    ASSERT_TRUE(files->writeDataToFile({0, 1, 2, 255}, "bytes.bin"));
    // The length is given because the first byte is a NUL, which would otherwise end the string at
    // once.
    EXPECT_EQ(read("bytes.bin"), std::string("\0\1\2\xFF", 4));
    EXPECT_TRUE(files->isDirectoryExist(path("PhotoThumb")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "PhotoThumb"),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left

    // Writing over a folder fails and leaves the folder as it was.
    ASSERT_TRUE(files->createDirectory("nested/deeper"));
    EXPECT_FALSE(files->writeStringToFile("x", "nested"));
    EXPECT_TRUE(files->isDirectoryExist(path("nested/deeper")));

    EXPECT_TRUE(files->removeFile("bytes.bin"));
    // Removing a file that is already gone reports false.
    EXPECT_FALSE(files->removeFile("bytes.bin"));
}
