// The generated art pack loads through the engine, entry by entry, the way the game loads it.
#include "engine/backend/SdlAudio.h"
#include "engine/base/Value.h"
#include "engine/render/ImagePixels.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/testing/Stage.h"
#include "tools/assetgen/Manifest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tk::assetgen {
namespace {

class ArtPack : public ::testing::Test {
protected:
    // The manifest comes from the source tree and the files from the generated folder, so each
    // test compares what was asked for with what was built. A parse error here is fatal and keeps
    // the test body from running.
    void SetUp() override {
        std::ifstream in(TK_SOURCE_ASSETS_DIR "/manifest", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(parseManifest(text.str(), manifest_, error)) << error;
        engine::FileUtils::getInstance()->addSearchPath(TK_GENERATED_ASSETS_DIR);
    }

    // Loads a picture by file name and checks the size the manifest gives.
    void expectPicture(const std::string& file, const ImageEntry& image) {
        engine::RefPtr<engine::Texture2D> texture = engine::TextureCache::getInstance()->addImage(file);
        // A fatal check leaves only this helper. The caller's loop goes on, so one missing picture
        // does not hide the next.
        ASSERT_TRUE(texture) << file;
        EXPECT_EQ(texture->getPixelsWide(), image.width) << file;
        EXPECT_EQ(texture->getPixelsHigh(), image.height) << file;
    }

    engine::testing::Stage stage_;
    Manifest manifest_;
};

TEST_F(ArtPack, EveryPictureLoadsWithItsSizeAndLanguageVariants) {
    auto* files = engine::FileUtils::getInstance();
    // A copy, because the frames of the sheets are appended to the loose pictures and both go
    // through the same checks.
    std::vector<ImageEntry> pictures = manifest_.images;
    for (const SheetEntry& sheet : manifest_.sheets) {
        pictures.insert(pictures.end(), sheet.frames.begin(), sheet.frames.end());
    }
    for (const ImageEntry& image : pictures) {
        expectPicture(image.name, image);
        bool localized = image.localized;
        for (const SheetEntry& sheet : manifest_.sheets) {
            // A frame counts as localized when its own entry says so or when its sheet does, since
            // the locale mark may stand on the sheet line alone.
            localized = localized || (sheet.name == image.sheet && sheet.localized);
        }
        for (const std::string& language : languageFolders()) {
            // The comparison works both ways: a localized picture must exist in every language
            // folder, and one that is not localized must exist in none.
            EXPECT_EQ(files->isFileExist(language + "/" + image.name), localized)
                << language << "/" << image.name;
        }
        if (localized) {
            // The other languages are checked for existence only; the Japanese variant is also
            // loaded and measured, and must have the same size as the base picture.
            expectPicture("ja/" + image.name, image);
        }
    }
    // Empties the shared texture cache, which would otherwise keep every picture of the pack in
    // memory for the tests that follow.
    engine::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(ArtPack, EverySheetGivesAllItsFramesAtTheirSizes) {
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const SheetEntry& sheet : manifest_.sheets) {
        std::vector<std::string> variants{""};
        if (sheet.localized) {
            for (const std::string& language : languageFolders())
                variants.push_back(language + "/");
        }
        // The base sheet is checked first, then, for a localized sheet, one variant per language
        // folder. The frame names are the same in each.
        for (const std::string& folder : variants) {
            ASSERT_TRUE(frames->addSpriteFramesWithFile(folder + sheet.name + ".plist"))
                << folder << sheet.name;
            for (const ImageEntry& frame : sheet.frames) {
                engine::SpriteFrame* loaded = frames->getSpriteFrameByName(frame.name);
                ASSERT_NE(loaded, nullptr) << frame.name;
                EXPECT_EQ(loaded->getOriginalSize().width, frame.width) << frame.name;
                EXPECT_EQ(loaded->getRect().size.height, frame.height) << frame.name;
                ASSERT_TRUE(loaded->getTexture()) << frame.name;
                // The frame lies inside its atlas, and the atlas is the sheet's own.
                EXPECT_LE(loaded->getRect().getMaxX(), loaded->getTexture()->getPixelsWide()) << frame.name;
                EXPECT_LE(loaded->getRect().getMaxY(), loaded->getTexture()->getPixelsHigh()) << frame.name;
                // Frame names do not tell the variants apart, so the texture's name is what shows
                // which atlas a frame came from. For the sheet Blocks in the ja folder it must
                // contain "ja/Blocks.png".
                EXPECT_NE(loaded->getTexture()->getName().find(folder + sheet.name + ".png"),
                          std::string::npos)
                    << frame.name << " from " << loaded->getTexture()->getName();
                // Goes through the lookup by name that builds a sprite, which must find the frame
                // and not fall back to a placeholder.
                EXPECT_FALSE(engine::Sprite::createWithSpriteFrameName(frame.name)->isPlaceholder())
                    << frame.name;
            }
            // The variants share their frame names in one cache. Without this removal, frames of
            // the previous variant could answer for names the next one lacks.
            frames->removeSpriteFramesFromFile(folder + sheet.name + ".plist");
        }
    }
}

TEST_F(ArtPack, EveryBitmapFontHasDigitsLettersAndTheTimesSign) {
    for (const FontEntry& entry : manifest_.fonts) {
        engine::RefPtr<engine::BitmapFont> font = engine::BitmapFont::load(entry.name);
        ASSERT_TRUE(font) << entry.name;
        auto label = engine::Label::createWithBMFont(entry.name, "0123456789 ×,+");
        ASSERT_TRUE(label) << entry.name;
        // The text has 14 characters, the times sign among them as a multi-byte one. A font of
        // size 32 must give a label wider than 128 and higher than 25.6, so missing or zero-sized
        // glyphs show up as a label that is too small.
        EXPECT_GT(label->getContentSize().width, entry.size * 4) << entry.name;
        EXPECT_GT(label->getContentSize().height, entry.size * 0.8f) << entry.name;
    }
}

TEST_F(ArtPack, EveryParticleSystemEmitsWithItsTexture) {
    auto* files = engine::FileUtils::getInstance();
    for (const ParticleEntry& entry : manifest_.particles) {
        auto system = engine::ParticleSystem::create(entry.name);
        ASSERT_TRUE(system) << entry.name;
        EXPECT_GT(system->getTotalParticles(), 0) << entry.name;
        ASSERT_TRUE(system->getTexture()) << entry.name;
        // The texture must be the one the manifest names for this system; having just any texture
        // is not enough.
        EXPECT_NE(system->getTexture()->getName().find(entry.texture), std::string::npos) << entry.name;
        EXPECT_TRUE(system->isActive()) << entry.name;
        if (entry.localized) {
            EXPECT_TRUE(files->isFileExist("ja/" + entry.name)) << entry.name;
        }
    }
}

// Pictures whose look the game relies on, read back from the pack as the engine loads them.
TEST_F(ArtPack, SpecialPicturesReadAsWhatTheyShow) {
    // Returns a copy of the pixels, so the result does not depend on how long the texture stays
    // cached. It is null when the picture does not load or its data is not an ImagePixels, and
    // callers check for that before reading.
    auto pixelsOf = [](const std::string& file) -> std::shared_ptr<const engine::ImagePixels> {
        engine::RefPtr<engine::Texture2D> texture = engine::TextureCache::getInstance()->addImage(file);
        if (!texture)
            return nullptr;
        const auto* pixels = dynamic_cast<const engine::ImagePixels*>(texture->getData());
        return pixels ? std::make_shared<engine::ImagePixels>(*pixels) : nullptr;
    };
    // The share of opaque pixels for which `test` holds.
    auto share = [](const engine::ImagePixels& image, auto test) {
        int opaque = 0, matching = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = image.pixel(x, y);
                // Pixels with alpha under 200 are left out of both counts, so soft edges and the
                // transparent surround do not thin out the share.
                if (p[3] < 200)
                    continue;
                ++opaque;
                matching += test(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
            }
        }
        // A picture without opaque pixels gives 0 and avoids a division by zero.
        return opaque ? double(matching) / opaque : 0.0;
    };
    // Adds up the distances of the three channels. The colour 60,130,200 is 20 + 20 + 35 = 75 away
    // from 40,110,235 and counts as near; a sum of 90 or more does not.
    auto near = [](int r, int g, int b, int tr, int tg, int tb) {
        return std::abs(r - tr) + std::abs(g - tg) + std::abs(b - tb) < 90;
    };

    // The roulette block shows every block colour and is no blue block.
    auto roulette = pixelsOf("Block_06.png");
    ASSERT_TRUE(roulette);
    EXPECT_LT(share(*roulette, [&](int r, int g, int b) { return near(r, g, b, 40, 110, 235); }), 0.25);
    const int kBlockColors[7][3] = {{40, 110, 235}, {140, 85, 40},   {255, 160, 200}, {250, 215, 30},
                                    {50, 185, 60},  {240, 240, 245}, {230, 20, 140}};
    for (const auto& color : kBlockColors) {
        // Each of the seven colours needs more than 3 percent of the opaque pixels, while the
        // check above holds blue under a quarter.
        EXPECT_GT(share(*roulette,
                        [&](int r, int g, int b) { return near(r, g, b, color[0], color[1], color[2]); }),
                  0.03)
            << color[0] << "," << color[1] << "," << color[2];
    }
    // The unread badge is a plain disc under its number label: nothing white in its middle.
    auto badge = pixelsOf("Icon_Badge.png");
    ASSERT_TRUE(badge);
    // Covers the middle four tenths in each direction: in a badge 40 pixels high, rows 12 to 27.
    // White means all three channels above 200.
    for (int y = badge->height * 3 / 10; y < badge->height * 7 / 10; ++y) {
        for (int x = badge->width * 3 / 10; x < badge->width * 7 / 10; ++x) {
            const std::uint8_t* p = badge->pixel(x, y);
            EXPECT_FALSE(p[0] > 200 && p[1] > 200 && p[2] > 200) << "white at " << x << "," << y;
        }
    }
    // Check boxes: a green tick when on, none when off.
    auto green = [](int r, int g, int b) { return g > r + 60 && g > b + 60; };
    auto on = pixelsOf("Button_CheckBoxOn.png"), off = pixelsOf("Button_CheckBoxOff.png");
    ASSERT_TRUE(on && off);
    // Green has to lead both other channels by more than 60: 50,185,60 passes, 40,110,235 does
    // not. More than a tenth of the box must be green when on, and not a single opaque pixel when
    // off.
    EXPECT_GT(share(*on, green), 0.1);
    EXPECT_EQ(share(*off, green), 0.0);
    engine::TextureCache::getInstance()->removeAllTextures();
}

// Every sound is a short distinct tone under the .mp3 name's stem.
TEST_F(ArtPack, EverySoundIsADistinctWave) {
    auto* files = engine::FileUtils::getInstance();
    // Identifies a sound by its byte length together with its first bytes. Two sounds that start
    // alike but differ in length still count as distinct.
    std::set<std::pair<Uint32, std::vector<Uint8>>> heard;
    for (const SoundEntry& entry : manifest_.sounds) {
        std::string path = files->fullPathForFilename(soundFileFor(entry.name));
        ASSERT_FALSE(path.empty()) << entry.name;
        // The game asks for the .mp3 name; the sound engine finds the tone under its stem.
        EXPECT_EQ(engine::SdlAudio::resolveSoundFile(entry.name), path) << entry.name;
        SDL_AudioSpec format;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &format, &buffer, &length), nullptr)
            << entry.name << ": " << SDL_GetError();
        // Divides by two bytes per sample, so it holds for 16-bit audio. At 44100 Hz with one
        // channel, 30870 bytes make 0.35 seconds.
        double seconds = double(length) / (format.freq * format.channels * 2);
        EXPECT_NEAR(seconds, entry.seconds, 0.01) << entry.name;
        // Takes at most 4000 bytes, and fewer from a shorter sound so that the read stays inside
        // the buffer. It is a copy, so it outlives the buffer freed below.
        std::vector<Uint8> start(buffer, buffer + std::min<Uint32>(length, 4000));
        EXPECT_TRUE(heard.insert({length, start}).second) << entry.name << " sounds like another";
        // SDL allocated the buffer, so SDL has to free it.
        SDL_FreeWAV(buffer);
    }
}

} // namespace
} // namespace tk::assetgen
