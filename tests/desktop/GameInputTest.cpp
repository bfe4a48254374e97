// Device inputs reach the game's handlers: touches in design coordinates, keys, typed text.
#include "desktop/GameInput.h"
#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/testing/Stage.h"
#include "engine/ui/EditBox.h"

#include <gtest/gtest.h>

namespace tk::desktop {
namespace {

using Kind = engine::InputEvent::Kind;

// Writes down each callback as a line of text in the order of arrival, so that one comparison
// checks which handlers ran, with what, and in which order. It serves both as the layer that takes
// touches and keys and as the edit box's delegate.
class Listener : public engine::Layer, public engine::EditBoxDelegate {
public:
    std::vector<std::string> heard;

    bool onTouchBegan(engine::Touch* touch) override {
        // %.0f rounds to whole numbers, which keeps tiny float differences out of the expected
        // text.
        heard.push_back(
            engine::formatText("began %.0f,%.0f", touch->getLocation().x, touch->getLocation().y));
        return true;
    }
    void onTouchEnded(engine::Touch* touch) override {
        heard.push_back(
            engine::formatText("ended %.0f,%.0f", touch->getLocation().x, touch->getLocation().y));
    }
    void keyBackClicked() override { heard.push_back("back"); }
    void keyMenuClicked() override { heard.push_back("menu"); }
    void editBoxReturn(engine::EditBox* box) override { heard.push_back("return " + box->getText()); }
};

TEST(GameInput, TouchesKeysAndTypingReachTheirHandlers) {
    engine::testing::Stage stage;
    // Must come before the edit box is made, as its background image is named without a folder.
    engine::FileUtils::getInstance()->addSearchPath(TK_GENERATED_ASSETS_DIR);
    auto scene = engine::Scene::create();
    auto listener = engine::makeRef<Listener>();
    listener->init();
    listener->setTouchEnabled(true);
    listener->setKeypadEnabled(true);
    scene->addChild(listener);
    auto box = engine::EditBox::create({300, 60}, engine::Scale9Sprite::create("Background_NameBox.png"));
    box->setPosition(320, 700);
    box->setDelegate(listener.get());
    scene->addChild(box);
    stage.run(scene);
    stage.step();

    int turns = 0;
    // A turn is handed to the callback, not to the layer, so it is counted here and does not
    // appear in `heard`.
    auto deliver = [&](engine::InputEvent event) { deliverInput(event, [&] { ++turns; }); };
    // Frame pixels have y down: (100, 860) is the design point (100, 100) on a 640 x 960 frame.
    deliver({Kind::TouchBegan, {100, 860}, {}});
    // The design height is 960, so y becomes 960 - 850 = 110 while x stays 110.
    deliver({Kind::TouchEnded, {110, 850}, {}});
    deliver({Kind::Back, {}, {}});
    deliver({Kind::Menu, {}, {}});
    deliver({Kind::Turn, {}, {}});
    // Typing goes to the box being edited; without one it goes nowhere.
    deliver({Kind::Text, {}, "lost"});
    // From here typed text has somewhere to go; "lost" came before this and must not turn up in
    // the box.
    box->beginEditing();
    deliver({Kind::Text, {}, "Ai"});
    deliver({Kind::Text, {}, "kx"});
    // The two pieces have made "Aikx"; this takes off the last character and leaves "Aik".
    deliver({Kind::DeleteBackward, {}, {}});
    // Ends the editing and tells the delegate, which reads the finished text from the box.
    deliver({Kind::Return, {}, {}});

    std::vector<std::string> expected{"began 100,100", "ended 110,110", "back", "menu", "return Aik"};
    EXPECT_EQ(listener->heard, expected);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(box->getText(), "Aik");
    EXPECT_FALSE(box->isEditing());
}

} // namespace
} // namespace tk::desktop
