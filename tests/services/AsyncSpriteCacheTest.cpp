/*
 * Drives the picture cache through sprites and a fake host, and judges it by what shows, what was
 * downloaded and what lies on disk. A test creates sprites, lets frames pass so that the cache
 * asks the host for a download, then plays the host by writing a file and calling back. The next
 * frames put the picture on the sprite and start the following request. Sprite sizes tell which
 * picture is showing, and urls.txt in the test's folder records which key was kept for which
 * address. The cache and texture singletons outlive a test, so both ends of the fixture clear
 * state.
 */
#include "services/AsyncSpriteCache.h"
#include "Pictures.h"
#include "ServiceFixture.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/TextureCache.h"
#include "services/AsyncSprite.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

// Holds both sides of a download: the addresses the fake host can serve, and how far the recorded
// downloads have been answered.
class AsyncSpriteCacheTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        cache->resetForTesting();
        folder.write("placeholder.png", pictures::kOneByFour);
        // Lets the tests name placeholder.png without its folder.
        engine::FileUtils::getInstance()->addSearchPath(folder.path(), true);
    }
    void TearDown() override {
        // The cache is one shared instance for the process, so requests or index entries left here
        // would reach the next test.
        cache->resetForTesting();
        engine::TextureCache::destroyInstance();
        ServiceTest::TearDown();
    }

    // Answers the host's oldest unanswered download: writes the picture of its address, or fails.
    void answerDownload(bool ok = true) {
        auto downloads = fakeHost->callsOf("downloadImage");
        // A failed assertion leaves only this helper; the calling test runs on, which is why tests
        // check the download count themselves first.
        ASSERT_GT(downloads.size(), answered);
        const auto& call = downloads[answered++];
        if (ok) {
            // An address missing from served throws here, so a test adds its entry before
            // answering.
            std::string bytes = served.at(call.arguments[0]);
            std::ofstream(call.arguments[1], std::ios::binary) << bytes;
        }
        // The callback says only whether the download succeeded, not which one it was. That is
        // enough because the cache runs one at a time.
        host::callBackDownloadImage(ok);
        settle();
    }
    // Requests start and finished pictures reach their sprites as frames advance, so expectations
    // about either need this call first.
    void settle() { frames.advance(0.1); }
    std::size_t downloadCount() const { return fakeHost->countOf("downloadImage"); }
    // Counts from 0 in the order the host was asked. Argument 0 of a call is the address, argument
    // 1 the file to write.
    std::string downloadPath(std::size_t index) const {
        return fakeHost->callsOf("downloadImage").at(index).arguments.at(1);
    }
    static engine::Size sizeOf(const engine::RefPtr<AsyncSprite>& sprite) { return sprite->getContentSize(); }
    // A restart of the game: nothing in memory, the files stay.
    void restart() {
        // The fake host's record and the answered index are left alone, so download counts keep
        // adding up across a restart.
        cache->resetForTesting();
        engine::TextureCache::destroyInstance();
    }

    AsyncSpriteCache* cache = AsyncSpriteCache::sharedInstance();
    // a1 and a2 differ in size so that a changed address under one key can be seen on the sprite.
    std::map<std::string, std::string> served = {{"http://img/a1", pictures::kTwoByTwo},
                                                 {"http://img/a2", pictures::kThreeByOne},
                                                 {"http://img/b", pictures::kThreeByOne},
                                                 {"http://img/temp", pictures::kTwoByTwo}};
    // Index of the next recorded download to answer; only answerDownload moves it on.
    std::size_t answered = 0;
    // The three sizes must stay distinct, since tests recognise a picture by its size alone.
    const engine::Size kPlaceholder{1, 4}, kTwoByTwo{2, 2}, kThreeByOne{3, 1};
};

TEST_F(AsyncSpriteCacheTest, ServesRequestsOneAtATimeInOrder) {
    auto temp = AsyncSprite::createWithImagePath("http://img/temp", "placeholder.png");
    auto a = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    auto b = AsyncSprite::createWithImagePathCache("http://img/b", "placeholder.png", "1002");
    EXPECT_EQ(sizeOf(temp), kPlaceholder);
    EXPECT_EQ(downloadCount(), 0u) << "the first start waits for the game loop";
    settle();
    ASSERT_EQ(downloadCount(), 1u);
    const std::string thumbs = folder.path() + "PhotoThumb/";
    EXPECT_EQ(downloadPath(0), thumbs + "temp0");
    settle();
    EXPECT_EQ(downloadCount(), 1u) << "the others wait while one downloads";

    answerDownload();
    EXPECT_EQ(sizeOf(temp), kTwoByTwo);
    EXPECT_FALSE(std::filesystem::exists(thumbs + "temp0")) << "a picture not kept is deleted once shown";
    // The same frames that showed the first picture also started the second request, so one answer
    // takes the count from 1 to 2.
    ASSERT_EQ(downloadCount(), 2u);
    EXPECT_EQ(downloadPath(1), thumbs + "1001");
    answerDownload();
    ASSERT_EQ(downloadCount(), 3u);
    EXPECT_EQ(downloadPath(2), thumbs + "1002");
    answerDownload();

    EXPECT_EQ(sizeOf(a), kTwoByTwo);
    EXPECT_EQ(sizeOf(b), kThreeByOne);
    // One line for each kept picture, key then address. The picture requested without a key leaves
    // no line.
    EXPECT_EQ(folder.read("urls.txt"), "1001 http://img/a1\n1002 http://img/b\n");
    EXPECT_EQ(cache->getPendingCount(), 0);
    settle();
    EXPECT_EQ(downloadCount(), 3u) << "none is started twice";

    // The next picture without a key takes the next temp name.
    auto again = AsyncSprite::createWithImagePath("http://img/temp", "placeholder.png");
    settle();
    EXPECT_EQ(downloadPath(3), thumbs + "temp1");
}

TEST_F(AsyncSpriteCacheTest, APictureIsDecodedOnTheDownloadsThreadBeforeTheGameLoopTakesIt) {
    auto sprite = AsyncSprite::createWithImagePath("http://img/temp", "placeholder.png");
    settle();
    ASSERT_EQ(downloadCount(), 1u);
    const std::string path = downloadPath(0);
    // Done by hand because answerDownload also advances the frames, which would leave no moment to
    // remove the file in between.
    std::thread download([&] {
        std::ofstream(path, std::ios::binary) << pictures::kTwoByTwo;
        host::callBackDownloadImage(true);
    });
    // After the join the callback has returned, so the bytes must have been read by now. Decoding
    // put off to the game loop would find no file and leave the 1x4 placeholder.
    download.join();
    // The file is gone before the game loop runs: the loop only wraps what was decoded already.
    std::filesystem::remove(path);
    settle();
    EXPECT_EQ(sizeOf(sprite), kTwoByTwo);
    EXPECT_EQ(cache->getPendingCount(), 0);

    // An oversized picture is refused by its header there too, and the placeholder stays.
    served["http://img/huge"] = pictures::pngDeclaring(16000, 16000);
    auto huge = AsyncSprite::createWithImagePath("http://img/huge", "placeholder.png");
    settle();
    answerDownload();
    EXPECT_EQ(sizeOf(huge), kPlaceholder);
    EXPECT_EQ(cache->getPendingCount(), 0);
}

TEST_F(AsyncSpriteCacheTest, KeptPicturesShowFromDiskUntilTheirAddressChanges) {
    auto first = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    settle();
    answerDownload();
    restart();

    // Two sprites with the same key and address after a restart: both from disk, at once.
    auto one = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    auto two = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    // Checked before any frame passes: a kept picture shows during creation, without a turn in the
    // queue.
    EXPECT_EQ(sizeOf(one), kTwoByTwo);
    EXPECT_EQ(sizeOf(two), kTwoByTwo);
    settle();
    EXPECT_EQ(downloadCount(), 1u);

    // The friend changed the picture: downloaded again into the same file, and the new one shows.
    auto changed = AsyncSprite::createWithImagePathCache("http://img/a2", "placeholder.png", "1001");
    // The old 2x2 file is still on disk under this key, but it belongs to another address and must
    // not show.
    EXPECT_EQ(sizeOf(changed), kPlaceholder);
    settle();
    ASSERT_EQ(downloadCount(), 2u);
    answerDownload();
    EXPECT_EQ(sizeOf(changed), kThreeByOne);
    // The key's line is replaced, not added to, so a key has one address.
    EXPECT_EQ(folder.read("urls.txt"), "1001 http://img/a2\n");

    // A kept file that went missing is fetched again rather than never shown.
    std::filesystem::remove(folder.path() + "PhotoThumb/1001");
    restart();
    auto lost = AsyncSprite::createWithImagePathCache("http://img/a2", "placeholder.png", "1001");
    settle();
    // The index still pairs 1001 with a2, so the third download shows that the entry alone is not
    // trusted without its file.
    ASSERT_EQ(downloadCount(), 3u);
    answerDownload();
    EXPECT_EQ(sizeOf(lost), kThreeByOne);
}

TEST_F(AsyncSpriteCacheTest, FailedDownloadKeepsThePlaceholderAndLetsTheNextStart) {
    auto failing = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    auto next = AsyncSprite::createWithImagePath("http://img/b", "placeholder.png");
    settle();
    answerDownload(false);
    EXPECT_EQ(sizeOf(failing), kPlaceholder);
    EXPECT_EQ(folder.read("urls.txt"), "") << "nothing indexed for a failed download";
    // A failure frees the queue just as a success does; otherwise one bad address would block the
    // requests behind it.
    ASSERT_EQ(downloadCount(), 2u);
    answerDownload();
    EXPECT_EQ(sizeOf(next), kThreeByOne);
    EXPECT_EQ(cache->getPendingCount(), 0);
    // The one reference left is the test's own.
    EXPECT_EQ(failing->referenceCount(), 1) << "the queue lets go of the sprite";

    // A download that wrote garbage: the placeholder stays too.
    served["http://img/a1"] = "not a picture";
    auto garbage = AsyncSprite::createWithImagePath("http://img/a1", "placeholder.png");
    settle();
    answerDownload();
    EXPECT_EQ(sizeOf(garbage), kPlaceholder);
}

TEST_F(AsyncSpriteCacheTest, BrokenKeptPictureIsFetchedAgainNextTime) {
    // The host reported success but wrote something that is no picture.
    served["http://img/a1"] = "<html>proxy error</html>";
    auto broken = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    settle();
    answerDownload();
    EXPECT_EQ(sizeOf(broken), kPlaceholder);
    EXPECT_EQ(folder.read("urls.txt"), "") << "a file that cannot be shown is not indexed";
    // The bad file goes as well as the index line, so nothing remains that could pass for a kept
    // picture.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "PhotoThumb/1001"));

    // The same address under the same key: downloaded again, and this time it shows and is kept.
    served["http://img/a1"] = pictures::kTwoByTwo;
    restart();
    auto retried = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    settle();
    ASSERT_EQ(downloadCount(), 2u);
    answerDownload();
    EXPECT_EQ(sizeOf(retried), kTwoByTwo);
    EXPECT_EQ(folder.read("urls.txt"), "1001 http://img/a1\n");

    // An index left by an older run over a damaged file heals the same way.
    folder.write("PhotoThumb/1001", "garbage");
    restart();
    auto healed = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    settle();
    settle();
    EXPECT_EQ(sizeOf(healed), kPlaceholder);
    auto again = AsyncSprite::createWithImagePathCache("http://img/a1", "placeholder.png", "1001");
    settle();
    // The total is the broken download, the retry, and one more since the file was damaged.
    ASSERT_EQ(downloadCount(), 3u);
    answerDownload();
    EXPECT_EQ(sizeOf(again), kTwoByTwo);
}

TEST_F(AsyncSpriteCacheTest, KeysFromServerDataStayInsideThePictureFolder) {
    struct Case {
        const char* key;
        const char* fileName;
    };
    // In "../../evil" the leading dot becomes %2E and both slashes %2F, while the other dots stay,
    // giving a single file name. Escaping the percent sign too keeps a key that already contains
    // "%2F" apart from one with a real slash.
    const Case kCases[] = {
        {"100004211337", "100004211337"},
        {"g117788990011", "g117788990011"},
        {"a.b-c_D", "a.b-c_D"},
        {"../../evil", "%2E.%2F..%2Fevil"},
        {"..", "%2E."},
        {"/etc/passwd", "%2Fetc%2Fpasswd"},
        {"a b\nc", "a%20b%0Ac"},
        {"100%", "100%25"},
        {".hidden", "%2Ehidden"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(AsyncSpriteCache::fileNameForKey(c.key), c.fileName) << c.key;
    }
    served["http://img/evil"] = pictures::kTwoByTwo;
    auto sprite = AsyncSprite::createWithImagePathCache("http://img/evil", "placeholder.png", "../../evil");
    settle();
    // The escaped name must also be the one handed to the host, not just what fileNameForKey
    // returns.
    EXPECT_EQ(downloadPath(0), folder.path() + "PhotoThumb/%2E.%2F..%2Fevil");
    answerDownload();
    EXPECT_EQ(sizeOf(sprite), kTwoByTwo);
}

TEST_F(AsyncSpriteCacheTest, GooglePlusPlayersKeepPicturesUnderAPrefixedKey) {
    // For this network createWithImagePathCache puts "g" before the key, so equal ids from two
    // networks do not share a file.
    user->setSns(UserModel::kGooglePlus);
    auto sprite = AsyncSprite::createWithImagePathCache("http://img/b", "placeholder.png", "2002");
    settle();
    EXPECT_EQ(downloadPath(0), folder.path() + "PhotoThumb/g2002");
    answerDownload();
    EXPECT_EQ(folder.read("urls.txt"), "g2002 http://img/b\n");

    // Reloading shows the placeholder again and uses the key as given.
    sprite->reloadImage("http://img/a1", "placeholder.png", "2002");
    EXPECT_EQ(sizeOf(sprite), kPlaceholder);
    settle();
    // reloadImage adds no prefix, so 2002 and g2002 are different files; a caller wanting the
    // prefixed one has to pass it that way.
    EXPECT_EQ(downloadPath(1), folder.path() + "PhotoThumb/2002");
}

} // namespace
