// The atlas's reading of a drawn screen: texts that do not fit their boxes, that run off the
// screen, or that ask their bitmap font for a character it lacks.
#include "desktop/Atlas.h"

#include "engine/runtime/FileUtils.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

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

// A list's rows scrolled below its view are not drawn, and the view cuts a half-scrolled row: neither
// runs off the screen. A text the view lets through past the window's edge still does, and so
// does a row of a list that does not clip.
TEST(Atlas, TextsOfAScrollViewCountOnlyWhereTheViewDrawsThem) {
    FileUtils::getInstance()->addSearchPath(TK_SOURCE_ASSETS_DIR);
    RefPtr<Scene> scene = Scene::create();
    const Size window(960, 640);
    auto addList = [&](Vec2 at, Size viewSize, bool clipping) {
        RefPtr<ScrollView> list = ScrollView::create(viewSize);
        list->setContentSize(Size(viewSize.width, 600));
        list->setPosition(at);
        list->setClippingToBounds(clipping);
        scene->addChild(list);
        return list;
    };
    auto addRow = [](ScrollView* list, const std::string& text, Vec2 at) {
        RefPtr<Label> row = Label::createWithTTF(text, "Helvetica", 24);
        row->setPosition(at);
        list->getContainer()->addChild(row);
    };
    // The list stands on the window's lower edge; its last rows are scrolled below the view.
    ScrollView* list = addList({100, 10}, Size(300, 200), true).get();
    addRow(list, "5 h ago", {150, 0});
    addRow(list, "Scrolled away", {150, -40});
    addRow(list, "In view", {150, 100});
    EXPECT_TRUE(tk::desktop::textProblems(scene.get(), window).empty());

    // A view reaching past the window's right edge lets a row run off it.
    addRow(addList({700, 300}, Size(400, 200), true).get(), "Past the edge", {250, 100});
    // A list that does not clip draws its rows below the window.
    addRow(addList({500, 10}, Size(300, 200), false).get(), "Unclipped", {150, 0});
    std::vector<std::string> problems = tk::desktop::textProblems(scene.get(), window);
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_TRUE(mentions(problems, "\"Past the edge\" runs off the screen"));
    EXPECT_TRUE(mentions(problems, "\"Unclipped\" runs off the screen"));
    FileUtils::destroyInstance();
}

} // namespace
