// The explorer's check for a dialog the player cannot leave: every button of the dialog tapped and
// back pressed, and still it stays. A dialog that a tap closes is no problem.
#include "desktop/Explorer.h"
#include "desktop/GameInput.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Stage.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include <gtest/gtest.h>

namespace tk::desktop {
namespace {

class HomeScreen : public engine::Layer {};
class StuckDialog : public engine::Layer {};

// Explores a screen with one button of its own and a dialog over it with two buttons; `closes`:
// the dialog's second button takes it away. Returns the explorer's problems.
std::vector<std::string> explore(bool closes, int& dialogTaps) {
    engine::testing::Stage stage;
    auto scene = engine::Scene::create();
    auto home = engine::makeRef<HomeScreen>();
    home->init();
    auto homeButton = engine::MenuItem::create();
    homeButton->setContentSize({120, 60});
    auto homeMenu = engine::Menu::create({homeButton});
    homeMenu->setPosition(320, 100);
    home->addChild(homeMenu);
    scene->addChild(home);
    auto dialog = engine::makeRef<StuckDialog>();
    dialog->init();
    std::vector<engine::RefPtr<engine::MenuItem>> items;
    for (int i = 0; i < 2; ++i) {
        auto item = engine::MenuItem::create([&dialogTaps, closes, i, held = dialog.get()](engine::Ref*) {
            ++dialogTaps;
            if (closes && i == 1) {
                held->removeFromParent();
            }
        });
        item->setContentSize({200, 80});
        item->setPosition(float(i * 240 - 120), 0);
        items.push_back(item);
    }
    auto menu = engine::Menu::createWithArray(items);
    menu->setPosition(320, 480);
    dialog->addChild(menu);
    scene->addChild(dialog, 10);
    stage.run(scene);
    stage.step();

    Explorer explorer(5, {}, std::nullopt, 0);
    for (std::uint64_t frame = 0; frame < 40 * 60; ++frame) {
        for (const engine::InputEvent& input : explorer.step(frame, stage.runningScene(), 640, 960)) {
            deliverInput(input, [] {});
        }
        stage.step();
    }
    return explorer.problems();
}

TEST(Explorer, ADialogThatNoButtonNorBackClosesIsAProblemAndOneThatClosesIsNot) {
    int taps = 0;
    std::vector<std::string> problems = explore(false, taps);
    EXPECT_GT(taps, 4);
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[0]);
    EXPECT_NE(problems[0].find("a dialog that cannot be closed: "), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("StuckDialog on "), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("HomeScreen (its 2 buttons and the back key leave it open)"),
              std::string::npos)
        << problems[0];

    taps = 0;
    problems = explore(true, taps);
    EXPECT_GT(taps, 0);
    EXPECT_TRUE(problems.empty()) << problems[0];
}

} // namespace
} // namespace tk::desktop
