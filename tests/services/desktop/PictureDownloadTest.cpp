// Friends' pictures through the desktop host's real download over 127.0.0.1: the queue, the index
// file, kept and temporary files, and a missing picture, with the host answering from its worker.

#include "Frames.h"
#include "Pictures.h"
#include "TempFolder.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/TextureCache.h"
#include "host/HostBridge.h"
#include "host/desktop/DesktopHost.h"
#include "model/UserModel.h"
#include "services/AsyncSprite.h"
#include "services/AsyncSpriteCache.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// A small HTTP server on the loopback address, running on its own thread. It knows two pictures.
// Any other path gets the library's 404 answer and does not raise the request count.
class PictureServer {
public:
    PictureServer() {
        server_.Get("/a.png", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content(pictures::kTwoByTwo, "image/png");
        });
        server_.Get("/b.png", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content(pictures::kThreeByOne, "image/png");
        });
        // The port is chosen by the system and stored before the thread starts, so address() is
        // valid as soon as the constructor returns and parallel runs do not fight over a fixed
        // port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // stop() makes the listening call return, which lets join() finish. Destroying a thread that
    // is still joinable would end the process.
    ~PictureServer() {
        server_.stop();
        thread_.join();
    }
    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The handlers count on the server's threads while the test reads the value on its own, so the
    // counter has to be atomic.
    std::atomic<int> requests{0};

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Sets up a real desktop host, a local server and a scratch folder around the sprite cache. The
// placeholder is 1 by 4, a size neither served picture has, so a sprite's size tells which image
// it shows.
class PictureDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserModel::getInstance()->reset();
        AsyncSpriteCache::sharedInstance()->resetForTesting();
        folder.write("placeholder.png", pictures::kOneByFour);
        engine::FileUtils::getInstance()->addSearchPath(folder.path(), true);
        host::setHost(desktop);
    }
    // The worker is drained first and its last answers are delivered by a few frames. Only then
    // are the host, the cache and the textures removed, so no late answer arrives after its
    // receivers have been torn down.
    void TearDown() override {
        desktop->drain();
        frames.advance(0.1);
        host::setHost(nullptr);
        AsyncSpriteCache::sharedInstance()->resetForTesting();
        engine::TextureCache::destroyInstance();
    }
    // Runs the game loop and the host's worker in turn until the queue is empty.
    void serveAll() {
        // The advance lets the queue start a download or take in an answer, and the drain waits
        // for the worker. The limit of 50 rounds, or 2.5 seconds on the manual clock, turns a
        // stuck queue into failed checks instead of an endless loop. The advance after the loop
        // delivers whatever the last drain left behind.
        for (int round = 0; round < 50 && AsyncSpriteCache::sharedInstance()->getPendingCount() > 0;
             ++round) {
            frames.advance(0.05);
            desktop->drain();
        }
        frames.advance(0.05);
    }
    // Imitates a new process by dropping what is held in memory, while the index and the pictures
    // stay in the folder.
    void restart() {
        AsyncSpriteCache::sharedInstance()->resetForTesting();
        engine::TextureCache::destroyInstance();
    }

    // The order of these members matters. The host needs the folder's path when it is built, and
    // being declared last it is destroyed first, while the server and the folder still exist.
    Frames frames;
    TempFolder folder;
    PictureServer server;
    std::shared_ptr<host::desktop::DesktopHost> desktop =
        std::make_shared<host::desktop::DesktopHost>(folder.path());
};

// Three sprites cover the three cases: a picture kept under an id, one shown but not kept, and one
// the server does not have.
TEST_F(PictureDownloadTest, DownloadsInOrderKeepsIndexedPicturesAndDeletesTheRest) {
    auto kept = AsyncSprite::createWithImagePathCache(server.address("/a.png"), "placeholder.png", "1001");
    auto shown = AsyncSprite::createWithImagePath(server.address("/b.png"), "placeholder.png");
    auto missing =
        AsyncSprite::createWithImagePathCache(server.address("/missing.png"), "placeholder.png", "1003");
    serveAll();

    EXPECT_EQ(kept->getContentSize(), (engine::Size{2, 2}));
    EXPECT_EQ(shown->getContentSize(), (engine::Size{3, 1}));
    EXPECT_EQ(missing->getContentSize(), (engine::Size{1, 4})) << "a missing picture keeps the placeholder";
    // The index has one line for each kept picture, its id and address with a space between. The
    // picture without an id and the failed one add no line.
    EXPECT_EQ(folder.read("urls.txt"), "1001 " + server.address("/a.png") + "\n");
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "PhotoThumb/1001"));
    // The picture without an id went through a temporary file that must be gone after loading, and
    // the failed download must leave no file under its id.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "PhotoThumb/temp0"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "PhotoThumb/1003"));
    // Only the two known pictures are counted, since the missing one never reaches a counting
    // handler.
    EXPECT_EQ(server.requests.load(), 2);

    // After a restart the kept picture comes from disk; the server is not asked again.
    restart();
    auto again = AsyncSprite::createWithImagePathCache(server.address("/a.png"), "placeholder.png", "1001");
    // The size is right before any frame has run, so the kept file is loaded while the sprite is
    // being created. The later serveAll() would expose a download that was queued all the same.
    EXPECT_EQ(again->getContentSize(), (engine::Size{2, 2}));
    serveAll();
    EXPECT_EQ(server.requests.load(), 2);
}

} // namespace
