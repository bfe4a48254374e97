/*
 * Opens each gallery page in portrait and in landscape and runs it for a second, to show that it
 * can be built and stepped.
 */
#include "app/Gallery.h"

#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/testing/Stage.h"
#include "host/testing/FakeHost.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Gallery, EveryPageRunsInBothOrientations) {
    for (bool landscape : {false, true}) {
        for (int page = 0; page < app::galleryPageCount(); ++page) {
            // A new stage for each page, so that no page depends on what the one before it left
            // running.
            engine::testing::Stage stage;
            host::setHost(std::make_shared<host::testing::FakeHost>());
            FileUtils::getInstance()->setSearchPaths({TK_ASSETS_DIR});
            LocalizedString::resetForTesting();
            RefPtr<Scene> scene = app::createGalleryScene(page, landscape);
            ASSERT_TRUE(scene) << page;
            const Size window = Director::getInstance()->getWinSize();
            // The window must have the shape asked for; a square one would count as landscape.
            EXPECT_EQ(window.width >= window.height, landscape) << app::galleryPageName(page);
            stage.run(scene);
            stage.advance(1);
            EXPECT_FALSE(app::galleryPageName(page).empty());
            LoadingLayer::destroyInstance();
            host::setHost(nullptr);
        }
    }
    // One past the last page gives no scene.
    EXPECT_FALSE(app::createGalleryScene(app::galleryPageCount(), false));
}

} // namespace
