#pragma once
// Assets for engine tests: a temporary folder on the search path (after the suite's data folder)
// into which tests write generated images, a renderer that records what is drawn, and a log
// capture. The engine's caches are emptied around every test.

#include "engine/base/Log.h"
#include "engine/render/ImagePixels.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace tktest {

struct DrawnQuad {
    const engine::Texture2D* texture;
    engine::Quad quad;
    engine::BlendFunc blend;
    std::vector<engine::Rect> clips; // the clip stack when it was drawn
};

class RecordingRenderer : public engine::Renderer {
public:
    void drawQuad(const engine::Texture2D* texture, const engine::Quad& quad,
                  engine::BlendFunc blend) override {
        std::vector<engine::Rect> clipStack;
        if (const engine::Rect* clip = currentClip()) {
            clipStack.push_back(*clip);
        }
        quads.push_back({texture, quad, blend, clipStack});
    }
    bool beginRenderTarget(engine::Texture2D& target, std::optional<engine::Color4B>) override {
        targets.push_back(&target);
        return true;
    }
    void endRenderTarget() override { targets.push_back(nullptr); }

    std::vector<DrawnQuad> quads;
    std::vector<const engine::Rect*> clipChanges;
    // Render targets begun (nullptr marks an end).
    std::vector<const engine::Texture2D*> targets;

protected:
    void applyClip(const engine::Rect* clip) override { clipChanges.push_back(clip); }
};

// Collects log lines (thread-safe: texture loads log from the main thread only, but be safe).
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::setLogSink([this](std::string_view tag, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::string(tag) + ": " + std::string(line));
        });
    }
    ~LogCapture() { engine::setLogSink(previous_); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::size_t countContaining(const std::string& text) const {
        std::size_t count = 0;
        for (const std::string& line : lines()) {
            count += line.find(text) != std::string::npos;
        }
        return count;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    engine::LogSink previous_;
};

class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() / ("tk_assets_" + std::to_string(::getpid()) + "_" +
                                                            info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        resetCaches();
        useAssetFolders();
    }
    // Points FileUtils at the data and temporary folders (again after a Stage reset it).
    void useAssetFolders() const {
        engine::FileUtils::getInstance()->setSearchPaths({TK_TEST_DATA_DIR, folder_.string()});
        engine::FileUtils::getInstance()->setWritablePath((folder_ / "writable").string());
    }
    void TearDown() override {
        resetCaches();
        std::filesystem::remove_all(folder_);
    }
    static void resetCaches() {
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::BitmapFont::purgeCache();
        engine::FileUtils::destroyInstance();
    }

    // Writes a PNG of the size into the temporary asset folder; pixel (x, y) gets colour(x, y).
    template <typename ColourAt>
    void writePng(const std::string& name, int width, int height, ColourAt colour) const {
        engine::ImagePixels pixels(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                engine::Color4B c = colour(x, y);
                std::uint8_t* p = pixels.pixel(x, y);
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
        std::filesystem::create_directories((folder_ / name).parent_path());
        ASSERT_TRUE(engine::savePng(pixels, (folder_ / name).string()));
    }
    void writePng(const std::string& name, int width, int height) const {
        writePng(name, width, height, [](int, int) { return engine::Color4B{10, 20, 30, 255}; });
    }
    void writeText(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    std::filesystem::path folder_;
};

} // namespace tktest
