/*
 * Checks the texture cache: images are decoded once per file, failures are logged once, and
 * asynchronous loads are delivered by the main loop. Asynchronous tests follow a fixed order:
 * request, wait for the workers, then run a frame, since waiting alone calls no completion. They
 * set a renderer on the Director before running frames and destroy both singletons at the end. The
 * remaining tests cover the placeholder for a missing image and a file that is rewritten under its
 * old name.
 */
#include "AssetFixture.h"
#include "engine/render/NullRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"

#include <chrono>
#include <map>
#include <thread>

using namespace engine;
using tktest::AssetTest;
using tktest::LogCapture;

TEST_F(AssetTest, TextureCacheDecodesImagesOnceAndKeepsTheirPixels) {
    writePng("gradient.png", 4, 3, [](int x, int y) {
        return Color4B{std::uint8_t(x * 60), std::uint8_t(y * 100), 7, 200};
    });
    TextureCache* cache = TextureCache::getInstance();
    RefPtr<Texture2D> texture = cache->addImage("gradient.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getPixelsHigh(), 3);
    EXPECT_EQ(texture->getName(), "gradient.png");
    auto* pixels = texture->getDataAs<ImagePixels>();
    ASSERT_NE(pixels, nullptr);
    // At x 3 and y 2 the gradient gives 3 * 60 = 180 and 2 * 100 = 200. With an alpha of 200 these
    // values also show that the colours are not multiplied by it.
    const std::uint8_t* corner = pixels->pixel(3, 2);
    EXPECT_EQ(corner[0], 180);
    EXPECT_EQ(corner[1], 200);
    EXPECT_EQ(corner[2], 7);
    EXPECT_EQ(corner[3], 200);

    EXPECT_EQ(cache->addImage("gradient.png"), texture);
    // The full path leads to the same texture as the short name, so one file isn't held twice.
    EXPECT_EQ(cache->addImage((folder_ / "gradient.png").string()), texture);
    EXPECT_EQ(cache->getTextureForKey("gradient.png"), texture.get());

    // The test's own reference has to go first, or the texture would still count as used and stay
    // in the cache.
    texture = nullptr;
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("gradient.png"), nullptr);
}

TEST_F(AssetTest, TextureCacheLogsAMissingOrDamagedImageOnceAndAnswersNull) {
    // The signature is right but no image follows it, so the failure comes from decoding and not
    // from an unknown format.
    writeText("damaged.png", "\x89PNG\r\n\x1a\n not really");
    writeText("empty.png", "");
    LogCapture log;
    TextureCache* cache = TextureCache::getInstance();
    for (const char* name : {"missing.png", "damaged.png", "empty.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cache->addImage(name));
        // The second try must fail again without adding another log line.
        EXPECT_FALSE(cache->addImage(name));
        EXPECT_EQ(log.countContaining(name), 1u);
    }
    std::vector<std::uint8_t> garbage = {1, 2, 3};
    // Bytes handed over directly are cached under the given key, and those that can't be decoded
    // leave no entry behind.
    EXPECT_FALSE(cache->addImage("embedded", garbage));
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(AssetTest, TextureCacheAsyncLoadsCompleteOnTheMainThreadAtALaterFrame) {
    writePng("a.png", 8, 8);
    writePng("b.png", 2, 2);
    Director* director = Director::getInstance();
    director->setRenderer(std::make_shared<NullRenderer>());
    const std::thread::id mainThread = std::this_thread::get_id();

    struct Completion {
        std::string file;
        Texture2D* texture;
        std::thread::id thread;
        std::uint64_t frame;
    };
    std::vector<Completion> completions;
    TextureCache* cache = TextureCache::getInstance();
    RefPtr<Texture2D> preloaded = cache->addImage("b.png");
    // Frames started by this test; a completion inside the first frame sees 1.
    std::uint64_t framesStarted = 0;
    // The list has the same file twice to check that a decode is shared, one file that doesn't
    // exist, and one that is already in the cache.
    for (const char* file : {"a.png", "a.png", "missing.png", "b.png"}) {
        // The name is copied into the callback, which runs after the loop is over. Everything else
        // is captured by reference and must outlive the frames below.
        cache->addImageAsync(file, [&, file = std::string(file)](Texture2D* texture) {
            completions.push_back({file, texture, std::this_thread::get_id(), framesStarted});
        });
    }
    EXPECT_TRUE(completions.empty()); // never inside the call, even for a loaded image
    // Requests are counted, not files: both for a.png are pending, and so is the one for the
    // loaded image.
    EXPECT_EQ(cache->getPendingAsyncCount(), 4u);

    // The workers decode in their own time; once they are done, the next frame brings every
    // completion.
    ASSERT_TRUE(cache->waitForAsyncDecodes(std::chrono::seconds(60)));
    // The decodes are finished, but their results wait for a frame.
    EXPECT_TRUE(completions.empty());
    ++framesStarted;
    director->mainLoop(1.0f / 60);
    ASSERT_EQ(completions.size(), 4u);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    Texture2D* a = nullptr;
    // The order of the completions isn't assumed, so each is recognised by its file name.
    for (const Completion& completion : completions) {
        SCOPED_TRACE(completion.file);
        EXPECT_EQ(completion.thread, mainThread);
        EXPECT_EQ(completion.frame, 1u);
        if (completion.file == "a.png") {
            ASSERT_NE(completion.texture, nullptr);
            EXPECT_EQ(completion.texture->getPixelsWide(), 8);
            EXPECT_TRUE(a == nullptr || a == completion.texture); // one decode, shared
            a = completion.texture;
        } else if (completion.file == "b.png") {
            EXPECT_EQ(completion.texture, preloaded.get());
        } else {
            EXPECT_EQ(completion.texture, nullptr);
        }
    }
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);

    // A cache destroyed with a load under way drops its completion instead of calling it.
    bool called = false;
    writePng("c.png", 2, 2);
    // There is no wait here, so the cache can be destroyed before the image is delivered.
    cache->addImageAsync("c.png", [&](Texture2D*) { called = true; });
    TextureCache::destroyInstance();
    // Several frames give a completion that was wrongly kept the chance to show up.
    for (int frame = 0; frame < 10; ++frame) {
        director->mainLoop(1.0f / 60);
    }
    EXPECT_FALSE(called);
    Director::destroyInstance();
}

// Several images asked for at once decode side by side; each arrives once, with its own pixels, and a
// cache destroyed while they decode drops what is still under way.
TEST_F(AssetTest, TextureCacheDecodesManyImagesSideBySide) {
    constexpr int kImages = 10;
    // Each image has its own width, from 3 to 12, so a result delivered to the wrong callback is
    // noticed.
    for (int i = 0; i < kImages; ++i)
        writePng("many" + std::to_string(i) + ".png", 3 + i, 2);
    Director* director = Director::getInstance();
    director->setRenderer(std::make_shared<NullRenderer>());
    TextureCache* cache = TextureCache::getInstance();
    std::map<std::string, int> widths;
    for (int i = 0; i < kImages; ++i) {
        std::string file = "many" + std::to_string(i) + ".png";
        cache->addImageAsync(file, [&widths, file](Texture2D* texture) {
            // An entry that already exists means a second delivery for the same file. A failed
            // load is stored as -1, which matches no expected width.
            EXPECT_EQ(widths.count(file), 0u) << file;
            widths[file] = texture != nullptr ? texture->getPixelsWide() : -1;
        });
    }
    ASSERT_TRUE(cache->waitForAsyncDecodes(std::chrono::seconds(60)));
    director->mainLoop(1.0f / 60);
    ASSERT_EQ(widths.size(), std::size_t(kImages));
    for (int i = 0; i < kImages; ++i)
        EXPECT_EQ(widths["many" + std::to_string(i) + ".png"], 3 + i);

    // With the cache emptied, the second round has to decode again and can't be answered from
    // loaded textures.
    cache->removeAllTextures();
    int late = 0;
    for (int i = 0; i < kImages; ++i)
        cache->addImageAsync("many" + std::to_string(i) + ".png", [&](Texture2D*) { ++late; });
    TextureCache::destroyInstance();
    for (int frame = 0; frame < 10; ++frame)
        director->mainLoop(1.0f / 60);
    EXPECT_EQ(late, 0);
    Director::destroyInstance();
}

TEST_F(AssetTest, AMissingImageMakesAVisiblePlaceholderSpriteAndOneLogLine) {
    LogCapture log;
    RefPtr<Sprite> first = Sprite::create("Background_Missing.png");
    // The second sprite is there to show that a missing file is logged once, however many sprites
    // ask for it.
    RefPtr<Sprite> second = Sprite::create("Background_Missing.png");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->isPlaceholder());
    EXPECT_EQ(first->getContentSize(), Sprite::kPlaceholderSize);
    EXPECT_EQ(log.countContaining("Background_Missing.png"), 1u);

    tktest::RecordingRenderer renderer;
    first->draw(renderer, Transform::identity());
    ASSERT_EQ(renderer.quads.size(), 1u);
    // Without a texture the quad shows only its colour, which makes the gap visible on screen.
    EXPECT_EQ(renderer.quads[0].texture, nullptr);
    EXPECT_EQ(renderer.quads[0].quad.colors[0].r, Sprite::kPlaceholderColor.r);
    EXPECT_EQ(renderer.quads[0].quad.colors[0].b, Sprite::kPlaceholderColor.b);
}

TEST_F(AssetTest, TextureCacheRereadsAFileRewrittenUnderTheSameName) {
    writePng("PhotoThumb/fid42", 4, 4);
    TextureCache* cache = TextureCache::getInstance();
    RefPtr<Texture2D> before = cache->addImage("PhotoThumb/fid42");
    ASSERT_TRUE(before);
    // As long as the file is unchanged, the cached texture is returned.
    EXPECT_EQ(cache->addImage("PhotoThumb/fid42"), before);
    writePng("PhotoThumb/fid42", 8, 8); // a new picture downloaded under the same key
    // The cache notices that the file has changed and puts a new texture under the same key. It
    // leaves the old object untouched, because sprites may still hold it.
    RefPtr<Texture2D> after = cache->addImage("PhotoThumb/fid42");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->getPixelsWide(), 8);
    EXPECT_EQ(cache->getTextureForKey("PhotoThumb/fid42"), after.get());
    EXPECT_EQ(before->getPixelsWide(), 4); // sprites showing the old one keep it
}
