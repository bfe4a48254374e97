// The atlas's reading of a drawn screen: texts that do not fit their boxes, that run off the
// screen, or that ask their bitmap font for a character it lacks.
#include "desktop/Atlas.h"

#include "engine/runtime/FileUtils.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

bool mentions(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& problem : problems) {
        if (problem.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(Atlas, NamesTextsThatOverflowRunOffOrLackGlyphs) {
    FileUtils::getInstance()->addSearchPath(TK_SOURCE_ASSETS_DIR);
    FileUtils::getInstance()->addSearchPath(TK_GENERATED_ASSETS_DIR);
    RefPtr<Scene> scene = Scene::create();
    const Size window(640, 960);

    RefPtr<Label> fits = Label::createWithTTF("Play", "Helvetica", 24, Size(200, 40));
    fits->setPosition(320, 480);
    scene->addChild(fits);
    // The header's percentage: the number font draws its full-width sign.
    RefPtr<Label> share = Label::createWithBMFont("Fnt_BrownNum.fnt", "97\xEF\xBC\x85");
    share->setPosition(320, 800);
    scene->addChild(share);
    EXPECT_TRUE(tk::desktop::textProblems(scene.get(), window).empty());

    RefPtr<Label> tooLong =
        Label::createWithTTF("A message far too long for its small box", "Helvetica", 24, Size(120, 30));
    tooLong->setPosition(320, 300);
    scene->addChild(tooLong);
    RefPtr<Label> offScreen = Label::createWithTTF("Ranking", "Helvetica", 24);
    offScreen->setPosition(0, 600);
    scene->addChild(offScreen);
    RefPtr<Label> percent = Label::createWithBMFont("Fnt_BrownNum.fnt", "40\xE7\x82\xB9");
    percent->setPosition(320, 700);
    scene->addChild(percent);
    // Hidden texts are not on the screen.
    RefPtr<Label> hidden =
        Label::createWithTTF("Hidden far too long for the box", "Helvetica", 24, Size(20, 20));
    hidden->setVisible(false);
    scene->addChild(hidden);

    std::vector<std::string> problems = tk::desktop::textProblems(scene.get(), window);
    EXPECT_EQ(problems.size(), 3u);
    EXPECT_TRUE(mentions(problems, "\"A message far too long for its small box\" needs")) << problems.size();
    EXPECT_TRUE(mentions(problems, "\"Ranking\" runs off the screen"));
    EXPECT_TRUE(mentions(problems, "Fnt_BrownNum.fnt has no glyph for \"\xE7\x82\xB9\""));
    EXPECT_FALSE(mentions(problems, "Hidden"));
    BitmapFont::purgeCache();
    FileUtils::destroyInstance();
}

} // namespace
