/*
 * Tests the UserDefault settings store: typed values, conversion between kinds, and survival of
 * damaged files and failed writes. The store loads its JSON file when getInstance() first creates
 * it, keeps changes in memory and writes them on flush(). Tests imitate a restart with
 * destroyInstance() followed by getInstance(), so later reads come from disk. A file planted by
 * hand must therefore be written before that getInstance() call.
 */
#include "StorageFixture.h"
#include "engine/base/Log.h"

#include <cjson/cJSON.h>

#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <vector>

using namespace engine;

namespace {

// Caps the size of files this process writes for its lifetime; writes past it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        // Must come before the limit: the default action of SIGXFSZ ends the process, and only
        // with the signal ignored does the write return an error.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit capped = previous_;
        // Only the soft limit is lowered. The hard limit stays, because an unprivileged process
        // could not raise it again in the destructor.
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the handler returns, so the signal's old action is never in
        // force under the lowered limit.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

TEST_F(StorageTest, UserDefaultKeepsTypedValuesAcrossARestart) {
    UserDefault* store = UserDefault::getInstance();
    EXPECT_FALSE(store->hasKey("volumeBgm"));
    EXPECT_FLOAT_EQ(store->getFloatForKey("volumeBgm", 1.0f), 1.0f);
    store->setFloatForKey("volumeBgm", 0.1f);
    store->setDoubleForKey("ratio", 0.123456789012345);
    store->setIntegerForKey("item1_status", 1);
    store->setIntegerForKey("lowest", INT_MIN);
    store->setBoolForKey("isGuest", true);
    // Quotes and UTF-8 bytes beyond ASCII must survive JSON escaping and parsing.
    store->setStringForKey("nickname", "Tanaka \"T\" \xE7\x94\xB0\xE4\xB8\xAD");
    store->setStringForKey("empty", "");
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(store->getFilePath(), path(UserDefault::kFileName));

    UserDefault::destroyInstance();
    store = UserDefault::getInstance();
    // An exact comparison: the text form must keep enough digits for 0.1f to come back as the same
    // float.
    EXPECT_EQ(store->getFloatForKey("volumeBgm"), 0.1f);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("ratio"), 0.123456789012345);
    EXPECT_EQ(store->getIntegerForKey("item1_status"), 1);
    EXPECT_EQ(store->getIntegerForKey("lowest"), INT_MIN);
    EXPECT_TRUE(store->getBoolForKey("isGuest"));
    EXPECT_EQ(store->getStringForKey("nickname"), "Tanaka \"T\" \xE7\x94\xB0\xE4\xB8\xAD");
    EXPECT_TRUE(store->hasKey("empty"));
    // A stored empty string counts as a value, so the default is not used.
    EXPECT_EQ(store->getStringForKey("empty", "default"), "");

    store->deleteValueForKey("isGuest");
    EXPECT_FALSE(store->hasKey("isGuest"));
    EXPECT_TRUE(store->getBoolForKey("isGuest", true));
    // A deletion also has to reach the file; without this flush the key would return after the
    // restart.
    ASSERT_TRUE(store->flush());
    UserDefault::destroyInstance();
    EXPECT_FALSE(UserDefault::getInstance()->hasKey("isGuest"));
}

// Numbers are read from the start of a text, so "12.5px" gives 12 or 12.5. Conversion to int
// truncates 2.75 to 2 and clamps 1e300 to INT_MAX. Arrays and null count as absent keys.
TEST_F(StorageTest, UserDefaultConvertsBetweenKinds) {
    write(UserDefault::kFileName, R"({"text":"12.5px","int":7,"real":2.75,"yes":true,"big":1e300,
                                      "skipped":[1,2],"nothing":null})");
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("text"), 12);
    EXPECT_FLOAT_EQ(store->getFloatForKey("text"), 12.5f);
    EXPECT_EQ(store->getStringForKey("int"), "7");
    EXPECT_EQ(store->getStringForKey("real"), "2.75");
    EXPECT_EQ(store->getIntegerForKey("real"), 2);
    EXPECT_EQ(store->getIntegerForKey("yes"), 1);
    EXPECT_EQ(store->getStringForKey("yes"), "true");
    EXPECT_EQ(store->getIntegerForKey("big"), INT_MAX);
    EXPECT_TRUE(store->getBoolForKey("int"));
    EXPECT_FALSE(store->hasKey("skipped"));
    EXPECT_FALSE(store->hasKey("nothing"));
    store->setDoubleForKey("precise", 0.123456789012345);
    // All 15 digits must appear; formatting with float precision would cut them short.
    EXPECT_EQ(store->getStringForKey("precise"), "0.123456789012345");
}

TEST_F(StorageTest, UserDefaultMovesADamagedFileAsideAndStartsEmpty) {
    // An empty file, JSON cut off midway, valid JSON whose root is not an object, and bytes that
    // are not JSON.
    const std::string kDamaged[] = {"", "{\"volumeBgm\":1,\"volu", "[1,2,3]", "\x89PNG garbage"};
    for (const std::string& text : kDamaged) {
        SCOPED_TRACE(text);
        UserDefault::destroyInstance();
        write(UserDefault::kFileName, text);
        std::vector<std::string> lines;
        LogSink previous = setLogSink([&](std::string_view tag, std::string_view line) {
            if (tag == "UserDefault") {
                // Copies the text, since a string_view does not own the characters it points to.
                lines.emplace_back(line);
            }
        });
        UserDefault* store = UserDefault::getInstance();
        // Loading, and with it the warning, is over once getInstance() returns. The sink refers to
        // the local lines, so it must be gone before they are.
        setLogSink(previous);
        EXPECT_FALSE(store->hasKey("volumeBgm"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("damaged"), std::string::npos);
        // The bytes are kept unchanged under the new name, and each round replaces the damaged
        // file of the round before.
        EXPECT_EQ(read(std::string(UserDefault::kFileName) + ".damaged"), text);
        EXPECT_FALSE(std::filesystem::exists(path(UserDefault::kFileName)));

        // The store works on: the next flush writes a good file.
        store->setIntegerForKey("after", 3);
        ASSERT_TRUE(store->flush());
        UserDefault::destroyInstance();
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("after"), 3);
        std::filesystem::remove(path(UserDefault::kFileName));
    }
}

TEST_F(StorageTest, UserDefaultWriteInterruptedMidwayLosesNothing) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("level", 12);
    store->setStringForKey("uid", "4711");
    ASSERT_TRUE(store->flush());
    const std::string goodFile = read(UserDefault::kFileName);

    // A crash mid-flush leaves a truncated temporary file beside the store; the store itself is whole.
    write(std::string(UserDefault::kFileName) + ".tmp999-0", goodFile.substr(0, goodFile.size() / 2));
    UserDefault::destroyInstance();
    store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("level"), 12);
    EXPECT_EQ(store->getStringForKey("uid"), "4711");

    // A flush cut off mid-write (the file size limit stops the write halfway, as a full disk
    // would) reports failure, keeps the old file byte for byte and keeps the new value in memory.
    store->setIntegerForKey("level", 13);
    // Makes the new contents far larger than the old file, whose size is the limit, so the write
    // is sure to fail partway.
    store->setStringForKey("padding", std::string(4096, 'x'));
    {
        // The inner scope lifts the limit before the file is read back and the flush is tried
        // again.
        FileSizeLimit limit(goodFile.size());
        EXPECT_FALSE(store->flush());
    }
    EXPECT_EQ(read(UserDefault::kFileName), goodFile);
    EXPECT_EQ(store->getIntegerForKey("level"), 13);
    // A failed flush must leave the store marked as changed, or this call would succeed without
    // writing level 13.
    ASSERT_TRUE(store->flush());
    UserDefault::destroyInstance();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("level"), 13);
    // No temporary file of a successful flush is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        std::string name = entry.path().filename().string();
        // The second name is the file planted above, which loading and flushing leave alone. It is
        // spelled out here, so it has to change along with kFileName.
        EXPECT_TRUE(name == UserDefault::kFileName || name == "UserDefault.json.tmp999-0") << name;
    }
}

TEST_F(StorageTest, UserDefaultFlushWritesOnlyWhenSomethingChanged) {
    UserDefault* store = UserDefault::getInstance();
    // With nothing set, flush() succeeds and creates no file.
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(std::filesystem::exists(path(UserDefault::kFileName)));
    store->setFloatForKey("volumeSe", 1.0f);
    ASSERT_TRUE(store->flush());
    // Deleting the file makes a write visible: any flush that wrote would bring it back.
    std::filesystem::remove(path(UserDefault::kFileName));
    // Setting the same value again changes nothing, so the next flush does not write.
    store->setFloatForKey("volumeSe", 1.0f);
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(std::filesystem::exists(path(UserDefault::kFileName)));
}
