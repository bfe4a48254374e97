/*
 * Checks how a sprite sheet's plist becomes named frames that share one texture, and how those
 * frames are forgotten again. The first test follows a sheet from loading to removal. The others
 * cover a texture outside the asset folders, files that give no frames, and frames that someone
 * still holds. Images are written before the sheet is loaded, because frames are checked against
 * the size of the real image.
 */
#include "AssetFixture.h"

using namespace engine;
using tktest::AssetTest;
using tktest::LogCapture;

TEST_F(AssetTest, SpriteFrameCacheLoadsASheetBesideItsPlist) {
    writePng("sheets/ui.png", 128, 64);
    LogCapture log;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/ui.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("sheets/ui.plist"));

    SpriteFrame* play = cache->getSpriteFrameByName("Button_Play.png");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->getTexture(), nullptr);
    EXPECT_EQ(play->getTexture()->getPixelsWide(), 128);
    EXPECT_NE(play->getTexture()->getDataAs<ImagePixels>(), nullptr);
    EXPECT_EQ(play->getRect(), Rect(0, 0, 60, 30));

    SpriteFrame* turned = cache->getSpriteFrameByName("Icon_Turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    // The rectangle keeps the frame's upright size of 40 x 20, although the turned frame takes up
    // 20 x 40 pixels in the sheet.
    EXPECT_EQ(turned->getRect(), Rect(64, 0, 40, 20));
    EXPECT_EQ(turned->getOffset(), Vec2(3, -2));
    EXPECT_EQ(turned->getOriginalSize(), Size(50, 30));
    EXPECT_EQ(turned->getTexture(), play->getTexture());

    // 100 + 40 runs past the 128-pixel-wide image.
    EXPECT_EQ(cache->getSpriteFrameByName("Beyond_The_Edge.png"), nullptr);
    EXPECT_EQ(log.countContaining("Beyond_The_Edge.png"), 1u);

    // Loading again changes nothing; removing the file's frames forgets them all.
    std::size_t count = cache->getSpriteFrameCount();
    EXPECT_TRUE(cache->addSpriteFramesWithFile("sheets/ui.plist"));
    // An equal count shows that a second load adds no duplicates.
    EXPECT_EQ(cache->getSpriteFrameCount(), count);
    cache->removeSpriteFramesFromFile("sheets/ui.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("Button_Play.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("sheets/ui.plist"));
}

TEST_F(AssetTest, SpriteFrameCacheKeepsFrameSizesOnAPlaceholderWhenTheTextureIsOutOfReach) {
    // The sheet names "../secret.png": it exists, but outside the asset folders.
    writePng("secret.png", 256, 128);
    // The folder has to exist for the path through it to lead anywhere; without it the image would
    // be missing for the wrong reason.
    std::filesystem::create_directories(folder_ / "sheets");
    LogCapture log;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/escaping.plist"));
    SpriteFrame* frame = cache->getSpriteFrameByName("Escaped_Alias.png");
    ASSERT_NE(frame, nullptr);
    // An alias is a second name for the same frame object, not a copy.
    EXPECT_EQ(frame, cache->getSpriteFrameByName("Escaped.png"));
    EXPECT_EQ(frame->getRect(), Rect(200, 100, 30, 20));
    ASSERT_NE(frame->getTexture(), nullptr);
    EXPECT_EQ(frame->getTexture()->getDataAs<ImagePixels>(), nullptr); // drawn as a placeholder
    EXPECT_EQ(log.countContaining("secret.png"), 1u);
    // The image never entered the texture cache, and the placeholder isn't counted there either.
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);

    // Removing by the alias takes the frame away under its real name too.
    cache->removeSpriteFrameByName("Escaped_Alias.png");
    EXPECT_EQ(cache->getSpriteFrameByName("Escaped.png"), nullptr);
}

TEST_F(AssetTest, SpriteFrameCacheRefusesMissingOrDamagedSheets) {
    writeText("broken.plist", "<plist><dict><key>frames</key>");
    writeText("no_frames.plist", "<plist><dict/></plist>");
    LogCapture log;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The three ways to fail are a file that isn't there, one cut off in the middle, and a
    // well-formed one without frames. Each is logged once and leaves the file marked as not
    // loaded, despite the second question about it.
    for (const char* name : {"missing.plist", "broken.plist", "no_frames.plist"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cache->addSpriteFramesWithFile(name));
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(name));
        EXPECT_EQ(log.countContaining(name), 1u);
    }
}

TEST_F(AssetTest, SpriteFrameCacheDropsOnlyUnusedFrames) {
    writePng("sheets/ui.png", 128, 64);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/ui.plist"));
    // This reference is what makes the frame count as used; the other frames are held by the cache
    // alone and go.
    RefPtr<SpriteFrame> held = cache->getSpriteFrameByName("Icon_Turned.png");
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("Button_Play.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("Icon_Turned.png"), held.get());
}
